// The display panel.
#include "stage/QMCDisplayPanel.h"

#include <memory>
#include <vector>

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibImages.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPageWindow.h"

using plat::debug::Channel;

QMCDisplay::~QMCDisplay() {
    QMCDisplay::OnClosing();
    m_Bitmap.Delete();
}

void QMCDisplay::OnClosing() {
    // Fired while the whole panel still stands: the list that removes it
    // calls this before deleting it.
    if (m_CloseFired) return;
    m_CloseFired = true;
    FireEvent(static_cast<std::int16_t>(g_Evt_on_panelclose.GetValue()),
              static_cast<std::int16_t>(g_Panel_Display.GetValue()));
}

QMCFlag QMCDisplay::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCSpritePanel::ReadDefinition(archive, page) == 0) return 0;
    std::int32_t length = 0;
    if (archive.ReadInt32(length).Fail() != 0) {
        return plat::debug::Fail(Channel::PageData, "display panel %d: definition text length cut short", GetId());
    }
    // A length the record cannot hold fails the read instead of reading on.
    if (length < 0 || static_cast<std::uint32_t>(length) > archive.Remaining()) {
        return plat::debug::Fail(Channel::PageData, "display panel %d: definition text of %d bytes, %u left", GetId(),
                                 length, archive.Remaining());
    }
    m_DefinitionText = QMCString();
    if (length == 0) return 1;
    std::vector<char> text(static_cast<std::size_t>(length));
    archive.Read(text.data(), length);
    m_DefinitionText = QMCString(QMCBaseString(text.data(), length));
    return 1;
}

QMCFlag QMCDisplay::Create() {
    m_Creating = 1;
    const QMCFlag result = QMCSpritePanel::Create();
    if (result != 0) {
        if (QMCDisplayObject* backdrop = GetObjectList().GetHead()) backdrop->SetTransparent();
        FireEvent(static_cast<std::int16_t>(g_Evt_on_load.GetValue()),
                  static_cast<std::int16_t>(g_Panel_Display.GetValue()));
    }
    m_Creating = 0;
    return result;
}

QMCFlag QMCDisplay::Destroy() {
    if (m_Creating != 0) return 1;
    return QMCPanel::Destroy();
}

QMCFlag QMCDisplay::DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag) {
    if (m_ShowUnderlay == 0) return QMCPanel::DrawBackground(canvas, rect, 0);
    if (flag != 0) DrawUnderlay(canvas, rect);
    return 1;
}

QMCFlag QMCDisplay::DrawOverlay(QMCCanvas* canvas, const QMCRect& rect) {
    if (m_Dimmed == 0) return 1;
    QMCCanvas* target = canvas;
    if (target == nullptr) {
        target = GetCanvas();
        if (target == nullptr) return plat::debug::Fail(Channel::Pages, "display panel %d: no canvas to dim", GetId());
    }
    auto release = [&]() {
        if (canvas == nullptr) ReleaseCanvas(target);
    };
    QMCDibSection pattern = LoadBitmapResourceByName("IDB_DITHER_PATTERN", 1);
    if (pattern.IsNull()) {
        release();
        return 1;
    }
    const std::int32_t w = BitmapWidth(pattern);
    const std::int32_t h = BitmapHeight(pattern);
    QMCFlag result = 1;
    {
        QMCOffscreenCanvas tiled(target, m_Rect.Width(), m_Rect.Height());
        QMCOffscreenCanvas source(pattern);
        if (w <= 0 || h <= 0 || tiled.HasBitmap() == 0 || source.HasBitmap() == 0) {
            result = plat::debug::Fail(Channel::Pages, "display panel %d: no canvas for the dither", GetId());
        } else {
            const QMCRect whole(0, 0, w, h);
            for (std::int32_t y = 0; y < m_Rect.Height(); y += h) {
                for (std::int32_t x = 0; x < m_Rect.Width(); x += w) {
                    const QMCRect to(x, y, x + w, y + h);
                    tiled.Blit(&source, &whole, &to, 0);
                }
            }
            const QMCRect from(0, 0, m_Rect.Width(), m_Rect.Height());
            target->Blit(&tiled, &from, &rect, 1);
        }
    }
    pattern.Delete();
    release();
    return result;
}

QMCFlag QMCDisplay::OnMouseDown(QMCPoint& point) {
    PublishMousePoint(point);
    // Unlike a plain sprite panel, a display panel takes presses while its
    // page has a closable child: the click then closes the child.
    return QMCPanel::OnMouseDown(point);  // NOLINT(bugprone-parent-virtual-call)
}

QMCFlag QMCDisplay::OnClick(QMCPoint& point) {
    const QMCPoint content = ToContent(point);
    QMCFlag mayClose = 1;
    QMCPageWindow* top = QMCFramePages::GetPageList().GetTail();
    if (top != nullptr && m_PageWindow != nullptr && top != m_PageWindow && QMCFramePages::IsPageOpen(top) != 0) {
        // The click is outside the topmost popup.
        if (m_CaptureObject != nullptr) {
            const QMCObjectTypeId type = m_CaptureObject->GetTypeId();
            if (type == g_Obj_NoCloseHotspot || type == g_Obj_PlacesSwitch) {
                mayClose = 0;
            } else if (type == g_Obj_NavBarHotspot) {
                mayClose = 0;
                StopAllMedia(0);
                m_PageWindow->CloseChildPages(0);
            }
            QMCDisplayObject* captured = m_CaptureObject;
            m_CaptureObject = nullptr;
            if (mayClose == 0) captured->OnClick(content, 0);
            if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
        }
        if (mayClose != 0) {
            StopAllMedia(0);
            QMCClosePageAction close;
            close.SetTarget(top->GetPageId());
            close.Trigger();
            return 1;
        }
    }
    if (IsBackdropTransparentAt(content) != 0) return PassClickBelow(point);
    if (mayClose != 0) return QMCSpritePanel::OnClick(point);
    return 1;
}

QMCFlag QMCDisplay::RepaintDirty() {
    if (m_NoRepaint != 0) return 1;
    return QMCSpritePanel::RepaintDirty();
}

void InstallDisplayPanel() {
    RegisterPanelClass(KwPanel::Display, []() -> QMCPanel* { return new (std::nothrow) QMCDisplay; });
}
