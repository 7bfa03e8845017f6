// A table whose writer dies part-way through a change must still open and
// hold every row it held before (or every row of the change). Each operation is recorded (every file
// write, cut, rename and removal, in the order the engine makes them) and
// replayed cut off after every single byte; each cut-off state is opened
// with the engine and its rows compared with the rows before and after.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DbfTestSupport.h"

using namespace pwtest;

namespace {

struct Event {
    enum Kind { Truncate, Write, SetLength, Rename, Remove };
    Event(Kind k, std::string p) : kind(k), path(std::move(p)) {}
    Kind kind;
    std::string path;
    std::string to;
    std::uint64_t offset = 0;
    Bytes data;
};

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class Recorder : public QMCDbfFileObserver {
public:
    Recorder() { QMCDbfFileStream::SetObserver(this); }
    ~Recorder() override { QMCDbfFileStream::SetObserver(nullptr); }
    void OnTruncate(const std::string& path) override { events.push_back({Event::Truncate, BaseName(path)}); }
    void OnWrite(const std::string& path, std::uint64_t offset, const void* data, std::size_t size) override {
        Event e{Event::Write, BaseName(path)};
        e.offset = offset;
        e.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        events.push_back(std::move(e));
    }
    void OnSetLength(const std::string& path, std::uint64_t length) override {
        Event e{Event::SetLength, BaseName(path)};
        e.offset = length;
        events.push_back(std::move(e));
    }
    void OnRename(const std::string& from, const std::string& to) override {
        Event e{Event::Rename, BaseName(from)};
        e.to = BaseName(to);
        events.push_back(std::move(e));
    }
    void OnRemove(const std::string& path) override { events.push_back({Event::Remove, BaseName(path)}); }
    std::vector<Event> events;
};

using FileSet = std::map<std::string, Bytes>;

FileSet Snapshot(const std::string& dir) {
    FileSet files;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

std::size_t StepCount(const std::vector<Event>& events) {
    std::size_t steps = 0;
    for (const Event& e : events) steps += e.kind == Event::Write ? e.data.size() : 1;
    return steps;
}

// The files as they stand when the writer died after `steps` steps (a step
// is one written byte or one other change).
FileSet Replay(FileSet files, const std::vector<Event>& events, std::size_t steps) {
    for (const Event& e : events) {
        if (steps == 0) break;
        switch (e.kind) {
        case Event::Truncate: files[e.path].clear(); --steps; break;
        case Event::Write: {
            Bytes& f = files[e.path];
            std::size_t n = std::min(steps, e.data.size());
            if (f.size() < e.offset + n) f.resize(e.offset + n, 0);
            std::copy(e.data.begin(), e.data.begin() + n, f.begin() + e.offset);
            steps -= n;
            break;
        }
        case Event::SetLength: files[e.path].resize(e.offset, 0); --steps; break;
        case Event::Rename: {
            Bytes moved = files[e.path];
            files.erase(e.path);
            files[e.to] = std::move(moved);
            --steps;
            break;
        }
        case Event::Remove: files.erase(e.path); --steps; break;
        }
    }
    return files;
}

void Materialise(const std::string& dir, const FileSet& files) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : files) WriteFile(dir + "/" + name, bytes);
}

// Runs op on the table t.dbf in a fresh folder made by setup, then checks
// every cut-off state of what op wrote.
void CheckEveryCut(const std::function<void(const std::string&)>& setup,
                   const std::function<void(QMCDbfTable&)>& op, const char* what) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    setup(path);
    // The rows before are read from a copy: opening the table itself could
    // mend it before the operation is recorded.
    FileSet start = Snapshot(dir.Path());
    TempDir scratch;
    const std::string cutDir = scratch / "cut";
    Materialise(cutDir, start);
    const std::vector<std::string> before = RowsOf(cutDir + "/t.dbf");
    std::vector<Event> events;
    {
        QMCDbfTable table;
        ASSERT_EQ(0, table.Open(path.c_str(), "X:C1", 4096, 1)) << what;
        Recorder recorder;
        op(table);
        table.Close();
        events = recorder.events;
    }
    const std::vector<std::string> after = RowsOf(path);
    FileSet end = Snapshot(dir.Path());
    const std::size_t steps = StepCount(events);
    ASSERT_GT(steps, 0u) << what;
    ASSERT_EQ(end, Replay(start, events, steps)) << what << ": the recording misses a change";

    for (std::size_t cut = 0; cut <= steps; ++cut) {
        Materialise(cutDir, Replay(start, events, cut));
        std::uint16_t code = 0;
        std::vector<std::string> rows = RowsOf(cutDir + "/t.dbf", &code);
        ASSERT_EQ(0, code) << what << ": cut after " << cut << " of " << steps;
        // Unfinished creations and journals are cleared on open.
        for (auto& entry : std::filesystem::directory_iterator(cutDir))
            ASSERT_EQ("t.dbf", entry.path().filename().string())
                << what << ": cut after " << cut << " leaves " << entry.path().filename();
        ASSERT_TRUE(rows == before || rows == after)
            << what << ": cut after " << cut << " of " << steps << " shows " << ::testing::PrintToString(rows);
        // The table keeps working from that state, and its next close leaves
        // a header that other readers agree with.
        {
            QMCDbfTable table;
            ASSERT_EQ(0, table.Open((cutDir + "/t.dbf").c_str(), "X:C1", 4096, 1));
            QMCDbfRecord record(&table);
            ASSERT_EQ(0, record.Blank());
            ASSERT_EQ(0, record.PutString(0, "z"));
            ASSERT_EQ(0, table.Append(record)) << what << ": cut " << cut;
        }
        std::vector<std::string> more = RowsOf(cutDir + "/t.dbf");
        ASSERT_EQ(rows.size() + 1, more.size()) << what << ": cut " << cut;
        ASSERT_TRUE(std::equal(rows.begin(), rows.end(), more.begin())) << what << ": cut " << cut;
        Bytes file = ReadFile(cutDir + "/t.dbf");
        ASSERT_EQ(more.size(), ReadLE32(file, 4)) << what << ": cut " << cut;
    }
}

const char* kSpec = "NAME:C6|AGE:N3";

void ThreeRows(const std::string& path) {
    QMCDbfTable table(path.c_str(), kSpec, 4096, 0);
    for (const char* name : {"ann", "bob", "cy"}) ASSERT_EQ(0, AppendRow(table, {name, "7"}));
}

void NoRows(const std::string& path) { QMCDbfTable table(path.c_str(), kSpec, 4096, 0); }

}  // namespace

TEST(DbfCrash, AppendCutAtEveryByte) {
    CheckEveryCut(ThreeRows, [](QMCDbfTable& t) { ASSERT_EQ(0, AppendRow(t, {"dora", "12"})); }, "append");
    CheckEveryCut(NoRows, [](QMCDbfTable& t) { ASSERT_EQ(0, AppendRow(t, {"first", "1"})); }, "first append");
}

TEST(DbfCrash, DeleteCutAtEveryByte) {
    for (std::uint32_t which : {1u, 2u, 3u}) {
        CheckEveryCut(ThreeRows,
                      [which](QMCDbfTable& t) {
                          ASSERT_EQ(0, t.GoTo(which));
                          ASSERT_EQ(0, t.Delete());
                      },
                      ("delete " + std::to_string(which)).c_str());
    }
}

TEST(DbfCrash, UpdateCutAtEveryByte) {
    CheckEveryCut(ThreeRows,
                  [](QMCDbfTable& t) {
                      QMCDbfRecord r(&t);
                      ASSERT_EQ(0, t.GoTo(2));
                      ASSERT_EQ(0, r.Read());
                      ASSERT_EQ(0, r.PutString(0, "robert"));
                      ASSERT_EQ(0, r.PutInt(1, 123));
                      ASSERT_EQ(0, t.WriteCurrent(r));
                  },
                  "update");
    CheckEveryCut(ThreeRows,
                  [](QMCDbfTable& t) {
                      QMCDbfRecord r(&t);
                      ASSERT_EQ(0, t.GoTo(3));
                      ASSERT_EQ(0, r.Read());
                      ASSERT_EQ(0, r.PutInt(1, 8));
                      ASSERT_EQ(0, t.WriteCurrent(r));
                  },
                  "one-byte update");
}

TEST(DbfCrash, CloseCutAtEveryByteWithStaleHeader) {
    CheckEveryCut(
        [](const std::string& path) {
            ThreeRows(path);
            Bytes b = ReadFile(path);
            b[4] = 1;  // a count that was never saved
            WriteFile(path, b);
        },
        [](QMCDbfTable&) {}, "close");
}

TEST(DbfCrash, RecreateCutAtEveryByte) {
    CheckEveryCut(ThreeRows,
                  [](QMCDbfTable& t) {
                      const std::string name = t.GetFileName();
                      ASSERT_EQ(0, t.Open(name.c_str(), kSpec, 4096, 0));
                  },
                  "create over a table");
}

TEST(DbfCrash, HeaderCountBeyondTheFile) {
    TempDir dir;
    const std::string path = dir / "t.dbf";
    ThreeRows(path);
    Bytes b = ReadFile(path);
    b[4] = 200;  // claims 200 rows
    b.erase(b.end() - 5, b.end());  // and the last row lost its tail
    WriteFile(path, b);
    EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7"}), RowsOf(path));
    b[4] = 0;  // claims none
    WriteFile(path, b);
    EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7"}), RowsOf(path));
    // End-of-file padding behind the saved count is not taken for rows, but
    // whole records behind it are.
    ThreeRows(path);
    const Bytes whole = ReadFile(path);
    for (std::uint8_t pad : {0x1A, 0x00}) {
        b = whole;
        b[4] = 1;
        b.insert(b.end(), 40, pad);
        WriteFile(path, b);
        EXPECT_EQ((std::vector<std::string>{"ann|7", "bob|7", "cy|7"}), RowsOf(path)) << int(pad);
    }
}
