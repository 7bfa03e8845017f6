#include "app/QMCDeferredQueue.h"

#include <memory>
#include <vector>

#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaPlayerBase.h"
#include "app/QMCMediaService.h"
#include "app/QMCWatch.h"
#include "platform/messages.h"
#include "platform/win_messages.h"
#include "platform/windows.h"

namespace {

plat::HWND MainWindow() { return QMCMainFrame::GetMainWindow(); }

// The main frame's message hook lets go of the receiver (all of it for null).
void ClearFrameMessageHook(QMCReceiver* hook) {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearMessageHook(hook);
}

QMCFlag IsSuppressed(QMCActionBase* action) {
    return EventScripts().IsActionTypeSuppressed(action->GetTypeNumber());
}

}  // namespace

// ---- levels ----

QMCFlag QMCDeferredLevel::Remove(QMCActionBase* action) {
    if (action == nullptr) return 0;
    SetOwnsObjects(action->GetQueueOwned());
    const QMCFlag removed = QMCObList::Remove(action);
    SetOwnsObjects(0);
    return removed;
}

QMCFlag QMCDeferredLevel::Detach(QMCActionBase* action) {
    if (action == nullptr) return 0;
    const QMCFlag owned = action->GetQueueOwned();
    action->SetQueueOwned(0);
    const QMCFlag removed = Remove(action);
    action->SetQueueOwned(owned);
    return removed;
}

std::int32_t QMCDeferredLevel::DropDone() {
    QMCActionBase* action = GetHead();
    while (action != nullptr) {
        QMCActionBase* next = GetNext(action);
        if (action->IsDone() != 0) Remove(action);
        action = next;
    }
    return GetCount();
}

std::int32_t QMCDeferredLevel::CountPending() {
    std::int32_t count = 0;
    for (QMCActionBase* a = GetHead(); a != nullptr; a = GetNext(a)) {
        if (a->IsDone() == 0) ++count;
    }
    m_Pending = count;
    return count;
}

// ---- the queue ----

namespace {
QMCDeferredQueue* g_Instance = nullptr;
// Every queue alive, so that a run request names a queue only while it is.
std::vector<const QMCDeferredQueue*> g_Live;
}

QMCDeferredQueue* QMCDeferredQueue::GetInstance() { return g_Instance; }

QMCDeferredQueue* QMCDeferredQueue::FindLive(std::intptr_t value) {
    for (const QMCDeferredQueue* q : g_Live) {
        if (reinterpret_cast<std::intptr_t>(q) == value) return const_cast<QMCDeferredQueue*>(q);
    }
    return nullptr;
}

QMCDeferredQueue::QMCDeferredQueue() {
    m_Levels.SetOwnsObjects(1);
    AddLevel();
    if (g_Instance == nullptr) g_Instance = this;
    g_Live.push_back(this);
}

QMCDeferredQueue::~QMCDeferredQueue() {
    while (QMCDeferredLevel* level = m_Levels.GetHead()) {
        while (QMCActionBase* action = level->GetHead()) level->Remove(action);
        m_Levels.Remove(level);
    }
    m_CurrentLevel = nullptr;
    RemoveReceiverWatches(this);
    if (g_Instance == this) g_Instance = nullptr;
    std::erase(g_Live, this);
}

QMCFlag QMCDeferredQueue::AddLevel() {
    auto* level = new (std::nothrow) QMCDeferredLevel();
    if (level == nullptr) return 0;
    if (m_Levels.AddTail(level) == 0) {
        delete level;
        return 0;
    }
    return 1;
}

void QMCDeferredQueue::Enqueue(QMCActionBase* action) {
    if (action == nullptr) return;
    action->SetDone(0);
    if (m_Levels.GetTail() == nullptr && AddLevel() == 0) return;
    m_Levels.GetTail()->AddTail(action);
}

void QMCDeferredQueue::EnqueueFirst(QMCActionBase* action) {
    if (action == nullptr) return;
    action->SetDone(0);
    if (m_Levels.GetTail() == nullptr && AddLevel() == 0) return;
    m_Levels.GetTail()->AddHead(action);
}

QMCFlag QMCDeferredQueue::Remove(QMCActionBase* action) {
    if (action == nullptr || action == m_CurrentAction) return 0;
    for (QMCDeferredLevel* level = m_Levels.GetHead(); level != nullptr; level = m_Levels.GetNext(level)) {
        if (level->FindNode(action) != nullptr) return level->Remove(action);
    }
    return 0;
}

void QMCDeferredQueue::Schedule() {
    if (m_Posted != 0) return;
    plat::HWND window = MainWindow();
    if (window == nullptr || plat::IsWindow(window) == 0) return;
    const auto self = reinterpret_cast<plat::LPARAM>(this);
    if (plat::PostMessageA(window, plat::WM_USER, 0, self) == 0) {
        plat::MSG msg{};
        while (plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE) != 0) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessageA(&msg);
        }
        if (plat::PostMessageA(window, plat::WM_USER, 0, self) == 0) return;
    }
    m_Posted = 1;
}

QMCFlag QMCDeferredQueue::SelectLevel() {
    std::int32_t left = 0;
    for (;;) {
        m_CurrentLevel = m_Levels.GetTail();
        if (m_CurrentLevel == nullptr) break;
        left = m_CurrentLevel->DropDone();
        if (left > 0) break;
        if (m_Levels.GetCount() < 2) break;
        m_Levels.Remove(m_CurrentLevel);
    }
    if (QMCDeferredLevel* base = m_Levels.GetHead()) {
        // The base level may be the current one; its count stays right.
        const std::int32_t baseLeft = base->DropDone();
        if (base == m_CurrentLevel) left = baseLeft;
    }
    return left > 0 ? 1 : 0;
}

QMCFlag QMCDeferredQueue::HasConflict(QMCActionBase* action) {
    if (action == nullptr || m_CurrentLevel == nullptr) return 0;
    for (QMCDeferredLevel* level = m_Levels.GetTail(); level != nullptr; level = m_Levels.GetPrev(level)) {
        for (QMCActionBase* other = level->GetTail(); other != nullptr; other = level->GetPrev(other)) {
            if (other->IsRunning() == 0) continue;
            if (action->MatchesCategory(other->GetTypeNumber(), other->GetCategoryNumber()) != 0) return 1;
        }
    }
    return 0;
}

void QMCDeferredQueue::StartAction(QMCActionBase* action) {
    if (action == nullptr) return;
    if (IsSuppressed(action) != 0) {
        // An action whose type was suppressed after it was queued is not
        // started and its end is not told to anyone. It leaves the queue
        // all the same: left in its level it would be offered again and
        // again, and the queue's run would never end.
        for (QMCDeferredLevel* level = m_Levels.GetHead(); level != nullptr; level = m_Levels.GetNext(level)) {
            if (level->FindNode(action) != nullptr) {
                level->Remove(action);
                break;
            }
        }
        return;
    }
    action->AddDoneWatch(this);
    action->Run();
}

void QMCDeferredQueue::Run() {
    if (m_CurrentAction != nullptr) return;
    bool stop = false;
    while (!stop && SelectLevel() != 0) {
        QMCDeferredLevel* level = m_CurrentLevel;
        m_CurrentAction = level->GetHead();
        while (m_CurrentAction != nullptr) {
            QMCActionBase* action = m_CurrentAction;
            if (action->IsDone() != 0) {
                level->Remove(action);
                m_CurrentAction = level->GetHead();
                continue;
            }
            if (action->IsRunning() != 0 || action->IsPaused() != 0) {
                if (action->WaitsForEnd() != 0) {
                    stop = true;
                    break;
                }
                m_CurrentAction = level->GetNext(action);
                if (m_CurrentAction == nullptr) stop = true;
                continue;
            }
            if (HasConflict(action) != 0) {
                stop = true;
                break;
            }
            if (action->WaitsForEnd() == 0) {
                QMCDeferredLevel* base = m_Levels.GetHead();
                level->Detach(action);
                base->AddTail(action);
            } else if (AddLevel() != 0) {
                QMCDeferredLevel* fresh = m_Levels.GetTail();
                level->Detach(action);
                EnqueueFirst(action);
                // Enqueueing cleared the done flag, which a fresh action
                // already had clear.
                if (level->DropDone() == 0) {
                    m_Levels.Remove(level);
                    m_CurrentLevel = fresh;
                }
            }
            StartAction(action);
            break;
        }
        m_CurrentAction = nullptr;
    }
    m_Posted = 0;
}

void QMCDeferredQueue::Clear(QMCFlag) {
    bool seen = false;
    QMCActionBase* running = m_CurrentAction;
    m_Clearing = true;
    // The running action leaves its level first: it may be done already
    // (a watch of its end cleared the queue), and dropping the done ones
    // would delete it under its own Run.
    if (running != nullptr) {
        for (QMCDeferredLevel* level = m_Levels.GetHead(); level != nullptr; level = m_Levels.GetNext(level)) {
            if (level->FindNode(running) != nullptr) {
                level->Detach(running);
                seen = true;
                break;
            }
        }
    }
    do {
        SelectLevel();
        QMCDeferredLevel* level = m_CurrentLevel;
        if (level == nullptr) break;
        // Always take the head again: marking an action done tells its
        // watchers, who may change the level.
        while (QMCActionBase* action = level->GetHead()) {
            if (action == running) {
                seen = true;
                level->Detach(action);
                continue;
            }
            action->SetDone(1);
            if (level->FindNode(action) != nullptr) level->Remove(action);
        }
    } while (m_Levels.GetCount() >= 2);
    m_Clearing = false;
    if (seen) {
        m_CurrentLevel = m_Levels.GetTail();
        if (m_CurrentLevel != nullptr) m_CurrentLevel->AddTail(running);
    }
    m_Posted = 0;
}

void QMCDeferredQueue::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    if (watch == nullptr || value == 0 || watch->IsActionWatch() == 0) return;
    auto* action = reinterpret_cast<QMCActionBase*>(value);
    if (m_Clearing) return;
    if (action->GetQueueOwned() == 0) SelectLevel();
    Schedule();
}

QMCFlag QMCDeferredQueue::IsCurrent(const QMCActionBase* action) const {
    return m_CurrentAction != nullptr && m_CurrentAction == action ? 1 : 0;
}

std::int32_t QMCDeferredQueue::GetPendingCount() {
    std::int32_t count = 0;
    for (QMCDeferredLevel* level = m_Levels.GetHead(); level != nullptr; level = m_Levels.GetNext(level)) {
        for (QMCActionBase* a = level->GetHead(); a != nullptr; a = level->GetNext(a)) {
            if (a->IsDone() == 0) ++count;
        }
    }
    return count;
}

std::int32_t QMCDeferredQueue::GetWaitingCount() {
    std::int32_t count = 0;
    for (QMCDeferredLevel* level = m_Levels.GetHead(); level != nullptr; level = m_Levels.GetNext(level)) {
        for (QMCActionBase* a = level->GetHead(); a != nullptr; a = level->GetNext(a)) {
            if (a->IsDone() == 0 && a->IsRunning() == 0) ++count;
        }
    }
    return count;
}

// ---- the modal media wait ----

QMCMediaWait::QMCMediaWait() = default;

QMCMediaWait::~QMCMediaWait() {
    ClearFrameMessageHook(this);
    delete m_Action;
}

void QMCMediaWait::SetAction(QMCActionBase* action) {
    if (action == m_Action) return;
    delete m_Action;
    m_Action = action;
}

QMCFlag QMCMediaWait::OpenAnimation(const QMCString& name, QMCEventTarget* owner) {
    std::unique_ptr<QMCActionBase> action = Media().OpenAnimation(name, owner);
    if (action == nullptr) return 0;
    SetAction(action.release());
    return 1;
}

QMCFlag QMCMediaWait::PlayAndWait() {
    if (m_Action == nullptr || m_Action->GetPlayer() == nullptr) return 0;
    if (m_Action->Execute() != 1) return 0;
    // The frame forwards the media notifications here; it is busy while the
    // media plays.
    bool setBusy = false;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) {
        frame->SetMessageHook(this);
        if (frame->IsBusy() == 0) {
            frame->SetBusy();
            setBusy = true;
        }
    }

    m_Waiting = 1;
    bool quit = false;
    int quitCode = 0;
    std::vector<plat::MSG> laterPosts;
    {
        const plat::CaptureScope capture(MainWindow());

        // Only the sound-completion message reaches the program during the
        // wait, with painting and timers; input is dropped. A paint taken
        // out and dropped comes back at once while its window is still
        // invalid, ahead of every timer, so the wait would spin without end
        // and an animation waited for, whose frames are timed, would never
        // reach its end. A quit request ends the wait and is posted again, and a
        // run request of the deferred queue is posted again afterwards, so the
        // queue goes on once the wait is over.
        while (m_Waiting == 1) {
            plat::MSG msg{};
            if (plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE) == 0) {
                if (plat::WaitMessage() == 0) break;
                continue;
            }
            switch (msg.message) {
            case plat::MM_WOM_DONE:
            case plat::WM_PAINT:
            case plat::WM_TIMER:
                plat::TranslateMessage(&msg);
                plat::DispatchMessageA(&msg);
                break;
            case plat::WM_QUIT:
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                m_Waiting = 0;
                break;
            case plat::WM_USER:
                laterPosts.push_back(msg);
                break;
            default:
                break;
            }
        }
        m_Waiting = 0;
    }
    for (const plat::MSG& msg : laterPosts) plat::PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (quit) plat::PostQuitMessage(quitCode);
    if (QMCMainFrame* frame = QMCMainFrame::Get(); setBusy && frame != nullptr) frame->ClearBusy();
    return 1;
}

void QMCMediaWait::HandleMessage(const QMCWindowMessage& message) {
    if (m_Action == nullptr) {
        m_Waiting = 0;
        return;
    }
    m_Action->HandleMediaMessage(message);
    QMCMediaPlayerBase* player = m_Action->GetPlayer();
    if (player == nullptr) {
        m_Waiting = 0;
        return;
    }
    if (player->IsAtEnd() != 0) {
        ClearFrameMessageHook(this);
        m_Waiting = 0;
    }
}
