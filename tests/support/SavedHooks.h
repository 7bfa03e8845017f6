// Keeps the framework's hook tables (app, events, actions, page data
// readers) across a test that installs its own.
#pragma once

#include "app/QMCAppHooks.h"
#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"
#include "script/QMCAction.h"

namespace pwtest {

struct SavedHooks {
    void Save() {
        app = GetAppHooks();
        events = GetEventHooks();
        actions = GetActionHooks();
        readers = GetPageDataReaders();
    }
    void Restore() const {
        GetAppHooks() = app;
        GetEventHooks() = events;
        GetActionHooks() = actions;
        GetPageDataReaders() = readers;
    }

    QMCAppHooks app;
    QMCEventHooks events;
    QMCActionHooks actions;
    QMCPageDataReaders readers;
};

}  // namespace pwtest
