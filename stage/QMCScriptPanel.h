// QMCScriptPanel: the base of every keyword panel. It fires on_open when it
// opens, closes the page's child pages (and stops media) when the user
// clicks, and closes the child pages when it goes.
//
// QMCTransparentPanel (keyword TransparentPanel): a script panel whose
// background is what lies beneath it; a click on a transparent pixel of its
// first object goes to the page window underneath.
#pragma once

#include <cstdint>

#include "graphics/QMCDibSection.h"
#include "stage/QMCPanel.h"

class QMCScriptPanel : public QMCPanel {
public:
    QMCScriptPanel() = default;
    ~QMCScriptPanel() override;

    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag OnOpen() override;
    void Reopen() override;

    // Sends the click at a page point to the page window underneath; 0 when
    // there is none. With the flag, what plays stops first.
    QMCFlag PassClickBelow(QMCPoint& point, bool stopMedia = false);
    // The last page window before this panel's in the open list whose
    // rectangle holds the point (moved by this window's position).
    QMCPageWindow* FindPageBelow(const QMCPoint& point);
    // Whether the first object is a picture that is clear (the transparent
    // colour, or outside the picture) at the content point.
    QMCFlag IsBackdropTransparentAt(const QMCPoint& content);
    // Whether a Bitmap object's picture is clear (the transparent colour, or
    // outside the picture) at the content point.
    static QMCFlag IsBitmapClearAt(QMCDisplayObject& bitmap, const QMCPoint& content);

protected:
    // Fires on_panelclose once, with the Display panel's type as the value,
    // while the whole panel still stands.
    void FirePanelCloseOnce();

private:
    bool m_CloseFired = false;
};

class QMCTransparentPanel : public QMCScriptPanel {
public:
    QMCTransparentPanel() = default;
    ~QMCTransparentPanel() override;

    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override;
    QMCFlag DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag useSlate) override;
    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag OnOpen() override;

    void SetTransparent(QMCFlag on) { m_Transparent = on; }
    QMCFlag IsTransparent() const { return m_Transparent; }
    // Takes over a bitmap the panel deletes with itself.
    void SetHandle(const QMCDibSection& handle) { m_Handle = handle; }

private:
    QMCDibSection m_Handle;
    QMCFlag m_Transparent = 1;
};

// Registers the display, sprite, transparent and scrolly panels (with the
// locator) with their factories.
void InstallStagePanels();
