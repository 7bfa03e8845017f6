// Small generic script actions: BLEND recolours a rectangle of a bitmap
// object through a palette remap table; Wait (the timed action) finishes
// after a number of seconds counted on a main-frame timer; Quit ends the
// program; SendMessage hands a 32-bit message to a display object found by
// its name, at once rather than through the queue.
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "script/QMCAction.h"

class QMCBlendAction : public QMCAction {
public:
    QMCBlendAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
    // Builds the remap table: mode 0 fills it for colour effect 6 and
    // answers the result; other modes leave it and answer 0.
    virtual QMCFlag BuildTable();
    QMCFlag Setup(const QMCRect& rect, std::int32_t mode, const std::int32_t& targetId, QMCEventTarget* owner);
    void CopyFrom(const QMCBlendAction& source);

    const QMCRect& GetRect() const { return m_Rect; }
    std::int32_t GetTargetId() const { return m_TargetId; }
    std::int32_t GetMode() const { return m_Mode; }
    const std::uint16_t* GetTable() const { return m_Table; }

private:
    QMCRect m_Rect;
    std::int32_t m_TargetId = 0;
    std::int32_t m_Mode = 0;
    // Identity until first built, so a blend with another mode changes
    // nothing rather than painting every pixel with index 0.
    std::uint16_t m_Table[256];
};

class QMCTimedAction : public QMCAction {
public:
    QMCTimedAction();
    ~QMCTimedAction() override;
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    void WriteParameters(QMCOutArchive& archive) override;
    // Takes a timer and starts counting; 0 when no timer could be had (the
    // action then ends at once instead of waiting for ever).
    QMCFlag Execute() override;
    // Every timer tick: counts the time that passed (across the wrap of the
    // tick counter) and finishes when the duration is used up.
    void HandleMessage(const QMCWindowMessage& message) override;
    QMCFlag IsRunning() override;
    std::int32_t GetParameterText(QMCString& text) override;
    std::int32_t SetParameterText(const QMCString& text) override;
    void CopyFrom(const QMCTimedAction& source);

    std::uint32_t GetDuration() const { return m_Duration; }
    void SetDuration(std::uint32_t seconds) { m_Duration = seconds; }
    std::uint32_t GetRemaining() const { return m_Remaining; }

private:
    QMCFlag m_TimerRunning = 0;
    std::uint32_t m_Duration = 0;
    std::uint32_t m_LastTick = 0;
    std::uint32_t m_Remaining = 0;
};

class QMCQuitAction : public QMCAction {
public:
    QMCQuitAction();
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
};

class QMCSendMessageAction : public QMCAction {
public:
    QMCSendMessageAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    // Runs at once (not queued); answers 1.
    QMCFlag Trigger() override;
    std::int32_t GetParameterText(QMCString& text) override;
    void CopyFrom(const QMCSendMessageAction& source);

    std::int32_t GetNameIndex() const { return m_NameIndex; }
    std::int32_t GetMessage() const { return m_Message; }
    void Setup(std::int32_t nameIndex, std::int32_t message, QMCEventTarget* owner) {
        m_NameIndex = nameIndex;
        m_Message = message;
        m_Owner = owner;
    }

private:
    std::int32_t m_NameIndex = 0;
    std::int32_t m_Message = 0;
};

// Queues a fresh action made by the caller, with the source's watches.
// Answers 0 when fresh is null; without a queue the action is deleted.
QMCFlag QueueFresh(QMCAction* fresh, const QMCAction& source);

// Registers the four keyword classes with the action factory.
void RegisterGenericActions();
