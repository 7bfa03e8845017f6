// A dBase table (.DBF) with its optional memo file (.FPT).
//
// Layout on disk: a 32-byte header (the version byte, the date of the last
// update with a 0-based month, the record count, header and record lengths),
// one 32-byte descriptor per field, the byte 0x0D, then fixed-length records
// (a deletion byte and the fields), and 0x1A behind the last record after an
// append. Every call answers a 16-bit status code (QMCDbfErrors.h).
//
// Tables other programs made are left as they came: the header (version
// byte included) is written only after a change, or when its record count
// must be mended.
//
// Several processes may share a table: every change holds the table file's
// advisory lock, and first takes the record count as the file now has it.
//
// Keeping a table whole when the program dies mid-operation:
// - Append writes the new record (with the end byte behind it) before the
//   header's count.
// - On open the number of complete records in the file is the record count,
//   whatever the header says, so a count that was not yet (or never) saved
//   loses no row, and a half-written record is left out. A file that holds
//   fewer records than its header counts lost its end some other way: it
//   is read as far as it goes, and its header is not mended by a close.
// - Delete and record updates wider than one byte first save the bytes they
//   are about to change in a rollback journal beside the table (synced to the
//   disk), change the table in place, sync it and remove the journal. A
//   table found with a whole journal beside it is put back from it.
// - Create builds the new file beside the table under a unique name and
//   renames it over the table, so the table is either the old one or the new.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbase/QMCDbfErrors.h"
#include "dbase/QMCDbfStream.h"

class QMCDbfRecord;

// A memo value loaded from the memo file for one M or G field.
class QMCDbfMemo {
public:
    // 1 text, 2 picture.
    std::int32_t GetKind() const { return m_Kind; }
    // The loaded bytes: for text the 8-byte value header (kind and length)
    // followed by the text; for a picture the data from its 0xCFD0 mark on.
    const std::uint8_t* GetData() const { return m_Data.data(); }
    // Number of meaningful bytes at GetData.
    std::uint32_t GetLength() const { return m_Length; }
    // Allocated size, a whole number of memo blocks (the rest is zero).
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_Data.size()); }

private:
    friend class QMCDbfTable;
    std::int32_t m_Kind = 0;
    std::uint32_t m_Length = 0;
    std::vector<std::uint8_t> m_Data;
};

class QMCDbfTable {
public:
    static constexpr std::uint32_t kHeaderSize = 32;
    static constexpr std::uint32_t kDescriptorSize = 32;
    static constexpr std::uint8_t kTerminator = 0x0D;
    static constexpr std::uint8_t kEndOfFile = 0x1A;

    QMCDbfTable();
    // Opens (mode 1: open when present, else create) or creates the table.
    QMCDbfTable(const char* path, const char* spec, std::uint32_t bufferSize, int mode);
    ~QMCDbfTable();
    QMCDbfTable(const QMCDbfTable&) = delete;
    QMCDbfTable& operator=(const QMCDbfTable&) = delete;

    // spec: items NAME:TypeWidth joined by '|' ("NAME:C20|AGE:N3|PRICE:N10.2").
    std::uint16_t Open(const char* path, const char* spec, std::uint32_t bufferSize, int mode);
    // names and types may be null, or hold null entries (defaults apply).
    std::uint16_t Create(const char* path, int count, const char* const* names,
                         const char* const* types, std::uint32_t bufferSize, int mode);
    std::uint16_t Close(bool flush = true);
    // Closes the table without writing to it: a table its caller refuses is
    // left exactly as it was found (a record count its header lacks is not
    // mended either).
    void CloseUntouched();

    std::uint16_t GoTo(std::uint32_t record);
    std::uint16_t Skip(std::int32_t delta);
    std::uint16_t GoTop() { return GoTo(1); }
    std::uint32_t GetRecordCount() const { return m_RecordCount; }
    std::uint32_t GetCurrentRecord() const { return m_CurrentRecord; }

    // Appends the record and counts it in the header. The first append of
    // a run asks whether the file may be written and takes the lock and the
    // header as they stand; the lock (and that answer) is then kept for the
    // appends that follow, until any other change of a table, the opening of
    // one, the close, or EndAppendRuns.
    std::uint16_t Append(QMCDbfRecord& record);
    // Ends every run of appends in this process, giving up their locks. The
    // program calls it before it waits for messages, so a run never keeps
    // another process waiting.
    static void EndAppendRuns();
    std::uint16_t Delete();
    std::uint16_t ReadCurrent(QMCDbfRecord& record);
    std::uint16_t WriteCurrent(QMCDbfRecord& record);
    std::uint16_t WriteHeader();
    // Loads the memo of field (an M or G field) named by recordBuffer.
    std::uint16_t ReadMemo(int field, const std::uint8_t* recordBuffer);

    // "OK" for 0; any other code is looked up in the program's string
    // table, and reads "Unknown Error" when it has no such string (the
    // title's table has none for the engine's codes). The text stays until
    // the next call. The engine's own wording of a code is QMCDbfErrorText.
    static const char* ErrorText(std::uint16_t code);
    static std::uint16_t MapSystemError(std::uint32_t systemError) {
        return QMCDbfMapSystemError(systemError);
    }

    // Counters over a table of a key text field 0 and a number field 1: the
    // key is searched without regard to case unless exactMatch is set; a
    // missing key gets a new record.
    std::uint16_t SetCounter(const char* key, std::int32_t value, bool exactMatch = false);
    std::uint16_t GetCounter(const char* key, std::int32_t& value, bool exactMatch = false);
    std::uint16_t AddToCounter(const char* key, std::int32_t delta, bool exactMatch = false);

    // State and schema.
    bool IsOpen() const { return m_Open; }
    // Opened read-only (the file could not be opened for writing then).
    bool IsReadOnly() const { return m_Stream.IsReadOnly(); }
    // The table may be changed now: it was opened for writing and its file's
    // permissions still allow it. Every change (every run of appends) is
    // refused while it may not (a file made read-only after the open is not
    // written either).
    bool IsWritable() const { return m_Stream.IsWritable(); }
    // The table's file may be written now, whatever it was opened as (one
    // opened read-only may have been made writable since).
    bool IsFileWritable() const { return QMCDbfFileStream::CanWrite(m_Stream.GetName()); }
    bool HasMemo() const { return m_MemoStream.IsOpen(); }
    // What went wrong, in words, when the last failing call gave `code` for
    // a reason its code does not tell (which part of the header or of the
    // field descriptors is damaged, or that the header could not be
    // written); empty otherwise.
    const std::string& GetProblem(std::uint16_t code) const;
    // How the table's fields differ from those the spec makes (names without
    // regard to case, types, widths and decimals, in order, and their
    // number); empty when they are the same.
    std::string LayoutDifference(const char* spec) const;
    // The table's standing code: set when the table could not be opened or
    // created (then every call answers it); 0 otherwise.
    std::uint16_t GetError() const { return m_Error; }
    // The code of the most recent call.
    std::uint16_t GetLastCode() const { return m_LastCode; }
    std::uint16_t GetFieldCount() const { return m_FieldCount; }
    std::uint16_t GetHeaderLength() const { return m_HeaderLength; }
    std::uint16_t GetRecordLength() const { return m_RecordLength; }
    std::uint8_t GetVersion() const { return m_Version; }
    std::uint8_t GetYear() const { return m_Year; }
    std::uint8_t GetMonth() const { return m_Month; }
    std::uint8_t GetDay() const { return m_Day; }
    std::uint32_t GetMemoBlockSize() const { return m_MemoBlockSize; }
    std::uint32_t GetMemoNextBlock() const { return m_MemoNextBlock; }
    // The header counts more records than the file holds whole.
    bool IsShorterThanHeader() const { return m_ShorterThanHeader; }
    const std::string& GetFileName() const { return m_Stream.GetName(); }

    // The 32-byte descriptor of a field (null for a bad number).
    const std::uint8_t* GetDescriptor(int field) const;
    std::string GetFieldName(int field) const;
    char GetFieldType(int field) const;
    std::uint8_t GetFieldWidth(int field) const;
    std::uint8_t GetFieldDecimals(int field) const;
    // Place of the field inside a record (the first field is at 1).
    std::uint32_t GetFieldOffset(int field) const;
    // -1 when no field has the name (compared without regard to case).
    int FindField(const char* name) const;
    const QMCDbfMemo* GetMemo(int field) const;

    // Reads count whole records from record number first (1-based).
    std::uint16_t ReadRecords(std::uint32_t first, std::uint32_t count, std::uint8_t* out);

    // Moves a header's date (year - 1900, month 0..11, day) to today, unless
    // the date it holds is later (a clock set back).
    static void DateToday(std::uint8_t& year, std::uint8_t& month, std::uint8_t& day);

private:
    std::uint16_t OpenExisting(const char* path, std::uint32_t bufferSize);
    std::uint16_t ParseDescriptors();
    void OpenMemo(const char* path);
    void BuildHeader(std::uint8_t header[kHeaderSize], std::uint32_t count) const;
    std::uint64_t RecordOffset(std::uint32_t record) const {
        return m_HeaderLength + std::uint64_t(record - 1) * m_RecordLength;
    }
    std::uint16_t Result(std::uint16_t code) {
        m_LastCode = code;
        if (code != m_ProblemCode) m_Problem.clear();
        return code;
    }
    // Fails with code for the reason given (see GetProblem).
    std::uint16_t Problem(std::uint16_t code, std::string text) {
        m_ProblemCode = code;
        m_Problem = std::move(text);
        return code;
    }
    // The standing code when the table cannot work, else 0.
    std::uint16_t Usable() const;
    // The number of whole records a file of length bytes holds, given the
    // count its header states.
    std::uint32_t CountRecords(std::uint32_t stated, std::uint64_t length);
    // Starts a change: takes the lock (on the file the table's name leads to
    // now), puts back a change another process left unfinished, and takes
    // the header and record count as they stand in the file.
    std::uint16_t BeginChange();
    void EndChange() { m_Stream.Unlock(); }
    // Gives up the lock a run of appends kept.
    void EndAppendRun();
    // Takes back a row whose append failed (written from offset at), and
    // ends the run of appends.
    void UndoAppend(std::uint64_t at);
    std::uint16_t Refresh();
    // Writes the header (count, lengths, today's date) without locking.
    std::uint16_t StoreHeader();
    // The header's date is today's.
    bool IsDatedToday() const;
    // Saves the bytes [offset, offset + size) of each range in the journal;
    // then the caller may change them.
    struct Saved {
        std::uint64_t offset;
        const std::uint8_t* data;
        std::uint32_t size;
    };
    std::uint16_t WriteJournal(std::uint64_t fileLength, const Saved* saved, int count);
    // Syncs the changed table and removes the journal; on failure (a failed
    // change) the table is put back from the journal.
    std::uint16_t FinishChange(std::uint16_t rc);
    void Reset();

    std::uint16_t m_Error = 0;
    std::uint16_t m_LastCode = 0;
    std::uint16_t m_ProblemCode = 0;
    std::string m_Problem;
    QMCDbfFileStream m_Stream;
    QMCDbfFileStream m_MemoStream;
    std::uint32_t m_MemoBlockSize = 0;
    std::uint32_t m_MemoNextBlock = 0;
    std::uint8_t m_Version = 0;
    std::uint8_t m_Year = 0;
    std::uint8_t m_Month = 0;
    std::uint8_t m_Day = 0;
    std::uint32_t m_CurrentRecord = 0;
    std::uint32_t m_RecordCount = 0;
    std::uint16_t m_HeaderLength = 0;
    std::uint16_t m_RecordLength = 0;
    std::uint16_t m_FieldCount = 0;
    bool m_Open = false;
    // The header's record count differs from the records the file holds.
    bool m_HeaderStale = false;
    bool m_ShorterThanHeader = false;
    bool m_AppendRun = false;  // the lock is kept since an append, for the appends that follow
    std::uint32_t m_BufferSize = 0;
    // The descriptors and the terminator as one block (header length - 32).
    std::vector<std::uint8_t> m_Descriptors;
    // The header as last read or written (bytes 12-31 are kept as found).
    std::uint8_t m_Header[kHeaderSize] = {};
    std::vector<std::uint32_t> m_FieldOffsets;
    std::vector<std::unique_ptr<QMCDbfMemo>> m_Memos;
    std::vector<std::uint8_t> m_Scratch;
};
