/*
 * When opened, gives the movable page its drag area, which is the dragger's rectangle moved into
 * the window's client coordinates; a page that cannot move only gets a debug note.
 */
#include "title/screens/QMCDragger.h"

#include "platform/debug.h"
#include "stage/QMCFramedPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

QMCFlag QMCDragger::OnOpen() {
    auto* page = m_Panel != nullptr ? dynamic_cast<QMCMovablePage*>(m_Panel->GetPage()) : nullptr;
    if (page != nullptr) {
        // The object's bounds in the window's client coordinates.
        const QMCRect& panel = m_Panel->GetRect();
        const QMCPoint& scroll = m_Panel->GetScrollPosition();
        QMCRect area = m_Rect;
        // Panel origin less scroll, plus top inset: 10,5 in a panel at 100,50 scrolled 0,20 with
        // inset 30 gives 110,65.
        area.Offset(panel.left - scroll.x, panel.top - scroll.y + page->GetTopInset());
        page->SetGrabAreas({area});
        PW_DEBUG(Pages, "dragger %d: page %u drags by %d,%d-%d,%d", GetId(), page->GetPageId(), area.left, area.top,
                 area.right, area.bottom);
    } else {
        PW_DEBUG(Pages, "dragger %d: its page cannot be moved", GetId());
    }
    return QMCDisplayObject::OnOpen();
}
