// Every message the program can report is in its string table: a box whose
// text is missing says "Unable to load error message." instead. The ids
// are collected from the sources: the kMsg... constants that name message
// ids, and the numbers passed straight to the reporting functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "core/QMCString.h"

namespace fs = std::filesystem;

namespace {

// Message id -> the first place that uses it.
std::map<long, std::string> CollectMessageIds() {
    const std::regex named(R"(\bkMsg\w+\s*=\s*(\d+))");
    const std::regex literal(
        R"(\b(?:OhNoItsAnError|ErrorBox(?:Ok|YesNo|RetryCancel|AbortRetryIgnore|WithId)|FatalErrorBox)\(\s*(\d+))");
    std::map<long, std::string> ids;
    const fs::path root(PW_SOURCE_DIR);
    for (const char* folder : {"platform", "core", "app", "script", "graphics", "stage", "media", "dbase", "title"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            // Most files report nothing; the patterns are slow to run.
            if (source.find("kMsg") == std::string::npos && source.find("ErrorBox") == std::string::npos &&
                source.find("OhNoItsAnError") == std::string::npos)
                continue;
            for (const std::regex* pattern : {&named, &literal}) {
                for (std::sregex_iterator m(source.begin(), source.end(), *pattern), end; m != end; ++m) {
                    ids.emplace(std::stol((*m)[1].str()), fs::relative(entry.path(), root).string());
                }
            }
        }
    }
    // Ids that reach the boxes through a variable: the file-error box's
    // sound faults and the ids the file-open errors map to.
    for (long id : {1058L, 1066L, 1075L, 1076L, 1077L, 1078L, 1088L, 1089L}) ids.emplace(id, "core/QMCErrorReport.cpp");
    return ids;
}

TEST(MessageIds, EveryMessageTheCodeReportsIsInTheStringTable) {
    const std::map<long, std::string> ids = CollectMessageIds();
    // The scan sees the sources: the panel's three messages are among them.
    for (long id : {1030L, 1046L, 1098L, 1019L, 1136L}) EXPECT_EQ(ids.count(id), 1u) << id;
    for (const auto& [id, where] : ids) {
        QMCString text;
        EXPECT_EQ(text.LoadString(static_cast<plat::UINT>(id)), 1) << "message " << id << " used in " << where;
        EXPECT_GT(text.GetLength(), 0) << "message " << id << " used in " << where;
    }
}

}  // namespace
