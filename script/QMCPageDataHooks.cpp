/*
 * Supplies the application's page-data loading and page-size hooks from the current template
 * store, installing each hook only where none is set yet.
 */
#include "script/QMCPageDataHooks.h"

#include "app/QMCAppHooks.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "script/QMCTemplateStore.h"

QMCFlag LoadPageDataIntoFrame(QMCMainFrame& frame) {
    if (QMCPageData::LoadFromProgramDirectory() == 0) return 0;
    frame.SetPageData(QMCPageData::AdoptCurrent());
    // The store gets the frame's start index only after the frame owns the page data. With no
    // store this step is skipped, but loading still succeeds.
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

void InstallPageDataHooks() {
    QMCAppHooks& hooks = GetAppHooks();
    // Hooks already set are kept, so a second install, or an install after another provider,
    // changes nothing.
    if (hooks.loadPageData == nullptr) hooks.loadPageData = LoadPageDataIntoFrame;
    if (hooks.getPageSize == nullptr) hooks.getPageSize = GetTemplatePageSize;
}
