// Keeps the framework's hook tables (events, page data readers) across a test that installs its own.
#pragma once

#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"

namespace pwtest {

struct SavedHooks {
    void Save() {
        events = GetEventHooks();
        readers = GetPageDataReaders();
    }
    void Restore() const {
        GetEventHooks() = events;
        GetPageDataReaders() = readers;
    }

    QMCEventHooks events;
    QMCPageDataReaders readers;
};

}  // namespace pwtest
