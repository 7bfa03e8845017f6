// A scratch user data folder and settings folder for the user table tests,
// and the readers nobody here wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../dbase/DbfTestSupport.h"
#include "platform/config_dir.h"
#include "platform/profile.h"
#include "title/data/QMCJourneysTable.h"
#include "title/data/QMCPostcardsTable.h"
#include "title/data/QMCStickersTable.h"
#include "title/data/QMCTreksTable.h"
#include "title/data/QMCUsersTable.h"

namespace pwtest {

class UserTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw_userdata_XXXXXX";
        // mkdtemp fills in the XXXXXX of tmpl in place, so tmpl then holds the created folder's
        // path; a null result means no folder was made, and the test stops.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_Dir = tmpl;
        plat::SetUserConfigDirectory((m_Dir / "config").c_str());
        plat::SetUserDataDirectory((m_Dir / "data").c_str());
        // Only the config folder is made here; the data folder is left for the tables to create,
        // and tests that write files there first create it themselves.
        std::filesystem::create_directories(m_Dir / "config");
    }
    void TearDown() override {
        plat::SetUserConfigDirectory(nullptr);
        plat::SetUserDataDirectory(nullptr);
        std::filesystem::remove_all(m_Dir);
    }
    std::string DataPath(const char* name) const { return (m_Dir / "data" / name).string(); }
    std::string SettingsText() const {
        std::string text;
        // The read's result is not checked, so a missing settings file just yields the empty
        // string text started as.
        plat::ReadWholeFile((m_Dir / "config" / "pw32.ini").string(), &text, 1 << 20);
        return text;
    }

    std::filesystem::path m_Dir;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    // Quotes for a POSIX shell: each embedded ' becomes '\'' (close, escaped quote, reopen), so
    // it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool HavePythonModule(const char* module) {
    // Exit status 0 from running the bare import means the module loads.
    return RunCommand(std::string("/usr/bin/python3 -c 'import ") + module + "'") == 0;
}

// Runs a Python script with the arguments; its output lines.
inline std::vector<std::string> Python(const std::string& script, const std::vector<std::string>& args) {
    std::string command = "/usr/bin/python3 -c " + Quote(script);
    for (const std::string& a : args) command.append(" ").append(Quote(a));
    std::string out;
    // On a non-zero exit the caller gets one line carrying the captured output, so a failed
    // assertion on it shows what went wrong.
    if (RunCommand(command, &out) != 0) return {"<python failed: " + out + ">"};
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The five user tables of the user-data folder, opened together.
struct FiveUserTables {
    QMCUsersTable users;
    QMCPostcardsTable postcards;
    QMCStickersTable stickers;
    QMCJourneysTable journeys;
    QMCTreksTable treks;
    // The && chain stops at the first table that fails to open, leaving the later tables unopened.
    bool Open() { return users.Open() && postcards.Open() && stickers.Open() && journeys.Open() && treks.Open(); }
};

}  // namespace pwtest
