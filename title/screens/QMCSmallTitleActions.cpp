/*
 * Holds three small script actions. Two of them deliver an integer to one display object named by
 * page, panel and object id, and one sets the wave-out volume from two values. SendMessageEx uses
 * SendMessageInt's target fields and lookup, but calls a different handler and runs Execute at
 * once from Trigger unless its action type is suppressed. SetAmbientVolume writes each value to
 * its own channel when the title state reports stereo volume, and their mean otherwise.
 */
#include "title/screens/QMCSmallTitleActions.h"

#include "core/QMCArchive.h"
#include "media/QMCWaveSound.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "title/data/QMCTitleState.h"

namespace {

// Masks a value to the 16 bits of one channel level.
constexpr std::uint32_t kLow16 = 0xFFFFu;

}  // namespace

// ---- SendMessageInt / SendMessageEx ----

QMCSendMessageIntAction::QMCSendMessageIntAction() { SetTypeId(g_Act_SendMessageInt); }

QMCFlag QMCSendMessageIntAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    // All four fields are read in the order page, panel, object, value before the one failure
    // check.
    archive.ReadUInt32(m_Page);
    archive.ReadInt32(m_Panel);
    archive.ReadInt32(m_Object);
    archive.ReadInt32(m_Value);
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "message action: record cut short");
        return 0;
    }
    return 1;
}

void QMCSendMessageIntAction::SetTarget(std::uint32_t page, std::int32_t panel, std::int32_t object,
                                        std::int32_t value) {
    m_Page = page;
    m_Panel = panel;
    m_Object = object;
    m_Value = value;
}

void QMCSendMessageIntAction::CopyFrom(const QMCSendMessageIntAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    SetTarget(source.m_Page, source.m_Panel, source.m_Object, source.m_Value);
}

// Looks up the page, then the panel, then the object, stopping at the first level that is missing;
// each miss is logged with the ids reached so far and gives null.
QMCDisplayObject* QMCSendMessageIntAction::FindTarget() const {
    QMCPageWindow* page = QMCFramePages::FindPageById(m_Page);
    if (page == nullptr) {
        PW_DEBUG(Script, "message action: page %u is not open", m_Page);
        return nullptr;
    }
    QMCPanel* panel = page->FindPanelById(m_Panel);
    if (panel == nullptr) {
        PW_DEBUG(Script, "message action: page %u has no panel %d", m_Page, m_Panel);
        return nullptr;
    }
    QMCDisplayObject* object = panel->FindObjectById(m_Object);
    if (object == nullptr) PW_DEBUG(Script, "message action: panel %d has no object %d", m_Panel, m_Object);
    return object;
}

QMCFlag QMCSendMessageIntAction::Execute() {
    QMCDisplayObject* target = FindTarget();
    // A missing target gives 0; otherwise the object's own handler decides the answer.
    return target != nullptr ? target->OnSendMessageInt(m_Value) : 0;
}

QMCSendMessageExAction::QMCSendMessageExAction() { SetTypeId(g_Act_SendMessageEx); }

QMCFlag QMCSendMessageExAction::Execute() {
    QMCDisplayObject* target = FindTarget();
    return target != nullptr ? target->OnSendMessage(m_Value) : 0;
}

QMCFlag QMCSendMessageExAction::Trigger() {
    // A suppressed type counts as done and answers 1 without running.
    if (IsActionTypeSuppressed(m_TypeId) != 0) return 1;
    return Execute();
}

// ---- SetAmbientVolume ----

QMCSetAmbientVolumeAction::QMCSetAmbientVolumeAction() { SetTypeId(g_Act_SetAmbientVolume); }

QMCFlag QMCSetAmbientVolumeAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    archive.ReadInt32(m_First);
    archive.ReadInt32(m_Second);
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "ambient volume: record cut short");
        return 0;
    }
    return 1;
}

void QMCSetAmbientVolumeAction::SetVolumes(std::int32_t first, std::int32_t second) {
    m_First = first;
    m_Second = second;
}

void QMCSetAmbientVolumeAction::CopyFrom(const QMCSetAmbientVolumeAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    SetVolumes(source.m_First, source.m_Second);
}

// E.g. first 0x8000 and second 0x4000 mask to themselves and give (0x8000 + 0x4000) / 2 = 0x6000;
// -1 masks to 0xFFFF, and 0x10010 keeps only 0x10.
std::uint16_t QMCSetAmbientVolumeAction::SingleVolume(std::int32_t first, std::int32_t second) {
    // Each value as the channel level it would be (its low 16 bits); their
    // mean stays within 16 bits.
    const std::uint32_t a = static_cast<std::uint32_t>(first) & kLow16;
    const std::uint32_t b = static_cast<std::uint32_t>(second) & kLow16;
    return static_cast<std::uint16_t>((a + b) / 2);
}

QMCFlag QMCSetAmbientVolumeAction::Execute() {
    QMCTitleState* state = QMCTitleState::Get();
    // The device is asked for only when a state exists, so a missing state is never dereferenced.
    plat::HWAVEOUT device = state != nullptr ? state->GetWaveDevice() : nullptr;
    if (state == nullptr || state->HasSoundOutput() == 0 || device == nullptr) {
        PW_DEBUG(Media, "ambient volume: no sound output to set");
        // Having no output is not treated as a failure: the action still answers 1.
        return 1;
    }
    if (state->HasStereoVolume() != 0) {
        // With stereo volume, first and second each go to their own channel argument, cut to their
        // low 16 bits.
        SetWaveVolume(device, static_cast<plat::WORD>(static_cast<std::uint32_t>(m_First) & kLow16),
                      static_cast<plat::WORD>(static_cast<std::uint32_t>(m_Second) & kLow16));
    } else {
        // Without stereo volume, the mean of both levels goes in the first argument and 0 in the
        // second.
        SetWaveVolume(device, SingleVolume(m_First, m_Second), 0);
    }
    return 1;
}

void RegisterSmallTitleActions() {
    RegisterActionClass(KwAct::SendMessageInt, MakeActionClass<QMCSendMessageIntAction>());
    RegisterActionClass(KwAct::SendMessageEx, MakeActionClass<QMCSendMessageExAction>());
    RegisterActionClass(KwAct::SetAmbientVolume, MakeActionClass<QMCSetAmbientVolumeAction>());
}
