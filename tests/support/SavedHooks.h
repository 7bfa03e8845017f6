// Keeps the framework's hook tables (events, actions, page data readers) across a test that installs its own.
#pragma once

#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"
#include "script/QMCAction.h"

namespace pwtest {

struct SavedHooks {
    void Save() {
        events = GetEventHooks();
        actions = GetActionHooks();
        readers = GetPageDataReaders();
    }
    void Restore() const {
        GetEventHooks() = events;
        GetActionHooks() = actions;
        GetPageDataReaders() = readers;
    }

    QMCEventHooks events;
    QMCActionHooks actions;
    QMCPageDataReaders readers;
};

}  // namespace pwtest
