// QMCScriptPanel: the base of every keyword panel. It fires on_open when it
// opens, closes the page's child pages (and stops media) when the user
// clicks, and closes the child pages when it goes.
//
// QMCDisplay (keyword Display): a script panel whose record carries, after
// the panel's own, a definition text (a 32-bit length and its bytes) that
// the title's panels built on it read.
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
};

class QMCDisplay : public QMCScriptPanel {
public:
    QMCDisplay() = default;
    ~QMCDisplay() override = default;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;

    // The definition text; empty when the record has none.
    const QMCString& GetDefinitionText() const { return m_DefinitionText; }

private:
    QMCString m_DefinitionText;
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

    // Sends the click at a page point to the page window underneath; 0 when
    // there is none.
    QMCFlag PassClickBelow(QMCPoint& point);
    // The last page window before this panel's in the open list whose
    // rectangle holds the point (moved by this window's position).
    QMCPageWindow* FindPageBelow(const QMCPoint& point);

private:
    QMCDibSection m_Handle;
    QMCFlag m_Transparent = 1;
};

// Registers the display panel and the transparent panel with the panel
// factory.
void InstallStagePanels();
