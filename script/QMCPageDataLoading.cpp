/*
 * Loads the page data into the main frame and exposes it, through a page data service, to the rest
 * of the program. LoadPageDataIntoFrame loads the file and hands the loaded data to the frame. It
 * then checks the frame's start index against the current template store's start-page count before
 * giving that index to the store. ScriptPageData forwards each service call to these functions or
 * to the current template store. GetScriptPageData hands out a single function-local static
 * instance.
 */
#include "script/QMCPageDataLoading.h"

#include <cstdio>

#include "app/QMCPageDataService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "script/QMCTemplateStore.h"

QMCFlag LoadPageDataIntoFrame(QMCMainFrame& frame) {
    if (QMCPageData::LoadFromProgramDirectory() == 0) return 0;
    frame.SetPageData(QMCPageData::AdoptCurrent());
    if (QMCTemplateStore* store = GetCurrentTemplateStore()) {
        // A start entry past the title's list is refused, not quietly taken as the first.
        const std::int32_t count = store->GetStartPageCount();
        // A count of 0 skips the test, so the store takes any index. With a count of 3, /start=4
        // is refused and /start=3 is passed on.
        if (count > 0 && frame.GetStartIndex() > count) {
            std::fprintf(stderr,
                         "pw32: /start=%d: the title's start-page list has %d entries (/start=1 to /start=%d)\n",
                         static_cast<int>(frame.GetStartIndex()), static_cast<int>(count), static_cast<int>(count));
            return 0;
        }
        store->SetCurrentStartIndex(frame.GetStartIndex());
    }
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
    bool FindPanelBlock(QMCObject& store, std::uint32_t block, std::int32_t& panelId,
                        std::int32_t& templateId) override {
        // The object must be the template store that ReadTemplateStore produced, or the cast is
        // invalid. panelId is written only when the store finds a panel for the block.
        const QMCPanelDef* panel = static_cast<QMCTemplateStore&>(store).FindPanelBlock(block, &templateId);
        if (panel != nullptr) panelId = panel->m_PanelId;
        return panel != nullptr;
    }
};

}  // namespace

QMCPageDataService& GetScriptPageData() {
    static ScriptPageData service;
    return service;
}
