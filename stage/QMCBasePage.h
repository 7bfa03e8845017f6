// The two page-window classes that sit directly on QMCPageWindow:
// QMCBasePage (BASE_PAGE) shows its page in the main window itself;
// QMCChildPage (CHILD_PAGE) shows it in a child window of class "QMZuvav"
// inside the window of the page that was current when it was bound.
#pragma once

#include "stage/QMCPageWindow.h"

class QMCBasePage : public QMCPageWindow {
public:
    QMCBasePage() = default;
    ~QMCBasePage() override;

    QMCFlag Create() override;
    void GetPlacement(const QMCSize& size, plat::RECT& rect) override;
    QMCFlag BindPage(QMCPage* page) override;
    QMCFlag Redraw() override;
    QMCFlag Open() override;
};

class QMCChildPage : public QMCPageWindow {
public:
    QMCChildPage() = default;
    ~QMCChildPage() override;

    QMCFlag Create() override;
    void GetPlacement(const QMCSize& size, plat::RECT& rect) override;
    QMCFlag BindPage(QMCPage* page) override;
    QMCFlag Redraw() override;
    QMCFlag Open() override;
    QMCFlag CanActivate() override { return 0; }

    QMCPageWindow* GetParentPageWindow() const { return m_ParentPage; }

private:
    QMCPageWindow* m_ParentPage = nullptr;
};

// The first-redraw step of both classes: posts the window to the main
// window once (WM_USER+1); 0 when the post failed (the flag stays set).
QMCFlag PostFirstRedraw(QMCPageWindow& window, QMCFlag& firstRedraw);
// Asks the main window to open the page window again (WM_USER+1, after
// handling one such request already waiting); 0 when the post failed.
QMCFlag PostPageOpen(QMCPageWindow& window);
