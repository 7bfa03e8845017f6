// The small panels of the title's navigation screens, each a Display panel
// with a little of its own:
// - NavPanel hosts the navigation bar (its slots are the Display ones);
// - CertificatePanel keeps two object ids (the certificate's name and date
//   are filled by the navigation bar's command 50);
// - JourneyPanel clears the title state's world-map return flag when it
//   opens;
// - BedroomPanel greets a user who has just logged in with an animation and
//   announces new post with a sound.
//
// Stored after the Display record: CertificatePanel two 32-bit ids;
// BedroomPanel an unsigned and a signed 32-bit value, then the sound's and
// the animation's names (16-bit length and bytes each).
#pragma once

#include <cstdint>
#include <memory>

#include "core/QMCString.h"
#include "stage/QMCDisplayPanel.h"

class QMCPlayWaveAction;
class QMCPlayPicsAction;

class QMCNavPanel : public QMCDisplay {};

class QMCCertificatePanel : public QMCDisplay {
public:
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    std::int32_t GetFirstId() const { return m_FirstId; }
    std::int32_t GetSecondId() const { return m_SecondId; }

private:
    std::int32_t m_FirstId = 0;
    std::int32_t m_SecondId = 0;
};

class QMCJourneyPanel : public QMCDisplay {
public:
    QMCFlag OnOpen() override;
};

class QMCBedroomPanel : public QMCDisplay {
public:
    QMCBedroomPanel();
    ~QMCBedroomPanel() override;
    QMCBedroomPanel(const QMCBedroomPanel&) = delete;
    QMCBedroomPanel& operator=(const QMCBedroomPanel&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    // Sets up the new-post sound and the welcome animation when they are due;
    // 0 when one of them cannot be set up.
    QMCFlag Create() override;
    // Plays what Create set up and clears the flags that asked for it.
    QMCFlag OnOpen() override;

    const QMCString& GetSoundName() const { return m_SoundName; }
    const QMCString& GetAnimationName() const { return m_AnimationName; }

private:
    std::uint32_t m_Value1 = 0;
    std::int32_t m_Value2 = 0;
    std::unique_ptr<QMCPlayWaveAction> m_Sound;
    std::unique_ptr<QMCPlayPicsAction> m_Animation;
    bool m_SoundDue = false;
    bool m_AnimationDue = false;
    QMCString m_SoundName;
    QMCString m_AnimationName;
};

// Registers NavPanel, CertificatePanel, JourneyPanel and BedroomPanel with
// the panel factory.
void RegisterTitlePanels();
