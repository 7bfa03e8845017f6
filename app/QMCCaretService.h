// The text caret of the focused text field. Panels hide it while they draw
// over it and show it again afterwards; the main window procedure hands it
// the keyboard focus of a window and lets it forget a window that closes.
// The edit boxes that own the caret live above the framework; the stage's
// caret (stage/QMCCaret.h) implements this and the program registers it.
// GetNoCaret is the caret of programs and tests without edit boxes: it has
// nothing to hide and takes no focus.
#pragma once

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCService.h"
#include "platform/win_types.h"

class QMCPageWindow;

class QMCCaretService {
public:
    static constexpr const char* kServiceName = "caret";
    virtual ~QMCCaretService() = default;

    // Before a panel of the window draws: hides the caret when the window
    // holds a shown one and the rectangle (window client coordinates; null
    // for all of it) meets the caret's box.
    virtual void HideForPaint(QMCPageWindow* window, const QMCRect* rect) = 0;
    // After it drew: shows the caret again when HideForPaint hid it.
    virtual void RestoreAfterPaint(QMCPageWindow* window) = 0;
    // The window gained or lost the keyboard focus: 1 when the caret took
    // the notice, 0 leaves it to the platform's default procedure.
    virtual QMCFlag Focus(plat::HWND window, QMCFlag gained) = 0;
    // The window is closing: the caret lets go of it.
    virtual void Forget(plat::HWND window) = 0;
};

inline QMCCaretService& Caret() { return QMCService<QMCCaretService>::Get(); }

// The caret service while there is no caret: nothing to hide or show, no
// focus taken.
QMCCaretService& GetNoCaret();
