// Fuzz target: the title state's text data over arbitrary bytes: a style
// sheet and a bitmap-font list read from the archive, then text laid out,
// measured and drawn with what was read (cells copied from small strips, so
// offsets and widths from the data meet real bitmaps).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/QMCArchive.h"
#include "graphics/QMCBitmapFont.h"
#include "graphics/QMCTextBlock.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/gdi.h"

namespace {

QMCDibSection SmallStrip(const char*) {
    struct {
        plat::BITMAPINFOHEADER h;
        plat::RGBQUAD c[256];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 37;
    info.h.biHeight = 9;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    void* bits = nullptr;
    plat::HBITMAP b = plat::CreateDIBSection(nullptr, reinterpret_cast<plat::BITMAPINFO*>(&info),
                                             plat::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bits != nullptr) std::memset(bits, 7, 40 * 9);
    return QMCDibSection(b, bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QMCFontStrips::SetLoader(SmallStrip);
    QMCArchive archive(data, static_cast<std::uint32_t>(size));
    QMCStyleSheet sheet;
    QMCBitmapFontList fonts;
    sheet.Read(archive);
    fonts.Read(archive);
    SetDefaultStyleSheet(&sheet);
    SetDefaultBitmapFonts(&fonts);

    // The text to lay out: what is left of the data, cut to a NUL-terminated run.
    char text[256] = {};
    archive.Read(text, sizeof text - 1);
    text[sizeof text - 1] = '\0';

    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    struct {
        plat::BITMAPINFOHEADER h;
        plat::RGBQUAD c[256];
    } info{};
    info.h.biSize = 40;
    info.h.biWidth = 64;
    info.h.biHeight = -32;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    void* bits = nullptr;
    plat::HBITMAP target = plat::CreateDIBSection(dc, reinterpret_cast<plat::BITMAPINFO*>(&info),
                                                  plat::DIB_RGB_COLORS, &bits, nullptr, 0);
    plat::HGDIOBJ old = plat::SelectObject(dc, target);
    int n = 0;
    for (QMCObject* o = sheet.GetParagraphStyles().GetHead(); o != nullptr && n < 4;
         o = sheet.GetParagraphStyles().GetNext(o), ++n) {
        auto* para = static_cast<QMCParagraphStyle*>(o);
        const plat::RECT r{0, 0, 60, 30};
        QMCTextBlock block(dc, para, QMCPoint(0, 0), &r);
        block.CountLines(text);
        block.GetHeight(3);
        block.CountCharsInWidth(text, 40);
        block.DrawText(text, 0);
        block.DrawTextRange(text, 1, 20);
    }
    n = 0;
    for (QMCObject* o = sheet.GetTextStyles().GetHead(); o != nullptr && n < 4;
         o = sheet.GetTextStyles().GetNext(o), ++n) {
        QMCTextBlock block(dc, static_cast<QMCTextStyle*>(o), QMCPoint(-3, 2), nullptr);
        block.DrawText(text, 1);
        block.MeasureText(text, -1, 2);
        block.FindLineBreak(text, 17);
    }
    plat::SelectObject(dc, old);
    plat::DeleteObject(target);
    plat::DeleteDC(dc);
    SetDefaultStyleSheet(nullptr);
    SetDefaultBitmapFonts(nullptr);
    CurrentFontStrips().LoadFontStrips("");
    return 0;
}
