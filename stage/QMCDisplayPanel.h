// QMCDisplay (keyword Display): the sprite panel the title's screens stand
// on. Its record carries, after the panel's own, a definition text (a
// 32-bit length and its bytes) that the title's panels read. It adds a
// dimming overlay tiled from the bitmap resource "IDB_DITHER_PATTERN",
// closes the topmost popup when the user clicks outside it, passes clicks
// on transparent pixels of its backdrop (its first object) to the page
// below, can hold back its sprite repaints (DeferUpdate), and fires
// on_load when created and on_panelclose when it closes.
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCSpritePanel.h"

class QMCDisplay : public QMCSpritePanel {
public:
    QMCDisplay() = default;
    ~QMCDisplay() override;

    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag) override;
    QMCFlag DrawOverlay(QMCCanvas* canvas, const QMCRect& rect) override;
    QMCFlag OnMouseDown(QMCPoint& point) override;
    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag RepaintDirty() override;
    void OnClosing() override;

    // Derived panels answer 0 to keep clicks from the pages below.
    virtual QMCFlag AllowsClicksBelow() { return 1; }
    // Whether the panel holds the mouse (held input and a typed key).
    virtual QMCFlag HoldsInput() { return m_InputHeld != 0 && m_Typed != 0 ? 1 : 0; }

    // The definition text; empty when the record has none.
    const QMCString& GetDefinitionText() const { return m_DefinitionText; }
    void SetNoRepaint(std::int16_t value) { m_NoRepaint = value != 0 ? 1 : 0; }
    QMCFlag GetNoRepaint() const { return m_NoRepaint; }
    void SetDimmed(QMCFlag on) { m_Dimmed = on; }
    void SetShowUnderlay(QMCFlag on) { m_ShowUnderlay = on; }
    void SetInputHeld(QMCFlag on) { m_InputHeld = on; }

protected:
    QMCFlag m_InputHeld = 0;
    QMCFlag m_Typed = 0;
    QMCString m_DefinitionText;
    QMCFlag m_Dimmed = 0;
    QMCDibSection m_Bitmap;
    QMCFlag m_ShowUnderlay = 1;
    QMCFlag m_NoRepaint = 0;
    QMCFlag m_Creating = 0;
    bool m_CloseFired = false;
};

// Registers the display panel with the panel factory.
void InstallDisplayPanel();
