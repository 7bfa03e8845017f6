// The text caret of a page window, which panels hide while they draw over
// it and show again afterwards. The text fields that own a caret live above
// the stage; they implement this and the program registers it.
//
// Optional: until those text fields exist the program registers the "not
// available" caret (GetNoCaret), which has nothing to hide.
#pragma once

#include "core/QMCService.h"

class QMCPageWindow;

class QMCCaretService {
public:
    static constexpr const char* kServiceName = "caret";
    virtual ~QMCCaretService() = default;

    // Before a panel of the window draws: hides the caret when the window
    // holds a shown one.
    virtual void HideForPaint(QMCPageWindow* window) = 0;
    // After it drew: shows the caret again when HideForPaint hid it.
    virtual void RestoreAfterPaint(QMCPageWindow* window) = 0;
};

inline QMCCaretService& Caret() { return QMCService<QMCCaretService>::Get(); }

// The caret service while there is no caret: nothing to hide or show.
QMCCaretService& GetNoCaret();
