// Appending 100,000 rows to a dBase table and reading them back, through the
// engine and through shapelib's DBF functions on the same rows. The
// "speed_vs_shapelib" counter is shapelib's time over ours (above 1: faster).
//
// One-record updates on a 100,000-row table: the engine's journalled update
// in place beside a copy of the whole table with the record replaced, synced
// and renamed over the table (how updates were made before). Both run on the
// disk (/tmp) and in memory (/dev/shm), where a sync costs nothing and only
// the bytes moved count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <shapefil.h>
#include <unistd.h>

#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/smallest.h"
#include "core/QMCByteOrder.h"
#include "dbase/QMCDbfRecord.h"
#include "dbase/QMCDbfTable.h"

namespace {

// Every benchmark below takes its row count from here, through pwbench::Size with 100,000 and 100,
// so all of them work on the same number of rows.
const int kRows = static_cast<int>(pwbench::Size(100000, 100));

std::string Folder() {
    // mkdtemp runs once, on the first call, and every later call shares the folder. Nothing can
    // run without it, so a failure aborts.
    static const std::string folder = [] {
        char name[] = "/tmp/pw_dbase_bench_XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

std::string RowName(int i) { return "Name " + std::to_string(i); }

// Makes the table of kRows rows through the engine.
void FillTable(const std::string& path) {
    // Fields 0, 1 and 2 are ID, NAME and SCORE in this order. The table goes out of scope at the
    // end of the function, before Ours opens the file again.
    QMCDbfTable table(path.c_str(), "ID:N8|NAME:C20|SCORE:N4", 4096, 0);
    QMCDbfRecord record(&table);
    for (int i = 0; i < kRows; ++i) {
        // Blanking each row first keeps values of the previous row from staying in the record.
        record.Blank();
        record.PutInt(0, i);
        record.PutString(1, RowName(i).c_str());
        record.PutInt(2, i % 1000);
        // Any nonzero answer from Append aborts, since a timing over a partly written table would
        // mean nothing.
        if (table.Append(record) != 0) std::abort();
    }
}

// Writes and reads back the rows through the engine; answers a checksum.
long long Ours() {
    const std::string path = Folder() + "/ours.dbf";
    long long sum = 0;
    FillTable(path);
    {
        // Opened in its own scope, so the table is closed before the sum is returned.
        QMCDbfTable table(path.c_str(), "ID:N8|NAME:C20|SCORE:N4", 32768, 1);
        QMCDbfRecord record(&table);
        char name[32];
        // Engine record numbers start at 1 and run up to the count.
        for (std::uint32_t r = 1; r <= table.GetRecordCount(); ++r) {
            table.GoTo(r);
            record.Read();
            std::int32_t id = 0, score = 0;
            record.GetInt(0, id);
            record.GetString(1, name, sizeof name);
            record.GetInt(2, score);
            // "Name " has five characters, so name[5] is the first digit of the row number. For
            // row 42 the sum gains 42 + 42 + '4' (52) = 136. Because each field adds to the sum,
            // the two readers' checksums match only when every row agrees.
            sum += id + score + name[5];
        }
    }
    return sum;
}

long long Shapelib() {
    const std::string path = Folder() + "/shp.dbf";
    long long sum = 0;
    {
        // Shapelib numbers its records from 0, whereas the engine's GoTo starts at 1.
        DBFHandle dbf = DBFCreate(path.c_str());
        if (!dbf) std::abort();
        // The widths 8, 20 and 4 match the engine's schema, so both files hold the same rows.
        DBFAddField(dbf, "ID", FTInteger, 8, 0);
        DBFAddField(dbf, "NAME", FTString, 20, 0);
        DBFAddField(dbf, "SCORE", FTInteger, 4, 0);
        for (int i = 0; i < kRows; ++i) {
            DBFWriteIntegerAttribute(dbf, i, 0, i);
            DBFWriteStringAttribute(dbf, i, 1, RowName(i).c_str());
            DBFWriteIntegerAttribute(dbf, i, 2, i % 1000);
        }
        DBFClose(dbf);
    }
    {
        DBFHandle dbf = DBFOpen(path.c_str(), "rb");
        if (!dbf) std::abort();
        const int n = DBFGetRecordCount(dbf);
        for (int i = 0; i < n; ++i) {
            int id = DBFReadIntegerAttribute(dbf, i, 0);
            const char* name = DBFReadStringAttribute(dbf, i, 1);
            int score = DBFReadIntegerAttribute(dbf, i, 2);
            sum += id + score + name[5];
        }
        DBFClose(dbf);
    }
    return sum;
}

// Times one full write-and-read pass and hands its checksum back through sum.
double Seconds(long long (*run)(), long long& sum) {
    auto start = std::chrono::steady_clock::now();
    sum = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DbaseEngine(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Ours());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DbaseShapelib(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Shapelib());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DbaseVersusShapelib(benchmark::State& state) {
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        long long a = 0, b = 0;
        ours += Seconds(Ours, a);
        theirs += Seconds(Shapelib, b);
        // Equal checksums show that both libraries wrote and read back the same rows. A mismatch
        // marks the benchmark as failed, but the loop goes on.
        if (a != b) state.SkipWithError("the two libraries read back different rows");
    }
    state.counters["ours_ms"] = 1000.0 * ours / state.iterations();
    state.counters["shapelib_ms"] = 1000.0 * theirs / state.iterations();
    // With ours at 2 s and shapelib at 3 s the counter reads 1.5.
    state.counters["speed_vs_shapelib"] = ours > 0 ? theirs / ours : 0;
}

// A 100,000-row table in folder, made once per folder.
std::string UpdateTable(const std::string& folder) {
    const std::string path = folder + "/update.dbf";
    // The table is made only when the file is missing, so later runs reuse it and the updates pile
    // up in it.
    if (::access(path.c_str(), F_OK) != 0) FillTable(path);
    return path;
}

std::string UpdateFolder(int where) {
    // 0 means the /tmp folder. Any other value means a /dev/shm folder, made once; it is an empty
    // string when mkdtemp fails, and callers skip on that.
    if (where == 0) return Folder();
    static const std::string folder = [] {
        char name[] = "/dev/shm/pw_dbase_bench_XXXXXX";
        if (!::mkdtemp(name)) return std::string();
        return std::string(name);
    }();
    return folder;
}

// The record number of the i-th update (spread over the table).
std::uint32_t UpdateTarget(std::uint64_t i) { return static_cast<std::uint32_t>((i * 7919) % kRows) + 1; }

void BM_DbaseUpdateOneRecord(benchmark::State& state) {
    const std::string folder = UpdateFolder(static_cast<int>(state.range(0)));
    if (folder.empty()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    // The table is opened once, outside the timed loop, so each iteration times only the move, the
    // read and the write.
    QMCDbfTable table(UpdateTable(folder).c_str(), "X:C1", 4096, 1);
    QMCDbfRecord record(&table);
    std::uint64_t i = 0;
    for (auto _ : state) {
        // UpdateTarget gives (i * 7919) % kRows + 1. With 100,000 rows, i = 1 gives record 7920
        // and i = 2 gives 15839, so successive updates land far apart.
        if (table.GoTo(UpdateTarget(i)) != 0 || record.Read() != 0) std::abort();
        // Field 1 is NAME in the schema FillTable uses.
        record.PutString(1, ("Changed " + std::to_string(i)).c_str());
        if (table.WriteCurrent(record) != 0) std::abort();
        ++i;
    }
    state.SetLabel(state.range(0) == 0 ? "disk" : "memory");
}

// The whole table copied with one record replaced, synced and renamed over
// the table, in pieces of 64 KB.
void CopyTableWithRecord(const std::string& path, std::uint32_t record, const std::vector<char>& bytes) {
    // Any failure to open the table or to create the copy aborts the run.
    int in = ::open(path.c_str(), O_RDONLY);
    const std::string temp = path + ".copy";
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) std::abort();
    std::uint8_t head[32];
    if (::pread(in, head, 32, 0) != 32) std::abort();
    // The dBase header length is a little-endian 16-bit value at byte 8; the records follow it.
    const std::uint64_t headerLength = QMCByteOrder::ReadLE16(head, 8);
    // The record size is bytes.size(). With 33-byte records, record 3 starts at the header length
    // + 66.
    const std::uint64_t at = headerLength + std::uint64_t(record - 1) * bytes.size();
    std::vector<char> chunk(65536);
    std::uint64_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(in, chunk.data(), chunk.size(), static_cast<off_t>(offset));
        if (n <= 0) break;
        // Only the part of the record that falls inside this chunk is patched, so a record that
        // crosses a 64 KB boundary is written across two chunks.
        for (std::uint64_t k = 0; k < bytes.size(); ++k)
            if (at + k >= offset && at + k < offset + std::uint64_t(n)) chunk[at + k - offset] = bytes[k];
        if (::pwrite(out, chunk.data(), static_cast<std::size_t>(n), static_cast<off_t>(offset)) != n) std::abort();
        offset += static_cast<std::uint64_t>(n);
    }
    // The sync puts the copy's bytes on the disk before the copy replaces the table; in /dev/shm
    // this costs nothing.
    if (::fsync(out) != 0) std::abort();
    ::close(out);
    ::close(in);
    if (::rename(temp.c_str(), path.c_str()) != 0) std::abort();
}

void BM_DbaseUpdateByCopy(benchmark::State& state) {
    const std::string folder = UpdateFolder(static_cast<int>(state.range(0)));
    if (folder.empty()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    const std::string path = UpdateTable(folder);
    // 1 + 8 + 20 + 4 = 33 bytes: the deletion-flag byte, then the widths of ID, NAME and SCORE,
    // all filled with spaces.
    std::vector<char> bytes(1 + 8 + 20 + 4, ' ');
    std::uint64_t i = 0;
    for (auto _ : state) {
        const std::string text = "Copied " + std::to_string(i);
        // Offset 9 skips the flag byte and the 8-byte ID, so the text lands in NAME.
        std::copy(text.begin(), text.end(), bytes.begin() + 9);
        CopyTableWithRecord(path, UpdateTarget(i), bytes);
        ++i;
    }
    state.SetLabel(state.range(0) == 0 ? "disk" : "memory");
}

}  // namespace

// Argument 0 runs on the disk and 1 in memory. Fixed iteration counts bound the time, since every
// copy moves the whole table.
BENCHMARK(BM_DbaseUpdateOneRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(pwbench::Size(200));
BENCHMARK(BM_DbaseUpdateByCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(pwbench::Size(30));
BENCHMARK(BM_DbaseEngine)->Unit(benchmark::kMillisecond)->Iterations(pwbench::Size(3));
BENCHMARK(BM_DbaseShapelib)->Unit(benchmark::kMillisecond)->Iterations(pwbench::Size(3));
BENCHMARK(BM_DbaseVersusShapelib)->Unit(benchmark::kMillisecond)->Iterations(pwbench::Size(3));

BENCHMARK_MAIN();
