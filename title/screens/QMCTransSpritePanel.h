// QMCTransSpritePanel (keyword TransSpritePanel): a sprite panel that lies
// over the pages beneath it as if it had no background. It paints what the
// pages below show instead of a background, shows its first display object
// transparent, and passes a click that meets none of its clickable objects
// and no opaque pixel of its Bitmap objects on to the page below, in that
// page's own coordinates. Its record is the sprite panel's.
#pragma once

#include "stage/QMCSpritePanel.h"

class QMCTransSpritePanel : public QMCSpritePanel {
public:
    QMCTransSpritePanel() = default;
    ~QMCTransSpritePanel() override;
    QMCTransSpritePanel(const QMCTransSpritePanel&) = delete;
    QMCTransSpritePanel& operator=(const QMCTransSpritePanel&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) override;
    // What the other open pages show under the panel; always 1.
    QMCFlag DrawBackground(QMCCanvas* canvas, const QMCRect& rect, QMCFlag flag) override;
    // A click through to the page below, or the sprite panel's own click.
    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag OnOpen() override;
    void OnClosing() override;

    // The first object becomes the transparent backdrop and the panel
    // draws itself; a panel without objects has no backdrop to prepare.
    void PrepareBackdrop();
    // Whether a click at the page point goes to the page below: no object
    // after the first that closes the page on a click is hit there, and
    // every Bitmap object is clear there.
    QMCFlag IsClickThrough(const QMCPoint& point);
    // The click goes to the capturing object when it owns the capture, else
    // to the page below (0 when there is none).
    QMCFlag PassClickThrough(QMCPoint& point) { return PassClickBelow(point); }
};

// Registers TransSpritePanel with the panel factory.
void RegisterTransSpritePanel();
