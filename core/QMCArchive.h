// The big-endian archive: QMCArchive reads the title's binary encodings
// (most significant byte first) from a memory block or from a file starting
// at a base offset; QMCOutArchive writes them to a new file.
//
// Encodings: byte; 16-, 32- and 64-bit integers; a string is a signed 16-bit
// length L and L bytes (L <= 0: empty); rectangle, point and size are signed
// 16-bit fields; a colour is red, green, blue bytes; type ids are 16-bit; a
// cell grid is its 16-bit header fields followed by raw 32-bit cells.
//
// Failure: a read that runs out of data delivers no bytes (the destination
// keeps its value) and sets the fail state, which stays set; every later read
// then delivers nothing. Callers that need to know test Fail() (or the
// archive as a truth value).
#pragma once

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCArchive;
class QMCOutArchive;

// The stored part of a cell grid (the run-coded hit mask): the fields that
// QMCArchive::ReadGrid fills and QMCOutArchive::WriteGrid writes. The display
// layer's QMCCellGrid derives from it and adds its own operations.
class QMCCellGridData : public QMCObject {
public:
    QMCCellGridData() = default;
    QMCCellGridData(const QMCCellGridData& other);
    QMCCellGridData& operator=(const QMCCellGridData& other);
    ~QMCCellGridData() override;

    // Frees the old cells and allocates m_CellCount zeroed cells; 1 when the
    // array exists afterwards (an empty grid has no array and answers 0).
    QMCFlag AllocateCells();
    void FreeCells();

    QMCPoint m_Origin;
    QMCSize m_Size;
    std::uint16_t m_LineCount = 0;
    std::int16_t m_CellSize = 2;
    std::uint32_t* m_Cells = nullptr;  // owned
    std::uint16_t m_CellCount = 0;
    std::int16_t m_Order = 1;
};

class QMCArchive {
public:
    // Reads the memory block (not owned; it must outlive the archive).
    QMCArchive(const void* base, std::uint32_t size);
    // Reads an open file from the base offset on; the archive takes over the
    // handle and closes it when destroyed.
    QMCArchive(plat::HFILE file, std::int32_t baseOffset);
    // Opens the named file for reading (no report when it cannot be opened:
    // the caller tests IsOpen and reports its own message).
    QMCArchive(std::int32_t baseOffset, const char* fileName);
    ~QMCArchive();
    QMCArchive(const QMCArchive&) = delete;
    QMCArchive& operator=(const QMCArchive&) = delete;

    // 1 when the archive has a memory block or an open file.
    QMCFlag IsOpen() const;
    // 1 when reads are past the end, the file is not open or a seek failed.
    QMCFlag Fail() const { return m_Failed ? 1 : 0; }
    QMCFlag Good() const { return m_Failed ? 0 : 1; }
    explicit operator bool() const { return !m_Failed; }
    bool operator!() const { return m_Failed; }
    // Clears the fail state.
    void ClearState();

    // Memory: the position becomes the value; file: base offset + value.
    QMCArchive& Seek(std::int32_t position);
    // The position relative to the base (memory: the block position).
    std::int32_t Tell() const;
    // Bytes between the position and the end of the block or file (0 past
    // the end); callers use it to bound counts read from the data.
    std::uint32_t Remaining() const;

    // Raw bytes; on a short read the bytes that were there are copied and
    // the fail state is set. LastCount answers how many came.
    QMCArchive& Read(void* buffer, std::int32_t count);
    std::int32_t LastCount() const { return m_LastCount; }
    QMCArchive& ReadByte(std::uint8_t& value);
    QMCArchive& ReadByte(std::int8_t& value);
    QMCArchive& ReadInt16(std::int16_t& value);
    QMCArchive& ReadUInt16(std::uint16_t& value);
    QMCArchive& ReadInt32(std::int32_t& value);
    QMCArchive& ReadUInt32(std::uint32_t& value);
    // The count in front of every counted list and array.
    QMCArchive& ReadCount(std::int32_t& value) { return ReadInt32(value); }
    QMCArchive& ReadCount(std::uint32_t& value) { return ReadUInt32(value); }
    // High 32 bits, then low 32 bits.
    QMCArchive& ReadInt64(std::int64_t& value);
    QMCArchive& ReadInt64(double& value);
    // A 16-bit length and its bytes; the text ends at a NUL byte within them.
    // A length of 0 or less gives the empty string; a string cut short by the
    // end of the data gives the empty string and sets the fail state.
    QMCArchive& ReadString(QMCOwnedString& value);
    // Geometry as four or two signed 16-bit values.
    QMCArchive& ReadRect(std::int16_t& left, std::int16_t& top, std::int16_t& right, std::int16_t& bottom);
    QMCArchive& ReadPoint(std::int16_t& x, std::int16_t& y);
    QMCArchive& ReadSize(std::int16_t& width, std::int16_t& height);
    QMCArchive& ReadColour(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
    QMCArchive& ReadRect(QMCRect& rect) { return ReadRect(rect.left, rect.top, rect.right, rect.bottom); }
    QMCArchive& ReadPoint(QMCPoint& point) { return ReadPoint(point.x, point.y); }
    QMCArchive& ReadSize(QMCSize& size) { return ReadSize(size.width, size.height); }
    QMCArchive& ReadColour(QMCColour& colour) { return ReadColour(colour.red, colour.green, colour.blue); }
    // Type ids: 16-bit values.
    QMCArchive& ReadPageTypeId(std::int16_t& id) { return ReadInt16(id); }
    QMCArchive& ReadPanelTypeId(std::int16_t& id) { return ReadInt16(id); }
    QMCArchive& ReadObjectTypeId(std::int16_t& id) { return ReadInt16(id); }
    QMCArchive& ReadActionTypeId(std::int16_t& id) { return ReadInt16(id); }
    QMCArchive& ReadEventId(std::int16_t& id) { return ReadInt16(id); }
    // A cell grid: header fields, then count x 4 raw cell bytes. When the
    // cells cannot be allocated (or the data holds fewer), they are skipped
    // and the cell count becomes 0.
    QMCArchive& ReadGrid(QMCCellGridData& grid);

private:
    // Copies up to count bytes; answers the count copied.
    std::int32_t Take(void* buffer, std::int32_t count);
    std::int64_t FileSize() const;
    // Marks the archive failed by a read of `count` bytes cut short; the
    // first failure is told on the page data debug channel.
    void ShortRead(std::int32_t count);

    std::uint32_t m_Size = 0;          // memory block size
    std::uint32_t m_Position = 0;      // memory block position
    QMCFlag m_Memory = 0;              // 1: memory form
    const std::uint8_t* m_Base = nullptr;
    std::int32_t m_FileBase = 0;       // file position of archive position 0
    plat::HFILE m_File = plat::HFILE_ERROR;
    std::int64_t m_FilePosition = 0;   // absolute file position of the next byte
    // File read-ahead: bytes m_BufferStart .. m_BufferStart + m_BufferLength.
    std::uint8_t* m_Buffer = nullptr;
    std::int64_t m_BufferStart = 0;
    std::int32_t m_BufferLength = 0;
    bool m_Failed = false;
    std::int32_t m_LastCount = 0;
};

QMCArchive& operator>>(QMCArchive& archive, std::uint8_t& value);
QMCArchive& operator>>(QMCArchive& archive, QMCColour& colour);

QMCOutArchive& operator<<(QMCOutArchive& archive, const QMCColour& colour);

class QMCOutArchive {
public:
    // Creates (or truncates) the file. When it cannot be opened, message 1136
    // ("Unable to open file %s.") is reported with the name and the archive
    // stays unusable (IsOpen 0, every write ignored).
    explicit QMCOutArchive(const char* fileName);
    ~QMCOutArchive();
    QMCOutArchive(const QMCOutArchive&) = delete;
    QMCOutArchive& operator=(const QMCOutArchive&) = delete;

    QMCFlag IsOpen() const { return m_File != plat::HFILE_ERROR ? 1 : 0; }
    // 1 while every write so far reached the file.
    QMCFlag Good() const { return (IsOpen() && !m_Failed) ? 1 : 0; }
    const QMCString& GetFileName() const { return m_FileName; }
    // Writes what is buffered and closes the file; answers Good().
    QMCFlag Close();

    QMCOutArchive& Write(const void* buffer, std::int32_t count);
    QMCOutArchive& WriteByte(std::uint8_t value);
    QMCOutArchive& WriteInt16(std::int16_t value);
    QMCOutArchive& WriteUInt16(std::uint16_t value);
    QMCOutArchive& WriteInt32(std::int32_t value);
    QMCOutArchive& WriteUInt32(std::uint32_t value);
    QMCOutArchive& WriteCount(std::uint32_t value) { return WriteUInt32(value); }
    QMCOutArchive& WriteInt64(std::int64_t value);
    QMCOutArchive& WriteInt64(double value);
    // The 16-bit length (texts longer than 32767 bytes are cut) and the bytes.
    QMCOutArchive& WriteString(const QMCBaseString& value);
    QMCOutArchive& WriteString(const char* value);
    QMCOutArchive& WriteRect(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
    QMCOutArchive& WritePoint(std::int16_t x, std::int16_t y);
    QMCOutArchive& WriteSize(std::int16_t width, std::int16_t height);
    QMCOutArchive& WriteColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    QMCOutArchive& WriteRect(const QMCRect& r) { return WriteRect(r.left, r.top, r.right, r.bottom); }
    QMCOutArchive& WritePoint(const QMCPoint& p) { return WritePoint(p.x, p.y); }
    QMCOutArchive& WriteSize(const QMCSize& s) { return WriteSize(s.width, s.height); }
    QMCOutArchive& WriteColour(const QMCColour& c) { return WriteColour(c.red, c.green, c.blue); }
    QMCOutArchive& WritePageTypeId(std::int16_t id) { return WriteInt16(id); }
    QMCOutArchive& WritePanelTypeId(std::int16_t id) { return WriteInt16(id); }
    QMCOutArchive& WriteObjectTypeId(std::int16_t id) { return WriteInt16(id); }
    QMCOutArchive& WriteActionTypeId(std::int16_t id) { return WriteInt16(id); }
    QMCOutArchive& WriteEventId(std::int16_t id) { return WriteInt16(id); }
    QMCOutArchive& WriteGrid(const QMCCellGridData& grid);

private:
    void Flush();

    QMCString m_FileName;
    plat::HFILE m_File = plat::HFILE_ERROR;
    std::uint8_t* m_Buffer = nullptr;
    std::int32_t m_BufferLength = 0;
    bool m_Failed = false;
};
