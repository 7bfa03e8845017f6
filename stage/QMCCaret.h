// QMCCaret: the one text caret of the program, lent to the edit box that
// has the keyboard focus. It keeps the box it belongs to, the place inside
// the box and the box's origin in its page window's client area, and drives
// the system caret of that window: created when a box takes it, hidden
// while its panel draws, created again when the window gets the keyboard
// focus back and destroyed when it loses it or closes. The operations that
// name an owner do nothing unless that owner holds the caret.
#pragma once

#include <cstdint>

#include "app/QMCCaretService.h"
#include "core/QMCGeometry.h"
#include "platform/win_types.h"

class QMCEditBox;

class QMCCaret final : public QMCCaretService {
public:
    // Takes the caret for the box: a box that held it is told to lay out
    // again; the system caret is made anew in the current page window, `height`
    // pixels high, placed at the point (box coordinates) and shown.
    QMCFlag Attach(QMCEditBox* owner, const QMCPoint& point, std::int32_t height);
    QMCFlag SetPosition(QMCEditBox* owner, const QMCPoint& point);
    // Shows the caret while the box's window is the active page's.
    QMCFlag Show(QMCEditBox* owner);
    QMCFlag Hide(QMCEditBox* owner);
    // The box lets go of the caret (it stays made until the next Attach).
    QMCFlag Release(QMCEditBox* owner);
    QMCEditBox* GetOwner() const { return m_Owner; }
    plat::HWND GetWindow() const { return m_Window; }
    QMCFlag IsShown() const { return m_Shown; }
    QMCFlag IsHiddenForPaint() const { return m_HiddenForPaint; }

    // The caret service.
    void HideForPaint(QMCPageWindow* window, const QMCRect* rect) override;
    void RestoreAfterPaint(QMCPageWindow* window) override;
    QMCFlag Focus(plat::HWND window, QMCFlag gained) override;
    void Forget(plat::HWND window) override;

    // Forgets everything (a test's start); the system caret is left alone.
    void Reset();

private:
    void PlaceSystemCaret();
    void ShowSystemCaret();
    void HideSystemCaret();
    void DestroySystemCaret();

    plat::HWND m_Window = nullptr;
    QMCEditBox* m_Owner = nullptr;
    QMCPoint m_Position;
    QMCPoint m_Origin;
    QMCSize m_OwnerSize;
    std::int32_t m_Height = 10;
    QMCFlag m_Shown = 0;
    QMCFlag m_HiddenForPaint = 0;
    // Whether the system caret is made and whether this object showed it:
    // its show and hide calls count, so they are kept in pairs.
    bool m_Made = false;
    bool m_SystemShown = false;
};

// The program's caret.
QMCCaret& GetStageCaret();
