// Opens any bytes as a dBase table (with any bytes as its memo file), walks
// every record and field, searches, changes the table and opens it again.
//
// Input: a 16-bit little-endian length n, then n bytes of table file, then
// the memo file (none when empty).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/QMCByteOrder.h"
#include "dbase/QMCDbfRecord.h"
#include "dbase/QMCDbfTable.h"
#include "fuzz/fuzz_services.h"

namespace {

const std::string& Folder() { return FuzzScratchFolder(); }

// Creates or truncates the file and writes exactly size bytes; with size 0 the file is left empty.
// The run aborts if the file cannot be opened, since the target cannot go on without it.
void Put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Records are numbered from 1. A record that cannot be reached or read is skipped rather than
// ending the walk.
void Walk(QMCDbfTable& table) {
    QMCDbfRecord record(&table);
    char text[300];
    const std::uint32_t count = table.GetRecordCount() < 256 ? table.GetRecordCount() : 256;
    for (std::uint32_t r = 1; r <= count; ++r) {
        if (table.GoTo(r) != 0 || record.Read() != 0) continue;
        for (int f = 0; f < table.GetFieldCount(); ++f) {
            record.GetString(f, text, sizeof text);
            std::int32_t v = 0;
            record.GetInt(f, v);
            record.GetText(f);
            const QMCDbfMemo* memo = nullptr;
            // A memo reporting more bytes than it holds stops the run as a crash.
            if (record.GetMemoHandle(f, memo) == 0 && memo && memo->GetLength() > memo->GetSize())
                std::abort();
        }
    }
    // Moves the cursor to the top, steps back past it, and skips far past the end.
    table.GoTop();
    table.Skip(1);
    table.Skip(-1);
    table.Skip(1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dbf = Folder() + "/f.dbf";
    const std::string fpt = Folder() + "/f.fpt";
    size_t n = QMCByteOrder::TryReadLE16(std::span(data, size), 0).value_or(0);
    // Clamps n to the bytes left after the length. With size 10 and a stored length of 20, n
    // becomes 8, so everything is table and no memo file is written.
    if (n > size - (size >= 2 ? 2 : size)) n = size >= 2 ? size - 2 : 0;
    const uint8_t* table = size >= 2 ? data + 2 : data;
    Put(dbf, table, n);
    ::unlink(fpt.c_str());
    // The unlink just before keeps an earlier input's memo from being paired with this table.
    if (size >= 2 && size - 2 > n) Put(fpt, table + n, size - 2 - n);

    bool opened = false;
    {
        // This table lives in its own scope so it is destroyed before the file is opened a second
        // time.
        QMCDbfTable t;
        if (t.Open(dbf.c_str(), "X:C1", 4096, 1) == 0) {
            opened = true;
            Walk(t);
            QMCDbfRecord key(&t);
            // The key is the first record, searched for across the table.
            if (t.GetRecordCount() > 0 && t.GoTop() == 0 && key.Read() == 0) {
                std::uint32_t found = 0;
                key.Find(key, DBF_FIND_ALL | DBF_FIND_NO_CASE, &found);
                key.Find(key, DBF_FIND_COUNT, &found);
                QMCDbfRecord copy(key);
                copy.PutString(0, "fuzz");
                copy.PutDouble(t.GetFieldCount() - 1, 12.5);
                if (t.GoTop() == 0) t.WriteCurrent(copy);
            }
            QMCDbfRecord blank(&t);
            blank.Blank();
            t.Append(blank);
            if (t.GoTo(1) == 0) t.Delete();
            t.AddToCounter("k", 1);
        }
    }
    if (opened) {
        // What the engine wrote must open again.
        QMCDbfTable again;
        if (again.Open(dbf.c_str(), "X:C1", 4096, 1) != 0) std::abort();
        Walk(again);
    }
    return 0;
}
