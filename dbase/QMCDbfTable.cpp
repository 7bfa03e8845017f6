#include "dbase/QMCDbfTable.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "dbase/QMCDbfRecord.h"

namespace {

constexpr std::uint16_t kMaxHeaderLength = 8192;
constexpr int kMaxFields = 255;
constexpr std::uint32_t kMemoHeaderSize = 2024;
constexpr std::uint32_t kMemoBlockSize = 2048;
constexpr std::uint32_t kMaxMemoBlockSize = 1u << 20;
constexpr std::uint32_t kCopyChunk = 65536;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}
void PutLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutBe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Today's date as the header stores it: year - 1900, month 0..11, day.
void Today(std::uint8_t& year, std::uint8_t& month, std::uint8_t& day) {
    std::time_t now = std::time(nullptr);
    if (now < 0) now = INT_MAX;
    // Appends ask many times a second; the date is worked out once a second.
    static thread_local std::time_t lastTime = -1;
    static thread_local std::tm lastTm{};
    if (now != lastTime) {
        localtime_r(&now, &lastTm);
        lastTime = now;
    }
    const std::tm& tm = lastTm;
    int y = tm.tm_year;
    if (y < 0) y = 0;
    if (y > 255) y = 255;
    year = static_cast<std::uint8_t>(y);
    month = static_cast<std::uint8_t>(tm.tm_mon);
    day = static_cast<std::uint8_t>(tm.tm_mday);
}

bool IsMemoType(char type) { return type == 'M' || type == 'G'; }

// Removes a file, telling the observer first.
void RemoveFile(const std::string& path) {
    if (QMCDbfFileObserver* o = QMCDbfFileStream::GetObserver()) o->OnRemove(path);
    ::unlink(path.c_str());
}

// Builds one descriptor from a field name and type string.
void MakeDescriptor(std::uint8_t* d, int index, const char* name, const char* type) {
    std::memset(d, 0, QMCDbfTable::kDescriptorSize);
    char letter = 'C';
    int width = 10;
    int decimals = 0;
    if (type && type[0]) {
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
        if (letter == 'C' || letter == 'N') {
            char text[17];
            std::size_t n = 0;
            while (type[n] && n < 16) {
                text[n] = type[n];
                ++n;
            }
            text[n] = 0;
            if (char* blank = std::strchr(text, ' ')) *blank = 0;
            for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            if (letter == 'N') {
                if (char* dot = std::strrchr(text, '.')) {
                    decimals = std::atoi(dot + 1);
                    if (decimals > 5) decimals = 5;
                    if (decimals < 0) decimals = 0;
                    *dot = 0;
                }
            }
            long w = std::strtol(text + 1, nullptr, 10);
            // A width beyond what one byte holds is kept at the largest one.
            if (w > 255) w = 255;
            if (w < 1) w = 1;
            width = static_cast<int>(w);
        } else if (letter == 'L') {
            width = 1;
        } else if (letter == 'D') {
            width = 8;
        }
    }
    char fieldName[12] = {};
    if (name && name[0]) {
        std::strncpy(fieldName, name, 11);
    } else if (index < 90) {
        fieldName[0] = static_cast<char>('A' + index);
    } else {
        fieldName[0] = static_cast<char>(index - 25);
        fieldName[1] = static_cast<char>(index + 25);
    }
    for (int i = 0; i < 11; ++i) {
        char c = fieldName[i];
        if (c == ' ') c = 0;
        d[i] = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(c)));
    }
    d[11] = static_cast<std::uint8_t>(letter);
    d[16] = static_cast<std::uint8_t>(width);
    d[17] = static_cast<std::uint8_t>(decimals);
}

}  // namespace

QMCDbfTable::QMCDbfTable() = default;

QMCDbfTable::QMCDbfTable(const char* path, const char* spec, std::uint32_t bufferSize, int mode) {
    Open(path, spec, bufferSize, mode);
}

QMCDbfTable::~QMCDbfTable() { Close(true); }

void QMCDbfTable::Reset() {
    m_MemoBlockSize = 0;
    m_MemoNextBlock = 0;
    m_Version = m_Year = m_Month = m_Day = 0;
    m_CurrentRecord = 0;
    m_RecordCount = 0;
    m_HeaderLength = 0;
    m_RecordLength = 0;
    m_FieldCount = 0;
    m_Open = false;
    m_Descriptors.clear();
    m_FieldOffsets.clear();
    m_Memos.clear();
    m_Scratch.clear();
    std::memset(m_Header, 0, sizeof m_Header);
}

std::uint16_t QMCDbfTable::Usable() const {
    if (m_Error) return m_Error;
    if (!m_Open) return DBF_NOT_OPEN;
    return 0;
}

std::uint16_t QMCDbfTable::Open(const char* path, const char* spec, std::uint32_t bufferSize,
                                int mode) {
    std::vector<std::string> names, types;
    int count = QMCDbfSplitSpec(spec, names, types);
    std::vector<const char*> namePtrs, typePtrs;
    for (int i = 0; i < count; ++i) {
        namePtrs.push_back(names[i].c_str());
        typePtrs.push_back(types[i].c_str());
    }
    return Create(path, count, namePtrs.data(), typePtrs.data(), bufferSize, mode);
}

std::uint16_t QMCDbfTable::Create(const char* path, int count, const char* const* names,
                                  const char* const* types, std::uint32_t bufferSize, int mode) {
    // The path may be this table's own file name, which Close clears.
    const std::string pathCopy(path ? path : "");
    path = pathCopy.c_str();
    Close(false);
    m_Error = 0;
    if (path == nullptr || path[0] == 0) {
        m_Error = DBF_INVALID_NAME;
        return Result(m_Error);
    }
    if (mode == 1 && QMCDbfFileStream::TestOpen(path, "DBF") == 0)
        return Result(OpenExisting(path, bufferSize));
    if (count < 1) {
        m_Error = DBF_INVALID_ARGUMENT;
        return Result(m_Error);
    }
    // 254 fields at most: with 255 the header would reach 8192 bytes, which
    // no open accepts.
    if (count > kMaxFields - 1) count = kMaxFields - 1;

    m_FieldCount = static_cast<std::uint16_t>(count);
    m_HeaderLength = static_cast<std::uint16_t>(kHeaderSize + kDescriptorSize * count + 1);
    m_Descriptors.assign(m_HeaderLength - kHeaderSize, 0);
    std::uint32_t recordLength = 1;
    bool wantMemo = false;
    for (int i = 0; i < count; ++i) {
        std::uint8_t* d = &m_Descriptors[i * kDescriptorSize];
        MakeDescriptor(d, i, names ? names[i] : nullptr, types ? types[i] : nullptr);
        PutLe32(d + 12, recordLength);
        m_FieldOffsets.push_back(recordLength);
        recordLength += d[16];
        wantMemo = wantMemo || IsMemoType(static_cast<char>(d[11]));
    }
    m_Descriptors[count * kDescriptorSize] = kTerminator;
    m_RecordLength = static_cast<std::uint16_t>(recordLength);
    m_Memos.resize(count);

    // The memo file first: a new, empty one beside the table.
    if (wantMemo) {
        if (m_MemoStream.Open(path, "FPT", 1, kMemoBlockSize) == 0) {
            std::vector<std::uint8_t> memoHeader(kMemoHeaderSize, 0);
            PutBe32(&memoHeader[0], 1);
            PutBe32(&memoHeader[4], kMemoBlockSize);
            if (m_MemoStream.WriteAt(0, memoHeader.data(), kMemoHeaderSize) == 0 &&
                m_MemoStream.Reopen(2) == 0) {
                m_MemoBlockSize = kMemoBlockSize;
                m_MemoNextBlock = 1;
            } else {
                m_MemoStream.Close(false);
            }
        }
    }

    // The table is built whole in a file beside it and renamed into place, so
    // a table is never seen half made.
    std::string finalName = QMCDbfFileStream::NativeFileName(path, "DBF");
    if (finalName.empty()) {
        Reset();
        m_MemoStream.Close(false);
        m_Error = DBF_INVALID_NAME;
        return Result(m_Error);
    }
    std::string tempName = finalName + ".tmp";
    QMCDbfFileStream temp;
    std::uint16_t rc = temp.OpenPath(tempName, 1, 4096);
    if (rc == 0 && temp.IsReadOnly()) rc = DBF_ACCESS_DENIED;
    if (rc == 0) {
        Today(m_Year, m_Month, m_Day);
        m_Version = 3;
        m_RecordCount = 0;
        m_CurrentRecord = 0;
        std::memset(m_Header, 0, sizeof m_Header);
        std::vector<std::uint8_t> image(m_HeaderLength);
        BuildHeader(image.data(), 0);
        std::memcpy(m_Header, image.data(), kHeaderSize);
        std::memcpy(&image[kHeaderSize], m_Descriptors.data(), m_Descriptors.size());
        rc = temp.WriteAt(0, image.data(), m_HeaderLength);
        if (rc == 0) rc = temp.Sync();
    }
    if (rc == 0) {
        // Take over the new file under the table's name.
        temp.Close(false);
        if (QMCDbfFileObserver* o = QMCDbfFileStream::GetObserver()) o->OnRename(tempName, finalName);
        if (::rename(tempName.c_str(), finalName.c_str()) != 0) rc = QMCDbfMapErrno(errno);
        if (rc == 0) rc = m_Stream.OpenPath(finalName, 2, bufferSize);
        if (rc == 0 && m_Stream.IsReadOnly()) rc = DBF_ACCESS_DENIED;
    } else {
        temp.Close(false);
        RemoveFile(tempName);
    }
    if (rc) {
        m_Stream.Close(false);
        m_MemoStream.Close(false);
        Reset();
        m_Error = rc;
        return Result(rc);
    }
    m_Open = true;
    return Result(0);
}

std::uint16_t QMCDbfTable::OpenExisting(const char* path, std::uint32_t bufferSize) {
    std::uint16_t rc = m_Stream.Open(path, "DBF", 2, bufferSize);
    if (rc) {
        m_Error = rc;
        return rc;
    }
    std::uint8_t header[kHeaderSize];
    std::uint16_t headerLength = 0;
    if (m_Stream.ReadAt(0, header, kHeaderSize) == 0) headerLength = Le16(header + 8);
    if (headerLength <= kHeaderSize || headerLength >= kMaxHeaderLength) {
        m_Stream.Close(false);
        Reset();
        m_Error = DBF_BAD_HEADER;
        return m_Error;
    }
    m_HeaderLength = headerLength;
    try {
        m_Descriptors.assign(headerLength - kHeaderSize, 0);
    } catch (const std::bad_alloc&) {
        m_Stream.Close(false);
        Reset();
        m_Error = DBF_BAD_HEADER;
        return m_Error;
    }
    if (m_Stream.ReadAt(kHeaderSize, m_Descriptors.data(), headerLength - kHeaderSize) != 0 ||
        ParseDescriptors() != 0 || Le16(header + 10) != m_RecordLength) {
        m_Stream.Close(false);
        Reset();
        m_Error = DBF_BAD_HEADER;
        return m_Error;
    }
    std::memcpy(m_Header, header, kHeaderSize);
    m_Version = header[0];
    m_Year = header[1];
    m_Month = header[2];
    m_Day = header[3];

    // The records the file holds whole are the table's records: a count the
    // header did not get to save loses no row, and a record cut short by a
    // write that never finished is left out. Behind the header's count only
    // slots that start like a record (a blank or '*' deletion byte) count,
    // so end-of-file padding some writers leave is not taken for rows.
    std::uint64_t length = 0;
    if (m_Stream.GetLength(length) != 0) length = 0;
    std::uint64_t whole = length > m_HeaderLength ? (length - m_HeaderLength) / m_RecordLength : 0;
    if (whole > 0xFFFFFFFFull) whole = 0xFFFFFFFFull;
    std::uint32_t records = Le32(header + 4);
    if (records > whole) records = static_cast<std::uint32_t>(whole);
    while (records < whole) {
        std::uint8_t first = 0;
        if (m_Stream.ReadAt(RecordOffset(records + 1), &first, 1) != 0) break;
        if (first != ' ' && first != '*') break;
        ++records;
    }
    m_RecordCount = records;

    m_Memos.resize(m_FieldCount);
    for (int i = 0; i < m_FieldCount; ++i)
        if (IsMemoType(GetFieldType(i))) {
            OpenMemo(path);
            break;
        }
    // A rewrite that never finished leaves its file beside the table.
    if (!m_Stream.IsReadOnly() && ::access(TempName().c_str(), F_OK) == 0) RemoveFile(TempName());
    m_Open = true;
    m_CurrentRecord = 0;
    if (m_RecordCount > 0) GoTop();
    return 0;
}

std::uint16_t QMCDbfTable::ParseDescriptors() {
    const std::size_t block = m_Descriptors.size();
    int count = 0;
    while (count < kMaxFields && (count + 1) * std::size_t(kDescriptorSize) <= block) {
        std::uint8_t first = m_Descriptors[count * kDescriptorSize];
        if (first == 0 || first == kTerminator) break;
        ++count;
    }
    // The descriptors must be followed by their terminator inside the block.
    std::size_t end = count * std::size_t(kDescriptorSize);
    if (count == 0 || end >= block) return DBF_BAD_HEADER;
    if (m_Descriptors[end] != kTerminator && m_Descriptors[end] != 0) return DBF_BAD_HEADER;
    std::uint32_t recordLength = 1;
    m_FieldOffsets.clear();
    for (int i = 0; i < count; ++i) {
        std::uint8_t* d = &m_Descriptors[i * kDescriptorSize];
        if (d[16] == 0) return DBF_BAD_HEADER;
        PutLe32(d + 12, recordLength);
        m_FieldOffsets.push_back(recordLength);
        recordLength += d[16];
    }
    m_FieldCount = static_cast<std::uint16_t>(count);
    m_RecordLength = static_cast<std::uint16_t>(recordLength);
    return 0;
}

void QMCDbfTable::OpenMemo(const char* path) {
    if (m_MemoStream.IsOpen()) return;
    if (m_MemoStream.Open(path, "FPT", 2, kMemoBlockSize) != 0) {
        m_MemoStream.Close(false);
        return;
    }
    std::uint8_t head[8];
    std::uint32_t blockSize = 0;
    if (m_MemoStream.ReadAt(0, head, sizeof head) == 0) blockSize = Be32(head + 4);
    // Without a usable memo header the table works without memos.
    if (blockSize == 0 || blockSize > kMaxMemoBlockSize) {
        m_MemoStream.Close(false);
        return;
    }
    m_MemoNextBlock = Be32(head);
    m_MemoBlockSize = blockSize;
}

void QMCDbfTable::BuildHeader(std::uint8_t header[kHeaderSize], std::uint32_t count) const {
    std::memcpy(header, m_Header, kHeaderSize);
    header[0] = 3;
    header[1] = m_Year;
    header[2] = m_Month;
    header[3] = m_Day;
    PutLe32(header + 4, count);
    PutLe16(header + 8, m_HeaderLength);
    PutLe16(header + 10, m_RecordLength);
}

std::uint16_t QMCDbfTable::WriteHeader() {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (m_Stream.IsReadOnly()) return Result(0);
    // The date moves to today unless the stored one is later (a clock set
    // back); the count and lengths are always saved.
    std::uint8_t y, m, d;
    Today(y, m, d);
    std::uint32_t today = (std::uint32_t(y) << 16) | (std::uint32_t(m) << 8) | d;
    std::uint32_t stored = (std::uint32_t(m_Year) << 16) | (std::uint32_t(m_Month) << 8) | m_Day;
    if (stored <= today) {
        m_Year = y;
        m_Month = m;
        m_Day = d;
    }
    std::uint8_t header[kHeaderSize];
    BuildHeader(header, m_RecordCount);
    if (m_Stream.WriteAt(0, header, kHeaderSize) != 0) return Result(DBF_BAD_HEADER);
    std::memcpy(m_Header, header, kHeaderSize);
    m_Version = 3;
    return Result(0);
}

std::uint16_t QMCDbfTable::Close(bool flush) {
    std::uint16_t rc = 0;
    // An open table always leaves a header that matches its records.
    if (m_Open && m_Error == 0 && !m_Stream.IsReadOnly()) rc = WriteHeader();
    std::uint16_t closeRc = m_Stream.Close(flush);
    if (rc == 0) rc = closeRc;
    m_MemoStream.Close(false);
    Reset();
    m_Error = 0;
    m_LastCode = rc;
    return rc;
}

std::uint16_t QMCDbfTable::GoTo(std::uint32_t record) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    if (record == 0 || record > m_RecordCount) return Result(DBF_OUT_OF_RANGE);
    m_Stream.Seek(RecordOffset(record));
    m_CurrentRecord = record;
    return Result(0);
}

std::uint16_t QMCDbfTable::Skip(std::int32_t delta) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (delta == 0) return Result(0);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    std::int64_t target = std::int64_t(m_CurrentRecord) + delta;
    if (delta < 0 && (m_RecordCount == 1 || target < 1)) return Result(DBF_BEFORE_FIRST);
    if (delta > 0 && (m_RecordCount == 1 || target > std::int64_t(m_RecordCount)))
        return Result(DBF_PAST_LAST);
    return GoTo(static_cast<std::uint32_t>(target));
}

std::uint16_t QMCDbfTable::Append(QMCDbfRecord& record) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (record.GetTable() == nullptr || record.GetCapacity() == 0) return Result(DBF_NOT_OPEN);
    if (record.GetLength() != m_RecordLength) return Result(DBF_FOREIGN_RECORD);
    if (m_RecordCount == 0xFFFFFFFFu) return Result(DBF_OUT_OF_RANGE);
    if (m_Stream.IsReadOnly()) return Result(DBF_NOT_WRITTEN);
    // The record and the end byte reach the file before the header counts
    // the record.
    m_Scratch.resize(m_RecordLength + 1u);
    std::memcpy(m_Scratch.data(), record.GetBuffer(), m_RecordLength);
    m_Scratch[m_RecordLength] = kEndOfFile;
    if (m_Stream.WriteAt(RecordOffset(m_RecordCount + 1), m_Scratch.data(), m_RecordLength + 1u) != 0)
        return Result(DBF_NOT_WRITTEN);
    ++m_RecordCount;
    m_CurrentRecord = m_RecordCount;
    std::uint16_t rc = WriteHeader();
    m_Stream.Seek(RecordOffset(m_CurrentRecord));
    return Result(rc);
}

std::uint16_t QMCDbfTable::Rewrite(std::uint32_t record, const std::uint8_t* replacement) {
    // The table with the record left out (or replaced) is written beside the
    // table and renamed over it: a table cut off at any point is the old one
    // or the new one.
    const std::uint32_t newCount = replacement ? m_RecordCount : m_RecordCount - 1;
    const std::string tempName = TempName();
    QMCDbfFileStream temp;
    std::uint16_t rc = temp.OpenPath(tempName, 1, 4096);
    if (rc == 0 && temp.IsReadOnly()) rc = DBF_ACCESS_DENIED;

    std::uint8_t y = m_Year, mo = m_Month, d = m_Day;
    std::uint8_t header[kHeaderSize];
    std::vector<std::uint8_t> chunk;
    if (rc == 0) {
        // Header and descriptors as they stand in the file, with the new count.
        chunk.resize(m_HeaderLength);
        rc = m_Stream.ReadAt(0, chunk.data(), m_HeaderLength);
        if (rc == 0) {
            std::uint8_t ty, tm, td;
            Today(ty, tm, td);
            std::uint32_t today = (std::uint32_t(ty) << 16) | (std::uint32_t(tm) << 8) | td;
            std::uint32_t stored = (std::uint32_t(y) << 16) | (std::uint32_t(mo) << 8) | d;
            if (stored <= today) {
                y = ty;
                mo = tm;
                d = td;
            }
            std::memcpy(header, m_Header, kHeaderSize);
            header[0] = 3;
            header[1] = y;
            header[2] = mo;
            header[3] = d;
            PutLe32(header + 4, newCount);
            PutLe16(header + 8, m_HeaderLength);
            PutLe16(header + 10, m_RecordLength);
            std::memcpy(chunk.data(), header, kHeaderSize);
            rc = temp.WriteAt(0, chunk.data(), m_HeaderLength);
        }
    }
    // The records before and after the one left out, moved in pieces.
    std::uint64_t out = m_HeaderLength;
    const std::uint32_t perChunk = kCopyChunk / m_RecordLength > 0 ? kCopyChunk / m_RecordLength : 1;
    auto copyRange = [&](std::uint32_t first, std::uint32_t last) -> std::uint16_t {
        for (std::uint32_t r = first; r <= last;) {
            std::uint32_t n = last - r + 1 < perChunk ? last - r + 1 : perChunk;
            chunk.resize(std::size_t(n) * m_RecordLength);
            std::uint16_t step = m_Stream.ReadAt(RecordOffset(r), chunk.data(), n * m_RecordLength);
            if (step == 0) step = temp.WriteAt(out, chunk.data(), n * m_RecordLength);
            if (step) return step;
            out += std::uint64_t(n) * m_RecordLength;
            r += n;
        }
        return 0;
    };
    if (rc == 0 && record > 1) rc = copyRange(1, record - 1);
    if (rc == 0 && replacement) {
        rc = temp.WriteAt(out, replacement, m_RecordLength);
        out += m_RecordLength;
    }
    if (rc == 0 && record < m_RecordCount) rc = copyRange(record + 1, m_RecordCount);
    if (rc == 0 && replacement) {
        // An update keeps the end byte; a deletion leaves the file cut
        // behind the last record.
        const std::uint8_t end = kEndOfFile;
        rc = temp.WriteAt(out, &end, 1);
    }
    if (rc == 0) rc = m_Stream.ReplaceWith(temp);
    if (rc) {
        temp.Close(false);
        RemoveFile(tempName);
        return rc;
    }
    m_RecordCount = newCount;
    m_Year = y;
    m_Month = mo;
    m_Day = d;
    m_Version = 3;
    std::memcpy(m_Header, header, kHeaderSize);
    return 0;
}

std::uint16_t QMCDbfTable::Delete() {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    if (m_CurrentRecord == 0 || m_CurrentRecord > m_RecordCount) return Result(DBF_OUT_OF_RANGE);
    if (m_Stream.IsReadOnly()) return Result(DBF_ACCESS_DENIED);
    const std::uint32_t deleted = m_CurrentRecord;
    if (std::uint16_t rc = Rewrite(deleted, nullptr)) return Result(rc);
    // The last record becomes current; the stream stands at the deleted
    // record's place.
    m_CurrentRecord = m_RecordCount;
    m_Stream.Seek(RecordOffset(deleted));
    return Result(0);
}

std::uint16_t QMCDbfTable::ReadRecords(std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    if (first == 0 || first > m_RecordCount || count > m_RecordCount - first + 1)
        return Result(DBF_OUT_OF_RANGE);
    std::uint64_t size = std::uint64_t(count) * m_RecordLength;
    if (size > 0xFFFFFFFFull) return Result(DBF_OUT_OF_RANGE);
    return Result(m_Stream.ReadAt(RecordOffset(first), out, static_cast<std::uint32_t>(size)));
}

std::uint16_t QMCDbfTable::ReadCurrent(QMCDbfRecord& record) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (record.GetLength() != m_RecordLength || record.GetCapacity() == 0)
        return Result(DBF_FOREIGN_RECORD);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    if (m_CurrentRecord == 0 || m_CurrentRecord > m_RecordCount) return Result(DBF_OUT_OF_RANGE);
    return Result(m_Stream.ReadAt(RecordOffset(m_CurrentRecord), record.GetBuffer(), m_RecordLength));
}

std::uint16_t QMCDbfTable::WriteCurrent(QMCDbfRecord& record) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (record.GetLength() != m_RecordLength || record.GetCapacity() == 0)
        return Result(DBF_FOREIGN_RECORD);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    if (m_CurrentRecord == 0 || m_CurrentRecord > m_RecordCount) return Result(DBF_OUT_OF_RANGE);
    if (m_Stream.IsReadOnly()) return Result(DBF_ACCESS_DENIED);
    // A change of one byte is written in place (a byte is written whole);
    // a wider change rewrites the table, so a write cut short never leaves
    // a record half old and half new.
    const std::uint8_t* now = record.GetBuffer();
    m_Scratch.resize(m_RecordLength);
    const std::uint64_t at = RecordOffset(m_CurrentRecord);
    std::uint32_t first = 0, last = m_RecordLength;
    std::uint16_t rc = m_Stream.ReadAt(at, m_Scratch.data(), m_RecordLength);
    if (rc == 0) {
        while (first < m_RecordLength && m_Scratch[first] == now[first]) ++first;
        while (last > first && m_Scratch[last - 1] == now[last - 1]) --last;
        if (last - first == 1)
            rc = m_Stream.WriteAt(at + first, now + first, 1);
        else if (last > first)
            rc = Rewrite(m_CurrentRecord, now);
    }
    m_Stream.Seek(at);
    return Result(rc);
}

std::uint16_t QMCDbfTable::ReadMemo(int field, const std::uint8_t* recordBuffer) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (field < 0 || field >= m_FieldCount || recordBuffer == nullptr) return Result(DBF_NO_SUCH_FIELD);
    if (!m_MemoStream.IsOpen() || m_MemoBlockSize == 0) return Result(0);
    const std::uint8_t* place = recordBuffer + m_FieldOffsets[field];
    const std::uint32_t width = GetFieldWidth(field);
    // The block number: digits (as blank memo fields hold them), else a
    // 32-bit little-endian number at the start of the field.
    bool digits = true;
    for (std::uint32_t i = 0; i < width; ++i)
        if (!(std::isdigit(place[i]) || place[i] == ' ')) digits = false;
    std::int64_t block = 0;
    if (digits) {
        for (std::uint32_t i = 0; i < width && block < 0x7FFFFFFF; ++i)
            if (place[i] != ' ') block = block * 10 + (place[i] - '0');
    } else {
        std::uint8_t raw[4] = {0, 0, 0, 0};
        std::memcpy(raw, place, width < 4 ? width : 4);
        block = static_cast<std::int32_t>(Le32(raw));
    }
    if (block <= 0) return Result(DBF_INVALID_ARGUMENT);

    const std::uint64_t start = std::uint64_t(block) * m_MemoBlockSize;
    std::uint64_t fileLength = 0;
    if (m_MemoStream.GetLength(fileLength) != 0) return Result(DBF_FILE_ERROR);
    std::uint8_t head[8];
    if (start + 8 > fileLength || m_MemoStream.ReadAt(start, head, 8) != 0)
        return Result(DBF_INVALID_ARGUMENT);
    const std::uint32_t kind = Be32(head);
    const std::uint32_t length = Be32(head + 4);
    // The value must lie inside the memo file.
    if (length > fileLength - start - 8) return Result(DBF_INVALID_ARGUMENT);
    if (kind != 1 && kind != 2) return Result(DBF_INVALID_ARGUMENT);

    std::vector<std::uint8_t> value;
    try {
        value.resize(std::size_t(length) + 8);
    } catch (const std::bad_alloc&) {
        return Result(DBF_OUT_OF_MEMORY);
    }
    std::memcpy(value.data(), head, 8);
    if (length && m_MemoStream.ReadAt(start + 8, value.data() + 8, length) != 0)
        return Result(DBF_FILE_ERROR);

    std::size_t from = 0;
    if (kind == 2) {
        // A picture's data starts at its mark, D0 CF, in the value's first block.
        std::size_t limit = value.size() < m_MemoBlockSize ? value.size() : m_MemoBlockSize;
        from = 0;
        for (std::size_t i = 8; i + 1 < limit; ++i)
            if (value[i] == 0xD0 && value[i + 1] == 0xCF) {
                from = i;
                break;
            }
        if (from == 0) return Result(DBF_INVALID_ARGUMENT);
    }
    auto memo = std::make_unique<QMCDbfMemo>();
    const std::size_t used = value.size() - from;
    const std::size_t blocks = used / m_MemoBlockSize + 1;
    try {
        memo->m_Data.assign(blocks * m_MemoBlockSize, 0);
    } catch (const std::bad_alloc&) {
        return Result(DBF_OUT_OF_MEMORY);
    }
    std::memcpy(memo->m_Data.data(), value.data() + from, used);
    memo->m_Kind = static_cast<std::int32_t>(kind);
    memo->m_Length = static_cast<std::uint32_t>(used);
    m_Memos[field] = std::move(memo);
    return Result(0);
}

const std::uint8_t* QMCDbfTable::GetDescriptor(int field) const {
    if (field < 0 || field >= m_FieldCount) return nullptr;
    return &m_Descriptors[std::size_t(field) * kDescriptorSize];
}

std::string QMCDbfTable::GetFieldName(int field) const {
    const std::uint8_t* d = GetDescriptor(field);
    if (!d) return std::string();
    std::size_t n = 0;
    while (n < 11 && d[n]) ++n;
    return std::string(reinterpret_cast<const char*>(d), n);
}

char QMCDbfTable::GetFieldType(int field) const {
    const std::uint8_t* d = GetDescriptor(field);
    return d ? static_cast<char>(d[11]) : 0;
}

std::uint8_t QMCDbfTable::GetFieldWidth(int field) const {
    const std::uint8_t* d = GetDescriptor(field);
    return d ? d[16] : 0;
}

std::uint8_t QMCDbfTable::GetFieldDecimals(int field) const {
    const std::uint8_t* d = GetDescriptor(field);
    return d ? d[17] : 0;
}

std::uint32_t QMCDbfTable::GetFieldOffset(int field) const {
    if (field < 0 || field >= m_FieldCount) return 0;
    return m_FieldOffsets[field];
}

int QMCDbfTable::FindField(const char* name) const {
    if (name == nullptr) return -1;
    // The name without blanks, at most 255 characters.
    std::string wanted;
    for (std::size_t i = 0; name[i] && i < 255; ++i)
        if (name[i] != ' ') wanted += name[i];
    for (int f = 0; f < m_FieldCount; ++f) {
        std::string have = GetFieldName(f);
        if (have.size() != wanted.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < have.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(have[i])) ==
                   std::toupper(static_cast<unsigned char>(wanted[i]));
        if (same) return f;
    }
    return -1;
}

const QMCDbfMemo* QMCDbfTable::GetMemo(int field) const {
    if (field < 0 || field >= static_cast<int>(m_Memos.size())) return nullptr;
    return m_Memos[field].get();
}
