// Keeps the framework's hook tables (app, events, actions, pages,
// script, page data readers) across a test that installs its own.
#pragma once

#include "app/QMCAppHooks.h"
#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"
#include "script/QMCAction.h"
#include "script/QMCScriptHooks.h"

namespace pwtest {

struct SavedHooks {
    void Save() {
        app = GetAppHooks();
        events = GetEventHooks();
        actions = GetActionHooks();
        script = GetScriptHooks();
        readers = GetPageDataReaders();
    }
    void Restore() const {
        GetAppHooks() = app;
        GetEventHooks() = events;
        GetActionHooks() = actions;
        GetScriptHooks() = script;
        GetPageDataReaders() = readers;
    }

    QMCAppHooks app;
    QMCEventHooks events;
    QMCActionHooks actions;
    QMCScriptHooks script;
    QMCPageDataReaders readers;
};

}  // namespace pwtest
