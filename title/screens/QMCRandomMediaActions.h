// The actions that play media chosen for the moment: PlayRandomPics (one of
// up to seven animations), PlayRandomWave (one of up to six sounds) and
// PlayRandomOffsetPics (one of up to five idle animations at one of up to
// five positions, on one trigger in four). Each drives an inner PLAYPICS or
// PLAYWAVE action. The choices are shared by every action of a class: from
// the class's second play on, the entry played last is not played again
// while there is another to choose.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "media/QMCPicsActions.h"
#include "media/QMCWaveActions.h"
#include "script/QMCAction.h"

// One class's choice among `count` entries.
class QMCRandomChoice {
public:
    // Draws again at most this often before taking the entry after the last.
    static constexpr std::int32_t kMaxRedraws = 64;

    // A 0-based index from the script engine's Random(count); unless
    // `mayRepeat`, never the index chosen last when count is above 1. A
    // count below 1 gives 0.
    std::int32_t Choose(std::int32_t count, bool mayRepeat);
    std::int32_t GetLast() const { return m_Last; }
    void Reset() { m_Last = 0; }

private:
    std::int32_t m_Last = 0;
};

// Reads `count` list entries with `read` (given the slot to fill, or -1 for
// an entry past the capacity, which is read and dropped so that the record
// ends where the data says); `kept` is the number held. 0 for a negative
// count or data cut short (nothing is then held).
QMCFlag ReadRandomList(QMCArchive& archive, std::int32_t count, std::int32_t capacity, std::int32_t& kept,
                       const char* what, const std::function<void(std::int32_t slot)>& read);

// Up to `Capacity` entries to choose from, as read from the page data.
template <class Entry, std::int32_t Capacity>
class QMCRandomList {
public:
    static constexpr std::int32_t kCapacity = Capacity;

    std::int32_t GetCount() const { return m_Count; }
    // The entry; an empty one for an index past the entries held (an empty
    // list's index 0).
    const Entry& Get(std::int32_t index) const {
        static const Entry none{};
        return index >= 0 && index < m_Count ? m_Entries[index] : none;
    }
    // `count` entries, each read by read(archive, entry).
    template <class ReadEntry>
    QMCFlag Read(QMCArchive& archive, std::int32_t count, const char* what, ReadEntry readEntry) {
        return ReadRandomList(archive, count, Capacity, m_Count, what, [&](std::int32_t slot) {
            Entry entry;
            readEntry(archive, entry);
            if (slot >= 0) m_Entries[slot] = entry;
        });
    }
    void CopyFrom(const QMCRandomList& source) {
        m_Count = source.m_Count;
        for (std::int32_t i = 0; i < Capacity; ++i) m_Entries[i] = source.m_Entries[i];
    }

private:
    Entry m_Entries[Capacity];
    std::int32_t m_Count = 0;
};

class QMCPlayRandomPicsAction : public QMCAction {
public:
    static constexpr std::int32_t kCapacity = 7;

    QMCPlayRandomPicsAction();
    ~QMCPlayRandomPicsAction() override;
    // A 32-bit count, then that many names; names past the capacity are read
    // and dropped.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // Plays one name through a new PLAYPICS action; 0 when nothing could be
    // set up (no names).
    QMCFlag Execute() override;
    void CopyFrom(const QMCPlayRandomPicsAction& source);

    std::int32_t GetCount() const { return m_Names.GetCount(); }
    const QMCString& GetName(std::int32_t index) const { return m_Names.Get(index); }
    // The PLAYPICS action of the last play (null before the first).
    QMCPlayPicsAction* GetInnerAction() const { return m_Inner.get(); }
    // Forgets the class's choices, as at start-up.
    static void ResetChoices();

private:
    QMCRandomList<QMCString, kCapacity> m_Names;
    std::unique_ptr<QMCPlayPicsAction> m_Inner;
};

class QMCPlayRandomWaveAction : public QMCAction {
public:
    static constexpr std::int32_t kCapacity = 6;

    QMCPlayRandomWaveAction();
    ~QMCPlayRandomWaveAction() override;
    // A 32-bit count, then that many references into the page data's string
    // block; names past the capacity are read and dropped.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // Plays one name through the inner PLAYWAVE action. A name with a
    // backslash is found under the data directory, not the owner's path,
    // for that play only. Nothing plays for an owner that has closed.
    QMCFlag Execute() override;
    QMCFlag NeedsOwner() override { return 1; }
    void CopyFrom(const QMCPlayRandomWaveAction& source);

    std::int32_t GetCount() const { return m_Names.GetCount(); }
    const QMCBaseString& GetName(std::int32_t index) const { return m_Names.Get(index); }
    // The PLAYWAVE action of the last play (null before the first).
    QMCPlayWaveAction* GetInnerAction() const { return m_Inner.get(); }
    static void ResetChoices();

private:
    QMCRandomList<QMCBaseString, kCapacity> m_Names;
    std::unique_ptr<QMCPlayWaveAction> m_Inner;
};

class QMCPlayRandomOffsetPicsAction : public QMCAction {
public:
    static constexpr std::int32_t kCapacity = 5;

    QMCPlayRandomOffsetPicsAction();
    ~QMCPlayRandomOffsetPicsAction() override;
    // Name count, offset count, the names, the offsets; entries past the
    // capacity are read and dropped.
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // Queues a copy on one draw of Random(4) in four; otherwise nothing.
    QMCFlag Trigger() override;
    // Plays a chosen name at a chosen offset (the origin when there are no
    // offsets); 0 when there is no name.
    QMCFlag Execute() override;
    void CopyFrom(const QMCPlayRandomOffsetPicsAction& source);

    std::int32_t GetNameCount() const { return m_Names.GetCount(); }
    std::int32_t GetOffsetCount() const { return m_Offsets.GetCount(); }
    const QMCString& GetName(std::int32_t index) const { return m_Names.Get(index); }
    const QMCPoint& GetOffset(std::int32_t index) const { return m_Offsets.Get(index); }
    QMCPlayPicsAction& GetInnerAction() { return m_Pics; }
    static void ResetChoices();

private:
    QMCRandomList<QMCPoint, kCapacity> m_Offsets;
    QMCRandomList<QMCString, kCapacity> m_Names;
    QMCPlayPicsAction m_Pics;
};

// Registers the three keywords with the action factory.
void RegisterRandomMediaActions();
