// Connects the deferred queue, the modal media wait and the actions to the
// main frame: the frame makes, runs and clears its queue through the
// application hooks, and the queue and the actions reach the frame's main
// window, message hook, busy state and timer slots through their own hooks.
#include <new>

#include "app/QMCAppHooks.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCMainFrame.h"
#include "script/QMCAction.h"

namespace {

QMCDeferredQueue* AsQueue(void* queue) { return static_cast<QMCDeferredQueue*>(static_cast<QMCObject*>(queue)); }

}  // namespace

void InstallFrameWiring() {
    QMCAppHooks& app = GetAppHooks();
    app.createDeferredQueue = []() -> QMCObject* { return new (std::nothrow) QMCDeferredQueue(); };
    app.runDeferredQueue = [](void* queue) {
        if (queue != nullptr) AsQueue(queue)->Run();
    };
    app.clearDeferredQueue = [](void* queue) {
        if (queue != nullptr) AsQueue(queue)->Clear(0);
    };

    QMCDeferredHooks& deferred = GetDeferredHooks();
    deferred.getMainWindow = [] { return QMCMainFrame::GetMainWindow(); };
    deferred.setMessageHook = [](QMCReceiver* hook) -> QMCFlag {
        QMCMainFrame* frame = QMCMainFrame::Get();
        return frame != nullptr ? frame->SetMessageHook(hook) : 0;
    };
    deferred.clearMessageHook = [](QMCReceiver* hook) -> QMCFlag {
        QMCMainFrame* frame = QMCMainFrame::Get();
        return frame != nullptr ? frame->ClearMessageHook(hook) : 0;
    };
    deferred.isBusy = []() -> QMCFlag {
        QMCMainFrame* frame = QMCMainFrame::Get();
        return frame != nullptr ? frame->IsBusy() : 0;
    };
    deferred.setBusy = [] {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->SetBusy();
    };
    deferred.clearBusy = [] {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
    };

    QMCActionHooks& actions = GetActionHooks();
    actions.setTimer = [](QMCReceiver* callback, std::int32_t* slot, std::int32_t period) -> QMCFlag {
        QMCMainFrame* frame = QMCMainFrame::Get();
        return frame != nullptr ? frame->SetTimer(callback, slot, period) : 0;
    };
    actions.killTimerFor = [](QMCReceiver* callback, std::int32_t slot) -> QMCFlag {
        QMCMainFrame* frame = QMCMainFrame::Get();
        return frame != nullptr ? frame->KillTimerFor(callback, slot) : 0;
    };
}
