// Connects the deferred queue, the modal media wait and the actions to the
// main frame: the queue and the actions reach the frame's main window,
// message hook, busy state and timer slots through their own hooks. The
// script engine's service to the framework (type ids, frame events,
// stopping media) is here too.
#include "app/QMCDeferredQueue.h"
#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCScriptEngineService.h"
#include "script/QMCAction.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "script/QMCWebActions.h"

namespace {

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

class ScriptEngineService final : public QMCScriptEngineService {
public:
    void AssignTypeIds() override { AssignScriptTypeIds(); }
    void FreeTypeTables() override { FreeScriptTypeTables(); }
    void FireFrameEvent(const char* eventName) override {
        const QMCEventId id = FindEventId(QMCBaseString(eventName));
        if (id != g_Evt_NULL_EVT) FrameTarget().FireEvent(static_cast<std::int16_t>(id.GetValue()), 0);
    }
    void StopAllMedia(QMCFlag rewind) override { ::StopAllMedia(rewind); }
};

}  // namespace

QMCScriptEngineService& GetScriptEngine() {
    static ScriptEngineService service;
    return service;
}

void InstallFrameWiring() {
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
}
