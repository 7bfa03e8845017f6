// The every-step fault run of the safe saves: an operation is run once to
// count its file steps (open, write, fsync, rename, unlink, ftruncate), then
// once with each step failing in turn, and once with the process ending at
// each step. Each time the tables must be exactly the old ones or the new
// ones, read by the engine, and where the change was answered as done, the
// new ones. The tables are cross-read with Python's dbfread and dbf when
// they are installed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "DbfTestSupport.h"
#include "platform/config_dir.h"

namespace pwtest {

// Fails the target-th file step (counting from 1) with EIO, or, with `end`
// set, lets no step from it on reach the disk, as when the process ended
// there; counts every step. Syncs are skipped (the disk under the tests may
// be slow, and a sync changes nothing a reader sees).
class StepFault : public plat::FileStepHook {
public:
    StepFault(std::size_t target, bool end) : m_Target(target), m_End(end) { plat::SetFileStepHook(this); }
    ~StepFault() override { plat::SetFileStepHook(nullptr); }
    StepFault(const StepFault&) = delete;
    StepFault& operator=(const StepFault&) = delete;
    int Before(plat::FileStep step, const char* path) override {
        ++m_Count;
        if (m_Ended) return kSkip;
        if (m_Count != m_Target) return step == plat::FileStep::Sync ? kSkip : 0;
        m_Step = step;
        m_Path = path;
        m_Ended = m_End;
        return m_End ? kSkip : EIO;
    }
    bool Reached() const { return m_Target != 0 && m_Count >= m_Target; }
    std::size_t Count() const { return m_Count; }
    // The step that failed was the sync of a folder, its opening included
    // (the last step of a save, after which the change can no longer be
    // undone).
    bool FailedFolderSync() const {
        struct stat st;
        return (m_Step == plat::FileStep::Sync || m_Step == plat::FileStep::Open) &&
               ::stat(m_Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    std::string Failed() const { return m_Path + " step " + std::to_string(int(m_Step)); }

private:
    std::size_t m_Target;
    bool m_End;
    bool m_Ended = false;
    std::size_t m_Count = 0;
    plat::FileStep m_Step = plat::FileStep::Open;
    std::string m_Path;
};

// The rows of a table as the engine reads them (open for update, which puts
// back unfinished changes and clears leftovers): fields trimmed and joined
// by '|', memo fields as their text; "<none>" when there is no table.
inline std::vector<std::string> EngineRows(const std::string& path) {
    if (!Exists(path)) return {"<none>"};
    QMCDbfTable table;
    if (std::uint16_t rc = table.Open(path.c_str(), "X:C1", 4096, 1)) return {"<open failed " + std::to_string(rc) + ">"};
    std::vector<std::string> rows;
    QMCDbfRecord record(&table);
    for (std::uint32_t r = 1; r <= table.GetRecordCount(); ++r) {
        if (table.GoTo(r) != 0 || record.Read() != 0) return {"<unreadable>"};
        std::string row;
        for (int f = 0; f < table.GetFieldCount(); ++f) {
            std::string text;
            if (table.GetFieldType(f) == 'M') {
                const QMCDbfMemo* memo = nullptr;
                if (record.GetMemoHandle(f, memo) != 0 || memo == nullptr || memo->GetLength() < 8) return {"<bad memo>"};
                text.assign(reinterpret_cast<const char*>(memo->GetData()) + 8, memo->GetLength() - 8);
            } else {
                text = record.GetText(f);
            }
            const std::size_t first = text.find_first_not_of(' ');
            const std::size_t last = text.find_last_not_of(' ');
            if (f) row += '|';
            if (first != std::string::npos) row += text.substr(first, last - first + 1);
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool HavePythonReaders() {
    static const bool have =
        HaveProgram("/usr/bin/python3") && RunCommand("/usr/bin/python3 -c 'import dbfread, dbf'") == 0;
    return have;
}

// dbfread's and dbf's rows of each table, formatted as EngineRows formats
// them: "R path n" or "D path n" followed by n rows, or "... -1 error".
inline std::map<std::string, std::vector<std::string>> PythonRows(const std::vector<std::string>& paths) {
    static const char* kScript =
        "import sys, dbfread, dbf\n"
        "def show(tag, path, rows):\n"
        "    print(tag, path, len(rows))\n"
        "    for r in rows: print('|'.join(str(v).strip() for v in r))\n"
        "for path in sys.argv[1:]:\n"
        "    try:\n"
        "        show('R', path, [list(r.values()) for r in dbfread.DBF(path, char_decode_errors='replace')])\n"
        "    except Exception as e:\n"
        "        print('R', path, -1, type(e).__name__, str(e).replace(chr(10), ' '))\n"
        "    try:\n"
        "        t = dbf.Table(path)\n"
        "        t.open(dbf.READ_ONLY)\n"
        "        rows = [list(r) for r in t]\n"
        "        t.close()\n"
        "        show('D', path, rows)\n"
        "    except Exception as e:\n"
        "        print('D', path, -1, type(e).__name__, str(e).replace(chr(10), ' '))\n";
    const std::string scriptPath = std::filesystem::temp_directory_path().string() + "/pw_dbf_rows_" +
                                   std::to_string(::getpid()) + ".py";
    {
        std::ofstream out(scriptPath);
        out << kScript;
    }
    std::string command = "/usr/bin/python3 " + scriptPath;
    for (const std::string& p : paths) command += " " + p;
    std::string output;
    RunCommand(command, &output);
    std::remove(scriptPath.c_str());
    std::map<std::string, std::vector<std::string>> result;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        std::string tag, path;
        long n = 0;
        head >> tag >> path >> n;
        if (tag != "R" && tag != "D") continue;
        std::vector<std::string>& rows = result[tag + " " + path];
        if (n < 0) {
            rows.push_back("<" + line + ">");
            continue;
        }
        for (long i = 0; i < n && std::getline(in, line); ++i) rows.push_back(line);
    }
    return result;
}

struct FaultRun {
    // Makes the tables as they are before the change, in the folder.
    std::function<void(const std::string& dir)> setup;
    // The change; answers whether the API reported it as done. It must not
    // use gtest's assertions (it also runs in a child process).
    std::function<bool(const std::string& dir)> change;
    // The table files (names in the folder) the change works on.
    std::vector<std::string> tables;
};

namespace faultrun {

using State = std::vector<std::vector<std::string>>;

inline State ReadState(const std::string& dir, const FaultRun& run) {
    State state;
    for (const std::string& t : run.tables) state.push_back(EngineRows(dir + "/" + t));
    return state;
}

inline std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Files of the folder that are neither old nor new table files.
inline std::string Strays(const std::string& dir, const std::set<std::string>& allowed) {
    std::string strays;
    for (const std::string& name : Names(dir))
        if (!allowed.count(name)) strays += name + " ";
    return strays;
}

}  // namespace faultrun

// Runs the fault runs of changes, then cross-reads every table they left
// with the Python readers at once (one start of Python for all).
class FaultRunner {
public:
    // Runs the whole fault run of one change; `what` names it in failures.
    void Run(const FaultRun& run, const std::string& what);
    void CrossRead();

private:
    TempDir m_Scratch;
    int m_Runs = 0;
    std::vector<std::string> m_Paths;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_Expected;  // path, the engine's rows
};

inline void FaultRunner::Run(const FaultRun& run, const std::string& what) {
    using namespace faultrun;
    const std::string scratch = m_Scratch / std::to_string(++m_Runs);
    std::filesystem::create_directories(scratch);
    // The old and new states, and how many steps the change takes.
    const std::string first = scratch + "/first";
    std::filesystem::create_directories(first);
    {
        StepFault quick(0, false);
        run.setup(first);
    }
    const std::set<std::string> oldNames = Names(first);
    // Read from a copy: reading with the engine may mend the tables.
    const std::string oldCopy = scratch + "/old";
    std::filesystem::copy(first, oldCopy);
    const State before = ReadState(oldCopy, run);
    std::size_t steps = 0;
    {
        StepFault count(0, false);
        ASSERT_TRUE(run.change(first)) << what << ": the change fails without a fault";
        steps = count.Count();
    }
    const std::set<std::string> newNames = Names(first);
    const State after = ReadState(first, run);
    ASSERT_NE(before, after) << what << ": the change changes nothing";
    ASSERT_GT(steps, 0u) << what;
    std::set<std::string> allowed = oldNames;
    allowed.insert(newNames.begin(), newNames.end());

    for (int die = 0; die < 2; ++die) {
        for (std::size_t k = 1; k <= steps; ++k) {
            const std::string label = what + (die ? ": ending the process at step " : ": failing step ") +
                                      std::to_string(k) + " of " + std::to_string(steps);
            const std::string dir = scratch + (die ? "/d" : "/f") + std::to_string(k);
            std::filesystem::create_directories(dir);
            {
                StepFault quick(0, false);
                run.setup(dir);
            }
            bool answer = false;
            bool folderSync = false;
            std::string failed;
            if (die) {
                StepFault fault(k, true);
                (void)run.change(dir);
                ASSERT_TRUE(fault.Reached()) << label << ": the step was never reached";
            } else {
                StepFault fault(k, false);
                answer = run.change(dir);
                folderSync = fault.FailedFolderSync();
                failed = fault.Failed();
                // A change that failed (or worked) cleans up after itself.
                EXPECT_EQ("", Strays(dir, allowed)) << label << " (" << failed << ") leaves files behind";
            }
            // Other readers see the files as the change left them; after a
            // death, as the engine's next open mends them.
            const std::string raw = scratch + (die ? "/dr" : "/fr") + std::to_string(k);
            if (!die) std::filesystem::copy(dir, raw);
            const State state = ReadState(dir, run);
            if (die) {
                std::filesystem::copy(dir, raw);
                if (state != State(run.tables.size(), std::vector<std::string>{"<none>"})) {
                    EXPECT_EQ("", Strays(dir, allowed)) << label << ": leftovers outlive the next open";
                }
                EXPECT_TRUE(state == before || state == after)
                    << label << ": neither the old nor the new tables: " << ::testing::PrintToString(state);
            } else if (answer) {
                EXPECT_EQ(after, state) << label << " (" << failed << "): answered done, yet not the new tables";
            } else {
                EXPECT_TRUE(state == before || (folderSync && state == after))
                    << label << " (" << failed << "): answered failed, yet the tables are "
                    << ::testing::PrintToString(state);
            }
            for (std::size_t t = 0; t < run.tables.size(); ++t) {
                const std::string path = raw + "/" + run.tables[t];
                if (state[t] == std::vector<std::string>{"<none>"} || !Exists(path)) continue;
                m_Paths.push_back(path);
                m_Expected.emplace_back(path, state[t]);
            }
        }
    }
}

inline void FaultRunner::CrossRead() {
    if (!HavePythonReaders()) {
        std::cout << "[ NOTE ] python3 with dbfread and dbf is missing: the tables were not cross-read\n";
        return;
    }
    ASSERT_FALSE(m_Paths.empty());
    const auto seen = PythonRows(m_Paths);
    for (const auto& [path, rows] : m_Expected) {
        const auto r = seen.find("R " + path);
        const auto d = seen.find("D " + path);
        EXPECT_TRUE(r != seen.end() && r->second == rows)
            << "dbfread reads " << path << " as "
            << (r == seen.end() ? std::string("nothing") : ::testing::PrintToString(r->second)) << ", the engine as "
            << ::testing::PrintToString(rows);
        EXPECT_TRUE(d != seen.end() && d->second == rows)
            << "dbf reads " << path << " as "
            << (d == seen.end() ? std::string("nothing") : ::testing::PrintToString(d->second)) << ", the engine as "
            << ::testing::PrintToString(rows);
    }
}

}  // namespace pwtest
