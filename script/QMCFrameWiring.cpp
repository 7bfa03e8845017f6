// The script engine's service to the framework (type ids, frame events,
// stopping media), and the event road's template and global handlers.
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

// The sender of the frame's events: the main frame itself, so that watches
// on it hear them; before there is a main frame, a target of its own.
QMCEventTarget& FrameTarget() {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) return *frame;
    static QMCEventTarget early;
    return early;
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
    void DestroyMediaPlayers() override { DestroyMediaPlayerList(); }
};

}  // namespace

QMCScriptEngineService& GetScriptEngine() {
    static ScriptEngineService service;
    return service;
}

void InstallFrameWiring() {
    SetDataDirectoryHook([](QMCString& directory) {
        if (QMCTemplateStore* store = CurrentStore()) store->GetDataDirectory(directory);
    });
}
