#include "dbase/QMCDbfTable.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "core/QMCByteOrder.h"
#include "core/QMCString.h"
#include "dbase/QMCDbfRecord.h"
#include "platform/debug.h"
#include "platform/resources.h"

using namespace QMCByteOrder;

namespace {

constexpr std::uint16_t kMaxHeaderLength = 8192;
constexpr int kMaxFields = 255;
constexpr std::uint32_t kMemoHeaderSize = 2024;
constexpr std::uint32_t kMemoBlockSize = 2048;
constexpr std::uint32_t kMaxMemoBlockSize = 1u << 20;
constexpr std::uint32_t kMemoValueHeaderSize = 8;
// The version byte of a new table, and of one with a memo field.
constexpr std::uint8_t kVersionPlain = 0x03;
constexpr std::uint8_t kVersionWithMemo = 0xF5;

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

// Reads a memo file's header: its next free block and block size. False
// when it cannot be read or its block size is unusable (a block must hold
// at least a value's 8-byte header, kind and length).
bool ReadMemoHead(QMCDbfFileStream& memo, std::uint32_t& nextBlock, std::uint32_t& blockSize) {
    std::uint8_t head[8] = {};
    if (memo.ReadAt(0, head, sizeof head) != 0) return false;
    blockSize = ReadBE32(head, 4);
    nextBlock = ReadBE32(head);
    return blockSize >= kMemoValueHeaderSize && blockSize <= kMaxMemoBlockSize;
}

std::uint16_t RemoveFile(const std::string& path) { return QMCDbfFileStream::RemoveFile(path); }
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// ---- rollback journal
//
// "DBFJRNL1", the table's length before the change (64-bit), the number of
// saved ranges (32-bit), each range as its offset (64-bit), size (32-bit)
// and the bytes, then the length of all that (64-bit) and its FNV-1a sum
// (32-bit), all little-endian. A journal cut short fails the sum: the change
// had not begun, and the journal is only removed.

constexpr char kJournalMagic[8] = {'D', 'B', 'F', 'J', 'R', 'N', 'L', '1'};
constexpr std::uint64_t kMaxOffset = 0x7FFFFFFFFFFFull;

std::string JournalName(const std::string& table) { return table + ".jnl"; }

std::uint32_t Fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// Puts the table back as the journal beside it saved it, then removes the
// journal. Answers 0 when there was no journal (or only an unfinished one).
std::uint16_t RollBack(QMCDbfFileStream& table) {
    const std::string name = JournalName(table.GetName());
    if (::access(name.c_str(), F_OK) != 0) return 0;
    // A table that cannot be written cannot be mended; it is read as it is.
    if (!table.IsWritable()) return 0;
    QMCDbfFileStream journal;
    if (std::uint16_t rc = journal.OpenPath(name, 0, 4096)) return rc;
    std::uint64_t size = 0;
    if (journal.GetLength(size) != 0) return DBF_FILE_ERROR;
    std::vector<std::uint8_t> bytes;
    bool whole = size >= 8 + 8 + 4 + 12 && size <= 0x7FFFFFFFull;
    if (whole) {
        try {
            bytes.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            return DBF_OUT_OF_MEMORY;
        }
        if (journal.ReadAt(0, bytes.data(), static_cast<std::uint32_t>(size)) != 0) {
            PW_DEBUG(Dbase, "%s: journal unreadable", name.c_str());
            return DBF_FILE_ERROR;
        }
        const std::size_t body = bytes.size() - 12;
        whole = std::memcmp(bytes.data(), kJournalMagic, 8) == 0 && ReadLE64(bytes, body) == body &&
                ReadLE32(bytes, body + 8) == Fnv1a(bytes.data(), body);
        const std::uint64_t original = whole ? ReadLE64(bytes, 8) : 0;
        std::uint32_t ranges = whole ? ReadLE32(bytes, 16) : 0;
        // Every range must lie inside the journal and inside the old table.
        std::size_t at = 20;
        for (std::uint32_t i = 0; whole && i < ranges; ++i) {
            if (body - at < 12) {
                whole = false;
                break;
            }
            const std::uint64_t offset = ReadLE64(bytes, at);
            const std::uint32_t n = ReadLE32(bytes, at + 8);
            at += 12;
            whole = n <= body - at && offset <= original && n <= original - offset;
            at += whole ? n : 0;
        }
        whole = whole && at == body && original <= kMaxOffset;
        if (whole) {
            PW_DEBUG(Dbase, "%s: an unfinished change is put back from the journal", table.GetName().c_str());
            at = 20;
            for (std::uint32_t i = 0; i < ranges; ++i) {
                const std::uint64_t offset = ReadLE64(bytes, at);
                const std::uint32_t n = ReadLE32(bytes, at + 8);
                if (std::uint16_t rc = table.WriteAt(offset, &bytes[at + 12], n)) return rc;
                at += 12 + std::size_t(n);
            }
            if (std::uint16_t rc = table.SetLength(original)) return rc;
            if (std::uint16_t rc = table.Sync()) return rc;
            table.DropCache();
        }
    }
    if (!whole) PW_DEBUG(Dbase, "%s: unfinished journal discarded (the table was not yet changed)", name.c_str());
    journal.Close(false);
    // A journal that stays only puts back again what the table now holds;
    // the next change writes its own over it.
    (void)RemoveFile(name);
    return 0;
}

// The tables of this process that keep their lock for a run of appends.
std::vector<QMCDbfTable*>& AppendRuns() {
    static std::vector<QMCDbfTable*> runs;
    return runs;
}

// Locks the stream's file, making sure it is still the file the name leads
// to: a table made anew by another process is opened again. The locks runs
// of appends keep are given up first, so that a table of this process never
// waits for another one.
std::uint16_t LockCurrentFile(QMCDbfFileStream& stream, std::uint32_t bufferSize) {
    QMCDbfTable::EndAppendRuns();
    for (int tries = 0; tries < 16; ++tries) {
        if (stream.Lock() != 0) {
            PW_DEBUG(Dbase, "%s: cannot lock", stream.GetName().c_str());
            return DBF_LOCK_FAILED;
        }
        if (stream.IsCurrentFile()) {
            stream.DropCache();
            return 0;
        }
        const std::string name = stream.GetName();
        const bool readOnly = stream.IsReadOnly();
        PW_DEBUG(Dbase, "%s: made anew by another process; opened again", name.c_str());
        if (std::uint16_t rc = stream.OpenPath(name, readOnly ? 0 : 2, bufferSize)) return rc;
        if (!readOnly && stream.IsReadOnly()) return DBF_ACCESS_DENIED;
    }
    PW_DEBUG(Dbase, "%s: keeps being replaced; no lock", stream.GetName().c_str());
    return DBF_LOCK_FAILED;
}

// A whole-file save of the table writes "<table>.XXXXXX" (six letters or
// digits) beside it, starting with the table's own header, and renames it
// into place. A file of that name is taken for one only when it is empty or
// its header has the table's lengths.
bool IsSaveLeftover(const std::string& entry, const std::string& table, const std::string& path,
                    std::uint16_t headerLength, std::uint16_t recordLength) {
    if (entry.size() != table.size() + 7 || entry.compare(0, table.size(), table) != 0 || entry[table.size()] != '.')
        return false;
    for (std::size_t i = table.size() + 1; i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::uint8_t head[12];
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got == 0) return true;
    return got == sizeof head && ReadLE16(head, 8) == headerLength && ReadLE16(head, 10) == recordLength;
}

// True for "<file>.tmp" and "<file>.tmp-..." (a creation's new table or
// memo file); the file name is compared without regard to case when
// `anyCase` is set.
bool IsCreationLeftover(const std::string& entry, const std::string& file, bool anyCase) {
    const std::string tail = ".tmp";
    if (entry.size() < file.size() + tail.size()) return false;
    const bool same = anyCase ? ::strncasecmp(entry.c_str(), file.c_str(), file.size()) == 0
                              : entry.compare(0, file.size(), file) == 0;
    if (!same || entry.compare(file.size(), tail.size(), tail) != 0) return false;
    const std::size_t end = file.size() + tail.size();
    return entry.size() == end || entry[end] == '-';
}

// Removes the files that table creations and whole-file saves which never
// finished left beside the table, its memo file's included (one still
// running holds its file's lock).
void RemoveLeftovers(const std::string& table, std::uint16_t headerLength, std::uint16_t recordLength) {
    const std::size_t slash = table.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : table.substr(0, slash));
    const std::string name = table.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string memo = QMCDbfFileStream::BuildFileName(name.c_str(), "FPT");
    std::vector<std::string> found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (IsCreationLeftover(entry, name, false) || (!memo.empty() && IsCreationLeftover(entry, memo, true)) ||
                IsSaveLeftover(entry, name, dir + "/" + entry, headerLength, recordLength))
                found.push_back(dir + "/" + entry);
        }
        ::closedir(d);
    }
    for (const std::string& path : found)
        if (QMCDbfFileStream::RemoveIfAbandoned(path))
            PW_DEBUG(Dbase, "%s: left by a creation or save that never finished; removed", path.c_str());
}

// Builds one descriptor from a field name and type string.
void MakeDescriptor(std::uint8_t* d, int index, const char* name, const char* type) {
    std::memset(d, 0, QMCDbfTable::kDescriptorSize);
    char letter = 'C';
    int width = 10;
    int decimals = 0;
    if (type && type[0]) {
        // The letter as given: one the engine does not know is stored
        // unchanged, 10 wide.
        letter = type[0];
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
    m_HeaderStale = false;
    m_ShorterThanHeader = false;
    m_BufferSize = 0;
    m_HeaderLength = 0;
    m_RecordLength = 0;
    m_FieldCount = 0;
    m_Open = false;
    m_Descriptors.clear();
    m_FieldOffsets.clear();
    m_Memos.clear();
    m_Scratch.clear();
    std::memset(m_Header, 0, sizeof m_Header);
    // The file was closed, and its lock with it.
    if (m_AppendRun) {
        auto& runs = AppendRuns();
        runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
        m_AppendRun = false;
    }
}

void QMCDbfTable::EndAppendRun() {
    if (!m_AppendRun) return;
    auto& runs = AppendRuns();
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
    m_AppendRun = false;
    EndChange();
}

void QMCDbfTable::EndAppendRuns() {
    while (!AppendRuns().empty()) AppendRuns().back()->EndAppendRun();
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
    if (mode == 1) {
        const std::uint16_t found = QMCDbfFileStream::TestOpen(path, "DBF");
        if (found == 0) return Result(OpenExisting(path, bufferSize));
        // Only a table that is not there is made: one that cannot be read
        // just now (a passing failure, no permission) is not replaced by an
        // empty one.
        if (found != DBF_FILE_NOT_FOUND) {
            PW_DEBUG(Dbase, "%s: cannot be read (code %u); not made anew", path, unsigned(found));
            m_Error = found;
            return Result(m_Error);
        }
    }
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
        WriteLE32(std::span(d, kDescriptorSize), 12, recordLength);
        m_FieldOffsets.push_back(recordLength);
        recordLength += d[16];
        wantMemo = wantMemo || IsMemoType(static_cast<char>(d[11]));
    }
    m_Descriptors[count * kDescriptorSize] = kTerminator;
    m_RecordLength = static_cast<std::uint16_t>(recordLength);
    m_Memos.resize(count);

    // The table is built whole in a file beside it, and so is its new memo
    // file; both are then renamed into place, so a table is never seen half
    // made and the old memo file is never emptied while the old table may
    // still need it.
    std::string finalName = QMCDbfFileStream::NativeFileName(path, "DBF");
    const std::string memoName = wantMemo ? QMCDbfFileStream::NativeFileName(path, "FPT") : std::string();
    if (finalName.empty() || (wantMemo && memoName.empty())) {
        Reset();
        m_Error = DBF_INVALID_NAME;
        return Result(m_Error);
    }
    // A table already there is locked while it is replaced, and a change
    // left unfinished on it is put back first, so its journal cannot be
    // applied to the new table.
    QMCDbfFileStream old;
    std::uint16_t rc = 0;
    if (old.OpenPath(finalName, 2, 4096) == 0 && !old.IsReadOnly()) {
        rc = LockCurrentFile(old, 4096);
        if (rc == 0) rc = RollBack(old);
    }
    QMCDbfFileStream memoTemp;
    if (rc == 0 && wantMemo) {
        // A new memo file: next free block 1, blocks of 2048 bytes.
        std::vector<std::uint8_t> memoHeader(kMemoHeaderSize, 0);
        WriteBE32(memoHeader, 0, 1);
        WriteBE32(memoHeader, 4, kMemoBlockSize);
        rc = memoTemp.OpenUnique(memoName + ".tmp-", kMemoBlockSize);
        if (rc == 0) rc = memoTemp.WriteAt(0, memoHeader.data(), kMemoHeaderSize);
        if (rc == 0) rc = memoTemp.Sync();
    }
    QMCDbfFileStream temp;
    if (rc == 0) rc = temp.OpenUnique(finalName + ".tmp-", 4096);
    if (rc == 0) {
        Today(m_Year, m_Month, m_Day);
        // A table with a memo field is marked as one whose memo file is of
        // this kind (blocks with big-endian kind and length), so other
        // readers look for it; others are marked 3.
        m_Version = wantMemo ? kVersionWithMemo : kVersionPlain;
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
    // The two renames. With an old memo file the table goes first: the new
    // table has no rows, so it reads the same beside the old memo file
    // should the second rename fail (or the program die between them),
    // while the old table beside a new, empty memo file would lose its
    // memos. Without one the memo file goes first: the old table does not
    // read it.
    const bool oldMemo = wantMemo && Exists(memoName);
    bool memoPlaced = false;
    if (rc == 0 && wantMemo && !oldMemo) {
        rc = memoTemp.RenameTo(memoName);
        memoPlaced = rc == 0;
    }
    // The new files keep their locks until they have their places, so
    // nobody takes them for leftovers.
    if (rc == 0) rc = temp.RenameTo(finalName);
    if (rc == 0) {
        const std::uint16_t memoRenamed = wantMemo && oldMemo ? memoTemp.RenameTo(memoName) : 0;
        if (memoRenamed != 0) {
            const std::string tempMemo = memoTemp.GetName();
            memoTemp.Close(false);
            RemoveFile(tempMemo);
            // The old memo file serves the new table only when it is usable
            // (mends a create that answered success over an empty memo file,
            // or one of block size 0, leaving a table without memos that
            // other readers cannot open): otherwise the rename's error is
            // the answer.
            std::uint32_t next = 0, blockSize = 0;
            if (memoTemp.OpenPath(memoName, 2, kMemoBlockSize) == 0 && ReadMemoHead(memoTemp, next, blockSize)) {
                PW_DEBUG(Dbase, "%s: the new memo file cannot take its place; the old one serves", memoName.c_str());
            } else {
                PW_DEBUG(Dbase, "%s: the new memo file cannot take its place, and the old one is unusable",
                         memoName.c_str());
                memoTemp.Close(false);
                rc = memoRenamed;
            }
        }
        // The renames last only once the folder is on the disk. A failure
        // there is reported, though the new table is in place.
        if (rc == 0) rc = QMCDbfFileStream::SyncFolder(finalName);
    } else {
        // Nothing of the new table stays behind.
        for (QMCDbfFileStream* made : {&temp, &memoTemp})
            if (made->IsOpen()) {
                const std::string name = made->GetName();
                made->Close(false);
                if (made == &temp || !memoPlaced) RemoveFile(name);
            }
        if (memoPlaced) RemoveFile(memoName);
    }
    old.Close(false);
    if (rc) {
        PW_DEBUG(Dbase, "%s: cannot create (code %u)", finalName.c_str(), unsigned(rc));
        temp.Close(false);
        memoTemp.Close(false);
        m_Stream.Close(false);
        m_MemoStream.Close(false);
        Reset();
        m_Error = rc;
        return Result(rc);
    }
    // The new files, open since they were made, are the table's streams.
    m_Stream.TakeOver(temp, bufferSize);
    m_Stream.Unlock();
    std::uint32_t next = 0, blockSize = 0;
    if (memoTemp.IsOpen() && ReadMemoHead(memoTemp, next, blockSize)) {
        m_MemoStream.TakeOver(memoTemp, kMemoBlockSize);
        m_MemoStream.Unlock();
        m_MemoNextBlock = next;
        m_MemoBlockSize = blockSize;
    }
    memoTemp.Close(false);
    m_BufferSize = bufferSize;
    m_Open = true;
    return Result(0);
}

std::uint16_t QMCDbfTable::OpenExisting(const char* path, std::uint32_t bufferSize) {
    std::uint16_t rc = m_Stream.Open(path, "DBF", 2, bufferSize);
    // Nobody is changing the table while it is read: a change that another
    // process left unfinished is put back first.
    if (rc == 0) rc = LockCurrentFile(m_Stream, bufferSize);
    if (rc == 0) rc = RollBack(m_Stream);
    auto fail = [&](std::uint16_t code) {
        PW_DEBUG(Dbase, "%s: cannot open (code %u) %s", path, unsigned(code), GetProblem(code).c_str());
        m_Stream.Close(false);
        Reset();
        m_Error = code;
        return code;
    };
    if (rc) return fail(rc);
    // Every refusal below says what of the header or the descriptors is
    // wrong: the code alone cannot tell a file cut short from a damaged
    // header.
    std::uint64_t fileLength = 0;
    const bool lengthKnown = m_Stream.GetLength(fileLength) == 0;
    std::uint8_t header[kHeaderSize];
    if (std::uint16_t read = m_Stream.ReadAt(0, header, kHeaderSize)) {
        if (lengthKnown && fileLength < kHeaderSize)
            return fail(Problem(DBF_BAD_HEADER, "the file is " + std::to_string(fileLength) +
                                                    " bytes long, too short for a table's header"));
        return fail(Problem(DBF_BAD_HEADER, std::string("its header cannot be read (") + QMCDbfErrorText(read) + ")"));
    }
    const std::uint16_t headerLength = ReadLE16(header, 8);
    if (headerLength <= kHeaderSize || headerLength >= kMaxHeaderLength)
        return fail(Problem(DBF_BAD_HEADER, "its header gives a header length of " + std::to_string(headerLength) +
                                                " (33 to 8191 can be read)"));
    m_HeaderLength = headerLength;
    try {
        m_Descriptors.assign(headerLength - kHeaderSize, 0);
    } catch (const std::bad_alloc&) {
        return fail(Problem(DBF_BAD_HEADER, "no memory for its field descriptors"));
    }
    if (lengthKnown && fileLength < headerLength)
        return fail(Problem(DBF_BAD_HEADER, "the file is " + std::to_string(fileLength) +
                                                " bytes long and ends inside its field descriptors"));
    if (std::uint16_t read = m_Stream.ReadAt(kHeaderSize, m_Descriptors.data(), headerLength - kHeaderSize))
        return fail(Problem(DBF_BAD_HEADER,
                            std::string("its field descriptors cannot be read (") + QMCDbfErrorText(read) + ")"));
    if (std::uint16_t parsed = ParseDescriptors()) return fail(parsed);
    // The field offsets and the record length come from the widths. A table
    // whose header gives another record length is refused (a mend): its
    // records read at the widths' stride would be garbled, and rows appended
    // at that stride would be garbled for every other reader.
    if (ReadLE16(header, 10) != m_RecordLength)
        return fail(Problem(DBF_BAD_HEADER, "its header gives a record length of " +
                                                std::to_string(ReadLE16(header, 10)) + ", its fields make " +
                                                std::to_string(m_RecordLength)));
    std::memcpy(m_Header, header, kHeaderSize);
    m_Version = header[0];
    m_Year = header[1];
    m_Month = header[2];
    m_Day = header[3];

    m_RecordCount = CountRecords(ReadLE32(header, 4), lengthKnown ? fileLength : 0);
    m_HeaderStale = m_RecordCount != ReadLE32(header, 4);
    m_ShorterThanHeader = m_RecordCount < ReadLE32(header, 4);

    m_Memos.resize(m_FieldCount);
    for (int i = 0; i < m_FieldCount; ++i)
        if (IsMemoType(GetFieldType(i))) {
            OpenMemo(path);
            break;
        }
    if (!m_Stream.IsReadOnly()) RemoveLeftovers(m_Stream.GetName(), m_HeaderLength, m_RecordLength);
    m_Stream.Unlock();
    m_BufferSize = bufferSize;
    m_Open = true;
    m_CurrentRecord = 0;
    if (m_RecordCount > 0) GoTop();
    return 0;
}

std::uint32_t QMCDbfTable::CountRecords(std::uint32_t stated, std::uint64_t length) {
    // The records the file holds whole are the table's records: a count the
    // header did not get to save loses no row, and a record cut short by a
    // write that never finished is left out. Behind the header's count only
    // slots that start like a record (a blank or '*' deletion byte) count,
    // so end-of-file padding some writers leave is not taken for rows.
    std::uint64_t whole = length > m_HeaderLength ? (length - m_HeaderLength) / m_RecordLength : 0;
    if (whole > 0xFFFFFFFFull) whole = 0xFFFFFFFFull;
    std::uint32_t records = stated;
    if (records > whole) records = static_cast<std::uint32_t>(whole);
    while (records < whole) {
        std::uint8_t first = 0;
        if (m_Stream.ReadAt(RecordOffset(records + 1), &first, 1) != 0) break;
        if (first != ' ' && first != '*') break;
        ++records;
    }
    return records;
}

std::uint16_t QMCDbfTable::BeginChange() {
    if (std::uint16_t rc = LockCurrentFile(m_Stream, m_BufferSize)) return rc;
    std::uint16_t rc = RollBack(m_Stream);
    if (rc == 0) rc = Refresh();
    if (rc) m_Stream.Unlock();
    return rc;
}

std::uint16_t QMCDbfTable::Refresh() {
    std::uint8_t header[kHeaderSize];
    if (std::uint16_t read = m_Stream.ReadAt(0, header, kHeaderSize))
        return Problem(DBF_BAD_HEADER, std::string("its header cannot be read (") + QMCDbfErrorText(read) + ")");
    // Another process may have made the table anew with other fields.
    if (ReadLE16(header, 8) != m_HeaderLength || ReadLE16(header, 10) != m_RecordLength) {
        PW_DEBUG(Dbase, "%s: now has other fields than when opened", m_Stream.GetName().c_str());
        return Problem(DBF_BAD_HEADER, "its header now gives other fields than when it was opened");
    }
    std::uint64_t length = 0;
    if (m_Stream.GetLength(length) != 0) return DBF_FILE_ERROR;
    std::memcpy(m_Header, header, kHeaderSize);
    m_Version = header[0];
    m_Year = header[1];
    m_Month = header[2];
    m_Day = header[3];
    m_RecordCount = CountRecords(ReadLE32(header, 4), length);
    m_HeaderStale = m_RecordCount != ReadLE32(header, 4);
    m_ShorterThanHeader = m_RecordCount < ReadLE32(header, 4);
    if (m_CurrentRecord > m_RecordCount) m_CurrentRecord = m_RecordCount;
    return 0;
}

std::uint16_t QMCDbfTable::WriteJournal(std::uint64_t fileLength, const Saved* saved, int count) {
    std::size_t size = 20 + 12;
    for (int i = 0; i < count; ++i) size += 12 + std::size_t(saved[i].size);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return DBF_OUT_OF_MEMORY;
    }
    std::memcpy(bytes.data(), kJournalMagic, 8);
    WriteLE64(bytes, 8, fileLength);
    WriteLE32(bytes, 16, static_cast<std::uint32_t>(count));
    std::size_t at = 20;
    for (int i = 0; i < count; ++i) {
        WriteLE64(bytes, at, saved[i].offset);
        WriteLE32(bytes, at + 8, saved[i].size);
        if (saved[i].size) std::memcpy(&bytes[at + 12], saved[i].data, saved[i].size);
        at += 12 + std::size_t(saved[i].size);
    }
    WriteLE64(bytes, at, at);
    WriteLE32(bytes, at + 8, Fnv1a(bytes.data(), at));
    if (bytes.size() > 0xFFFFFFFFull) return DBF_OUT_OF_RANGE;
    QMCDbfFileStream journal;
    const std::string name = JournalName(m_Stream.GetName());
    std::uint16_t rc = journal.OpenPath(name, 1, 4096);
    if (rc == 0 && journal.IsReadOnly()) rc = DBF_ACCESS_DENIED;
    if (rc == 0) rc = journal.WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (rc == 0) rc = journal.Sync();
    journal.Close(false);
    // The journal must outlast a power cut as surely as the change it undoes.
    if (rc == 0) rc = QMCDbfFileStream::SyncFolder(name);
    if (rc) {
        PW_DEBUG(Dbase, "%s: cannot write the journal (code %u)", name.c_str(), unsigned(rc));
        if (Exists(name)) RemoveFile(name);
    }
    return rc;
}

std::uint16_t QMCDbfTable::FinishChange(std::uint16_t rc) {
    if (rc == 0) rc = m_Stream.Sync();
    // The change is final only once its journal is gone: a journal left
    // behind would undo it at the next open or change.
    const std::string journal = JournalName(m_Stream.GetName());
    if (rc == 0) rc = RemoveFile(journal);
    if (rc) {
        // The change failed part-way: put the table back as it was.
        PW_DEBUG(Dbase, "%s: change failed (code %u); putting it back", m_Stream.GetName().c_str(), unsigned(rc));
        if (RollBack(m_Stream) != 0) m_Error = rc;
        m_Stream.DropCache();
        Refresh();
        return rc;
    }
    // The removal lasts only once the folder is on the disk. A failure there
    // is reported, though the change stands (it can no longer be undone).
    return QMCDbfFileStream::SyncFolder(journal);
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
    if (count == 0) return Problem(DBF_BAD_HEADER, "it has no field descriptors");
    if (end >= block || (m_Descriptors[end] != kTerminator && m_Descriptors[end] != 0))
        return Problem(DBF_BAD_HEADER, "its field descriptors have no end mark within its header length");
    std::uint32_t recordLength = 1;
    m_FieldOffsets.clear();
    for (int i = 0; i < count; ++i) {
        std::uint8_t* d = &m_Descriptors[i * kDescriptorSize];
        if (d[16] == 0) return Problem(DBF_BAD_HEADER, "its field " + std::to_string(i + 1) + " has width 0");
        WriteLE32(std::span(d, kDescriptorSize), 12, recordLength);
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
    // Without a usable memo header the table works without memos.
    std::uint32_t next = 0, blockSize = 0;
    if (!ReadMemoHead(m_MemoStream, next, blockSize)) {
        PW_DEBUG(Dbase, "%s: memo block size %u unusable; no memos", m_MemoStream.GetName().c_str(), blockSize);
        m_MemoStream.Close(false);
        return;
    }
    m_MemoNextBlock = next;
    m_MemoBlockSize = blockSize;
}

void QMCDbfTable::BuildHeader(std::uint8_t header[kHeaderSize], std::uint32_t count) const {
    std::memcpy(header, m_Header, kHeaderSize);
    header[0] = m_Version;
    header[1] = m_Year;
    header[2] = m_Month;
    header[3] = m_Day;
    const std::span<std::uint8_t> out(header, kHeaderSize);
    WriteLE32(out, 4, count);
    WriteLE16(out, 8, m_HeaderLength);
    WriteLE16(out, 10, m_RecordLength);
}

std::uint16_t QMCDbfTable::StoreHeader() {
    // The date moves to today unless the stored one is later (a clock set
    // back); the count and lengths are always saved, so a changed count is
    // never lost to a wrong clock. The version byte stays the one the table
    // came with (a mend: setting 3 would tell other readers that a table
    // with a memo file has none).
    DateToday(m_Year, m_Month, m_Day);
    std::uint8_t header[kHeaderSize];
    BuildHeader(header, m_RecordCount);
    if (std::uint16_t written = m_Stream.WriteAt(0, header, kHeaderSize))
        return Problem(DBF_BAD_HEADER, std::string("its header cannot be written (") + QMCDbfErrorText(written) + ")");
    std::memcpy(m_Header, header, kHeaderSize);
    m_HeaderStale = false;
    m_ShorterThanHeader = false;
    return 0;
}

void QMCDbfTable::DateToday(std::uint8_t& year, std::uint8_t& month, std::uint8_t& day) {
    std::uint8_t y, m, d;
    Today(y, m, d);
    const std::uint32_t today = (std::uint32_t(y) << 16) | (std::uint32_t(m) << 8) | d;
    const std::uint32_t stored = (std::uint32_t(year) << 16) | (std::uint32_t(month) << 8) | day;
    if (stored > today) return;
    year = y;
    month = m;
    day = d;
}

bool QMCDbfTable::IsDatedToday() const {
    std::uint8_t y, m, d;
    Today(y, m, d);
    return m_Year == y && m_Month == m && m_Day == d;
}

std::uint16_t QMCDbfTable::WriteHeader() {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (!m_Stream.IsWritable()) return Result(0);
    std::uint16_t rc = BeginChange();
    if (rc == 0) {
        rc = StoreHeader();
        EndChange();
    }
    return Result(rc);
}

std::uint16_t QMCDbfTable::Close(bool flush) {
    std::uint16_t rc = 0;
    // A table that was not changed is left as it is; only a record count
    // that was not yet saved is mended. A file shorter than its header says
    // keeps its header until a change: the close of a table only read does
    // not write over the evidence of the rows it lost.
    if (m_Open && m_Error == 0 && m_HeaderStale && !m_ShorterThanHeader && m_Stream.IsWritable()) {
        rc = BeginChange();
        if (rc == 0) {
            if (m_HeaderStale) rc = StoreHeader();
            EndChange();
        }
    }
    std::uint16_t closeRc = m_Stream.Close(flush);
    if (rc == 0) rc = closeRc;
    m_MemoStream.Close(false);
    Reset();
    m_Error = 0;
    m_LastCode = rc;
    return rc;
}

void QMCDbfTable::CloseUntouched() {
    m_HeaderStale = false;
    Close(false);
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
    // While the run's lock is kept nobody else changed the file: the header
    // and count in hand are the file's.
    if (!m_AppendRun) {
        // Whether the file may be written is asked once for the run, where
        // its lock is taken: a file made read-only since the open (or since
        // the last run, which ends before the program waits for the user)
        // is not written. Asking the file system at every row of a run made
        // appends a third slower.
        if (!m_Stream.IsWritable()) return Result(DBF_NOT_WRITTEN);
        if (BeginChange() != 0) return Result(DBF_NOT_WRITTEN);
        m_AppendRun = true;
        AppendRuns().push_back(this);
    }
    if (m_RecordCount == 0xFFFFFFFFu) {
        EndAppendRun();
        return Result(DBF_OUT_OF_RANGE);
    }
    // The record and the end byte reach the file before the header counts
    // the record.
    m_Scratch.resize(m_RecordLength + 1u);
    std::memcpy(m_Scratch.data(), record.GetBuffer(), m_RecordLength);
    m_Scratch[m_RecordLength] = kEndOfFile;
    const std::uint64_t at = RecordOffset(m_RecordCount + 1);
    if (m_Stream.WriteAt(at, m_Scratch.data(), m_RecordLength + 1u) != 0) {
        UndoAppend(at);
        return Result(DBF_NOT_WRITTEN);
    }
    const std::uint32_t current = m_CurrentRecord;
    ++m_RecordCount;
    m_CurrentRecord = m_RecordCount;
    std::uint16_t rc = StoreHeader();
    if (rc) {
        // A row the header does not count is no row for other readers (nor
        // for a caller told it failed, who would add it again): it goes.
        --m_RecordCount;
        m_CurrentRecord = current;
        UndoAppend(at);
        return Result(rc);
    }
    m_Stream.Seek(RecordOffset(m_CurrentRecord));
    return Result(rc);
}

void QMCDbfTable::UndoAppend(std::uint64_t at) {
    if (m_Stream.SetLength(at) != 0) {
        // The row stays behind the counted ones, where the next open finds it.
        PW_DEBUG(Dbase, "%s: a row that failed to append could not be taken back", m_Stream.GetName().c_str());
        m_HeaderStale = true;
    }
    EndAppendRun();
}

std::uint16_t QMCDbfTable::Delete() {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (m_RecordCount == 0) return Result(DBF_NO_RECORDS);
    if (m_CurrentRecord == 0 || m_CurrentRecord > m_RecordCount) return Result(DBF_OUT_OF_RANGE);
    if (!m_Stream.IsWritable()) return Result(DBF_ACCESS_DENIED);
    if (std::uint16_t rc = BeginChange()) return Result(rc == DBF_LOCK_FAILED ? std::uint16_t(DBF_NOT_WRITTEN) : rc);
    if (m_RecordCount == 0 || m_CurrentRecord == 0) {
        EndChange();
        return Result(DBF_NO_RECORDS);
    }
    // The records behind the deleted one move one place up and the file is
    // cut behind the last: the journal keeps the header and everything from
    // the deleted record to the end of the file.
    const std::uint32_t deleted = m_CurrentRecord;
    const std::uint64_t from = RecordOffset(deleted);
    std::uint64_t length = 0;
    std::uint16_t rc = m_Stream.GetLength(length);
    if (rc == 0 && (length < from + m_RecordLength || length - from > 0x7FFFFFFFull)) rc = DBF_OUT_OF_RANGE;
    std::vector<std::uint8_t> tail;
    if (rc == 0) {
        try {
            tail.resize(static_cast<std::size_t>(length - from));
        } catch (const std::bad_alloc&) {
            rc = DBF_OUT_OF_MEMORY;
        }
    }
    if (rc == 0) rc = m_Stream.ReadAt(from, tail.data(), static_cast<std::uint32_t>(tail.size()));
    if (rc == 0) {
        const Saved saved[2] = {{0, m_Header, kHeaderSize},
                                {from, tail.data(), static_cast<std::uint32_t>(tail.size())}};
        rc = WriteJournal(length, saved, 2);
        if (rc == 0) {
            const std::uint32_t moved = (m_RecordCount - deleted) * std::uint32_t(m_RecordLength);
            if (moved) rc = m_Stream.WriteAt(from, tail.data() + m_RecordLength, moved);
            if (rc == 0) {
                --m_RecordCount;
                rc = StoreHeader();
            }
            if (rc == 0) rc = m_Stream.SetLength(RecordOffset(m_RecordCount + 1));
            rc = FinishChange(rc);
        }
    }
    EndChange();
    if (rc) return Result(rc);
    // The last record becomes current; the stream stands at the deleted
    // record's place.
    m_CurrentRecord = m_RecordCount;
    m_Stream.Seek(from);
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
    if (!m_Stream.IsWritable()) return Result(DBF_ACCESS_DENIED);
    if (std::uint16_t rc = BeginChange()) return Result(rc);
    if (m_CurrentRecord == 0) {
        EndChange();
        return Result(DBF_NO_RECORDS);
    }
    // A change of one byte is written in place (a byte is written whole);
    // a wider change saves the record and the header in the journal first,
    // so a write cut short never leaves a record half old and half new.
    const std::uint8_t* now = record.GetBuffer();
    m_Scratch.resize(m_RecordLength);
    const std::uint64_t at = RecordOffset(m_CurrentRecord);
    std::uint32_t first = 0, last = m_RecordLength;
    std::uint16_t rc = m_Stream.ReadAt(at, m_Scratch.data(), m_RecordLength);
    if (rc == 0) {
        while (first < m_RecordLength && m_Scratch[first] == now[first]) ++first;
        while (last > first && m_Scratch[last - 1] == now[last - 1]) --last;
        if (last - first == 1) {
            // The table is changed: its header dates it today, before the
            // byte, so a failed header write leaves the row as it was.
            if (!IsDatedToday()) rc = StoreHeader();
            if (rc == 0) rc = m_Stream.WriteAt(at + first, now + first, 1);
        } else if (last > first) {
            std::uint64_t length = 0;
            rc = m_Stream.GetLength(length);
            const Saved saved[2] = {{0, m_Header, kHeaderSize}, {at, m_Scratch.data(), m_RecordLength}};
            if (rc == 0) rc = WriteJournal(length, saved, 2);
            if (rc == 0) {
                rc = m_Stream.WriteAt(at, now, m_RecordLength);
                if (rc == 0) rc = StoreHeader();
                rc = FinishChange(rc);
            }
        }
    }
    EndChange();
    m_Stream.Seek(at);
    return Result(rc);
}

namespace {

// Every length and offset a memo block's header gives, checked in one place
// against the block and the memo file before memory is sized from them: the
// value (its 8-byte header and `length` bytes) lies inside the file, and its
// data, from byte `from` of the block, lies inside the value (a picture's
// mark past its value would make the data's length negative).
bool MemoValueFits(std::uint64_t fileLength, std::uint64_t start, std::uint32_t length, std::uint32_t from) {
    if (start > fileLength || fileLength - start < 8) return false;
    if (length > fileLength - start - 8) return false;
    return from == 0 || (from >= 8 && std::uint64_t(from) + 2 <= std::uint64_t(length) + 8);
}

}  // namespace

std::uint16_t QMCDbfTable::ReadMemo(int field, const std::uint8_t* recordBuffer) {
    if (std::uint16_t rc = Usable()) return Result(rc);
    if (field < 0 || field >= m_FieldCount || recordBuffer == nullptr) return Result(DBF_NO_SUCH_FIELD);
    // Without a memo file nothing is loaded.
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
        block = static_cast<std::int32_t>(ReadLE32(raw));
    }
    // Block 0 (a blank memo field) holds no value.
    if (block <= 0) {
        PW_DEBUG(Dbase, "field %d: memo block %lld refused", field, static_cast<long long>(block));
        return Result(DBF_INVALID_ARGUMENT);
    }
    m_Memos[field].reset();

    const std::uint64_t start = std::uint64_t(block) * m_MemoBlockSize;
    std::uint64_t fileLength = 0;
    if (m_MemoStream.GetLength(fileLength) != 0) return Result(DBF_FILE_ERROR);
    std::uint8_t head[8];
    if (start + 8 > fileLength || m_MemoStream.ReadAt(start, head, 8) != 0) {
        PW_DEBUG(Dbase, "memo block %lld past the memo file", static_cast<long long>(block));
        return Result(DBF_INVALID_ARGUMENT);
    }
    const std::uint32_t kind = ReadBE32(head);
    const std::uint32_t length = ReadBE32(head, 4);
    if (kind != 1 && kind != 2) {
        PW_DEBUG(Dbase, "memo block %lld: kind %u refused", static_cast<long long>(block), kind);
        return Result(DBF_INVALID_ARGUMENT);
    }
    std::uint32_t from = 0;
    if (kind == 2) {
        // A picture's data starts at its mark, D0 CF, in the value's first
        // block; the mark is looked for only among the value's own bytes.
        const std::uint64_t valueEnd = std::min<std::uint64_t>(std::uint64_t(length) + 8, fileLength - start);
        const std::uint64_t firstEnd = std::min<std::uint64_t>(m_MemoBlockSize, valueEnd);
        std::vector<std::uint8_t> first(static_cast<std::size_t>(firstEnd));
        if (m_MemoStream.ReadAt(start, first.data(), static_cast<std::uint32_t>(firstEnd)) != 0)
            return Result(DBF_FILE_ERROR);
        for (std::size_t i = 8; i + 1 < first.size(); ++i)
            if (first[i] == 0xD0 && first[i + 1] == 0xCF) {
                from = static_cast<std::uint32_t>(i);
                break;
            }
        if (from == 0) {
            PW_DEBUG(Dbase, "memo block %lld: picture without its mark", static_cast<long long>(block));
            return Result(DBF_INVALID_ARGUMENT);
        }
    }
    if (!MemoValueFits(fileLength, start, length, from)) {
        PW_DEBUG(Dbase, "memo block %lld: kind %u, length %u, data from byte %u: not inside the memo file",
                 static_cast<long long>(block), kind, length, from);
        return Result(DBF_INVALID_ARGUMENT);
    }
    // The memory holds length / block size + 1 whole blocks, filled from the
    // value's blocks as they stand in the file (zeros past its end). Read
    // as written, a text would be its 8-byte header followed by the blocks
    // behind the first, and a picture the rest of its first block followed
    // by as many blocks again: both lose bytes of the value and run past the
    // memory. The value is taken whole from its first byte instead (a text
    // from its header, a picture from its mark), and the memory grows by a
    // block where the value would not fit (mends).
    const std::uint64_t used = std::uint64_t(length) + 8 - from;
    std::uint64_t blocks = length / m_MemoBlockSize + 1;
    if (blocks * m_MemoBlockSize < used) blocks = used / m_MemoBlockSize + 1;
    auto memo = std::make_unique<QMCDbfMemo>();
    try {
        memo->m_Data.assign(static_cast<std::size_t>(blocks * m_MemoBlockSize), 0);
    } catch (const std::bad_alloc&) {
        return Result(DBF_OUT_OF_MEMORY);
    }
    const std::uint64_t available = fileLength - (start + from);
    const std::uint64_t take = std::min<std::uint64_t>(memo->m_Data.size(), available);
    if (m_MemoStream.ReadAt(start + from, memo->m_Data.data(), static_cast<std::uint32_t>(take)) != 0)
        return Result(DBF_FILE_ERROR);
    memo->m_Kind = static_cast<std::int32_t>(kind);
    memo->m_Length = static_cast<std::uint32_t>(used);
    m_Memos[field] = std::move(memo);
    return Result(0);
}

const char* QMCDbfTable::ErrorText(std::uint16_t code) {
    if (code == 0) return "OK";
    static thread_local char text[512];
    if (plat::LoadStringA(QMCGetStringModule(), code, text, static_cast<int>(sizeof text)) > 0) {
        text[sizeof text - 1] = 0;
        return text;
    }
    return "Unknown Error";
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

const std::string& QMCDbfTable::GetProblem(std::uint16_t code) const {
    static const std::string none;
    return code != 0 && code == m_ProblemCode ? m_Problem : none;
}

namespace {

// A field as a message shows it: "USERID (type N, width 3)", its decimals
// when it has any, and a type byte that is no character by its number.
std::string DescribeField(const std::string& name, const std::uint8_t* d) {
    const unsigned char type = d[11];
    std::string text;
    for (char c : name) text += std::isgraph(static_cast<unsigned char>(c)) ? c : '?';
    text += " (type ";
    text += std::isgraph(type) ? std::string(1, static_cast<char>(type)) : "byte " + std::to_string(type);
    text += ", width " + std::to_string(d[16]);
    if (d[17] != 0) text += ", " + std::to_string(d[17]) + (d[17] == 1 ? " decimal" : " decimals");
    return text + ")";
}

}  // namespace

std::string QMCDbfTable::LayoutDifference(const char* spec) const {
    std::vector<std::string> names, types;
    const int count = QMCDbfSplitSpec(spec, names, types);
    for (int i = 0; i < count && i < m_FieldCount; ++i) {
        std::uint8_t want[kDescriptorSize];
        MakeDescriptor(want, i, names[std::size_t(i)].c_str(), types[std::size_t(i)].c_str());
        const std::uint8_t* have = GetDescriptor(i);
        const std::string haveName = GetFieldName(i);
        std::string wantName(reinterpret_cast<const char*>(want), ::strnlen(reinterpret_cast<const char*>(want), 11));
        if (::strcasecmp(haveName.c_str(), wantName.c_str()) != 0 || have[11] != want[11] || have[16] != want[16] ||
            have[17] != want[17])
            return "its field " + std::to_string(i + 1) + " is " + DescribeField(haveName, have) + ", not " +
                   DescribeField(wantName, want);
    }
    if (count != m_FieldCount)
        return "it has " + std::to_string(m_FieldCount) + " fields, not " + std::to_string(count);
    return {};
}
