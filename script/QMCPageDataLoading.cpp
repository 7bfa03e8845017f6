#include "script/QMCPageDataLoading.h"

#include "app/QMCPageDataService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "script/QMCTemplateStore.h"

QMCFlag LoadPageDataIntoFrame(QMCMainFrame& frame) {
    if (QMCPageData::LoadFromProgramDirectory() == 0) return 0;
    frame.SetPageData(QMCPageData::AdoptCurrent());
    if (QMCTemplateStore* store = GetCurrentTemplateStore()) store->SetCurrentStartIndex(frame.GetStartIndex());
    return 1;
}

bool GetTemplatePageSize(std::int32_t* width, std::int32_t* height) {
    const QMCTemplateStore* store = GetCurrentTemplateStore();
    if (store == nullptr) return false;
    if (width != nullptr) *width = store->GetSize().width;
    if (height != nullptr) *height = store->GetSize().height;
    return true;
}

namespace {

class ScriptPageData final : public QMCPageDataService {
public:
    QMCFlag LoadInto(QMCMainFrame& frame) override { return LoadPageDataIntoFrame(frame); }
    bool GetPageSize(std::int32_t* width, std::int32_t* height) override { return GetTemplatePageSize(width, height); }
    QMCString GetTitleName() override {
        const QMCTemplateStore* store = GetCurrentTemplateStore();
        return store != nullptr ? QMCString(store->GetName()) : QMCString();
    }
    std::unique_ptr<QMCObject> ReadTemplateStore(QMCArchive& archive) override {
        return ReadTemplateStoreBlock(archive);
    }
};

}  // namespace

QMCPageDataService& GetScriptPageData() {
    static ScriptPageData service;
    return service;
}
