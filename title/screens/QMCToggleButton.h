// QMCToggleButton: the two-picture button of the keyword ToggleButton. It
// plays a click sound and either springs back (momentary), latches down
// until a message releases it (latch), or flips the user's option toggle of
// its own id and shows that toggle (option toggle). Other objects set it
// up, down, enabled or disabled by messages; one message enables it only
// once the user has made at least 19 journeys.
//
// The object's PageCloseIfClicked flag is its enabled flag: while it is 0
// the button is neither drawn nor answers the mouse. The button answers the
// mouse only on the top page.
//
// Stored after the collage button's fields: the up, down, enable, disable
// and journey messages (32 each), the mode (16: 1 latch, 2 option toggle,
// else momentary) and the click sound name (16-bit length and bytes). The
// sound name is shared by every toggle button: each definition read
// replaces it, and a button takes the one read last before its Create.
#pragma once

#include <cstdint>
#include <memory>

#include "core/QMCString.h"
#include "media/QMCWaveActions.h"
#include "stage/QMCCollage.h"

class QMCOptionState;

class QMCToggleButton : public QMCCollageButton {
public:
    enum Mode : std::int16_t { kMomentary = 0, kLatch = 1, kOptionToggle = 2 };
    enum State : std::int32_t { kPressed = 0, kUp = 1, kLatched = 2 };
    static constexpr std::int32_t kJourneysToEnable = 19;

    QMCToggleButton();
    ~QMCToggleButton() override;
    QMCToggleButton(const QMCToggleButton&) = delete;
    QMCToggleButton& operator=(const QMCToggleButton&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Create() override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag OnSendMessage(const std::int32_t& message) override;

    std::int32_t GetToggleState() const { return m_ToggleState; }
    std::int16_t GetMode() const { return m_Mode; }
    const QMCRect& GetPictureRect() const { return m_PictureRect; }
    QMCPlayWaveAction* GetClickSound() const { return m_ClickSound.get(); }
    // The shared click sound name.
    static const QMCString& GetSharedClickSound();

private:
    enum class Refusal { kNone, kOff, kTransparent };
    // The mouse handlers' common check: enabled, on the top page, and (for
    // a transparent button) not on a see-through pixel.
    Refusal Check(const QMCPoint& point);
    // Draws the button at once into its canvas.
    void Redraw();
    // The option state of the running title; null without one.
    static QMCOptionState* Options();

    std::uint32_t m_UpMessage = 0;
    std::uint32_t m_DownMessage = 0;
    std::uint32_t m_EnableMessage = 0;
    std::uint32_t m_DisableMessage = 0;
    std::uint32_t m_JourneyMessage = 0;
    std::int16_t m_Mode = kMomentary;
    std::int32_t m_ToggleState = kUp;
    QMCRect m_PictureRect;
    std::unique_ptr<QMCPlayWaveAction> m_ClickSound;
};
