// Appending 100,000 rows to a dBase table and reading them back, through the
// engine and through shapelib's DBF functions on the same rows. The
// "speed_vs_shapelib" counter is shapelib's time over ours (above 1: faster).
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbase/QMCDbfRecord.h"
#include "dbase/QMCDbfTable.h"

namespace {

constexpr int kRows = 100000;

std::string Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/pw_dbase_bench_XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        return std::string(name);
    }();
    return folder;
}

std::string RowName(int i) { return "Name " + std::to_string(i); }

// Writes and reads back the rows through the engine; answers a checksum.
long long Ours() {
    const std::string path = Folder() + "/ours.dbf";
    long long sum = 0;
    {
        QMCDbfTable table(path.c_str(), "ID:N8|NAME:C20|SCORE:N4", 4096, 0);
        QMCDbfRecord record(&table);
        for (int i = 0; i < kRows; ++i) {
            record.Blank();
            record.PutInt(0, i);
            record.PutString(1, RowName(i).c_str());
            record.PutInt(2, i % 1000);
            if (table.Append(record) != 0) std::abort();
        }
    }
    {
        QMCDbfTable table(path.c_str(), "ID:N8|NAME:C20|SCORE:N4", 32768, 1);
        QMCDbfRecord record(&table);
        char name[32];
        for (std::uint32_t r = 1; r <= table.GetRecordCount(); ++r) {
            table.GoTo(r);
            record.Read();
            std::int32_t id = 0, score = 0;
            record.GetInt(0, id);
            record.GetString(1, name, sizeof name);
            record.GetInt(2, score);
            sum += id + score + name[5];
        }
    }
    return sum;
}

long long Shapelib() {
    const std::string path = Folder() + "/shp.dbf";
    long long sum = 0;
    {
        DBFHandle dbf = DBFCreate(path.c_str());
        if (!dbf) std::abort();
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
        if (a != b) state.SkipWithError("the two libraries read back different rows");
    }
    state.counters["ours_ms"] = 1000.0 * ours / state.iterations();
    state.counters["shapelib_ms"] = 1000.0 * theirs / state.iterations();
    state.counters["speed_vs_shapelib"] = ours > 0 ? theirs / ours : 0;
}

}  // namespace

BENCHMARK(BM_DbaseEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbaseShapelib)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbaseVersusShapelib)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
