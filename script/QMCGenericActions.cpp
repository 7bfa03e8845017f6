/*
 * Implements four script actions and registers them with the action factory. BLEND and Quit handle
 * a trigger by queueing a fresh copy of themselves that carries the source's watches, so their
 * work happens later in Execute; SendMessage runs at once. Wait starts a main-frame timer in
 * Execute, counts elapsed ticks in HandleMessage and marks itself done when the duration runs out.
 * It stops its timer itself or in its destructor. Each ReadParameters fixes the order of its
 * record's fields in the archive.
 */
#include "script/QMCGenericActions.h"

#include <cstdio>
#include <new>

#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPaletteService.h"
#include "core/QMCArchive.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/win_messages.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"

QMCFlag QueueFresh(QMCAction* fresh, const QMCAction& source) {
    if (fresh == nullptr) return 0;
    fresh->CopyWatches(source);
    // When the queue does not take the action, it is deleted here; 1 is answered in both cases,
    // and only a null fresh answers 0.
    if (PostToDeferredQueue(fresh) == 0) delete fresh;
    return 1;
}

// ---- BLEND ----

QMCBlendAction::QMCBlendAction() {
    m_TypeId = g_Act_BLEND;
    for (int i = 0; i < 256; ++i) m_Table[i] = static_cast<std::uint16_t>(i);
}

QMCFlag QMCBlendAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    m_Owner = owner;
    // Record order is rectangle, mode, then target id; any failed read makes the whole record
    // fail.
    archive.ReadRect(m_Rect);
    archive.ReadInt32(m_Mode);
    archive.ReadInt32(m_TargetId);
    return archive.Fail() != 0 ? 0 : 1;
}

QMCFlag QMCBlendAction::Setup(const QMCRect& rect, std::int32_t mode, const std::int32_t& targetId,
                              QMCEventTarget* owner) {
    m_Rect = rect;
    m_Mode = mode;
    m_TargetId = targetId;
    m_Owner = owner;
    return 1;
}

void QMCBlendAction::CopyFrom(const QMCBlendAction& source) {
    if (&source == this) return;
    m_Rect = source.m_Rect;
    m_Mode = source.m_Mode;
    m_TargetId = source.m_TargetId;
}

QMCFlag QMCBlendAction::Trigger() {
    auto* fresh = new (std::nothrow) QMCBlendAction();
    if (fresh == nullptr) return 0;
    // The owner is passed here because CopyFrom does not copy it, and Execute needs it to find the
    // panel.
    fresh->Setup(m_Rect, m_Mode, m_TargetId, m_Owner);
    return QueueFresh(fresh, *this);
}

QMCFlag QMCBlendAction::BuildTable() {
    if (m_Mode != 0) return 0;
    return PaletteService().BuildRemapTable(QMCMainFrame::GetPalette(), 6, 0, 0, m_Table);
}

QMCFlag QMCBlendAction::Execute() {
    if (m_Owner == nullptr) return 0;
    QMCEventTarget* panel = m_Owner->GetPanel();
    if (panel == nullptr) return 0;
    QMCRect target;
    if (ScriptStage().FindBitmapRect(panel, m_TargetId, target) == 0) return 0;
    // m_Rect is an offset and size relative to the target bitmap. With target left 100, top 50 and
    // m_Rect (10, 20, 40, 60), the area is (110, 70, 140, 110).
    const QMCRect area(target.left + m_Rect.left, target.top + m_Rect.top,
                       target.left + m_Rect.left + (m_Rect.right - m_Rect.left),
                       target.top + m_Rect.top + (m_Rect.bottom - m_Rect.top));
    // The result is ignored. For a mode other than 0 the table stays as it was: identity unless an
    // earlier build filled it.
    BuildTable();
    ScriptStage().RemapPanelArea(panel, area, m_Table);
    return 1;
}

// ---- Wait ----

QMCTimedAction::QMCTimedAction() { m_TypeId = g_Act_Wait; }

QMCTimedAction::~QMCTimedAction() {
    if (m_TimerRunning != 0) {
        // A timer still running when the action goes is stopped, and the action is marked done.
        KillFrameTimer(this, -1);
        m_TimerRunning = 0;
        SetDone(1);
    }
}

QMCFlag QMCTimedAction::ReadParameters(QMCArchive& archive, QMCEventTarget*) {
    archive.ReadUInt32(m_Duration);
    return archive.Fail() != 0 ? 0 : 1;
}

void QMCTimedAction::WriteParameters(QMCOutArchive& archive) {
    // Writes its own type id ahead of the duration, so the record has the layout ReadActionRecord
    // expects: id, then parameters.
    archive.WriteActionTypeId(static_cast<std::int16_t>(g_Act_Wait.GetValue()));
    archive.WriteUInt32(m_Duration);
}

void QMCTimedAction::CopyFrom(const QMCTimedAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Duration = source.m_Duration;
}

QMCFlag QMCTimedAction::Execute() {
    if (SetFrameTimer(this, nullptr, 0) == 0) {
        // Without a timer the wait could never end; the action ends now.
        m_TimerRunning = 0;
        return 0;
    }
    m_TimerRunning = 1;
    m_LastTick = plat::GetTickCount();
    // The duration in seconds becomes thousandths, the unit the tick differences are counted in; 5
    // seconds gives 5000.
    m_Remaining = m_Duration * 1000u;
    return 1;
}

void QMCTimedAction::HandleMessage(const QMCWindowMessage&) {
    if (m_TimerRunning == 0) return;
    const std::uint32_t now = plat::GetTickCount();
    // Unsigned subtraction survives the counter's wrap. For example, last tick 0xFFFFFF00 and now
    // 0x100 give 512.
    const std::uint32_t elapsed = now - m_LastTick;  // modulo 2^32
    m_LastTick = now;
    // A tick that leaves time over only shrinks the remainder; otherwise the timer is released and
    // the action finishes on this tick.
    if (elapsed < m_Remaining) {
        m_Remaining -= elapsed;
        return;
    }
    KillFrameTimer(this, -1);
    m_TimerRunning = 0;
    m_Remaining = 0;
    SetDone(1);
}

QMCFlag QMCTimedAction::IsRunning() { return m_TimerRunning; }

std::int32_t QMCTimedAction::GetParameterText(QMCString& text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %ld", static_cast<long>(m_Duration));
    text = buffer;
    return 0;
}

std::int32_t QMCTimedAction::SetParameterText(const QMCString&) { return 5; }

// ---- Quit ----

QMCQuitAction::QMCQuitAction() { m_TypeId = g_Act_Quit; }

QMCFlag QMCQuitAction::Execute() {
    const plat::HWND window = QMCMainFrame::GetMainWindow();
    plat::PostMessageA(window, plat::WM_CLOSE, 0, 0);
    return 1;
}

QMCFlag QMCQuitAction::Trigger() {
    auto* fresh = new (std::nothrow) QMCQuitAction();
    if (fresh == nullptr) return 0;
    return QueueFresh(fresh, *this);
}

// ---- SendMessage ----

QMCSendMessageAction::QMCSendMessageAction() { m_TypeId = g_Act_SendMessage; }

QMCFlag QMCSendMessageAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    m_Owner = owner;
    archive.ReadInt32(m_NameIndex);
    archive.ReadInt32(m_Message);
    return archive.Fail() != 0 ? 0 : 1;
}

void QMCSendMessageAction::CopyFrom(const QMCSendMessageAction& source) {
    if (&source == this) return;
    m_NameIndex = source.m_NameIndex;
    m_Message = source.m_Message;
    m_Owner = source.m_Owner;
}

QMCFlag QMCSendMessageAction::Execute() {
    QMCEventTarget* panel = nullptr;
    if (m_Owner != nullptr) {
        panel = m_Owner->GetPanel();
        // An owner without a panel is searched itself; a null owner leaves the search with a null
        // panel.
        if (panel == nullptr) panel = m_Owner;
    }
    QMCReceiver* target = ScriptStage().FindNamedObject(panel, m_NameIndex);
    // A name that finds no object is not treated as a failure.
    if (target == nullptr) return 1;
    return target->OnSendMessage(m_Message);
}

QMCFlag QMCSendMessageAction::Trigger() {
    Execute();
    return 1;
}

std::int32_t QMCSendMessageAction::GetParameterText(QMCString& text) {
    // The same fixed text for every instance; m_NameIndex is not shown.
    text = "m_Objectname";
    return 0;
}

void RegisterGenericActions() {
    RegisterActionClass(KwAct::BLEND, MakeActionClass<QMCBlendAction>());
    RegisterActionClass(KwAct::Wait, MakeActionClass<QMCTimedAction>());
    RegisterActionClass(KwAct::Quit, MakeActionClass<QMCQuitAction>());
    RegisterActionClass(KwAct::SendMessage, MakeActionClass<QMCSendMessageAction>());
}
