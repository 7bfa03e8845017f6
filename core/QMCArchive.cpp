// The big-endian archive reader and writer.
#include "core/QMCArchive.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/QMCByteOrder.h"
#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "platform/files.h"

namespace {

// Size of the reader's chunk buffer and the writer's collecting buffer; a single request of this
// size or more goes straight to the file.
constexpr std::int32_t kBufferSize = 4096;

}  // namespace

// ---------------------------------------------------------------------------
// QMCCellGridData

QMCCellGridData::QMCCellGridData(const QMCCellGridData& other)
    : QMCObject(other),
      m_Origin(other.m_Origin),
      m_Size(other.m_Size),
      m_LineCount(other.m_LineCount),
      m_CellSize(other.m_CellSize),
      m_CellCount(other.m_CellCount),
      m_Order(other.m_Order) {
    // The cells are copied only when the source has an array and allocation succeeds; otherwise
    // m_Cells stays null while m_CellCount keeps the source's count.
    if (other.m_Cells && AllocateCells())
        std::memcpy(m_Cells, other.m_Cells, sizeof(std::uint32_t) * m_CellCount);
}

QMCCellGridData& QMCCellGridData::operator=(const QMCCellGridData& other) {
    // Without this check FreeCells would delete the source's own cells before they are copied.
    if (this == &other) return *this;
    QMCObject::operator=(other);
    m_Origin = other.m_Origin;
    m_Size = other.m_Size;
    m_LineCount = other.m_LineCount;
    m_CellSize = other.m_CellSize;
    m_CellCount = other.m_CellCount;
    m_Order = other.m_Order;
    FreeCells();
    if (other.m_Cells && AllocateCells())
        std::memcpy(m_Cells, other.m_Cells, sizeof(std::uint32_t) * m_CellCount);
    return *this;
}

QMCCellGridData::~QMCCellGridData() { FreeCells(); }

// Frees any old array first; the new cells are zeroed, and a count of 0 or a failed nothrow
// allocation returns 0 with no array.
QMCFlag QMCCellGridData::AllocateCells() {
    FreeCells();
    if (m_CellCount == 0) return 0;
    m_Cells = new (std::nothrow) std::uint32_t[m_CellCount]();
    return m_Cells ? 1 : 0;
}

void QMCCellGridData::FreeCells() {
    delete[] m_Cells;
    m_Cells = nullptr;
}

// ---------------------------------------------------------------------------
// QMCArchive

QMCArchive::QMCArchive(const void* base, std::uint32_t size)
    : m_Size(base ? size : 0), m_Memory(1), m_Base(static_cast<const std::uint8_t*>(base)) {}

// The handle is taken over: the destructor closes it. Seek and Tell work relative to baseOffset,
// while m_FilePosition holds the absolute offset.
QMCArchive::QMCArchive(plat::HFILE file, std::int32_t baseOffset) : m_FileBase(baseOffset), m_File(file) {
    m_FilePosition = baseOffset;
    if (m_File == plat::HFILE_ERROR) {
        PW_DEBUG(PageData, "archive: given no open file");
        m_Failed = true;
    }
}

QMCArchive::QMCArchive(std::int32_t baseOffset, const char* fileName) : m_FileBase(baseOffset) {
    plat::OFSTRUCT ofs;
    // Opened read-only and shared; when opening fails the archive is marked failed, so every later
    // read delivers nothing.
    m_File = plat::OpenFile(fileName, &ofs, plat::OF_READ | plat::OF_SHARE_DENY_NONE);
    m_FilePosition = baseOffset;
    if (m_File == plat::HFILE_ERROR) {
        PW_DEBUG(PageData, "archive: cannot open %s", fileName != nullptr ? fileName : "(no name)");
        m_Failed = true;
    }
}

QMCArchive::~QMCArchive() {
    if (m_File != plat::HFILE_ERROR) plat::_lclose(m_File);
    delete[] m_Buffer;
}

QMCFlag QMCArchive::IsOpen() const { return (m_Memory ? m_Base != nullptr : m_File != plat::HFILE_ERROR) ? 1 : 0; }

// A failure is cleared only while the source is still open.
void QMCArchive::ClearState() { m_Failed = !IsOpen(); }

// Only the target is recorded: the file pointer is moved by Take when data is next needed. In
// memory no bound is checked, and a position past the end makes the next read come up short.
QMCArchive& QMCArchive::Seek(std::int32_t position) {
    if (m_Memory) {
        m_Position = static_cast<std::uint32_t>(position);
        return *this;
    }
    std::int64_t target = static_cast<std::int64_t>(m_FileBase) + position;
    // A target before the file's start marks the archive failed and leaves the position where it
    // was.
    if (target < 0) {
        PW_DEBUG(PageData, "archive: seek to %d before the file's start", static_cast<int>(position));
        m_Failed = true;
        return *this;
    }
    m_FilePosition = target;
    return *this;
}

std::int32_t QMCArchive::Tell() const {
    if (m_Memory) return static_cast<std::int32_t>(m_Position);
    // Relative to the base offset: with base 100 and absolute position 130, Tell gives 30.
    return static_cast<std::int32_t>(m_FilePosition - m_FileBase);
}

std::int64_t QMCArchive::FileSize() const {
    if (m_File == plat::HFILE_ERROR) return 0;
    plat::DWORD high = 0;
    plat::DWORD low = plat::GetFileSize(m_File, &high);
    // INVALID_FILE_SIZE with a zero high word is the error return, so it is reported as size 0.
    if (low == plat::INVALID_FILE_SIZE && high == 0) return 0;
    return (static_cast<std::int64_t>(high) << 32) | low;
}

// Clamped to 32 bits; ReadGrid uses this to refuse cell counts the data cannot hold.
std::uint32_t QMCArchive::Remaining() const {
    if (m_Memory) return m_Position < m_Size ? m_Size - m_Position : 0;
    std::int64_t left = FileSize() - m_FilePosition;
    if (left <= 0) return 0;
    return left > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(left);
}

// Returns how many bytes were delivered, possibly fewer than asked; it does not mark failure
// itself, leaving that to callers through ShortRead. Once failed, it delivers nothing.
std::int32_t QMCArchive::Take(void* buffer, std::int32_t count) {
    if (m_Failed || count <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (m_Memory) {
        std::uint32_t left = m_Position < m_Size ? m_Size - m_Position : 0;
        std::uint32_t n = static_cast<std::uint32_t>(count) < left ? static_cast<std::uint32_t>(count) : left;
        if (n) std::memcpy(out, m_Base + m_Position, n);
        m_Position += n;
        return static_cast<std::int32_t>(n);
    }
    if (m_File == plat::HFILE_ERROR) return 0;
    // The buffer is made on first use; if that allocation fails, every read goes straight to the
    // file.
    if (!m_Buffer) m_Buffer = new (std::nothrow) std::uint8_t[kBufferSize];
    std::int32_t done = 0;
    while (done < count) {
        std::int64_t inBuffer = m_FilePosition - m_BufferStart;
        // Serves from the buffer when the position lies inside it: with 4096 bytes buffered from
        // 8192, a 16-byte read at 12280 takes 8 bytes here, then refills from 12288 for the rest.
        if (m_Buffer && inBuffer >= 0 && inBuffer < m_BufferLength) {
            std::int32_t n = static_cast<std::int32_t>(
                std::min<std::int64_t>(count - done, m_BufferLength - inBuffer));
            std::memcpy(out + done, m_Buffer + inBuffer, static_cast<size_t>(n));
            done += n;
            m_FilePosition += n;
            continue;
        }
        // _llseek takes a signed 32-bit offset, so positions above 0x7FFFFFFF cannot be reached
        // and end the read.
        if (m_FilePosition > 0x7FFFFFFF ||
            plat::_llseek(m_File, static_cast<plat::LONG>(m_FilePosition), plat::FILE_BEGIN) != m_FilePosition)
            break;
        if (!m_Buffer || count - done >= kBufferSize) {
            // Large reads go straight to the destination.
            plat::LONG n = plat::_hread(m_File, out + done, count - done);
            if (n <= 0) break;
            done += n;
            m_FilePosition += n;
            continue;
        }
        // After a refill the loop copies from the buffer; at end of file or on error the length is
        // set to 0, so old data is not served again.
        plat::LONG n = plat::_hread(m_File, m_Buffer, kBufferSize);
        m_BufferStart = m_FilePosition;
        m_BufferLength = n > 0 ? n : 0;
        if (n <= 0) break;
    }
    return done;
}

// Only the first failure is logged; the flag stays set, so every later read delivers nothing.
void QMCArchive::ShortRead(std::int32_t count) {
    if (!m_Failed)
        PW_DEBUG(PageData, "archive: read of %d bytes cut short at offset %d", static_cast<int>(count),
                 static_cast<int>(Tell()));
    m_Failed = true;
}

QMCArchive& QMCArchive::Read(void* buffer, std::int32_t count) {
    // m_LastCount records the bytes actually delivered, even when the read came up short.
    m_LastCount = Take(buffer, count);
    if (count > 0 && m_LastCount < count) ShortRead(count);
    return *this;
}

QMCArchive& QMCArchive::ReadByte(std::uint8_t& value) {
    std::uint8_t b;
    if (Take(&b, 1) == 1) value = b;
    else ShortRead(1);
    return *this;
}

QMCArchive& QMCArchive::ReadByte(std::int8_t& value) {
    std::uint8_t b;
    if (Take(&b, 1) == 1) value = static_cast<std::int8_t>(b);
    else ShortRead(1);
    return *this;
}

// Each multi-byte reader takes all its bytes or none, so that a value cut
// short by the end of the data leaves the destination unchanged.
QMCArchive& QMCArchive::ReadUInt16(std::uint16_t& value) {
    std::uint8_t b[2];
    if (Take(b, 2) == 2) value = QMCByteOrder::ReadBE16(b);
    else ShortRead(2);
    return *this;
}

QMCArchive& QMCArchive::ReadInt16(std::int16_t& value) {
    std::uint16_t v;
    // The state is captured first because on failure v is never written; value is assigned only
    // when the archive was good before the read and after it.
    bool ok = !m_Failed;
    ReadUInt16(v);
    if (ok && !m_Failed) value = static_cast<std::int16_t>(v);
    return *this;
}

QMCArchive& QMCArchive::ReadUInt32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (Take(b, 4) == 4) value = QMCByteOrder::ReadBE32(b);
    else ShortRead(4);
    return *this;
}

QMCArchive& QMCArchive::ReadInt32(std::int32_t& value) {
    std::uint32_t v;
    bool ok = !m_Failed;
    ReadUInt32(v);
    if (ok && !m_Failed) value = static_cast<std::int32_t>(v);
    return *this;
}

QMCArchive& QMCArchive::ReadInt64(std::int64_t& value) {
    std::uint8_t b[8];
    if (Take(b, 8) == 8) value = static_cast<std::int64_t>(QMCByteOrder::ReadBE64(b));
    else ShortRead(8);
    return *this;
}

// The eight bytes are taken as the double's bit pattern, not converted, matching
// WriteInt64(double).
QMCArchive& QMCArchive::ReadInt64(double& value) {
    std::int64_t bits;
    bool ok = !m_Failed;
    ReadInt64(bits);
    if (ok && !m_Failed) std::memcpy(&value, &bits, sizeof value);
    return *this;
}

QMCArchive& QMCArchive::ReadString(QMCOwnedString& value) {
    std::int16_t length = 0;
    bool ok = !m_Failed;
    ReadInt16(length);
    if (!ok || m_Failed) return *this;
    // A zero or negative stored length reads as an empty string, with nothing consumed past the
    // prefix.
    if (length <= 0) {
        value.Empty();
        return *this;
    }
    // Fault mended: read into a fixed buffer of 512 bytes, a stored length
    // past 511 overran it. The whole stored length is read, so that a long
    // string neither overruns anything nor leaves the position inside it; a
    // string cut short by the data's end reads as empty and fails the archive.
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    // The buffer is one byte longer and zero-filled, so the text always ends in a NUL.
    if (Take(text.data(), length) != length) {
        ShortRead(length);
        value.Empty();
        return *this;
    }
    value.Assign(text.data());
    return *this;
}

QMCArchive& QMCArchive::ReadRect(std::int16_t& left, std::int16_t& top, std::int16_t& right, std::int16_t& bottom) {
    // Chained reads: after a failure each later read leaves its target unchanged.
    return ReadInt16(left).ReadInt16(top).ReadInt16(right).ReadInt16(bottom);
}

QMCArchive& QMCArchive::ReadPoint(std::int16_t& x, std::int16_t& y) { return ReadInt16(x).ReadInt16(y); }

QMCArchive& QMCArchive::ReadSize(std::int16_t& width, std::int16_t& height) {
    return ReadInt16(width).ReadInt16(height);
}

QMCArchive& QMCArchive::ReadColour(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
    return ReadByte(red).ReadByte(green).ReadByte(blue);
}

QMCArchive& QMCArchive::ReadGrid(QMCCellGridData& grid) {
    // Fields are read in the order WriteGrid writes them: origin, size, line count, cell size,
    // cell count, order, then the cells.
    ReadPoint(grid.m_Origin);
    ReadSize(grid.m_Size);
    ReadUInt16(grid.m_LineCount);
    ReadInt16(grid.m_CellSize);
    ReadUInt16(grid.m_CellCount);
    ReadInt16(grid.m_Order);
    if (m_Failed) {
        grid.FreeCells();
        grid.m_CellCount = 0;
        return *this;
    }
    // At most 65535 cells of 4 bytes, 262140 bytes, which fits the signed type.
    std::int32_t bytes = static_cast<std::int32_t>(grid.m_CellCount) * 4;
    // Cells the data cannot hold are refused before anything is allocated.
    if (static_cast<std::uint32_t>(bytes) > Remaining()) {
        ShortRead(bytes);
        grid.FreeCells();
        grid.m_CellCount = 0;
        return *this;
    }
    if (grid.AllocateCells()) {
        // The cells are stored least significant byte first.
        auto* raw = reinterpret_cast<std::uint8_t*>(grid.m_Cells);
        Read(raw, bytes);
        if (m_Failed) {
            grid.FreeCells();
            grid.m_CellCount = 0;
            return *this;
        }
        // The conversion works in place because each cell reads only its own four bytes before
        // overwriting them.
        const std::span<const std::uint8_t> cells(raw, static_cast<std::size_t>(bytes));
        for (std::uint16_t i = 0; i < grid.m_CellCount; ++i) grid.m_Cells[i] = QMCByteOrder::ReadLE32(cells, 4u * i);
    } else {
        // Allocation failed: the cell bytes are skipped so the next field is read from the right
        // place, and the count drops to 0 to match the missing array.
        Seek(Tell() + bytes);
        grid.m_CellCount = 0;
    }
    return *this;
}

QMCArchive& operator>>(QMCArchive& archive, std::uint8_t& value) { return archive.ReadByte(value); }

QMCArchive& operator>>(QMCArchive& archive, QMCColour& colour) { return archive.ReadColour(colour); }

QMCOutArchive& operator<<(QMCOutArchive& archive, const QMCColour& colour) { return archive.WriteColour(colour); }

// ---------------------------------------------------------------------------
// QMCOutArchive

QMCOutArchive::QMCOutArchive(const char* fileName) : m_FileName(fileName) {
    plat::OFSTRUCT ofs;
    // OF_CREATE creates the file or truncates an existing one to zero length.
    m_File = plat::OpenFile(fileName, &ofs, plat::OF_CREATE | plat::OF_WRITE);
    if (m_File == plat::HFILE_ERROR) {
        PW_DEBUG(PageData, "archive: cannot create %s", fileName != nullptr ? fileName : "(no name)");
        // On failure no buffer is made, and Write ignores every call because the handle is
        // invalid.
        OhNoItsAnError(1136, fileName ? fileName : "");
        return;
    }
    // If this allocation fails, every write goes straight to the file.
    m_Buffer = new (std::nothrow) std::uint8_t[kBufferSize];
}

QMCOutArchive::~QMCOutArchive() {
    // Close runs before the buffer is freed because its Flush reads the buffer.
    Close();
    delete[] m_Buffer;
}

// Returns 1 only if no write failed at any point; the handle is then invalidated, so a second
// Close, such as the destructor's, returns 0 without writing.
QMCFlag QMCOutArchive::Close() {
    if (m_File == plat::HFILE_ERROR) return 0;
    Flush();
    QMCFlag good = m_Failed ? 0 : 1;
    plat::_lclose(m_File);
    m_File = plat::HFILE_ERROR;
    return good;
}

void QMCOutArchive::Flush() {
    if (m_File == plat::HFILE_ERROR || m_BufferLength == 0) return;
    if (plat::_hwrite(m_File, reinterpret_cast<const char*>(m_Buffer), m_BufferLength) != m_BufferLength) {
        PW_DEBUG(PageData, "archive: writing %d bytes to %s failed", static_cast<int>(m_BufferLength),
                 m_FileName.CStr());
        m_Failed = true;
    }
    // The length is reset even after a failed write, so those bytes are dropped rather than
    // retried, and m_Failed stays set.
    m_BufferLength = 0;
}

QMCOutArchive& QMCOutArchive::Write(const void* buffer, std::int32_t count) {
    if (m_File == plat::HFILE_ERROR || count <= 0 || !buffer) return *this;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    // Buffered bytes are flushed first so a large direct write lands after them in file order; a
    // write of exactly 4096 bytes goes direct.
    if (!m_Buffer || count >= kBufferSize) {
        Flush();
        if (plat::_hwrite(m_File, reinterpret_cast<const char*>(in), count) != count) {
            PW_DEBUG(PageData, "archive: writing %d bytes to %s failed", static_cast<int>(count), m_FileName.CStr());
            m_Failed = true;
        }
        return *this;
    }
    // With 4000 bytes buffered, a 100-byte write first flushes the 4000, then buffers the 100.
    if (m_BufferLength + count > kBufferSize) Flush();
    std::memcpy(m_Buffer + m_BufferLength, in, static_cast<size_t>(count));
    m_BufferLength += count;
    return *this;
}

QMCOutArchive& QMCOutArchive::WriteByte(std::uint8_t value) { return Write(&value, 1); }

QMCOutArchive& QMCOutArchive::WriteUInt16(std::uint16_t value) {
    std::uint8_t b[2];
    QMCByteOrder::WriteBE16(b, 0, value);
    return Write(b, 2);
}

QMCOutArchive& QMCOutArchive::WriteInt16(std::int16_t value) { return WriteUInt16(static_cast<std::uint16_t>(value)); }

QMCOutArchive& QMCOutArchive::WriteUInt32(std::uint32_t value) {
    std::uint8_t b[4];
    QMCByteOrder::WriteBE32(b, 0, value);
    return Write(b, 4);
}

QMCOutArchive& QMCOutArchive::WriteInt32(std::int32_t value) { return WriteUInt32(static_cast<std::uint32_t>(value)); }

QMCOutArchive& QMCOutArchive::WriteInt64(std::int64_t value) {
    std::uint8_t b[8];
    QMCByteOrder::WriteBE64(b, 0, static_cast<std::uint64_t>(value));
    return Write(b, 8);
}

QMCOutArchive& QMCOutArchive::WriteInt64(double value) {
    std::int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteInt64(bits);
}

QMCOutArchive& QMCOutArchive::WriteString(const char* value) {
    size_t length = value ? std::strlen(value) : 0;
    // Capped at 0x7FFF, the largest positive 16-bit value, so the prefix is never negative and
    // always matches the bytes written; longer strings are cut short.
    if (length > 0x7FFF) length = 0x7FFF;
    WriteInt16(static_cast<std::int16_t>(length));
    if (length >= 1) Write(value, static_cast<std::int32_t>(length));
    return *this;
}

QMCOutArchive& QMCOutArchive::WriteString(const QMCBaseString& value) {
    std::int32_t length = value.GetData() ? value.GetLength() : 0;
    if (length > 0x7FFF) length = 0x7FFF;
    // A negative length from the string is written as 0, which ReadString reads back as empty.
    if (length < 0) length = 0;
    WriteInt16(static_cast<std::int16_t>(length));
    if (length >= 1) Write(value.GetData(), length);
    return *this;
}

QMCOutArchive& QMCOutArchive::WriteRect(std::int16_t left, std::int16_t top, std::int16_t right,
                                        std::int16_t bottom) {
    return WriteInt16(left).WriteInt16(top).WriteInt16(right).WriteInt16(bottom);
}

QMCOutArchive& QMCOutArchive::WritePoint(std::int16_t x, std::int16_t y) { return WriteInt16(x).WriteInt16(y); }

QMCOutArchive& QMCOutArchive::WriteSize(std::int16_t width, std::int16_t height) {
    return WriteInt16(width).WriteInt16(height);
}

QMCOutArchive& QMCOutArchive::WriteColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return WriteByte(red).WriteByte(green).WriteByte(blue);
}

QMCOutArchive& QMCOutArchive::WriteGrid(const QMCCellGridData& grid) {
    WritePoint(grid.m_Origin);
    WriteSize(grid.m_Size);
    WriteUInt16(grid.m_LineCount);
    WriteInt16(grid.m_CellSize);
    // A grid without a cell array is written with count 0, so the reader expects no cell bytes
    // even when m_CellCount is nonzero.
    std::uint16_t count = grid.m_Cells ? grid.m_CellCount : 0;
    WriteUInt16(count);
    WriteInt16(grid.m_Order);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t b[4];
        // Cells are written least significant byte first, unlike every other field, matching
        // ReadGrid's conversion.
        QMCByteOrder::WriteLE32(b, 0, grid.m_Cells[i]);
        Write(b, 4);
    }
    return *this;
}
