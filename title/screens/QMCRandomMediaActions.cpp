/*
 * Plays animations and sounds picked at random from lists read out of page data. Each action fills
 * a QMCRandomList through ReadRandomList, which keeps at most the list's capacity but still reads
 * every entry in the record. On Execute the class's choice state in the anonymous namespace draws
 * an index, an inner PLAYPICS or PLAYWAVE action is set up with the chosen name, and that inner
 * action is triggered. ResetChoices puts a class's shared state back to its start-up values.
 */
#include "title/screens/QMCRandomMediaActions.h"

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "media/QMCWavePlayer.h"
#include "platform/debug.h"
#include "script/QMCConversions.h"
#include "script/QMCFactories.h"

namespace {

// The choices of each class, shared by all its actions.
struct PicsChoices {
    // Passed as mayRepeat on the next draw, so only a class's first play may repeat the last
    // index; Execute clears it after choosing.
    bool firstPlay = true;
    QMCRandomChoice name;
};
// Names and offsets are drawn independently but share firstRun, so both may repeat on the first
// run and neither may after it.
struct OffsetChoices {
    bool firstRun = true;
    QMCRandomChoice name;
    QMCRandomChoice offset;
};
// One global per class, shared by every action of that class for the life of the program; the wave
// class reuses the PicsChoices shape.
PicsChoices g_PicsChoices;
PicsChoices g_WaveChoices;
OffsetChoices g_OffsetChoices;

// A backslash anywhere in the name counts, not only a leading one.
bool HasBackslash(const QMCBaseString& name) { return name.FindChar('\\') >= 0; }

}  // namespace

// Slots are handed out in order while i is below capacity, so kept ends at the smaller of count
// and capacity; e.g. count 9 with capacity 7 reads nine entries, fills slots 0 to 6 and passes -1
// twice.
QMCFlag ReadRandomList(QMCArchive& archive, std::int32_t count, std::int32_t capacity, std::int32_t& kept,
                       const char* what, const std::function<void(std::int32_t slot)>& read) {
    // Reset first, so every failing path, including the negative count, leaves the list empty.
    kept = 0;
    if (count < 0) {
        PW_DEBUG(Script, "%s: list count %d refused", what, count);
        return 0;
    }
    if (count > capacity) PW_DEBUG(Script, "%s: %d entries, the first %d kept", what, count, capacity);
    // The loop stops at the first failed read, so read is not called again on a failed archive.
    for (std::int32_t i = 0; i < count && archive.Fail() == 0; ++i) read(i < capacity ? kept++ : -1);
    // A failure on the last entry also lands here; slots already stored keep their values, but
    // kept 0 hides them from Get.
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "%s: record cut short", what);
        kept = 0;
        return 0;
    }
    return 1;
}

std::int32_t QMCRandomChoice::Choose(std::int32_t count, bool mayRepeat) {
    // The draw minus one is the 0-based index.
    std::int32_t index = Random(count) - 1;
    if (!mayRepeat && count > 1) {
        // The generator may keep answering the same; the redraws are bounded.
        for (std::int32_t tries = 0; index == m_Last && tries < kMaxRedraws; ++tries) index = Random(count) - 1;
        // The fallback wraps: with count 4 and m_Last 3 it gives 0.
        if (index == m_Last) index = (m_Last + 1) % count;
    }
    // Remembered even when mayRepeat is set, so the first play seeds the index the second play
    // must avoid.
    m_Last = index;
    return index;
}

// ---- PlayRandomPics ----

QMCPlayRandomPicsAction::QMCPlayRandomPicsAction() { SetTypeId(g_Act_PlayRandomPics); }

QMCPlayRandomPicsAction::~QMCPlayRandomPicsAction() = default;

// Assigning a default-constructed struct sets firstPlay back to true and the last index to 0.
void QMCPlayRandomPicsAction::ResetChoices() { g_PicsChoices = PicsChoices(); }

QMCFlag QMCPlayRandomPicsAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    std::int32_t count = 0;
    archive.ReadInt32(count);
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "random pictures: no count");
        return 0;
    }
    return m_Names.Read(archive, count, "random pictures",
                        [](QMCArchive& in, QMCString& name) { in.ReadString(name); });
}

void QMCPlayRandomPicsAction::CopyFrom(const QMCPlayRandomPicsAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Names.CopyFrom(source.m_Names);
}

QMCFlag QMCPlayRandomPicsAction::Execute() {
    // An empty list chooses index 0 with an empty name like any other
    // choice; the animation's set-up decides what comes of it.
    const QMCString& name = m_Names.Get(g_PicsChoices.name.Choose(m_Names.GetCount(), g_PicsChoices.firstPlay));
    g_PicsChoices.firstPlay = false;
    // Each Execute replaces the inner action, destroying the previous one, so GetInnerAction shows
    // only the latest play.
    m_Inner = std::make_unique<QMCPlayPicsAction>();
    // The last two arguments are the offset, which this action leaves at the origin.
    const QMCFlag ready = m_Inner->Setup(name, -1, -1, 0, 1, 1, GetOwner(), 0, 0);
    if (ready == 0) {
        PW_DEBUG(Media, "random pictures: %s could not be set up", name.CStr());
        return 0;
    }
    // PlayRandomOffsetPics sets this flag to 1 instead.
    m_Inner->SetPlayPicsFlag(0);
    m_Inner->Trigger();
    return ready;
}

// ---- PlayRandomWave ----

QMCPlayRandomWaveAction::QMCPlayRandomWaveAction() { SetTypeId(g_Act_PlayRandomWave); }

QMCPlayRandomWaveAction::~QMCPlayRandomWaveAction() = default;

void QMCPlayRandomWaveAction::ResetChoices() { g_WaveChoices = PicsChoices(); }

QMCFlag QMCPlayRandomWaveAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    std::int32_t count = 0;
    archive.ReadInt32(count);
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "random sounds: no count");
        return 0;
    }
    return m_Names.Read(archive, count, "random sounds",
                        [](QMCArchive& in, QMCBaseString& name) { ReadTableString(in, name); });
}

void QMCPlayRandomWaveAction::CopyFrom(const QMCPlayRandomWaveAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Names.CopyFrom(source.m_Names);
}

QMCFlag QMCPlayRandomWaveAction::Execute() {
    m_Word1 = 0;
    // An empty list chooses index 0 with an empty name like any other
    // choice; the sound's set-up decides what comes of it.
    const QMCString name(m_Names.Get(g_WaveChoices.name.Choose(m_Names.GetCount(), g_WaveChoices.firstPlay)));
    g_WaveChoices.firstPlay = false;
    // A name with a folder is the data directory's; the next name decides
    // afresh.
    const QMCFlag useOwnerPath = (GetUseOwnerPath() != 0 && !HasBackslash(name)) ? 1 : 0;
    // Only owner-path plays check the owner, so a data-directory name still plays when the owner
    // has closed.
    if (useOwnerPath != 0 && GetOwner() != nullptr) {
        ClearOwnerCheckBypass();
        if (IsOwnerOpen() == 0) {
            PW_DEBUG(Media, "random sounds: the owner of %s has closed", name.CStr());
            return 0;
        }
    }
    // A fresh inner action for each play: a set-up opens a player, and one
    // action set up twice would stay listed with the first player.
    m_Inner = std::make_unique<QMCPlayWaveAction>();
    m_Inner->SetUseOwnerPath(useOwnerPath);
    QMCFlag ready = m_Inner->SetupWave(name, -1, -1, 0, 1, 1, GetOwner());
    // A sound that could not be loaded is not played (nor reported again).
    if (auto* player = dynamic_cast<QMCWavePlayer*>(m_Inner->GetPlayer());
        player == nullptr || player->GetWave() == nullptr)
        ready = 0;
    if (ready == 0) {
        PW_DEBUG(Media, "random sounds: %s could not be set up", name.CStr());
        return 0;
    }
    m_Inner->Trigger();
    return ready;
}

// ---- PlayRandomOffsetPics ----

QMCPlayRandomOffsetPicsAction::QMCPlayRandomOffsetPicsAction() { SetTypeId(g_Act_PlayRandomOffsetPics); }

QMCPlayRandomOffsetPicsAction::~QMCPlayRandomOffsetPicsAction() = default;

void QMCPlayRandomOffsetPicsAction::ResetChoices() { g_OffsetChoices = OffsetChoices(); }

QMCFlag QMCPlayRandomOffsetPicsAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    std::int32_t names = 0;
    std::int32_t offsets = 0;
    archive.ReadInt32(names);
    archive.ReadInt32(offsets);
    if (archive.Fail() != 0) {
        PW_DEBUG(Script, "random offsets: no counts");
        return 0;
    }
    if (m_Names.Read(archive, names, "random offset names",
                     [](QMCArchive& in, QMCString& name) { in.ReadString(name); }) == 0) {
        return 0;
    }
    return m_Offsets.Read(archive, offsets, "random offsets", [](QMCArchive& in, QMCPoint& point) { in.ReadPoint(point); });
}

void QMCPlayRandomOffsetPicsAction::CopyFrom(const QMCPlayRandomOffsetPicsAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Names.CopyFrom(source.m_Names);
    m_Offsets.CopyFrom(source.m_Offsets);
    m_Pics.CopyFrom(source.m_Pics);
}

QMCFlag QMCPlayRandomOffsetPicsAction::Trigger() {
    // Three draws in four return 1 without passing the trigger on, so a skipped play still reports
    // success.
    if (Random(4) != 1) return 1;
    return QMCAction::Trigger();
}

QMCFlag QMCPlayRandomOffsetPicsAction::Execute() {
    // Unlike the other two actions, an empty name list is refused before any draw, so the choice
    // state and firstRun stay untouched.
    if (m_Names.GetCount() <= 0) {
        PW_DEBUG(Media, "random offsets: no names to choose from");
        return 0;
    }
    // Both draws use the flag as read before firstRun is cleared.
    const bool mayRepeat = g_OffsetChoices.firstRun;
    const QMCString& name = m_Names.Get(g_OffsetChoices.name.Choose(m_Names.GetCount(), mayRepeat));
    const std::int32_t at = g_OffsetChoices.offset.Choose(m_Offsets.GetCount(), mayRepeat);
    g_OffsetChoices.firstRun = false;
    // With no offsets, the offset draw's index is not used and the point stays at the origin.
    const QMCPoint offset = m_Offsets.GetCount() > 0 ? m_Offsets.Get(at) : QMCPoint();
    // m_Pics is one member reused for every play, unlike the fresh inner actions of the other two
    // classes, so the owner path is cleared again before each set-up.
    m_Pics.SetUseOwnerPath(0);
    const QMCFlag ready = m_Pics.Setup(name, -1, -1, 0, 1, 1, GetOwner(), offset.x, offset.y);
    if (ready == 0) {
        PW_DEBUG(Media, "random offsets: %s could not be set up", name.CStr());
        return 0;
    }
    m_Pics.SetOffset(offset);
    m_Pics.SetPlayPicsFlag(1);
    m_Pics.Trigger();
    return ready;
}

void RegisterRandomMediaActions() {
    RegisterActionClass(KwAct::PlayRandomPics, MakeActionClass<QMCPlayRandomPicsAction>());
    RegisterActionClass(KwAct::PlayRandomWave, MakeActionClass<QMCPlayRandomWaveAction>());
    RegisterActionClass(KwAct::PlayRandomOffsetPics, MakeActionClass<QMCPlayRandomOffsetPicsAction>());
}
