// Refuses every write, rename and cut of the files whose path begins with a
// table's (the table and the file rebuilt beside it), as a read-only table
// refuses a user without root, while it stands.
#pragma once

#include <cerrno>
#include <string>
#include <utility>

#include "platform/config_dir.h"

namespace pwtest {

class RefuseWrites : public plat::FileStepHook {
public:
    explicit RefuseWrites(std::string table) : m_Table(std::move(table)) { plat::SetFileStepHook(this); }
    ~RefuseWrites() override { plat::SetFileStepHook(nullptr); }
    RefuseWrites(const RefuseWrites&) = delete;
    RefuseWrites& operator=(const RefuseWrites&) = delete;
    int Before(plat::FileStep step, const char* path) override {
        const bool write =
            step == plat::FileStep::Write || step == plat::FileStep::Rename || step == plat::FileStep::Truncate;
        return write && std::string(path).rfind(m_Table, 0) == 0 ? EACCES : 0;
    }

private:
    std::string m_Table;
};

}  // namespace pwtest
