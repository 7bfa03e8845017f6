// The table engine under I/O faults: every file step of append, update,
// delete and create (with and without a memo file) fails in turn, or ends
// the process; the answer and the tables afterwards must agree (see
// DbfFaultRun.h). Single faults the run once found have cases of their own.
#include <gtest/gtest.h>

#include "DbfFaultRun.h"

using namespace pwtest;

namespace {

const char* kSpec = "NAME:C6|AGE:N3";
const char* kMemoSpec = "NAME:C6|NOTE:M";

void ThreeRows(const std::string& dir) {
    QMCDbfTable table((dir + "/t.dbf").c_str(), kSpec, 4096, 0);
    for (const char* name : {"ann", "bob", "cy"}) AppendRow(table, {name, "7"});
}

// A table with a memo field whose two rows hold the memos "first note" and
// "second note" (blocks 1 and 2 of the memo file).
void MemoRows(const std::string& dir) {
    {
        QMCDbfTable table((dir + "/t.dbf").c_str(), kMemoSpec, 4096, 0);
        AppendRow(table, {"ann", "0000000001"});
        AppendRow(table, {"bob", "0000000002"});
    }
    Bytes memo = ReadFile(dir + "/t.fpt");
    memo.resize(2048 * 3, 0);
    memo[3] = 3;  // the next free block
    const std::string notes[2] = {"first note", "second note"};
    for (int i = 0; i < 2; ++i) {
        const std::size_t at = 2048 * std::size_t(i + 1);
        memo[at + 3] = 1;  // text
        memo[at + 7] = static_cast<std::uint8_t>(notes[i].size());
        std::copy(notes[i].begin(), notes[i].end(), memo.begin() + std::ptrdiff_t(at) + 8);
    }
    WriteFile(dir + "/t.fpt", memo);
}

bool WithTable(const std::string& dir, const std::function<std::uint16_t(QMCDbfTable&)>& change) {
    QMCDbfTable table;
    if (table.Open((dir + "/t.dbf").c_str(), "X:C1", 4096, 1) != 0) return false;
    return change(table) == 0;
}

std::uint16_t Update(QMCDbfTable& t, std::uint32_t row, const char* name, const char* age) {
    QMCDbfRecord r(&t);
    std::uint16_t rc = t.GoTo(row);
    if (rc == 0) rc = r.Read();
    if (rc == 0) rc = r.PutString(0, name);
    if (rc == 0) rc = r.PutString(1, age);
    if (rc == 0) rc = t.WriteCurrent(r);
    return rc;
}

bool Create(const std::string& dir, const char* spec) {
    QMCDbfTable table;
    return table.Open((dir + "/t.dbf").c_str(), spec, 4096, 0) == 0;
}

}  // namespace

TEST(DbfFaults, EveryStepOfEachChange) {
    const std::vector<std::string> plain = {"t.dbf"};
    const struct {
        const char* what;
        FaultRun run;
    } cases[] = {
        {"append", {ThreeRows, [](const std::string& d) { return WithTable(d, [](QMCDbfTable& t) { return AppendRow(t, {"dora", "12"}); }); }, plain}},
        {"update", {ThreeRows, [](const std::string& d) { return WithTable(d, [](QMCDbfTable& t) { return Update(t, 2, "robert", "123"); }); }, plain}},
        {"one-byte update", {ThreeRows, [](const std::string& d) { return WithTable(d, [](QMCDbfTable& t) { return Update(t, 3, "cy", "8"); }); }, plain}},
        {"delete", {ThreeRows, [](const std::string& d) {
             return WithTable(d, [](QMCDbfTable& t) {
                 std::uint16_t rc = t.GoTo(2);
                 return rc ? rc : t.Delete();
             });
         }, plain}},
        {"create over a table", {ThreeRows, [](const std::string& d) { return Create(d, "A:C2|B:N4"); }, plain}},
        {"create with a memo over a table with memos", {MemoRows, [](const std::string& d) { return Create(d, kMemoSpec); }, {"t.dbf"}}},
        {"create with a memo over a table without one", {ThreeRows, [](const std::string& d) { return Create(d, kMemoSpec); }, {"t.dbf"}}},
        {"create with a memo where there is no table", {[](const std::string&) {}, [](const std::string& d) { return Create(d, kMemoSpec); }, {"t.dbf"}}},
    };
    FaultRunner runner;
    for (const auto& c : cases) runner.Run(c.run, c.what);
    runner.CrossRead();
}

namespace {

// Fails the first `times` steps of a kind on a path that holds `part` (the
// folder's path for a folder sync); other syncs are skipped.
class FailFirst : public plat::FileStepHook {
public:
    FailFirst(plat::FileStep step, std::string part, int times = 1)
        : m_Step(step), m_Part(std::move(part)), m_Times(times) {
        plat::SetFileStepHook(this);
    }
    ~FailFirst() override { plat::SetFileStepHook(nullptr); }
    FailFirst(const FailFirst&) = delete;
    FailFirst& operator=(const FailFirst&) = delete;
    int Before(plat::FileStep step, const char* path) override {
        if (m_Times > 0 && step == m_Step && std::string(path).find(m_Part) != std::string::npos) {
            m_Failed = true;
            --m_Times;
            return EIO;
        }
        return step == plat::FileStep::Sync ? kSkip : 0;
    }
    bool Failed() const { return m_Failed; }

private:
    plat::FileStep m_Step;
    std::string m_Part;
    int m_Times;
    bool m_Failed = false;
};

std::string FolderName(const std::string& dir) { return dir.substr(dir.rfind('/')); }

}  // namespace

// A change whose journal cannot be removed is not answered as done, and the
// table is what that answer says, in this session and at the next open.
TEST(DbfFaults, JournalThatStaysUndoesTheChangeReportedFailed) {
    for (const char* change : {"update", "delete"}) {
        SCOPED_TRACE(change);
        TempDir dir;
        ThreeRows(dir.Path());
        QMCDbfTable table;
        ASSERT_EQ(0, table.Open((dir / "t.dbf").c_str(), "X:C1", 4096, 1));
        {
            FailFirst fault(plat::FileStep::Unlink, "t.dbf.jnl");
            std::uint16_t rc = 0;
            if (std::string(change) == "update") {
                rc = Update(table, 2, "robert", "123");
            } else {
                rc = table.GoTo(2);
                if (rc == 0) rc = table.Delete();
            }
            ASSERT_TRUE(fault.Failed());
            EXPECT_NE(0, rc);
        }
        EXPECT_FALSE(Exists(dir / "t.dbf.jnl"));
        // The next change of the same session keeps the rows as they were.
        ASSERT_EQ(0, AppendRow(table, {"dora", "12"}));
        table.Close();
        EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7", "cy|7", "dora|12"}), EngineRows(dir / "t.dbf"));
    }
}

// A memo table made anew over one with memos: whatever step fails, the old
// table keeps its memo file whole, and a failed set-up of the new memo file
// is answered as a failure and leaves no memo file of its own.
TEST(DbfFaults, CreateWithMemoKeepsTheOldMemoFileUntilTheSwap) {
    const struct {
        plat::FileStep step;
        const char* suffix;
    } faults[] = {
        {plat::FileStep::Open, ".fpt.tmp-"},  // the new memo file cannot be made
        {plat::FileStep::Write, ""},          // its header cannot be written (the first write of all)
        {plat::FileStep::Sync, ""},           // nor synced
        {plat::FileStep::Open, ".dbf.tmp-"},  // the new table cannot be made
        {plat::FileStep::Rename, ""},         // nor take its place (the first rename)
    };
    const std::vector<std::string> oldRows = {"ann|first note", "bob|second note"};
    for (const auto& f : faults) {
        SCOPED_TRACE(std::to_string(int(f.step)) + " " + f.suffix);
        for (bool withOld : {true, false}) {
            TempDir dir;
            if (withOld) MemoRows(dir.Path());
            bool answer = true;
            {
                FailFirst fault(f.step, f.step == plat::FileStep::Open ? f.suffix : "");
                answer = Create(dir.Path(), kMemoSpec);
                ASSERT_TRUE(fault.Failed());
            }
            EXPECT_FALSE(answer);
            if (withOld) {
                EXPECT_EQ(oldRows, EngineRows(dir / "t.dbf"));
            } else {
                EXPECT_FALSE(Exists(dir / "t.dbf"));
                EXPECT_FALSE(Exists(dir / "t.fpt")) << "a memo file without its table";
            }
            std::vector<std::string> names;
            for (auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
            std::sort(names.begin(), names.end());
            const std::vector<std::string> expected =
                withOld ? std::vector<std::string>{"t.dbf", "t.fpt"} : std::vector<std::string>{};
            EXPECT_EQ(expected, names);
        }
    }
}

// A memo table made anew over an old one whose new memo file cannot take
// its place (the rename fails after the new table is in place): the old
// memo file serves only when it is usable; an empty one, or one of block
// size 0, gives the rename's error, never a table without its memos.
TEST(DbfFaults, CreateWithMemoWhoseMemoRenameFailsNeedsAUsableOldMemoFile) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> spoil;  // of the old memo file
        bool answer;
    } cases[] = {
        {"usable", [](Bytes&) {}, true},
        {"empty", [](Bytes& b) { b.clear(); }, false},
        {"block size 0", [](Bytes& b) { std::fill(b.begin() + 4, b.begin() + 8, 0); }, false},
        {"header cut short", [](Bytes& b) { b.resize(6); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MemoRows(dir.Path());
        Bytes memo = ReadFile(dir / "t.fpt");
        c.spoil(memo);
        WriteFile(dir / "t.fpt", memo);
        QMCDbfTable table;
        std::uint16_t rc = 0;
        {
            FailFirst fault(plat::FileStep::Rename, ".fpt");
            rc = table.Open((dir / "t.dbf").c_str(), kMemoSpec, 4096, 0);
            ASSERT_TRUE(fault.Failed());
        }
        EXPECT_EQ(c.answer, rc == 0) << rc;
        EXPECT_EQ(memo, ReadFile(dir / "t.fpt")) << "the old memo file is left as it was";
        if (c.answer) {
            EXPECT_TRUE(table.HasMemo());
            EXPECT_EQ(2048u, table.GetMemoBlockSize());
            EXPECT_EQ(std::vector<std::string>{}, EngineRows(dir / "t.dbf"));
        } else {
            EXPECT_EQ(QMCDbfMapErrno(EIO), rc) << "the rename's error";
            EXPECT_EQ(rc, table.GetError());
            EXPECT_FALSE(table.IsOpen());
        }
        table.Close();
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{"t.dbf", "t.fpt"}), names) << "no new memo file stays behind";
    }
}

// A new table with a memo field is marked 0xF5, so that readers look for
// its memo file; a table without one stays 3.
TEST(DbfFaults, MemoTableVersionByte) {
    TempDir dir;
    ASSERT_TRUE(Create(dir.Path(), kMemoSpec));
    EXPECT_EQ(0xF5, ReadFile(dir / "t.dbf")[0]);
    ASSERT_TRUE(Create(dir.Path(), kSpec));
    EXPECT_EQ(0x03, ReadFile(dir / "t.dbf")[0]);
}

// An append whose header cannot count the row takes the row back: the
// count and the rows agree for every reader, and a retry adds one row.
TEST(DbfFaults, AppendWhoseHeaderFailsTakesTheRowBack) {
    TempDir dir;
    ThreeRows(dir.Path());
    QMCDbfTable table;
    ASSERT_EQ(0, table.Open((dir / "t.dbf").c_str(), "X:C1", 4096, 1));
    const std::uint32_t recordLength = table.GetRecordLength();
    const std::uint32_t headerLength = table.GetHeaderLength();
    {
        // The record's write goes first, the header's second.
        struct SecondWrite : plat::FileStepHook {
            int writes = 0;
            int Before(plat::FileStep step, const char*) override {
                if (step == plat::FileStep::Write && ++writes == 2) return ENOSPC;
                return step == plat::FileStep::Sync ? kSkip : 0;
            }
        } fault;
        plat::SetFileStepHook(&fault);
        const std::uint16_t rc = AppendRow(table, {"dora", "12"});
        plat::SetFileStepHook(nullptr);
        ASSERT_EQ(2, fault.writes);
        EXPECT_EQ(DBF_BAD_HEADER, rc);
        // What failed is said: not a damaged header, one not written.
        EXPECT_EQ("its header cannot be written (disk full)", table.GetProblem(rc));
    }
    EXPECT_EQ(3u, table.GetRecordCount());
    Bytes file = ReadFile(dir / "t.dbf");
    EXPECT_EQ(3u, ReadLE32(file, 4));
    EXPECT_EQ(headerLength + 3 * recordLength, file.size());
    ASSERT_EQ(0, AppendRow(table, {"dora", "12"}));
    table.Close();
    EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7", "cy|7", "dora|12"}), EngineRows(dir / "t.dbf"));
}

// The folder is synced after a creation's renames and after a save's, and
// a failed sync is reported.
TEST(DbfFaults, FailedFolderSyncIsReported) {
    TempDir dir;
    {
        FailFirst fault(plat::FileStep::Sync, FolderName(dir.Path()));
        EXPECT_FALSE(Create(dir.Path(), kSpec));
        EXPECT_TRUE(fault.Failed());
    }
    ASSERT_TRUE(Create(dir.Path(), kSpec));
    {
        FailFirst fault(plat::FileStep::Sync, FolderName(dir.Path()));
        const Bytes image = ReadFile(dir / "t.dbf");
        EXPECT_FALSE(plat::ReplaceFileAtomically(dir / "t.dbf", std::string(image.begin(), image.end())));
        EXPECT_TRUE(fault.Failed());
    }
}

// What a creation or a save that died left beside the table is removed when
// the table is next opened for writing: a save's copy, and a creation's new
// memo file.
TEST(DbfFaults, LeftoversOfDeadSavesAndCreationsAreRemoved) {
    TempDir dir;
    ThreeRows(dir.Path());
    WriteFile(dir / "t.dbf.a1B2c3", ReadFile(dir / "t.dbf"));
    WriteFile(dir / "t.fpt.tmp-0badf00d", Bytes(2024, 0));
    WriteFile(dir / "T.FPT.tmp-0badf00e", Bytes(2024, 0));
    WriteFile(dir / "t.dbf.backup", Bytes(40, 0x41));  // not one of ours: kept
    EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7", "cy|7"}), EngineRows(dir / "t.dbf"));
    EXPECT_FALSE(Exists(dir / "t.dbf.a1B2c3"));
    EXPECT_FALSE(Exists(dir / "t.fpt.tmp-0badf00d"));
    EXPECT_FALSE(Exists(dir / "T.FPT.tmp-0badf00e"));
    EXPECT_TRUE(Exists(dir / "t.dbf.backup"));
}

// A table that is there but cannot be read just now is not made anew
// (emptied) by an open that creates missing tables.
TEST(DbfFaults, OpenOrCreateDoesNotEmptyATableItCannotRead) {
    TempDir dir;
    ThreeRows(dir.Path());
    {
        FailFirst fault(plat::FileStep::Open, "t.dbf", 100);
        QMCDbfTable table;
        EXPECT_NE(0, table.Open((dir / "t.dbf").c_str(), kSpec, 4096, 1));
        EXPECT_TRUE(fault.Failed());
    }
    EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7", "cy|7"}), EngineRows(dir / "t.dbf"));
}

// A delete that cannot lock the table answers 9522 and changes nothing.
TEST(DbfFaults, DeleteThatCannotLockAnswers9522) {
    TempDir dir;
    ThreeRows(dir.Path());
    {
        QMCDbfTable table;
        ASSERT_EQ(0, table.Open((dir / "t.dbf").c_str(), "X:C1", 4096, 1));
        ASSERT_EQ(0, table.GoTo(2));
        FailFirst fault(plat::FileStep::Lock, "t.dbf");
        EXPECT_EQ(DBF_NOT_WRITTEN, table.Delete());
        EXPECT_TRUE(fault.Failed());
    }
    EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7", "cy|7"}), EngineRows(dir / "t.dbf"));
}
