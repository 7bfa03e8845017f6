// Pop-up pages: page windows that float above the page that opened them in
// a window of their own.
//
// QMCFramedPage is their base: an optional title bar with a control box
// drawn by the page itself, its window made through the pop-up window
// creator (opening style "none" or "zoom"), its place in the tree of pages
// and a drop shadow along its right and bottom edges painted from the pages
// beneath it. QMCMovablePage adds dragging the window with the mouse inside
// bounds taken from a panel of the parent page. QMCPopupPage is the keyword
// class of POPUP_PAGE, TRANSPOPUP_PAGE and SPECIAL_POPUP_PAGE.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "platform/win_types.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCPageWindow.h"

class QMCTemplateDef;

class QMCFramedPage : public QMCPageWindow {
public:
    QMCFramedPage() = default;
    ~QMCFramedPage() override;

    // The window's DC with its origin moved up by the top inset, so that
    // drawing uses page coordinates.
    plat::HDC GetDC() override;
    QMCFlag Create() override;
    // Draws the title bar (and its control box); 0 without a title bar.
    QMCFlag DrawFrame() override;
    std::int32_t GetTopInset() override { return m_TitleHeight < 1 ? 0 : m_TitleHeight - 1; }
    void GetPlacement(const QMCSize& size, plat::RECT& rect) override;
    QMCFlag BindPage(QMCPage* page) override;
    QMCFlag RedrawRect(QMCCanvas* canvas) override;
    QMCFlag OnMove(plat::HWND window) override;
    std::int32_t NcHitTest(QMCPoint point) override;
    QMCFlag Open() override;
    QMCFlag CanActivate() override { return m_FramedWord <= 0 ? 1 : 0; }
    // Re-creates the window under the new parent's (no zoom), on the same
    // place of the screen, and takes the child pages' windows along.
    void Reparent(QMCPageWindow* parent) override;

    // A placement point in the coordinates the window is made in (the
    // screen for a pop-up: unchanged).
    virtual void ToWindowCoordinates(plat::POINT& at) { (void)at; }
    // Where a drag of the window may start, in client coordinates; a page
    // that is not dragged by an area answers 0.
    virtual QMCFlag SetGrabRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    virtual plat::COLORREF GetActiveCaptionColour();
    virtual plat::COLORREF GetInactiveCaptionColour();
    // The caption height of the main window's first page (0 without a
    // caption), which pop-ups that follow the main window allow for.
    virtual QMCFlag GetFrameCaptionHeight(std::int32_t& height);
    void AddStyle(plat::DWORD bits) { m_WindowStyle |= bits; }
    // Whether the page's window is a child window of the main window
    // (WS_CHILD) rather than a pop-up of its own.
    bool IsChildWindow() const { return (m_WindowStyle & 0x40000000u) != 0; }
    std::int32_t GetTitleHeight() const { return m_TitleHeight; }
    std::int32_t GetBoxWidth() const { return m_BoxWidth; }
    // The drop shadow's width from the template (0 without one).
    std::int32_t GetShadowWidth();
    const QMCPoint& GetZoomPoint() const { return m_ZoomPoint; }

    // The window's top-left when centred in the area: the halves taken by an
    // arithmetic shift, so that they round towards minus infinity.
    static QMCPoint CentreIn(const QMCRect& area, const QMCSize& size);
    // The hit-test code for a screen point of a window rectangle: 3 on the
    // shadow band (when the page closes on a parent click) and on the
    // control box, 2 on the rest of the title bar, else 1.
    static std::int32_t HitTestFrame(const plat::RECT& window, QMCPoint point, std::int32_t shadow,
                                     QMCFlag closesOnParentClick, std::int32_t topInset, std::int32_t boxWidth);

protected:
    QMCTemplateDef* Template();
    // Draws the control box in the window DC for a title bar of height h.
    void DrawControlBox(plat::HDC dc, std::int32_t h, QMCFlag pressed);
    // Paints the drop shadow strips that the update rectangle touches.
    void PaintShadow(const plat::RECT& update);
    // The first paint posts the page's open message (once).
    QMCFlag PostFirstRedrawOnce();
    // Moves the window (and the pop-ups it owns) by a distance, keeping size.
    void MoveBy(std::int32_t dx, std::int32_t dy);

    std::int16_t m_FramedWord = 0;
    QMCPoint m_ZoomPoint;
    plat::DWORD m_WindowStyle = 0x80000000u;  // WS_POPUP
    std::int32_t m_TitleHeight = 0;
    std::int32_t m_BoxWidth = 0;
    // Whether this page counts in its parent's open pop-ups (set at Create),
    // so that only what was counted is taken off again.
    bool m_CountedInParent = false;
    // The main window's client rectangle on the screen where this page last
    // saw it; a following pop-up moves by its change.
    QMCRect m_MainRect;
};

class QMCMovablePage : public QMCFramedPage {
public:
    QMCMovablePage(QMCPanelTypeId dragPanelType, QMCPanelTypeId parentPanelType);
    ~QMCMovablePage() override;

    QMCFlag Create() override;
    QMCFlag Redraw() override { return RedrawRect(nullptr); }
    QMCFlag OnLButtonDown(QMCPoint point) override;
    QMCFlag OnLButtonUp(QMCPoint point) override;
    QMCFlag OnMouseMove(QMCPoint point) override;
    QMCFlag Open() override;
    // The cursor's position in the window's client coordinates.
    virtual void GetCursorClientPoint(QMCPoint& point);
    // Where the window's client origin lies in the coordinates that
    // GetCursorClientPoint answers in: (0, 0) here.
    virtual void GetCursorOrigin(QMCPoint& origin) { origin = QMCPoint(); }

    // Where a drag may start (client coordinates); no list: anywhere. An
    // empty list: nowhere.
    void SetGrabAreas(std::vector<QMCRect> areas) {
        m_GrabAreas = std::make_unique<std::vector<QMCRect>>(std::move(areas));
    }
    void ClearGrabAreas() { m_GrabAreas.reset(); }
    // The drag starts only in the template's rectangle, or (without one)
    // only by the title bar.
    void GrabByTemplateRect();
    QMCFlag IsInGrabArea(const QMCPoint& point) const;
    void SetDragBounds(const QMCRect& bounds) { m_DragBounds = bounds; }
    const QMCRect& GetDragBounds() const { return m_DragBounds; }
    QMCFlag IsDragging() const { return m_Dragging; }
    void SetMoveOnRelease(QMCFlag on) { m_MoveOnRelease = on; }

    // Where a window at `window` (screen) goes when the cursor moved by
    // (dx, dy): each edge that crosses the bounds pushed back inside. False
    // when it would not move (no overlap with the bounds, or no movement).
    static bool DragTarget(const plat::RECT& window, std::int32_t dx, std::int32_t dy, const QMCRect& bounds,
                           plat::POINT& topLeft);

protected:
    // The cursors over a grab area and while dragging, for a page class
    // that names its own.
    void SetDragCursors(const QMCString& hover, const QMCString& drag) {
        m_HoverCursor = hover;
        m_DragCursor = drag;
    }

private:
    // One drag step to the client point, painting what the window
    // uncovered; answers whether the window moved.
    bool DragTo(const QMCPoint& point);
    void RepaintUncovered(const plat::RECT& old);
    // The cursor in the window's client coordinates.
    QMCPoint CursorOnPage();
    void SetCursorFor(const QMCPoint& point);

    QMCFlag m_Dragging = 0;
    QMCPoint m_GrabPoint;
    plat::POINT m_LastCursor{0, 0};
    QMCRect m_DragBounds;
    QMCPanel* m_DragPanel = nullptr;
    QMCString m_HoverCursor{"Arrow"};
    QMCString m_NormalCursor{"Arrow"};
    QMCString m_DragCursor{"Null"};
    QMCPanelTypeId m_DragPanelType;
    QMCPanelTypeId m_ParentPanelType;
    std::unique_ptr<std::vector<QMCRect>> m_GrabAreas;
    QMCFlag m_MoveOnRelease = 1;
};

// POPUP_PAGE, TRANSPOPUP_PAGE and SPECIAL_POPUP_PAGE: a movable page whose
// drag starts only in the template's rectangle (when it gives one), bounded
// by the parent page's Display panel.
class QMCPopupPage : public QMCMovablePage {
public:
    QMCPopupPage();
    ~QMCPopupPage() override;
    QMCFlag BindPage(QMCPage* page) override;
    // The drag starts only inside the rectangle from now on.
    QMCFlag SetGrabRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
};
