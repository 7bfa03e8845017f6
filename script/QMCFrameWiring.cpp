// Connects the deferred queue, the modal media wait and the actions to the
// main frame: the frame makes, runs and clears its queue through the
// application hooks, and the queue and the actions reach the frame's main
// window, message hook, busy state and timer slots through their own hooks.
#include <new>

#include "app/QMCAppHooks.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "script/QMCAction.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "script/QMCWebActions.h"

namespace {

QMCDeferredQueue* AsQueue(void* queue) { return static_cast<QMCDeferredQueue*>(static_cast<QMCObject*>(queue)); }

// The template store of the loaded page data, null before it is loaded.
QMCTemplateStore* CurrentStore() {
    QMCPageData* data = QMCPageData::GetCurrent();
    return data != nullptr ? static_cast<QMCTemplateStore*>(data->GetTemplateStore()) : nullptr;
}

// The main frame as the sender of its own events (it holds no handlers of
// its own, so its events run the page's, the template's and the global
// handlers between the watches).
QMCEventTarget& FrameTarget() {
    static QMCEventTarget target;
    return target;
}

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

    app.stopAllMedia = [](QMCFlag rewind) { StopAllMedia(rewind); };
    app.fireFrameEvent = [](const char* name) {
        const QMCEventId id = FindEventId(QMCBaseString(name));
        if (id != g_Evt_NULL_EVT) FrameTarget().FireEvent(static_cast<std::int16_t>(id.GetValue()), 0);
    };

    QMCEventHooks& events = GetEventHooks();
    if (events.getTemplateHandlers == nullptr) {
        events.getTemplateHandlers = [](std::int32_t templateId) -> QMCObList* {
            QMCTemplateStore* store = CurrentStore();
            return store != nullptr ? store->GetTemplateHandlers(templateId) : nullptr;
        };
    }
    if (events.getGlobalHandlers == nullptr) {
        events.getGlobalHandlers = []() -> QMCObList* {
            QMCTemplateStore* store = CurrentStore();
            return store != nullptr ? &store->GetGlobalHandlers() : nullptr;
        };
    }
    SetDataDirectoryHook([](QMCString& directory) {
        if (QMCTemplateStore* store = CurrentStore()) store->GetDataDirectory(directory);
    });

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
