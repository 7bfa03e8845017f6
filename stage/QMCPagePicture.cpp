// The page picture, its packed form and the clipboard copy.
#include "stage/QMCPagePicture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCCaptionedPicture.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

using namespace plat;

namespace {

// Draws the panel so that its content lands at `at` on the canvas.
void DrawPanelAt(QMCCanvas* canvas, QMCPanel* panel, const QMCPoint& at) {
    // The origin shift is the panel's scroll position less the target point, so scroll (10,0) and
    // target (50,20) shift the origin by (-40,-20). The shift is undone afterwards, which leaves
    // the canvas origin unchanged for the next panel.
    const QMCPoint& scroll = panel->GetScrollPosition();
    const std::int32_t dx = scroll.x - at.x;
    const std::int32_t dy = scroll.y - at.y;
    canvas->OffsetOrigin(dx, dy);
    panel->Draw(canvas, nullptr, 0);
    canvas->OffsetOrigin(-dx, -dy);
}

// The number of entries of the application palette, at most 256 (a colour
// table has no room for more); 0 when it cannot be read.
int PaletteEntryCount(HPALETTE palette) {
    // For a palette handle, GetObject fills a WORD with the number of entries. The result is
    // capped at 256 because an 8-bit colour table holds no more.
    WORD count = 0;
    if (palette == nullptr || GetObjectA(palette, sizeof(count), &count) == 0 || count == 0) return 0;
    return std::min<int>(count, 256);
}

}  // namespace

// Both branches need the page's template, so a window with no page or no template in the store
// gives a null bitmap. When the template lists panels, the canvas covers exactly their union. For
// example, panels at (100,50) sized 200x100 and at (300,50) sized 100x100 give the area
// (100,50)-(400,150), a 300x100 canvas, and the second panel drawn at (200,0).
QMCDibSection RenderPagePicture(QMCPageWindow* pageWindow) {
    QMCPage* page = pageWindow != nullptr ? pageWindow->GetPage() : nullptr;
    QMCTemplateStore* store = PageTemplateStore();
    QMCTemplateDef* def = (page != nullptr && store != nullptr) ? store->FindTemplate(page->GetTemplateIdValue()) : nullptr;
    if (def == nullptr) {
        PW_DEBUG(Pages, "page picture: no page or template");
        return QMCDibSection();
    }
    const QMCPanelIdList& ids = def->m_PanelIds;
    QMCRect area;
    if (ids.GetCount() > 0) {
        for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
            const QMCPanelDef* panelDef = def->FindPanelDef(ids.GetAt(i));
            // A listed panel without a definition makes its size unknown, so the whole picture is
            // given up rather than measured wrong.
            if (panelDef == nullptr) {
                PW_DEBUG(Pages, "page picture: template %d lists panel %d without a definition", def->m_TemplateId,
                         ids.GetAt(i));
                return QMCDibSection();
            }
            const QMCRect r(panelDef->m_Position.x, panelDef->m_Position.y,
                            panelDef->m_Position.x + panelDef->m_Size.width,
                            panelDef->m_Position.y + panelDef->m_Size.height);
            // The first rectangle seeds the union, because a default rectangle unioned in would
            // pull the area towards its own corner.
            if (i == 0) {
                area = r;
            } else {
                area.Union(r);
            }
        }
    } else {
        // When the template lists no panels, the picture is the whole page size that GetSize
        // reports, anchored at (0,0).
        QMCSize size;
        pageWindow->GetSize(size);
        area = QMCRect(0, 0, size.width, size.height);
    }
    // An empty area would need a zero-sized canvas, so nothing is drawn.
    if (area.IsEmpty()) {
        PW_DEBUG(Pages, "page picture: the page has no area");
        return QMCDibSection();
    }
    auto canvas = std::make_unique<QMCOffscreenCanvas>(area.Width(), area.Height());
    if (!canvas->HasBitmap() || canvas->GetDC() == nullptr) {
        PW_DEBUG(Pages, "page picture: no canvas of %dx%d", area.Width(), area.Height());
        return QMCDibSection();
    }
    if (ids.GetCount() > 0) {
        // Each listed panel at its place inside the union. Placing them mends
        // a fault: drawn without moving the origin, every panel would land
        // at its page position, outside a union that does not start at
        // (0, 0), and the panels after the first over one another.
        for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
            QMCPanel* panel = pageWindow->FindPanelById(ids.GetAt(i));
            if (panel == nullptr) {
                PW_DEBUG(Pages, "page picture: panel %d is not on the page; left out", ids.GetAt(i));
                continue;
            }
            const QMCRect& r = panel->GetRect();
            DrawPanelAt(canvas.get(), panel, QMCPoint(r.left - area.left, r.top - area.top));
        }
    } else {
        // The area starts at (0,0) here, so each panel's page position is also its canvas
        // position. Every definition of the template is drawn in list order, with later panels
        // drawn over earlier ones.
        for (QMCPanelDef* panelDef = def->m_PanelDefs.GetHead(); panelDef != nullptr;
             panelDef = def->m_PanelDefs.GetNext(panelDef)) {
            QMCPanel* panel = pageWindow->FindPanelById(panelDef->m_PanelId);
            if (panel == nullptr) {
                PW_DEBUG(Pages, "page picture: panel %d is not on the page; left out", panelDef->m_PanelId);
                continue;
            }
            const QMCRect& r = panel->GetRect();
            DrawPanelAt(canvas.get(), panel, QMCPoint(r.left, r.top));
        }
    }
    // The caller keeps the bitmap: attaching it again drops the canvas's ownership.
    QMCDibSection picture = canvas->GetBitmap();
    canvas->SetBitmap(picture);
    canvas.reset();
    return picture;
}

// Both out-pointers are cleared first, so on every failure path the caller sees nulls as well as a
// null handle.
HGLOBAL PackDibSection(const QMCDibSection& picture, BITMAPINFOHEADER** header, BYTE** bits) {
    if (header != nullptr) *header = nullptr;
    if (bits != nullptr) *bits = nullptr;
    BITMAPINFOHEADER source{};
    BYTE* sourceBits = GetDibBits(picture, &source);
    const int entries = PaletteEntryCount(QMCMainFrame::GetPalette());
    // Only an 8-bit picture is packed, because only it has a colour table that matches the palette
    // entries copied below.
    if (sourceBits == nullptr || source.biBitCount != 8 || entries == 0) {
        PW_DEBUG(Graphics, "PackDibSection: no 8-bit picture or no palette");
        return nullptr;
    }
    std::vector<RGBQUAD> table(static_cast<std::size_t>(entries));
    if (GetDibColorTable(picture, 0, static_cast<UINT>(entries), table.data()) == 0) {
        PW_DEBUG(Graphics, "PackDibSection: the picture's colour table cannot be read");
        return nullptr;
    }
    BITMAPINFOHEADER packed = source;
    packed.biSize = sizeof(BITMAPINFOHEADER);
    // The height comes from DibHeight and the rows are laid out bottom-up, so the copy below
    // converts from the source's own row order.
    packed.biHeight = DibHeight(&source);
    packed.biCompression = BI_RGB;
    packed.biClrUsed = static_cast<DWORD>(entries);
    packed.biClrImportant = 0;
    packed.biSizeImage = static_cast<DWORD>(DibStride(packed.biWidth, 8)) * static_cast<DWORD>(packed.biHeight);
    // The block holds the 40-byte header, then 4 bytes per colour entry, then the rows. With 256
    // entries the rows start 1064 bytes in.
    const std::size_t size = sizeof(BITMAPINFOHEADER) + table.size() * sizeof(RGBQUAD) + packed.biSizeImage;
    // The block is moveable and shareable so that it can be handed to the clipboard. It is
    // returned still locked, and the pointers the caller receives point into it.
    HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, size);
    auto* out = block != nullptr ? static_cast<BITMAPINFOHEADER*>(GlobalLock(block)) : nullptr;
    if (out == nullptr) {
        if (block != nullptr) GlobalFree(block);
        PW_DEBUG(Graphics, "PackDibSection: no memory for %zu bytes", size);
        ErrorBoxOk(kMsgLowMemory);
        return nullptr;
    }
    std::memcpy(out, &packed, sizeof(packed));
    std::memcpy(reinterpret_cast<BYTE*>(out) + sizeof(packed), table.data(), table.size() * sizeof(RGBQUAD));
    BYTE* outBits = DibBits(out);
    const RECT whole{0, 0, packed.biWidth, packed.biHeight};
    // The whole picture is copied from the section's layout into the packed layout, row stride and
    // direction included.
    CopyDibRect(outBits, out, whole, sourceBits, &source, whole);
    if (header != nullptr) *header = out;
    if (bits != nullptr) *bits = outBits;
    return block;
}

QMCFlag CopyPictureToClipboard(const QMCDibSection& picture, QMCFlag /*flag*/) {
    if (picture.IsNull()) return 0;
    // The clipboard gets a captioned copy, not the page picture itself, so the caller's bitmap
    // stays untouched.
    QMCDibSection copy = MakeCaptionedCopy(picture);
    if (copy.IsNull()) {
        PW_DEBUG(Graphics, "clipboard: no clipboard copy of the picture");
        return 0;
    }
    HGLOBAL packed = PackDibSection(copy, nullptr, nullptr);
    // The captioned copy can be deleted at once because the packed block holds its own copy of the
    // pixels.
    copy.Delete();
    if (packed == nullptr) return 0;
    // The handle is unlocked before it goes to the clipboard. The header and bits pointers were
    // not asked for, so nothing still points into it.
    GlobalUnlock(packed);
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    HWND owner = first != nullptr ? first->GetHwnd() : nullptr;
    const HPALETTE appPalette = QMCMainFrame::GetPalette();
    WORD count = 0;
    // The palette count is read again here, because the packed block's table size comes from the
    // same palette.
    if (appPalette == nullptr || GetObjectA(appPalette, sizeof(count), &count) == 0 || count == 0) {
        PW_DEBUG(Graphics, "clipboard: the application palette cannot be read");
        GlobalFree(packed);
        return 0;
    }
    // A LOGPALETTE is two WORDs followed by 4-byte PALETTEENTRY records, so count*4+8 leaves room
    // for every entry.
    HGLOBAL logBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<std::size_t>(count) * 4 + 8);
    auto* logical = logBlock != nullptr ? static_cast<LOGPALETTE*>(GlobalLock(logBlock)) : nullptr;
    if (logical == nullptr) {
        PW_DEBUG(Graphics, "clipboard: no memory for the palette");
        if (logBlock != nullptr) GlobalFree(logBlock);
        GlobalFree(packed);
        return 0;
    }
    logical->palVersion = 0x300;
    logical->palNumEntries = count;
    GetPaletteEntries(appPalette, 0, count, logical->palPalEntry);
    // The logical palette is only a source for CreatePalette, so its block is freed right after
    // the palette exists.
    const HPALETTE palette = CreatePalette(logical);
    GlobalUnlock(logBlock);
    GlobalFree(logBlock);
    // The owner is the first open page window, or none when no page is open.
    const BOOL opened = OpenClipboard(owner);
    if (opened == 0) {
        PW_DEBUG(Graphics, "clipboard: another program holds the clipboard");
        GlobalFree(packed);
        if (palette != nullptr) DeleteObject(palette);
        return 0;
    }
    EmptyClipboard();
    // On success the clipboard owns the handle and palette. Each is freed here only when
    // SetClipboardData refuses it, and a refused palette does not undo the DIB that was already
    // set.
    if (SetClipboardData(CF_DIB, packed) == nullptr) GlobalFree(packed);
    if (palette != nullptr && SetClipboardData(CF_PALETTE, palette) == nullptr) DeleteObject(palette);
    CloseClipboard();
    return 1;
}

// The rendered picture lives only for the duration of the call to `use`, so `use` must not keep
// it.
QMCFlag WithPagePicture(QMCPageWindow* pageWindow, QMCFlag (*use)(const QMCDibSection&, QMCFlag)) {
    QMCDibSection picture = RenderPagePicture(pageWindow);
    if (picture.IsNull()) return 0;
    const QMCFlag result = use(picture, 1);
    picture.Delete();
    return result;
}

QMCFlag CopyPageToClipboard(QMCPageWindow* pageWindow) { return WithPagePicture(pageWindow, CopyPictureToClipboard); }
