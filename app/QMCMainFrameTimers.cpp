// The main frame's timer slots, idle handlers and message hook.
#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/timers.h"

// Takes the lowest free slot and uses its index as the platform timer id, so OnTimer can map the
// id in wParam back to the slot. A period of 0 means kDefaultTimerPeriodMs. If the platform
// refuses the timer, an error box is shown and the slot stays free.
QMCFlag QMCMainFrame::SetTimer(QMCReceiver* callback, std::int32_t* slotIndex, std::int32_t periodMs) {
    for (std::int32_t i = 0; i < kTimerSlotCount; ++i) {
        QMCTimerSlot& slot = m_Timers[static_cast<std::size_t>(i)];
        if (slot.m_InUse != 0) continue;
        const plat::UINT period = static_cast<plat::UINT>(periodMs == 0 ? kDefaultTimerPeriodMs : periodMs);
        if (plat::SetTimer(GetMainWindow(), static_cast<plat::UINT_PTR>(i), period, nullptr) == 0) {
            ErrorBoxOk(kMsgWindowsResources);
            return 0;
        }
        slot.m_Callback = callback;
        slot.m_InUse = 1;
        slot.m_Running = 1;
        if (slotIndex != nullptr) *slotIndex = i;
        return 1;
    }
    // Every slot is taken.
    return 0;
}

QMCFlag QMCMainFrame::KillTimer(std::int32_t slotIndex) {
    if (slotIndex < 0 || slotIndex >= kTimerSlotCount) return 0;
    QMCTimerSlot& slot = m_Timers[static_cast<std::size_t>(slotIndex)];
    // Only a running slot has a platform timer to kill. If that kill fails, the slot stays in use
    // with its callback.
    if (slot.m_Running != 0 && plat::KillTimer(GetMainWindow(), static_cast<plat::UINT_PTR>(slotIndex)) == 0) {
        // Fault mended: the report (OhNoItsAnError) stopped the media, and
        // timers are killed while the deferred queue runs (an action or a
        // page going away), so the queue was emptied under its own run. The
        // text is kept as the report keeps it and, as the report shows
        // nothing for this message, nothing is shown.
        PW_DEBUG(App, "timer slot %d cannot be killed", static_cast<int>(slotIndex));
        RecordErrorText(kMsgCouldNotKillTimer);
        return 0;
    }
    slot.m_Callback = nullptr;
    slot.m_InUse = 0;
    slot.m_Running = 0;
    return 1;
}

// With -1, only the first in-use slot that belongs to callback is killed. An explicit index is
// killed only when callback owns it.
QMCFlag QMCMainFrame::KillTimerFor(QMCReceiver* callback, std::int32_t slotIndex) {
    if (slotIndex == -1) {
        for (std::int32_t i = 0; i < kTimerSlotCount; ++i) {
            const QMCTimerSlot& slot = m_Timers[static_cast<std::size_t>(i)];
            if (slot.m_Callback == callback && slot.m_InUse != 0) return KillTimer(i);
        }
        return 0;
    }
    if (slotIndex < 0 || slotIndex >= kTimerSlotCount) return 0;
    const QMCTimerSlot& slot = m_Timers[static_cast<std::size_t>(slotIndex)];
    if (slot.m_Callback != callback || slot.m_InUse == 0) return 0;
    return KillTimer(slotIndex);
}

// Unused slots succeed trivially, because KillTimer just clears them. The loop stops at the first
// failed kill, leaving later slots running, and returns 0.
QMCFlag QMCMainFrame::KillAllTimers() {
    QMCFlag result = 1;
    for (std::int32_t i = 0; i < kTimerSlotCount; ++i) {
        result = KillTimer(i);
        if (result == 0) break;
    }
    return result;
}

void QMCMainFrame::OnTimer(const QMCWindowMessage& message) {
    // The id set in SetTimer is the slot index, so it fits in the low word; anything out of range
    // is ignored.
    const auto index = static_cast<std::int16_t>(message.wParam);
    if (index < 0 || index >= kTimerSlotCount) return;
    const QMCTimerSlot& slot = m_Timers[static_cast<std::size_t>(index)];
    // A slot freed by KillTimer has a null callback, so a late WM_TIMER for it does nothing.
    if (slot.m_Callback != nullptr && slot.m_InUse != 0) slot.m_Callback->HandleMessage(message);
}

// Handlers run in list order until the elapsed ticks exceed kIdleBudgetMs; the rest wait for the
// next idle pass. The unsigned subtraction stays correct when the tick count wraps. The result is
// 1 if any handler that ran returned nonzero.
QMCFlag QMCMainFrame::OnIdle(std::int32_t idleCount) {
    if (GetIdleEnabled() == 0) return 0;
    const plat::DWORD start = plat::GetTickCount();
    QMCFlag result = 0;
    for (QMCObject* item = m_IdleHandlers.GetHead(); item != nullptr; item = m_IdleHandlers.GetNext(item)) {
        auto* handler = static_cast<QMCReceiver*>(item);
        if (handler->OnIdle(idleCount) != 0) result = 1;
        if (static_cast<plat::DWORD>(plat::GetTickCount() - start) > static_cast<plat::DWORD>(kIdleBudgetMs)) break;
    }
    return result;
}

void QMCMainFrame::AddIdleHandler(QMCReceiver* handler) {
    // Unlike AddWorldMap, this does not check for a handler that is already listed.
    if (handler != nullptr) m_IdleHandlers.AddTail(handler);
}

void QMCMainFrame::RemoveIdleHandler(QMCReceiver* handler) {
    if (handler != nullptr) m_IdleHandlers.Remove(handler);
}

void QMCMainFrame::AddWorldMap(QMCReceiver* panel) {
    if (panel != nullptr && HasWorldMap(panel) == 0) m_WorldMaps.AddTail(panel);
}

void QMCMainFrame::RemoveWorldMap(QMCReceiver* panel) {
    if (panel != nullptr) m_WorldMaps.Remove(panel);
}

QMCFlag QMCMainFrame::HasWorldMap(const QMCReceiver* panel) const {
    // FindNode takes a non-const pointer; the list is only searched here, not changed.
    return panel != nullptr && m_WorldMaps.FindNode(const_cast<QMCReceiver*>(panel)) != nullptr ? 1 : 0;
}

// Replaces any earlier hook without notice; only one hook receives forwarded messages.
QMCFlag QMCMainFrame::SetMessageHook(QMCReceiver* hook) {
    m_MessageHook = hook;
    return 1;
}

QMCFlag QMCMainFrame::ClearMessageHook(QMCReceiver* hook) {
    // A null argument clears whatever hook is set. Any other pointer clears the hook only if it is
    // the current one, so a stale caller cannot remove a newer hook.
    if (hook == nullptr || hook == m_MessageHook) {
        m_MessageHook = nullptr;
        return 1;
    }
    return 0;
}

void QMCMainFrame::ForwardToHook(const QMCWindowMessage& message) {
    if (m_MessageHook != nullptr) m_MessageHook->HandleMessage(message);
}

// Returns 0 when no main frame exists, as it would for a failed set.
QMCFlag SetFrameTimer(QMCReceiver* callback, std::int32_t* slotIndex, std::int32_t periodMs) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->SetTimer(callback, slotIndex, periodMs) : 0;
}

QMCFlag KillFrameTimer(QMCReceiver* callback, std::int32_t slotIndex) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    return frame != nullptr ? frame->KillTimerFor(callback, slotIndex) : 0;
}
