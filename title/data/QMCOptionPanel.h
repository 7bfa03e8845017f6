// QMCOptionPanel (keyword OptionPanel): the panel of the options screen. It
// draws nothing of its own. Made, it keeps two pictures of what the user was
// looking at in the option state (the stashed picture: the on-screen part of
// the first page window; the second picture: the newest page window painted
// off-screen, less its template's frame inset), remembers the toggle values
// and records the options page; opened, it records its page window; closing,
// it runs event 5 of the linked sprite on every open page and fires
// on_close; deleted, it frees both pictures.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayPanel.h"

class QMCOptionState;
class QMCPageWindow;

class QMCOptionPanel : public QMCDisplay {
public:
    QMCOptionPanel();
    ~QMCOptionPanel() override;
    QMCOptionPanel(const QMCOptionPanel&) = delete;
    QMCOptionPanel& operator=(const QMCOptionPanel&) = delete;

    // The display panel's record, then the linked sprite's id (32-bit).
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag OnOpen() override;
    // Closing: event 5 of the linked sprite on every open page, then
    // on_close, then the display panel's on_panelclose; once, while the
    // pages it closes from still stand.
    void OnClosing() override;
    void Reopen() override;

    std::int32_t GetLinkedObjectId() const { return m_LinkedObjectId; }

    // The part of the window's client area that is on the screen, less the
    // inset at the right and bottom and the window's top inset.
    static QMCRect VisiblePart(QMCPageWindow& window, std::int32_t inset);
    // The two captures (each leaves the picture held when it cannot be made).
    static void CaptureStashedPicture(QMCOptionState& state);
    static void CaptureSecondPicture(QMCOptionState& state);

private:
    void FireCloseEvents();

    std::int32_t m_LinkedObjectId = -1;
    bool m_CloseEventsFired = false;
};

void RegisterOptionPanel();
