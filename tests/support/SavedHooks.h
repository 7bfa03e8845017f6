// Keeps the framework's hook tables (page data readers) across a test that installs its own.
#pragma once

#include "app/QMCPageData.h"

namespace pwtest {

struct SavedHooks {
    void Save() {
        readers = GetPageDataReaders();
    }
    void Restore() const {
        GetPageDataReaders() = readers;
    }

    QMCPageDataReaders readers;
};

}  // namespace pwtest
