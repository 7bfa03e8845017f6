// QMCButton: the display object of the keyword Button, a push button drawn
// from an up picture, a down (pressed) picture and an optional disabled
// picture. Pressing shows the down picture; releasing over the button
// shows the up picture again and fires on_click. A transparent button
// ignores presses on the see-through pixels of its up picture.
//
// Stored after the common fields: up, down and disabled image names
// (string indexes; the disabled one may be 0), start disabled (16),
// transparent (16).
#pragma once

#include <cstdint>

#include "core/QMCString.h"
#include "graphics/QMCDibSection.h"
#include "stage/QMCDisplayObject.h"

class QMCButton : public QMCDisplayObject {
public:
    QMCButton();
    ~QMCButton() override;

    QMCFlag Create() override;
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Reset() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag IsTransparent() override { return m_ButtonTransparent; }

    // Sets (clears) the Disabled state; with the flag the panel redraws.
    void Disable(QMCFlag redraw);
    void Enable(QMCFlag redraw);

    const QMCDibSection& GetUpImage() const { return m_UpImage; }
    const QMCDibSection& GetDownImage() const { return m_DownImage; }
    const QMCDibSection& GetDisabledImage() const { return m_DisabledImage; }

protected:
    // Paints the picture over the button at once (its own canvas).
    QMCFlag DrawPicture(const QMCDibSection& picture);
    // The button is transparent and the point lies on a see-through pixel
    // of the up picture.
    QMCFlag IsTransparentHit(const QMCPoint& point);
    // Not visible: the operation returns 1 at once. Creates the pictures
    // when there is no up picture yet.
    QMCFlag Prepare();

    QMCDibSection m_UpImage;
    QMCDibSection m_DownImage;
    QMCDibSection m_DisabledImage;
    QMCString m_UpName;
    QMCString m_DownName;
    QMCString m_DisabledName;
    QMCFlag m_StartDisabled = 0;
    QMCFlag m_ButtonTransparent = 0;
};

// Registers Bitmap, Button and the list objects with the display-object
// factory. The hotspot keywords make the title's hotspot, registered by
// the title's screens. Calling it again is harmless.
void RegisterStageDisplayObjects();
