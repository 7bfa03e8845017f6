// Refuses every write, rename and cut of the files whose path begins with a
// table's or its new file's (the table and the file rebuilt beside it), as
// a read-only table refuses a user without root, while it stands.
#pragma once

#include <cerrno>
#include <string>
#include <utility>

#include "platform/config_dir.h"
#include "title/data/QMCUserChange.h"

namespace pwtest {

class RefuseWrites : public plat::FileStepHook {
public:
    explicit RefuseWrites(std::string table)
        : m_Table(std::move(table)), m_NewFile(QMCUserTableCommit::NewFileOf(m_Table)) {
        plat::SetFileStepHook(this);
    }
    ~RefuseWrites() override { plat::SetFileStepHook(nullptr); }
    RefuseWrites(const RefuseWrites&) = delete;
    RefuseWrites& operator=(const RefuseWrites&) = delete;
    int Before(plat::FileStep step, const char* path) override {
        const bool write =
            step == plat::FileStep::Write || step == plat::FileStep::Rename || step == plat::FileStep::Truncate;
        const std::string file(path);
        return write && (file.rfind(m_Table, 0) == 0 || file.rfind(m_NewFile, 0) == 0) ? EACCES : 0;
    }

private:
    std::string m_Table;
    std::string m_NewFile;
};

}  // namespace pwtest
