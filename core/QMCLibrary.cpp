// The packed data library, its entry streams and the PICS source.
#include "core/QMCLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "core/QMCArchive.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCProfileSettings.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace {

// Handle numbers of entry streams: raised before use, never reused.
std::int32_t g_LastHandleNumber = 0;
// Stays null until SetResourceFileAccessor is called. Until then GetResourceFile answers null and
// a kind 2 PICS source stays closed.
QMCLibrary::Accessor g_ResourceFileAccessor = nullptr;

// Name order without regard to case (ASCII letters folded to lower case).
int CompareNames(const char* a, const char* b) {
    // Returns the difference of the first pair of lowered characters that differ. Example: "abc"
    // against "ABD" gives 'c' - 'd' = -1. The loop stops when both strings end together (ca == 0
    // only when cb == 0 too).
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// Smallest stored entry: a 2-byte name length and four 32-bit values.
constexpr std::uint32_t kMinEntrySize = 2 + 16;

}  // namespace

QMCLibraryEntry::~QMCLibraryEntry() = default;

// ---------------------------------------------------------------------------
// QMCLibrary

QMCLibrary::QMCLibrary(const char* fileName) : m_FileName(fileName ? fileName : "") {
    std::int32_t error = 0;
    // This first handle serves only the index read, and its error code is not checked here.
    plat::HFILE file = OpenDataFile(m_FileName.CStr(), plat::OF_READ, &error);
    if (file == plat::HFILE_ERROR) return;  // the user ignored the open conversation
    ReadIndex(file);                         // the archive closes the handle

    // A second handle for the entry streams, and the multimedia I/O handle.
    m_File = OpenDataFile(m_FileName.CStr(), plat::OF_READ, &error);
    // m_Open needs the second handle with no error. Without it FindEntry still works, but the
    // stream constructor checks IsOpen, so no stream opens.
    if (m_File != plat::HFILE_ERROR && error == 0) {
        m_Mmio = MmioOpen(const_cast<char*>(m_FileName.CStr()), nullptr, plat::MMIO_ALLOCBUF);
        m_Open = 1;
    }
}

void QMCLibrary::ReadIndex(plat::HFILE file) {
    std::int64_t size = GetFileSizeOf(file);
    // An unknown size becomes 0, which fails the size check below, so the library ends up with no
    // entries.
    if (size == plat::INVALID_FILE_SIZE) size = 0;
    // Built before the size check so that the archive closes the handle on every return path.
    QMCArchive archive(file, 0);
    // Eight bytes is the least a file can hold: a 4-byte count plus the 4-byte trailer. Larger
    // files would not fit the 32-bit seeks.
    if (size < 8 || size > 0x7FFFFFFF) return;
    std::uint32_t indexOffset = 0;
    archive.Seek(static_cast<std::int32_t>(size - 4)).ReadUInt32(indexOffset);
    // The index (its count at least) must lie between the data and the trailer.
    if (archive.Fail() || static_cast<std::int64_t>(indexOffset) + 4 > size - 4) return;
    std::uint32_t count = 0;
    archive.Seek(static_cast<std::int32_t>(indexOffset)).ReadCount(count);
    // A count of 0 leaves both lists empty, so every lookup fails.
    if (archive.Fail() || count < 1) return;
    // No more entries than the index bytes can hold.
    std::uint32_t room = static_cast<std::uint32_t>((size - 4 - indexOffset - 4) / kMinEntrySize);
    if (count > room) count = room;
    m_Entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* entry = new (std::nothrow) QMCLibraryEntry;
        // When allocation fails, reading stops and the entries read so far are kept.
        if (!entry) break;
        archive.ReadString(entry->m_Name)
            .ReadUInt32(entry->m_Kept1)
            .ReadUInt32(entry->m_Kept2)
            .ReadUInt32(entry->m_Length)
            .ReadUInt32(entry->m_Offset);
        if (archive.Fail()) {  // the file ended early: the rest is dropped
            delete entry;
            break;
        }
        // Valid: a name, and data inside the data region before the index.
        entry->m_Valid = (!entry->m_Name.IsEmpty() &&
                          static_cast<std::uint64_t>(entry->m_Offset) + entry->m_Length <= indexOffset)
                             ? 1
                             : 0;
        // An invalid entry is skipped, but reading goes on, since the archive is already past it.
        // Its length is not added to the total.
        if (!entry->m_Valid) {
            delete entry;
            continue;
        }
        m_Entries.push_back(entry);
        m_TotalLength += entry->m_Length;
    }
    // m_Sorted holds the same pointers but does not own them; the destructor deletes entries only
    // through m_Entries.
    m_Sorted = m_Entries;
    auto less = [](const QMCLibraryEntry* a, const QMCLibraryEntry* b) {
        return CompareNames(a->m_Name.CStr(), b->m_Name.CStr()) < 0;
    };
    // The sort is skipped when the index is already in order. Stable sorting keeps entries with
    // equal names in index order.
    if (!std::is_sorted(m_Sorted.begin(), m_Sorted.end(), less))
        std::stable_sort(m_Sorted.begin(), m_Sorted.end(), less);
}

QMCLibrary::~QMCLibrary() {
    // The handles are closed before any stream is deleted.
    if (m_Mmio) plat::mmioClose(m_Mmio, 0);
    m_Mmio = nullptr;
    if (m_File != plat::HFILE_ERROR) CloseFile(m_File);
    m_File = plat::HFILE_ERROR;
    m_Open = 0;
    while (!m_OpenStreams.empty()) {
        QMCLibraryStream* stream = m_OpenStreams.back();
        m_OpenStreams.pop_back();
        // m_Library is cleared before the delete, so the stream's destructor does not remove
        // itself from the list being emptied.
        stream->m_Library = nullptr;
        delete stream;
    }
    // Entries are deleted after the streams, because the streams point at them.
    for (QMCLibraryEntry* entry : m_Entries) delete entry;
    m_Entries.clear();
    m_Sorted.clear();
}

const QMCLibraryEntry* QMCLibrary::FindEntry(const char* name) const {
    if (!name) return nullptr;
    // This binary search needs m_Sorted ordered by the same CompareNames. With duplicate names it
    // may return any one of them.
    std::size_t low = 0, high = m_Sorted.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int order = CompareNames(name, m_Sorted[middle]->m_Name.CStr());
        if (order == 0) return m_Sorted[middle];
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    return nullptr;
}

const QMCLibraryEntry* QMCLibrary::GetEntry(std::int32_t index) const {
    // Counts in index order (m_Entries), not sorted order.
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return m_Entries[static_cast<std::size_t>(index)];
}

std::int32_t QMCLibrary::Open(const char* name) {
    // On success the stream registers itself with this library in its constructor. Handle numbers
    // start at 1, so 0 can only mean failure.
    auto* stream = new (std::nothrow) QMCLibraryEntryStream(name, this);
    if (!stream) return 0;
    if (!stream->IsOpen()) {
        delete stream;
        return 0;
    }
    return stream->GetHandleNumber();
}

QMCLibraryStream* QMCLibrary::FindStream(std::int32_t handle) {
    // Linear scan over the open streams.
    for (QMCLibraryStream* stream : m_OpenStreams)
        if (stream->m_HandleNumber == handle) return stream;
    return nullptr;
}

std::int32_t QMCLibrary::Read(std::int32_t handle, void* buffer, std::int32_t count) {
    QMCLibraryStream* stream = FindStream(handle);
    return stream ? stream->Read(buffer, count) : 0;
}

std::int32_t QMCLibrary::Seek(std::int32_t handle, std::int32_t offset, std::int32_t origin) {
    QMCLibraryStream* stream = FindStream(handle);
    return stream ? stream->Seek(offset, origin) : -1;
}

QMCFlag QMCLibrary::Close(std::int32_t handle) {
    QMCLibraryStream* stream = FindStream(handle);
    if (!stream) return 0;
    // Removed here first; clearing m_Library then makes the destructor skip a second removal.
    RemoveStream(stream);
    stream->m_Library = nullptr;
    delete stream;
    return 1;
}

void QMCLibrary::AddStream(QMCLibraryStream* stream) { m_OpenStreams.push_back(stream); }

void QMCLibrary::RemoveStream(QMCLibraryStream* stream) {
    // Does nothing when the stream is not in the list.
    auto it = std::find(m_OpenStreams.begin(), m_OpenStreams.end(), stream);
    if (it != m_OpenStreams.end()) m_OpenStreams.erase(it);
}

void QMCLibrary::SetResourceFileAccessor(Accessor accessor) { g_ResourceFileAccessor = accessor; }

QMCLibrary* QMCLibrary::GetResourceFile() { return g_ResourceFileAccessor ? g_ResourceFileAccessor() : nullptr; }

// ---------------------------------------------------------------------------
// QMCLibraryStream

QMCLibraryStream::QMCLibraryStream(const char* name, QMCLibrary* library) : QMCStream(name), m_Library(library) {
    // The entry name: the requested name without the packing root and one
    // following backslash.
    QMCString root = GetMungeListPath();
    // The data path is used when the "MungeListPath" setting is empty.
    if (root.IsEmpty()) root = GetDataPath();
    const char* entryName = m_Name.CStr();
    std::int32_t rootLength = root.IsEmpty() ? 0 : root.GetLength();
    // Example: root "C:\Data" and name "c:\data\pics\a.pic" give the entry name "pics\a.pic".
    if (rootLength > 0 && m_Name.GetLength() >= rootLength &&
        StrCompareNoCase(QMCString(entryName, rootLength).CStr(), root.CStr()) == 0) {
        entryName += rootLength;
        if (*entryName == '\\') ++entryName;
    }
    // Without a found entry the stream is not registered, gets no handle number (it stays 0) and
    // is not ok.
    if (m_Library && m_Library->IsOpen()) {
        m_Entry = m_Library->FindEntry(entryName);
        if (m_Entry) {
            m_Library->AddStream(this);
            // Pre-increment, so the first handle is 1.
            m_HandleNumber = ++g_LastHandleNumber;
            m_Position = 0;
            m_Ok = 1;
        }
    }
}

QMCLibraryStream::~QMCLibraryStream() {
    // m_Library is null after Close or library destruction, so no removal happens then.
    if (m_Library) m_Library->RemoveStream(this);
}

plat::MMRESULT QMCLibraryStream::Descend(plat::MMCKINFO*, const plat::MMCKINFO*, plat::UINT) { return 0; }
void QMCLibraryStream::Ascend(plat::MMCKINFO*) {}
plat::HMMIO QMCLibraryStream::GetHandle() { return m_Library ? m_Library->GetMmioHandle() : nullptr; }
std::uint32_t QMCLibraryStream::GetLength() const { return m_Entry ? m_Entry->m_Length : 0; }

// ---------------------------------------------------------------------------
// QMCLibraryEntryStream

QMCLibraryEntryStream::QMCLibraryEntryStream(const char* name, QMCLibrary* library)
    : QMCLibraryStream(name, library) {}

QMCLibraryEntryStream::~QMCLibraryEntryStream() = default;

std::int32_t QMCLibraryEntryStream::Read(void* buffer, std::int32_t count) {
    // m_Ok is cleared first so that every early return leaves it 0.
    m_Ok = 0;
    if (!m_Library || !m_Library->IsOpen() || !m_Entry || count < 0) return 0;
    std::int32_t position = m_Position;
    // All entry streams share the library's one file handle, and other streams move it. So each
    // read first puts the file back at this stream's position.
    if (Seek(position, 0) != position) return 0;
    std::int64_t left = static_cast<std::int64_t>(m_Entry->m_Length) - m_Position;
    if (left < 0) left = 0;
    // Example: at position 180 in a 200-byte entry, a count of 50 is cut to 20. Reading them moves
    // the position to 200 and, since 20 came, sets ok.
    if (count > left) count = static_cast<std::int32_t>(left);
    plat::LONG n = count > 0 ? ReadFileBlock(m_Library->GetFile(), buffer, count) : 0;
    // A negative result from the read is treated as 0 bytes, so the position never moves
    // backwards.
    if (n < 0) n = 0;
    m_Position += n;
    m_Ok = n == count ? 1 : 0;
    return n;
}

std::int32_t QMCLibraryEntryStream::Seek(std::int32_t offset, std::int32_t origin) {
    m_Ok = 0;
    if (!m_Library || !m_Library->IsOpen() || !m_Entry) return -1;
    // Fault mended: the offset was taken from the entry's start whatever the
    // origin, so Seek(0, 2), with which a packed picture is sized, answered 0
    // for every entry. Origins 1 (the current place) and 2 (the entry's end)
    // are honoured as a file's are.
    std::int64_t base = origin == 1 ? m_Position : origin == 2 ? static_cast<std::int64_t>(m_Entry->m_Length) : 0;
    std::int64_t target = base + offset;
    if (target < 0 || target > m_Entry->m_Length) return -1;
    // This can be no larger than the index offset, which ReadIndex kept below 2^31, so the LONG
    // cast holds.
    std::int64_t filePosition = static_cast<std::int64_t>(m_Entry->m_Offset) + target;
    plat::LONG landed = SeekFile(m_Library->GetFile(), static_cast<plat::LONG>(filePosition), 0);
    // Landing elsewhere answers the file's own position (a failed seek's -1),
    // which Read and the PICS source never take for the one they asked.
    if (landed != filePosition) return landed;
    // The position changes only after the file actually landed there.
    m_Position = static_cast<std::int32_t>(target);
    m_Ok = 1;
    return m_Position;
}

// ---------------------------------------------------------------------------
// QMCPicsSource

QMCPicsSource::QMCPicsSource(std::int32_t kind, const char* name) : m_Kind(kind) {
    // A kind outside 0-2 leaves the source closed.
    switch (kind) {
    case 0: {
        std::int32_t error = 0;
        m_File = OpenDataFile(name, plat::OF_READ, &error);
        m_Open = m_File != plat::HFILE_ERROR ? 1 : 0;
        break;
    }
    case 1:
        OpenResource(name);
        break;
    case 2:
        m_Library = QMCLibrary::GetResourceFile();
        if (m_Library) m_Handle = m_Library->Open(name);
        // m_Handle stays 0 when there is no library or no such entry.
        m_Open = m_Handle != 0 ? 1 : 0;
        break;
    default:
        break;
    }
}

QMCPicsSource::QMCPicsSource(std::int32_t kind, plat::WORD resourceId) : m_Kind(kind) {
    // With a number, only kind 1 opens; any other kind stays closed.
    if (kind == 1) OpenResource(plat::MAKEINTRESOURCEA(resourceId));
}

void QMCPicsSource::OpenResource(plat::LPCSTR name) {
    // Looks up the resource in the running program's own module.
    plat::HMODULE module = plat::GetModuleHandleA(nullptr);
    plat::HRSRC found = plat::FindResourceA(module, name, "WINPICS");
    if (!found) return;
    m_Resource = plat::LoadResource(module, found);
    if (!m_Resource) return;
    // m_Open is set only once all steps succeed. m_Resource is still freed by the destructor when
    // locking fails.
    m_Base = static_cast<const std::uint8_t*>(plat::LockResource(m_Resource));
    if (!m_Base) return;
    m_Current = m_Base;
    // m_End points one past the resource's last byte.
    m_End = m_Base + plat::SizeofResource(module, found);
    m_Open = 1;
}

QMCPicsSource::~QMCPicsSource() {
    switch (m_Kind) {
    case 0:
        if (m_File != plat::HFILE_ERROR) CloseFile(m_File);
        break;
    case 1:
        if (m_Resource) plat::FreeResource(m_Resource);
        break;
    case 2:
        // Close deletes the library's stream for this handle. A handle of 0 means nothing was
        // opened.
        if (m_Library && m_Handle) m_Library->Close(m_Handle);
        break;
    default:
        break;
    }
}

QMCFlag QMCPicsSource::Read(void* buffer, std::int32_t count) {
    // For kind 2, m_Open implies a nonzero handle, which only comes with a library, so m_Library
    // is not null below.
    if (!m_Open || count < 0) return 0;
    switch (m_Kind) {
    case 0:
        return ReadFileHuge(m_File, buffer, count) == count ? 1 : 0;
    case 1:
        // Only bytes inside the resource are copied. Fault mended: a read
        // that would end exactly at the resource's end failed, so its last
        // bytes (a whole resource read at once) could never be read.
        if (count > m_End - m_Current) return 0;
        // Example: a 100-byte resource read at offset 90 succeeds with a count of 10. A count of
        // 11 answers 0 and copies nothing.
        std::memcpy(buffer, m_Current, static_cast<std::size_t>(count));
        m_Current += count;
        return 1;
    case 2:
        return m_Library->Read(m_Handle, buffer, count) == count ? 1 : 0;
    default:
        return 0;
    }
}

QMCFlag QMCPicsSource::Seek(std::int32_t offset) {
    if (!m_Open) return 0;
    switch (m_Kind) {
    case 0:
        // SeekFile answers the new position, so success means it equals the offset.
        return SeekFile(m_File, offset, 0) == offset ? 1 : 0;
    case 1:
        // Offsets 0 to size - 1 are accepted.
        if (offset < 0 || offset >= m_End - m_Base) return 0;
        m_Current = m_Base + offset;
        return 1;
    case 2:
        // Origin 0 makes the offset count from the entry's start.
        return m_Library->Seek(m_Handle, offset, 0) == offset ? 1 : 0;
    default:
        return 0;
    }
}
