// The packed data library: one file holding many named data files end to
// end, with an index at its end, and the streams that read its entries.
//
// Layout (big-endian): the entries' data; at the index offset the entry
// count (32-bit) and, count times, name (16-bit length + bytes), two kept
// 32-bit values, length (32-bit), offset from the start of the file
// (32-bit); the last 4 bytes of the file hold the index offset. Entry names
// are paths relative to the packing root, sorted without regard to case.
//
// The index is checked against the file: an index offset outside the file
// gives no entries, a count larger than the index can hold is cut to what
// is there, and an entry whose data does not lie inside the data region is
// dropped. Entries are looked up by binary search; an index stored out of
// order is sorted first.
#pragma once

#include <cstdint>
#include <vector>

#include "core/QMCObject.h"
#include "core/QMCStream.h"
#include "core/QMCString.h"
#include "platform/mmio.h"
#include "platform/win_types.h"

class QMCLibrary;

class QMCLibraryEntry : public QMCObject {
public:
    QMCLibraryEntry() = default;
    ~QMCLibraryEntry() override;

    QMCString m_Name;
    std::uint32_t m_Kept1 = 0;  // kept, not used
    std::uint32_t m_Kept2 = 0;  // kept, not used
    std::uint32_t m_Length = 0;
    std::uint32_t m_Offset = 0;  // from the start of the file
    QMCFlag m_Valid = 0;
};

// A stream on one entry, made from a data file name: the packing root (the
// "MungeListPath" setting, else the data path) and one backslash are dropped
// from the front of the name to give the entry name. When the entry exists
// the stream joins the library's open list with the next handle number
// (handles are never reused while the program runs) and is ok.
class QMCLibraryStream : public QMCStream {
public:
    QMCLibraryStream(const char* name, QMCLibrary* library);
    ~QMCLibraryStream() override;
    plat::MMRESULT Descend(plat::MMCKINFO* chunk, const plat::MMCKINFO* parent, plat::UINT flags) override;
    void Ascend(plat::MMCKINFO* chunk) override;
    // The library's multimedia I/O handle.
    plat::HMMIO GetHandle() override;

    // The entry's length (0 without an entry).
    std::uint32_t GetLength() const;
    // 1 when the entry was found.
    QMCFlag IsOpen() const { return m_Entry ? 1 : 0; }
    std::int32_t GetHandleNumber() const { return m_HandleNumber; }
    std::int32_t GetPosition() const { return m_Position; }
    const QMCLibraryEntry* GetEntry() const { return m_Entry; }

protected:
    friend class QMCLibrary;
    QMCLibrary* m_Library = nullptr;
    const QMCLibraryEntry* m_Entry = nullptr;
    std::int32_t m_Position = 0;
    std::int32_t m_HandleNumber = 0;
};

// Reads and seeks within the entry; reads are cut at the entry's end.
class QMCLibraryEntryStream : public QMCLibraryStream {
public:
    QMCLibraryEntryStream(const char* name, QMCLibrary* library);
    ~QMCLibraryEntryStream() override;
    // Bytes delivered; ok when the (shortened) count came.
    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Origin 0 start, 1 current, 2 end of the entry. The new position, or -1
    // without an open file or for a target before the start or beyond the end.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
};

class QMCLibrary : public QMCObject {
public:
    // Opens the file with OpenDataFile (a missing file brings up the open
    // conversation) and reads its index.
    explicit QMCLibrary(const char* fileName);
    ~QMCLibrary() override;
    QMCLibrary(const QMCLibrary&) = delete;
    QMCLibrary& operator=(const QMCLibrary&) = delete;

    // A new entry stream on the named data file: its handle, 0 when there is
    // no such entry.
    virtual std::int32_t Open(const char* name);
    // Bytes delivered, 0 for a handle that is not open.
    virtual std::int32_t Read(std::int32_t handle, void* buffer, std::int32_t count);
    // The new position, -1 for a handle that is not open.
    virtual std::int32_t Seek(std::int32_t handle, std::int32_t offset, std::int32_t origin);
    virtual QMCLibraryStream* FindStream(std::int32_t handle);
    // 1 when the handle was open: the stream is removed and deleted.
    virtual QMCFlag Close(std::int32_t handle);

    // The entry of that name (without regard to case), or null.
    const QMCLibraryEntry* FindEntry(const char* name) const;
    QMCFlag IsOpen() const { return m_Open; }
    const QMCString& GetFileName() const { return m_FileName; }
    std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    const QMCLibraryEntry* GetEntry(std::int32_t index) const;
    std::uint32_t GetTotalLength() const { return m_TotalLength; }
    plat::HFILE GetFile() const { return m_File; }
    plat::HMMIO GetMmioHandle() const { return m_Mmio; }
    std::int32_t GetOpenStreamCount() const { return static_cast<std::int32_t>(m_OpenStreams.size()); }

    // The library the main frame opened at start-up (QMCPicsSource kind 2
    // reads through it). The application layer installs the accessor.
    using Accessor = QMCLibrary* (*)();
    static void SetResourceFileAccessor(Accessor accessor);
    static QMCLibrary* GetResourceFile();

private:
    friend class QMCLibraryStream;
    void ReadIndex(plat::HFILE file);
    void AddStream(QMCLibraryStream* stream);
    void RemoveStream(QMCLibraryStream* stream);

    QMCString m_FileName;
    std::vector<QMCLibraryEntry*> m_Entries;  // owned, in index order
    std::vector<QMCLibraryEntry*> m_Sorted;   // the same, sorted for look-up
    std::uint32_t m_TotalLength = 0;
    std::vector<QMCLibraryStream*> m_OpenStreams;  // owned
    plat::HFILE m_File = plat::HFILE_ERROR;
    plat::HMMIO m_Mmio = nullptr;
    QMCFlag m_Open = 0;
};

// The source of a PICS animation: kind 0 a data file, kind 1 a "WINPICS"
// resource of the program (by name or by number), kind 2 an entry of the
// main frame's library.
class QMCPicsSource : public QMCObject {
public:
    QMCPicsSource(std::int32_t kind, const char* name);
    QMCPicsSource(std::int32_t kind, plat::WORD resourceId);
    ~QMCPicsSource() override;
    // 1 when exactly count bytes were delivered (a resource read that would
    // run past the resource's end delivers nothing and answers 0).
    QMCFlag Read(void* buffer, std::int32_t count);
    // From the start; 1 when reached.
    QMCFlag Seek(std::int32_t offset);
    QMCFlag IsOpen() const { return m_Open; }

private:
    void OpenResource(plat::LPCSTR name);

    std::int32_t m_Kind = 0;
    QMCFlag m_Open = 0;
    plat::HFILE m_File = plat::HFILE_ERROR;
    plat::HGLOBAL m_Resource = nullptr;
    const std::uint8_t* m_Base = nullptr;
    const std::uint8_t* m_Current = nullptr;
    const std::uint8_t* m_End = nullptr;
    QMCLibrary* m_Library = nullptr;
    std::int32_t m_Handle = 0;
};
