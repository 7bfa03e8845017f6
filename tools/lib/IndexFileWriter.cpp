/*
 * Builds list index files as bytes or as text. BuildIndexFile lays out an 8-byte header, a 16-byte
 * entry per text, the text pool and then the target records, and computes each target's absolute
 * offset before writing anything. OpenPageTarget and ListNavigationTarget make the target records,
 * and WriteIndexFile hands the bytes to WriteFileBytes.
 */
#include "tools/lib/IndexFileWriter.h"


#include "core/QMCByteOrder.h"
#include "tools/lib/PageDataWriter.h"

namespace pwtools {

namespace {
// Every 32-bit field of the index file and its targets is big-endian.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) { QMCByteOrder::AppendBE32(out, v); }
}  // namespace

std::vector<std::uint8_t> OpenPageTarget(std::uint32_t pageId) {
    // The leading bytes 0 and 8 carry the kind, and the page id follows them.
    std::vector<std::uint8_t> record = {0, 8};
    Append32(record, pageId);
    return record;
}

std::vector<std::uint8_t> ListNavigationTarget(std::uint32_t pageId, const std::vector<std::uint32_t>& open) {
    std::vector<std::uint8_t> record = {0, 1};
    Append32(record, pageId);
    // The two zero bytes and the zero word after them carry the list flag and the return page,
    // both 0.
    record.push_back(0);
    record.push_back(0);
    Append32(record, 0);
    Append32(record, static_cast<std::uint32_t>(open.size()));
    for (std::uint32_t id : open) Append32(record, id);
    return record;
}

std::vector<std::uint8_t> BuildIndexFile(const std::vector<IndexFileEntry>& entries) {
    std::string pool;
    std::vector<std::uint32_t> textOffsets;
    for (const IndexFileEntry& e : entries) {
        textOffsets.push_back(static_cast<std::uint32_t>(pool.size()));
        pool += e.text;
        pool += '\0';
    }
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    // Targets begin after the header, the entries and the pool. Example: texts "ab" and "c" give
    // the pool "ab\0c\0" (5 bytes, text offsets 0 and 3), so the first target sits at 8 + 32 + 5 =
    // 45 and the second at 45 plus the first target's size.
    std::uint32_t targetOffset = 8 + 16 * count + static_cast<std::uint32_t>(pool.size());
    std::vector<std::uint8_t> out;
    Append32(out, count);
    Append32(out, static_cast<std::uint32_t>(pool.size()));
    std::uint32_t lineEnd = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The line field is a running total: entries of 1 and 2 lines write 1, then 3.
        lineEnd += entries[i].lines;
        Append32(out, textOffsets[i]);
        Append32(out, lineEnd);
        Append32(out, i);  // source position
        Append32(out, targetOffset);
        targetOffset += static_cast<std::uint32_t>(entries[i].target.size());
    }
    out.insert(out.end(), pool.begin(), pool.end());
    for (const IndexFileEntry& e : entries) out.insert(out.end(), e.target.begin(), e.target.end());
    return out;
}

std::string BuildIndexTextFile(const std::vector<IndexFileEntry>& entries) {
    std::string out;
    for (const IndexFileEntry& e : entries) {
        // Commas separate the fields of a line, so a comma inside a text is written as '*'.
        for (char c : e.text) out += c == ',' ? '*' : c;
        out += ",0\r\n";
    }
    return out;
}

bool WriteIndexFile(const std::string& path, const std::vector<IndexFileEntry>& entries) {
    return WriteFileBytes(path, BuildIndexFile(entries));
}

}  // namespace pwtools
