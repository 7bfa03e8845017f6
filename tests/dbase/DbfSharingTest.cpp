// Tables that other programs made and that other processes share: a table
// opened and closed without a change is left byte for byte as it was, memo
// files are found whatever the case of their name, a table reached through a
// symbolic link is changed where it lives, two writer processes lose no row,
// and a change left unfinished is put back from its journal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <sstream>

#include "DbfTestSupport.h"
#include "platform/debug.h"
#include "tests/support/Concat.h"

using namespace pwtest;

namespace {

const char* kPython = "/usr/bin/python3";

bool HavePythonDbf() { return HaveProgram(kPython) && RunCommand(std::string(kPython) + " -c 'import dbf'") == 0; }

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a Python script with the arguments; answers its output, or a line
// beginning "<failed" with the output.
std::string Python(const std::string& script, const std::string& args) {
    std::string out;
    int rc = RunCommand(std::string(kPython) + " -c " + Quote(script) + " " + args, &out);
    return rc == 0 ? out : "<failed: " + out + ">";
}

// A FoxPro table with a memo field made by the dbf package: rows (name,
// note), the second with an empty note.
void MakeFoxProTable(const std::string& path) {
    const std::string script =
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1], 'name C(10); note M', dbf_type='fp')\n"
        "t.open(dbf.READ_WRITE)\n"
        "for row in (('ann', 'hello memo'), ('bob', ''), ('cy', 'third note')):\n"
        "    t.append(row)\n"
        "t.close()\n";
    ASSERT_EQ("", Python(script, Quote(path)));
}

// The rows as the dbf package reads them ("name|note" a line).
std::string PythonDbfRows(const std::string& path) {
    const std::string script =
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1])\n"
        "t.open(dbf.READ_ONLY)\n"
        "for r in t:\n"
        "    print('%s|%s' % (r.name.strip(), r.note.strip()))\n"
        "t.close()\n";
    return Python(script, Quote(path));
}

std::string MemoText(QMCDbfRecord& record, int field, std::uint16_t* code = nullptr) {
    const QMCDbfMemo* m = nullptr;
    std::uint16_t rc = record.GetMemoHandle(field, m);
    if (code) *code = rc;
    if (rc || !m || m->GetLength() < 8) return "<none>";
    return std::string(reinterpret_cast<const char*>(m->GetData()) + 8, m->GetLength() - 8);
}

const char* kSpec = "NAME:C8|N:N6";

}  // namespace

TEST(DbfSharing, UnchangedTableIsLeftAsItWasAndAChangeKeepsItsVersion) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), kSpec, 4096, 0);
        ASSERT_EQ(0, AppendRow(table, {"ann", "1"}));
        ASSERT_EQ(0, AppendRow(table, {"bob", "2"}));
    }
    // As another program might have left it: its own version byte and an
    // old date.
    Bytes original = ReadFile(path);
    for (std::uint8_t version : {0x03, 0x30, 0x83, 0xF5}) {
        original[0] = version;
        original[1] = 99;
        original[2] = 4;
        original[3] = 7;
        WriteFile(path, original);
        {
            QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
            ASSERT_EQ(0, table.GetError());
            EXPECT_EQ(version, table.GetVersion());
            QMCDbfRecord r(&table);
            ASSERT_EQ(0, table.GoTo(2));
            ASSERT_EQ(0, r.Read());  // reading is no change
        }
        EXPECT_EQ(original, ReadFile(path)) << "version " << int(version);
        {
            QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
            ASSERT_EQ(0, ChangeField(table, 1, 0, "zed"));
        }
        Bytes changed = ReadFile(path);
        EXPECT_EQ(version, changed[0]) << "a change keeps the version byte";
        EXPECT_NE(99, changed[1]) << "a change dates the table";
        EXPECT_EQ((std::vector<std::string>{"zed|1", "bob|2"}), RowsOf(path));
    }
}

TEST(DbfSharing, FoxProMemoTableFromAnotherToolStaysReadable) {
    if (!HavePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 with dbf (Debian package python3-dbf) is missing";
    TempDir dir;
    const std::string path = dir / "calls.dbf";
    MakeFoxProTable(path);
    const Bytes before = ReadFile(path);
    const std::string rows = "ann|hello memo\nbob|\ncy|third note\n";
    ASSERT_EQ(rows, PythonDbfRows(path));
    // The memo file's name in another case than the table's (the dbf
    // package itself looks only for "calls.fpt").
    std::filesystem::rename(dir / "calls.fpt", dir / "calls.FPT");
    {
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, table.GetError());
        ASSERT_TRUE(table.HasMemo()) << "calls.FPT is found for /.../calls.dbf";
        QMCDbfRecord r(&table);
        const char* notes[] = {"hello memo", "", "third note"};
        for (std::uint32_t i = 1; i <= 3; ++i) {
            ASSERT_EQ(0, table.GoTo(i));
            ASSERT_EQ(0, r.Read());
            std::uint16_t code = 1;
            EXPECT_EQ(notes[i - 1], MemoText(r, 1, &code)) << i;
            EXPECT_EQ(0, code) << i;
        }
    }
    EXPECT_EQ(before, ReadFile(path)) << "open and close change nothing";
    // After an update and a delete the other tools still open it.
    {
        QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, ChangeField(table, 3, 0, "cyril"));
        ASSERT_EQ(0, table.GoTo(2));
        ASSERT_EQ(0, table.Delete());
    }
    EXPECT_EQ(0xF5, ReadFile(path)[0]);
    std::filesystem::rename(dir / "calls.FPT", dir / "calls.fpt");
    EXPECT_EQ("ann|hello memo\ncyril|third note\n", PythonDbfRows(path));
    if (HaveDbfRead()) {
        const std::string script =
            "import sys, dbfread\n"
            "for r in dbfread.DBF(sys.argv[1]):\n"
            "    print('%s|%s' % (r['NAME'], r['NOTE']))\n";
        EXPECT_EQ("ann|hello memo\ncyril|third note\n", Python(script, Quote(path)));
    }
}

TEST(DbfSharing, EmptyMemoHoldsNoValue) {
    TempDir dir;
    const std::string path = dir / "m.dbf";
    {
        QMCDbfTable table(path.c_str(), "NAME:C4|NOTE:M|PIC:G", 4096, 0);
        ASSERT_TRUE(table.HasMemo());
    }
    // Block numbers as writers leave an empty memo: blanks, zero digits,
    // a binary zero.
    const std::vector<std::string> pointers = {std::string(10, ' '), "0000000000",
                                               std::string("\0\0\0\0      ", 10)};
    for (bool withMemoFile : {true, false}) {
        if (!withMemoFile) std::filesystem::remove(dir / "m.fpt");
        for (const std::string& pointer : pointers) {
            QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
            QMCDbfRecord r(&table);
            ASSERT_EQ(0, r.Blank());
            std::uint8_t* data = nullptr;
            for (int f : {1, 2}) {
                ASSERT_EQ(0, r.GetFieldData(f, data));
                std::memcpy(data, pointer.data(), 10);
            }
            // Block 0 is refused; without a memo file nothing is loaded.
            const std::uint16_t expected = withMemoFile ? DBF_INVALID_ARGUMENT : DBF_MEMO_NOT_LOADED;
            for (int f : {1, 2}) {
                const QMCDbfMemo* m = nullptr;
                EXPECT_EQ(expected, r.GetMemoHandle(f, m)) << withMemoFile << f;
                EXPECT_EQ(nullptr, m);
            }
        }
    }
}

TEST(DbfSharing, ChangesThroughASymbolicLinkReachTheRealTable) {
    TempDir dir;
    std::filesystem::create_directories(dir / "real");
    const std::string real = dir / "real/t.dbf";
    const std::string link = dir / "t.dbf";
    {
        QMCDbfTable table(real.c_str(), kSpec, 4096, 0);
        for (const char* name : {"ann", "bob", "cy"}) ASSERT_EQ(0, AppendRow(table, {name, "5"}));
    }
    std::filesystem::create_symlink("real/t.dbf", link);
    {
        QMCDbfTable table(link.c_str(), "X:C1", 4096, 1);
        ASSERT_EQ(0, table.GoTo(1));
        ASSERT_EQ(0, table.Delete());
        ASSERT_EQ(0, ChangeField(table, 1, 0, "bobby"));
        ASSERT_EQ(0, AppendRow(table, {"dora", "6"}));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ((std::vector<std::string>{"bobby|5", "cy|5", "dora|6"}), RowsOf(real));
    // Made anew through the link: the link stays, the real table is emptied.
    { QMCDbfTable table(link.c_str(), kSpec, 4096, 0); }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(RowsOf(real).empty());
    // A link to a table not yet made makes it where the link points.
    std::filesystem::create_symlink("real/new.dbf", dir / "new.dbf");
    {
        QMCDbfTable table((dir / "new.dbf").c_str(), kSpec, 4096, 1);
        ASSERT_EQ(0, AppendRow(table, {"eve", "7"}));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "new.dbf"));
    EXPECT_EQ((std::vector<std::string>{"eve|7"}), RowsOf(dir / "real/new.dbf"));
}

TEST(DbfSharing, TableMadeAnewByAnotherOpenerIsFollowed) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    QMCDbfTable first(path.c_str(), kSpec, 4096, 0);
    ASSERT_EQ(0, AppendRow(first, {"old", "1"}));
    {
        QMCDbfTable second(path.c_str(), kSpec, 4096, 0);  // empties the table
        ASSERT_EQ(0, AppendRow(second, {"new", "2"}));
    }
    ASSERT_EQ(0, AppendRow(first, {"more", "3"}));
    first.Close();
    EXPECT_EQ((std::vector<std::string>{"new|2", "more|3"}), RowsOf(path));
}

// Whether another opener of the file would have to wait for its lock.
bool LockedAgainstOthers(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// A run of appends keeps its lock from one append to the next, and gives it
// up when the program waits for messages, when another table of the
// process locks (which so never waits for it), and at the close. A writer
// killed in the middle of a run leaves every row it appended.
TEST(DbfSharing, ARunOfAppendsKeepsItsLockUntilItEnds) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    QMCDbfTable table(path.c_str(), kSpec, 4096, 0);
    EXPECT_FALSE(LockedAgainstOthers(path));
    ASSERT_EQ(0, AppendRow(table, {"ann", "1"}));
    ASSERT_EQ(0, AppendRow(table, {"bob", "2"}));
    EXPECT_TRUE(LockedAgainstOthers(path));
    EXPECT_EQ(2u, ReadLE32(ReadFile(path), 4));  // the header counts each row at once
    QMCDbfTable::EndAppendRuns();
    EXPECT_FALSE(LockedAgainstOthers(path));

    ASSERT_EQ(0, AppendRow(table, {"cy", "3"}));
    EXPECT_TRUE(LockedAgainstOthers(path));
    {
        QMCDbfTable other(path.c_str(), kSpec, 4096, 1);  // would wait for ever for a kept lock
        ASSERT_EQ(3u, other.GetRecordCount());
        ASSERT_EQ(0, AppendRow(other, {"dora", "4"}));
    }
    EXPECT_FALSE(LockedAgainstOthers(path));
    // The first table takes the other's row into account.
    ASSERT_EQ(0, AppendRow(table, {"eve", "5"}));
    ASSERT_EQ(0, table.Delete());  // another change ends the run
    EXPECT_FALSE(LockedAgainstOthers(path));
    ASSERT_EQ(0, AppendRow(table, {"fay", "6"}));
    table.Close();
    EXPECT_FALSE(LockedAgainstOthers(path));
    EXPECT_EQ((std::vector<std::string>{"ann|1", "bob|2", "cy|3", "dora|4", "fay|6"}), RowsOf(path));

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        QMCDbfTable writer(path.c_str(), kSpec, 4096, 1);
        int failures = 0;
        for (int i = 0; i < 40; ++i) failures += AppendRow(writer, {"k" + std::to_string(i), std::to_string(i)}) != 0;
        ::_exit(failures == 0 ? 0 : 1);  // killed in the run: no close
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> rows = RowsOf(path);
    ASSERT_EQ(45u, rows.size());
    EXPECT_EQ("k39|39", rows.back());
    EXPECT_EQ(45u, ReadLE32(ReadFile(path), 4));
}

TEST(DbfSharing, TwoWriterProcessesLoseNoRow) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    { QMCDbfTable table(path.c_str(), kSpec, 4096, 0); }
    constexpr int kWriters = 3;
    constexpr int kRows = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each writer appends its rows and now and then changes one of
            // its earlier rows (found by key) and removes a row it made for
            // that purpose.
            int failures = 0;
            QMCDbfTable table(path.c_str(), "X:C1", 4096, 1);
            QMCDbfRecord record(&table), key(&table);
            for (int i = 0; i < kRows; ++i) {
                const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
                failures += AppendRow(table, {name, std::to_string(i)}) != 0;
                if (i % 10 == 9) {
                    const std::string earlier = "w" + std::to_string(w) + "_" + std::to_string(i - 5);
                    std::uint32_t count = 0;
                    failures += key.Blank() != 0 || key.PutString(0, earlier.c_str()) != 0;
                    failures += record.Find(key, DBF_FIND_FIRST, &count) != 0;
                    failures += record.PutInt(1, 100000 + i - 5) != 0;
                    failures += table.WriteCurrent(record) != 0;
                }
            }
            table.Close();
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    std::vector<std::string> rows = RowsOf(path);
    ASSERT_EQ(std::size_t(kWriters * kRows), rows.size());
    std::set<std::string> expected;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kRows; ++i) {
            const bool changed = i % 10 == 4 && i + 5 < kRows;
            expected.insert(pwtest::Concat("w", w, "_", i, "|", changed ? 100000 + i : i));
        }
    EXPECT_EQ(expected, std::set<std::string>(rows.begin(), rows.end()));
    const Bytes file = ReadFile(path);
    EXPECT_EQ(std::uint32_t(kWriters * kRows), ReadLE32(file, 4));
    EXPECT_FALSE(Exists(path + ".jnl"));
    if (HaveDbfRead()) {
        std::string out;
        ASSERT_EQ(0, RunCommand(std::string(kPython) + " -c " +
                                    Quote("import sys, dbfread; print(len(list(dbfread.DBF(sys.argv[1]))))") +
                                    " " + Quote(path),
                                &out));
        EXPECT_EQ(std::to_string(kWriters * kRows) + "\n", out);
    }
}

TEST(DbfSharing, DamagedOrForeignJournalIsNotApplied) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    {
        QMCDbfTable table(path.c_str(), kSpec, 4096, 0);
        for (const char* name : {"ann", "bob"}) ASSERT_EQ(0, AppendRow(table, {name, "5"}));
    }
    const Bytes table = ReadFile(path);
    // Journals that are cut short, lie about their ranges or are no journal.
    Bytes good(8 + 8 + 4, 0);
    std::memcpy(good.data(), "DBFJRNL1", 8);
    good[8] = static_cast<std::uint8_t>(table.size());
    const std::vector<Bytes> journals = {Bytes{}, Bytes(5, 'x'), Bytes(100, 0xFF), good, Bytes(good.begin(), good.end() - 3)};
    for (std::size_t i = 0; i < journals.size(); ++i) {
        WriteFile(path, table);
        WriteFile(path + ".jnl", journals[i]);
        plat::debug::Capture capture({plat::debug::Channel::Dbase});
        EXPECT_EQ((std::vector<std::string>{"ann|5", "bob|5"}), RowsOf(path)) << i;
        EXPECT_TRUE(capture.Contains("unfinished journal discarded")) << i;
        EXPECT_FALSE(Exists(path + ".jnl")) << i;
        EXPECT_EQ(table, ReadFile(path)) << i;
    }
}
