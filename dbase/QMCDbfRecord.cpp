/*
 * Implements the record buffer over a QMCDbfTable: a byte image of one or more records, filled and
 * read field by field through the table's field offsets, widths and types. Each put writes the
 * field's text in place and marks the field as a key, so a later Find compares only the fields
 * that were set, or after Read the first sixteen. Find reads the table in batches, collects the
 * matches and swaps them into the buffer, leaving the table on a match. Nearly every method stores
 * its answer in m_Error through Result. The counter methods of QMCDbfTable at the end are built on
 * Blank, PutString, Find and the typed gets.
 */
#include "dbase/QMCDbfRecord.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dbase/QMCDbfTable.h"

namespace {

// The two field types treated as memos: BlankField fills them with '0' bytes, Find refuses them as
// keys, and GetMemoHandle and PutMemo accept only them.
bool IsMemoType(char type) { return type == 'M' || type == 'G'; }

// Prints a number the way a field of width and decimals holds it; false
// when the value cannot be printed.
bool FormatNumber(double value, int width, int decimals, char* out, std::size_t size, int& length) {
    // NaN and the infinities have no field text.
    if (!std::isfinite(value)) return false;
    if (decimals <= 0) {
        // The value is truncated to an integer.
        if (value >= 1e18 || value <= -1e18) return false;
        length = std::snprintf(out, size, "%*lld", width, static_cast<long long>(value));
    } else {
        // The bound keeps the digits before the point near 300, within the callers' 320-byte
        // buffers for modest decimals.
        if (value >= 1e300 || value <= -1e300) return false;
        // The width is only a minimum: 3.5 with width 6 and 2 decimals gives "  3.50", but 12345.0
        // in width 4 with 2 decimals gives 8 characters, which the callers then check against the
        // field width.
        length = std::snprintf(out, size, "%*.*f", width, decimals, value);
    }
    // A negative answer, or one that did not fit the buffer, counts as failure; length then holds
    // snprintf's count, not what was written.
    return length >= 0 && static_cast<std::size_t>(length) < size;
}

}  // namespace

// ---------------------------------------------------------------- binding

QMCDbfRecord::QMCDbfRecord(QMCDbfTable* table) : m_Table(table) {
    // Without a table the capacity stays 0, so every later Check answers 9576.
    if (table == nullptr) {
        m_Error = DBF_NOT_OPEN;
        return;
    }
    std::uint16_t code = table->GetError();
    // A table that is only empty still gets a usable buffer; any other pending table error is
    // taken over and leaves the record unusable.
    if (code != 0 && code != DBF_NO_RECORDS) {
        m_Error = code;
        return;
    }
    // A closed table, or one whose record length is 0, leaves nothing to buffer.
    m_Length = table->IsOpen() ? table->GetRecordLength() : 0;
    if (m_Length == 0) {
        m_Error = DBF_NO_RECORDS;
        return;
    }
    try {
        // One record of plain blanks, not the typed blank values of Blank; callers that need those
        // call Blank.
        m_Buffer.assign(m_Length, ' ');
    } catch (const std::bad_alloc&) {
        m_Length = 0;
        m_Error = DBF_OUT_OF_MEMORY;
        return;
    }
    // Count and capacity 1 mark the record usable; CheckTable answers 9576 while the capacity is
    // 0.
    m_Count = m_Capacity = 1;
}

// The table and length are taken first so that Copy's length test always passes.
QMCDbfRecord::QMCDbfRecord(const QMCDbfRecord& other) {
    m_Table = other.m_Table;
    m_Length = other.m_Length;
    Copy(other);
}

QMCDbfRecord& QMCDbfRecord::operator=(const QMCDbfRecord& other) {
    // Assignment keeps this record's length: a source of another length is refused by Copy with
    // 9604, and only m_Error changes.
    if (this != &other) Copy(other);
    return *this;
}

QMCDbfRecord::~QMCDbfRecord() = default;

std::uint16_t QMCDbfRecord::Copy(const QMCDbfRecord& other) {
    if (this == &other) return 0;
    // Buffers of different lengths could not share field offsets.
    if (other.m_Length != m_Length) return Result(DBF_FOREIGN_RECORD);
    m_Error = other.m_Error;
    std::memcpy(m_Keys, other.m_Keys, sizeof m_Keys);
    m_KeyCount = other.m_KeyCount;
    m_Table = other.m_Table;
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
    m_SearchOptions = other.m_SearchOptions;
    // The whole buffer goes over, every loaded match included, so count and capacity stay true to
    // it.
    m_Buffer = other.m_Buffer;
    return m_Error;
}

std::uint16_t QMCDbfRecord::CheckTable() const {
    // A record whose construction failed has capacity 0 and is treated as unbound.
    if (m_Table == nullptr || !m_Table->IsOpen() || m_Capacity == 0) return DBF_NOT_OPEN;
    // The table may have been reopened with another layout since the record was bound.
    if (m_Table->GetRecordLength() != m_Length) return DBF_FOREIGN_RECORD;
    return 0;
}

std::uint16_t QMCDbfRecord::Check(int field) const {
    if (std::uint16_t rc = CheckTable()) return rc;
    // Field numbers are 0-based.
    if (field < 0 || field >= m_Table->GetFieldCount()) return DBF_NO_SUCH_FIELD;
    return 0;
}

const std::uint8_t* QMCDbfRecord::GetBufferRecord(std::uint32_t i) const {
    // Only the loaded records are reachable; i equal to the count gives null.
    if (i >= m_Count) return nullptr;
    return m_Buffer.data() + std::size_t(i) * m_Length;
}

// ---------------------------------------------------------------- whole records

std::uint16_t QMCDbfRecord::Read(QMCDbfTable* table) {
    // Reading from another table works only when its record length equals this buffer's; the
    // record stays bound to its own table.
    if (table == nullptr) table = m_Table;
    if (table == nullptr || !table->IsOpen()) return Result(DBF_NOT_OPEN);
    if (table->GetRecordLength() != m_Length || m_Capacity == 0) return Result(DBF_FOREIGN_RECORD);
    if (table->GetRecordCount() == 0) return Result(DBF_NO_RECORDS);
    // The table fills this record's buffer from its current record.
    std::uint16_t rc = table->ReadCurrent(*this);
    if (rc) return Result(rc);
    // Only the first record of a multi-record buffer is replaced, so the count drops to 1 while
    // the capacity stays.
    m_Count = 1;
    int fields = table->GetFieldCount();
    // Every field becomes a key, up to 16: a record read and passed to Find matches records equal
    // in all those fields; 20 fields give keys 0 to 15.
    m_KeyCount = fields < kMaxKeys ? fields : kMaxKeys;
    for (int i = 0; i < m_KeyCount; ++i) m_Keys[i] = i;
    return Result(0);
}

void QMCDbfRecord::BlankField(int field) {
    // Callers have checked field; no bounds are tested here.
    std::uint8_t* place = m_Buffer.data() + m_Table->GetFieldOffset(field);
    const int width = m_Table->GetFieldWidth(field);
    const char type = m_Table->GetFieldType(field);
    // Character fields and any other type stay all blanks.
    std::memset(place, ' ', width);
    switch (type) {
    case 'N': {
        char text[320];
        int length = 0;
        // Zero printed at the field's width and decimals, e.g. width 5 with 2 decimals gives "
        // 0.00"; when that does not fit, as width 2 with 3 decimals ("0.000"), only a '0' in the
        // last place remains.
        if (FormatNumber(0.0, width, m_Table->GetFieldDecimals(field), text, sizeof text, length) &&
            length <= width)
            std::memcpy(place, text, length);
        else
            place[width - 1] = '0';
        break;
    }
    // A date field takes a fixed eight-digit blank date, cut to the width when the field is
    // narrower.
    case 'D': std::memcpy(place, "19000101", width < 8 ? width : 8); break;
    // An empty logical reads as false.
    case 'L': place[0] = 'F'; break;
    case 'M':
    // Ten '0' bytes, or the whole field when it is narrower than ten.
    case 'G': std::memset(place, '0', width < 10 ? width : 10); break;
    default: break;
    }
}

std::uint16_t QMCDbfRecord::Blank() {
    if (std::uint16_t rc = CheckTable()) return Result(rc);
    // Byte 0 of the record is blanked on its own, apart from the fields.
    m_Buffer[0] = ' ';
    for (int f = 0; f < m_Table->GetFieldCount(); ++f) BlankField(f);
    // A blank record has no keys; each put after this adds one, so a Find with this record as key
    // compares only the fields set since.
    m_KeyCount = 0;
    return Result(0);
}

void QMCDbfRecord::MarkKey(int field) {
    // A field is listed once however often it is put; once 16 distinct fields are listed, further
    // fields are not keys.
    for (int i = 0; i < m_KeyCount; ++i)
        if (m_Keys[i] == field) return;
    if (m_KeyCount < kMaxKeys) m_Keys[m_KeyCount++] = field;
}

// ---------------------------------------------------------------- field information

std::uint16_t QMCDbfRecord::GetFieldType(int field, char& type) const {
    // Const: an error is answered but not stored in m_Error.
    type = 0;
    if (std::uint16_t rc = Check(field)) return rc;
    type = m_Table->GetFieldType(field);
    return 0;
}

std::uint16_t QMCDbfRecord::GetFieldData(int field, std::uint8_t*& data) {
    data = nullptr;
    if (std::uint16_t rc = Check(field)) return Result(rc);
    // The pointer aims into the buffer, field width bytes long; Find swaps in a new buffer, so the
    // pointer does not outlive a search.
    data = m_Buffer.data() + m_Table->GetFieldOffset(field);
    return 0;
}

std::uint16_t QMCDbfRecord::GetFieldNumber(const char* name, int& field) const {
    field = -1;
    if (std::uint16_t rc = CheckTable()) return rc;
    // A negative answer of FindField means no field has the name; it is passed on in field.
    field = m_Table->FindField(name);
    return field < 0 ? DBF_NO_FIELD_NAME : 0;
}

int QMCDbfRecord::GetWidth(int field) const {
    // 0 stands for any error and cannot be told from a real width of 0.
    return Check(field) ? 0 : m_Table->GetFieldWidth(field);
}

int QMCDbfRecord::GetDecimals(int field) const {
    return Check(field) ? 0 : m_Table->GetFieldDecimals(field);
}

// ---------------------------------------------------------------- typed puts

std::uint16_t QMCDbfRecord::StoreNumber(int field, const char* text, std::size_t length) {
    // The text is right-aligned after blanks, the layout numbers keep in the record.
    const std::size_t width = m_Table->GetFieldWidth(field);
    // FormatNumber pads only up to the width, so a value with more digits arrives here longer than
    // the field, e.g. 12345 for width 3, and is refused.
    if (length > width) return Result(DBF_OUT_OF_RANGE);
    std::uint8_t* place = m_Buffer.data() + m_Table->GetFieldOffset(field);
    std::memset(place, ' ', width);
    std::memcpy(place + (width - length), text, length);
    MarkKey(field);
    return Result(0);
}

std::uint16_t QMCDbfRecord::PutString(int field, const char* text) {
    if (std::uint16_t rc = Check(field)) return Result(rc);
    // Null or empty text blanks the field by its type (a number becomes 0, a logical F) and still
    // counts as a key.
    if (text == nullptr || text[0] == 0) {
        BlankField(field);
        MarkKey(field);
        return Result(0);
    }
    // Number fields parse the text and format it again, so "3.5" becomes "3.50" in a field with 2
    // decimals; text that does not begin with a number parses as 0 and blanks the field.
    if (m_Table->GetFieldType(field) == 'N') {
        errno = 0;
        double value = std::strtod(text, nullptr);
        // Only overflow or underflow is refused; characters after the number are ignored.
        if (errno == ERANGE) return Result(DBF_OUT_OF_RANGE);
        return PutDouble(field, value);
    }
    const std::size_t width = m_Table->GetFieldWidth(field);
    std::uint8_t* place = m_Buffer.data() + m_Table->GetFieldOffset(field);
    std::memset(place, ' ', width);
    // Other types take the text left-aligned and cut at the field's width: "ABCDEF" in width 4
    // stores "ABCD".
    std::size_t n = 0;
    while (n < width && text[n]) ++n;
    std::memcpy(place, text, n);
    MarkKey(field);
    return Result(0);
}

std::uint16_t QMCDbfRecord::PutInt(int field, std::int32_t value) {
    if (std::uint16_t rc = Check(field)) return Result(rc);
    // Number fields go through PutDouble; a value of 0 blanks the field either way.
    if (m_Table->GetFieldType(field) == 'N') return PutDouble(field, value);
    return PutValue(field, value);
}

std::uint16_t QMCDbfRecord::PutValue(int field, std::int32_t value) {
    if (std::uint16_t rc = Check(field)) return Result(rc);
    // Zero means empty: a logical becomes F, a number 0, a date the blank date.
    if (value == 0) {
        BlankField(field);
        MarkKey(field);
        return Result(0);
    }
    const char type = m_Table->GetFieldType(field);
    const int width = m_Table->GetFieldWidth(field);
    std::uint8_t* place = m_Buffer.data() + m_Table->GetFieldOffset(field);
    // Any nonzero value is true.
    if (type == 'L') {
        place[0] = 'T';
        MarkKey(field);
        return Result(0);
    }
    char text[320];
    int length = 0;
    if (type == 'D') {
        // A packed date: year in the upper 16 bits, month and day below.
        length = std::snprintf(text, sizeof text, "%04d%02d%02d", (value >> 16) & 0xFFFF,
                               (value >> 8) & 0xFF, value & 0xFF);
        // Year (0 to 65535), month and day (0 to 255) print at least 4, 2 and 2 digits, so the
        // text is 8 to 11 characters; a field too narrow for it is refused.
        if (length > width) return Result(DBF_OUT_OF_RANGE);
        std::memset(place, ' ', width);
        std::memcpy(place, text, length);
        MarkKey(field);
        return Result(0);
    }
    // Any other type, character fields included, takes the integer printed at the field's width
    // and decimals, right-aligned: 5 with 2 decimals becomes "5.00".
    if (!FormatNumber(value, width, m_Table->GetFieldDecimals(field), text, sizeof text, length))
        return Result(DBF_OUT_OF_RANGE);
    return StoreNumber(field, text, length);
}

std::uint16_t QMCDbfRecord::PutDouble(int field, double value) {
    if (std::uint16_t rc = Check(field)) return Result(rc);
    // Zero blanks the field, as in PutValue.
    if (value == 0.0) {
        BlankField(field);
        MarkKey(field);
        return Result(0);
    }
    const char type = m_Table->GetFieldType(field);
    // A nonzero value sets a logical true.
    if (type == 'L') {
        m_Buffer[m_Table->GetFieldOffset(field)] = 'T';
        MarkKey(field);
        return Result(0);
    }
    char text[320];
    int length = 0;
    // A date field is not treated apart here: the number is printed like any other.
    if (!FormatNumber(value, m_Table->GetFieldWidth(field), m_Table->GetFieldDecimals(field), text,
                      sizeof text, length))
        return Result(DBF_OUT_OF_RANGE);
    return StoreNumber(field, text, length);
}

std::uint16_t QMCDbfRecord::PutMemo(int field) {
    if (std::uint16_t rc = Check(field)) return Result(rc);
    // Memo values are not stored; only the type is checked.
    return Result(IsMemoType(m_Table->GetFieldType(field)) ? 0 : DBF_NO_SUCH_FIELD);
}

// ---------------------------------------------------------------- typed gets

std::uint16_t QMCDbfRecord::GetString(int field, char* buffer, std::uint32_t size) {
    // On error a usable buffer is left holding an empty string.
    if (std::uint16_t rc = Check(field)) {
        if (buffer && size) buffer[0] = 0;
        return Result(rc);
    }
    // One byte is needed for the terminator.
    if (buffer == nullptr || size == 0) return Result(DBF_BUFFER_TOO_SMALL);
    const std::uint32_t width = m_Table->GetFieldWidth(field);
    // The copy is cut to size - 1, e.g. a field of 10 into a buffer of 5 gives its first 4 bytes;
    // trailing blanks are kept, unlike GetText.
    const std::uint32_t n = width < size - 1 ? width : size - 1;
    std::memcpy(buffer, m_Buffer.data() + m_Table->GetFieldOffset(field), n);
    buffer[n] = 0;
    return Result(0);
}

std::uint16_t QMCDbfRecord::GetInt(int field, std::int32_t& value) {
    value = 0;
    if (std::uint16_t rc = Check(field)) return Result(rc);
    const std::uint8_t* place = m_Buffer.data() + m_Table->GetFieldOffset(field);
    if (m_Table->GetFieldType(field) == 'L') {
        const char c = static_cast<char>(place[0]);
        // 0 for 'F' only: every other character, 'f' and 'N' too, reads 1.
        value = c == 'F' ? 0 : 1;
        return Result(0);
    }
    // Other fields parse as a base-10 integer after leading blanks, stopping at the first
    // non-digit, so "  3.50" reads 3 and an all-blank field reads 0.
    const std::uint32_t width = m_Table->GetFieldWidth(field);
    char text[34];
    // Only the first 33 bytes of a wider field are parsed.
    const std::uint32_t n = width < 33 ? width : 33;
    std::memcpy(text, place, n);
    text[n] = 0;
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    // Values beyond 32 bits are refused rather than cut, leaving value 0.
    if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return Result(DBF_OUT_OF_RANGE);
    value = static_cast<std::int32_t>(v);
    return Result(0);
}

std::uint16_t QMCDbfRecord::GetValue(int field, std::int32_t& value) { return GetInt(field, value); }

std::uint16_t QMCDbfRecord::GetMemoHandle(int field, const QMCDbfMemo*& memo) {
    memo = nullptr;
    if (std::uint16_t rc = Check(field)) return Result(rc);
    if (!IsMemoType(m_Table->GetFieldType(field))) return Result(DBF_NO_SUCH_FIELD);
    // The field's bytes in this buffer are handed to the table, which loads the memo; the pointer
    // then comes from the table, not from this record.
    std::uint16_t rc = m_Table->ReadMemo(field, m_Buffer.data());
    if (rc) return Result(rc);
    memo = m_Table->GetMemo(field);
    return Result(memo ? 0 : DBF_MEMO_NOT_LOADED);
}

std::string QMCDbfRecord::GetText(int field) {
    // Any error gives an empty string, the same as an all-blank field.
    if (Check(field)) return std::string();
    const char* place = reinterpret_cast<const char*>(m_Buffer.data() + m_Table->GetFieldOffset(field));
    std::size_t n = m_Table->GetFieldWidth(field);
    while (n > 0 && place[n - 1] == ' ') --n;
    return std::string(place, n);
}

// ---------------------------------------------------------------- by name

#define QMC_DBF_BY_NAME(call)                       \
    int field = -1;                                 \
    if (std::uint16_t rc = GetFieldNumber(name, field)) \
        return Result(rc);                          \
    return call

// Each by-name form resolves the name through the record's table, answering 9574 or the table
// check's code without touching the field, then calls the by-number form.
std::uint16_t QMCDbfRecord::PutString(const char* name, const char* text) {
    QMC_DBF_BY_NAME(PutString(field, text));
}
std::uint16_t QMCDbfRecord::PutInt(const char* name, std::int32_t value) {
    QMC_DBF_BY_NAME(PutInt(field, value));
}
std::uint16_t QMCDbfRecord::PutValue(const char* name, std::int32_t value) {
    QMC_DBF_BY_NAME(PutValue(field, value));
}
std::uint16_t QMCDbfRecord::PutDouble(const char* name, double value) {
    QMC_DBF_BY_NAME(PutDouble(field, value));
}
std::uint16_t QMCDbfRecord::PutMemo(const char* name) { QMC_DBF_BY_NAME(PutMemo(field)); }
std::uint16_t QMCDbfRecord::GetString(const char* name, char* buffer, std::uint32_t size) {
    // Cleared here too, because a name that fails to resolve returns before the by-number form
    // could clear the buffer.
    if (buffer && size) buffer[0] = 0;
    QMC_DBF_BY_NAME(GetString(field, buffer, size));
}
std::uint16_t QMCDbfRecord::GetInt(const char* name, std::int32_t& value) {
    value = 0;
    QMC_DBF_BY_NAME(GetInt(field, value));
}
std::uint16_t QMCDbfRecord::GetValue(const char* name, std::int32_t& value) {
    value = 0;
    QMC_DBF_BY_NAME(GetValue(field, value));
}
std::uint16_t QMCDbfRecord::GetMemoHandle(const char* name, const QMCDbfMemo*& memo) {
    memo = nullptr;
    QMC_DBF_BY_NAME(GetMemoHandle(field, memo));
}

#undef QMC_DBF_BY_NAME

// A name that fails leaves number -1 with the error, and every access through the field then
// answers that error.
QMCDbfField QMCDbfRecord::Field(const char* name) {
    int field = -1;
    std::uint16_t rc = GetFieldNumber(name, field);
    return QMCDbfField(this, field, rc);
}

// The field carries Check's answer, so a bad number is reported on each use.
QMCDbfField QMCDbfRecord::Field(int number) { return QMCDbfField(this, number, Check(number)); }

// ---------------------------------------------------------------- key search

std::uint16_t QMCDbfRecord::Find(const QMCDbfRecord& key, std::uint16_t options, std::uint32_t* count) {
    // count is 0 on every failure.
    if (count) *count = 0;
    if (std::uint16_t rc = CheckTable()) return Result(rc);
    QMCDbfTable* table = m_Table;
    if (table->GetRecordCount() == 0) return Result(DBF_NO_RECORDS);
    // The flags are stripped before the mode is checked: options 0x102 means every match, without
    // case.
    const std::uint16_t mode = options & ~(DBF_FIND_NO_CASE | DBF_FIND_FLAG_10);
    if (mode != DBF_FIND_FIRST && mode != DBF_FIND_NEXT && mode != DBF_FIND_ALL && mode != DBF_FIND_COUNT)
        return Result(DBF_INVALID_ARGUMENT);
    // Counting has nowhere else to put its answer.
    if (mode == DBF_FIND_COUNT && count == nullptr) return Result(DBF_INVALID_ARGUMENT);
    const bool noCase = (options & DBF_FIND_NO_CASE) != 0;

    // Every key field must be a field of the searched table by name, and not
    // a memo: a key that silently matched everything could delete other
    // users' rows.
    if (key.CheckTable() != 0 || key.m_KeyCount == 0) return Result(DBF_INVALID_ARGUMENT);
    struct KeyPart {
        std::uint32_t offset;  // in the searched table's record
        std::uint32_t width;   // of the searched table's field
        std::vector<std::uint8_t> value;
    };
    std::vector<KeyPart> parts;
    // Each key field is matched to the searched table's field of the same name, so the key record
    // may belong to another table with another layout.
    for (int i = 0; i < key.m_KeyCount; ++i) {
        const QMCDbfTable* keyTable = key.m_Table;
        const int keyField = key.m_Keys[i];
        const int field = table->FindField(keyTable->GetFieldName(keyField).c_str());
        if (field < 0 || IsMemoType(table->GetFieldType(field)) ||
            IsMemoType(keyTable->GetFieldType(keyField)))
            return Result(DBF_INVALID_ARGUMENT);
        KeyPart part;
        part.offset = table->GetFieldOffset(field);
        part.width = table->GetFieldWidth(field);
        // The key's bytes over the table field's width; a narrower key is
        // padded with blanks, and a wider one's excess must be blank.
        const std::uint8_t* src = key.m_Buffer.data() + keyTable->GetFieldOffset(keyField);
        const std::uint32_t keyWidth = keyTable->GetFieldWidth(keyField);
        part.value.assign(part.width, ' ');
        // E.g. a key field of width 10 against a table field of 8: bytes 8 and 9 of the key must
        // be blanks, else no row could match and 9589 is answered at once.
        for (std::uint32_t b = 0; b < keyWidth; ++b) {
            if (b < part.width)
                part.value[b] = src[b];
            else if (src[b] != ' ')
                return Result(DBF_NO_MATCH);
        }
        // The key is upper-cased once here and each row byte in the compare, which makes the
        // compare blind to case.
        if (noCase)
            for (std::uint8_t& c : part.value) c = static_cast<std::uint8_t>(std::toupper(c));
        // The key's bytes are copied out before any row is read, so key may be this very record
        // although its buffer is replaced below.
        parts.push_back(std::move(part));
    }
    // Only the flags are kept, for GetSearchOptions.
    m_SearchOptions = options & (DBF_FIND_NO_CASE | DBF_FIND_FLAG_10);

    const std::uint32_t total = table->GetRecordCount();
    // Record numbers are 1-based; the current one is where NEXT starts after and where ALL returns
    // to.
    const std::uint32_t previous = table->GetCurrentRecord();
    std::uint32_t first = 1;
    if (mode == DBF_FIND_NEXT) {
        // Standing on the last record or beyond leaves nothing after it.
        if (previous >= total) return Result(DBF_NO_MATCH);
        first = previous + 1;
    }
    // Records per read, keeping a batch with four spare bytes per record under 65535 bytes: a
    // record length of 100 gives 630 records a read.
    const std::uint32_t batch = 65535u / (m_Length + 4) > 0 ? 65535u / (m_Length + 4) : 1;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint32_t> matches;
    std::uint32_t counted = 0;
    bool stopped = false;
    bool done = false;
    for (std::uint32_t r = first; r <= total && !done;) {
        // The last batch takes only what is left: 1000 records from record 1 read as 630, then
        // 370.
        const std::uint32_t n = total - r + 1 < batch ? total - r + 1 : batch;
        rows.resize(std::size_t(n) * m_Length);
        if (std::uint16_t rc = table->ReadRecords(r, n, rows.data())) return Result(rc);
        for (std::uint32_t i = 0; i < n && !done; ++i) {
            const std::uint8_t* row = rows.data() + std::size_t(i) * m_Length;
            bool same = true;
            for (const KeyPart& part : parts) {
                const std::uint8_t* have = row + part.offset;
                // A part matches when every byte over the table field's width agrees; the first
                // part that differs ends the row.
                for (std::uint32_t b = 0; b < part.width && same; ++b) {
                    std::uint8_t c = noCase ? static_cast<std::uint8_t>(std::toupper(have[b])) : have[b];
                    same = c == part.value[b];
                }
                if (!same) break;
            }
            if (!same) continue;
            ++counted;
            // Counting keeps no record numbers, so any number of matches can be counted.
            if (mode == DBF_FIND_COUNT) continue;
            // With kMaxMatches (16383) collected, the next match stops the scan; it is counted,
            // but only the 16383 are loaded and 9629 is answered.
            if (mode == DBF_FIND_ALL && matches.size() >= kMaxMatches) {
                stopped = true;
                done = true;
                break;
            }
            matches.push_back(r + i);
            // FIRST and NEXT end at the first match.
            if (mode == DBF_FIND_FIRST || mode == DBF_FIND_NEXT) done = true;
        }
        r += n;
    }
    if (counted == 0) return Result(DBF_NO_MATCH);
    if (mode == DBF_FIND_COUNT) {
        *count = counted;
        return Result(0);
    }
    // Load the matches into the buffer, the table standing on each in turn.
    std::vector<std::uint8_t> loaded;
    try {
        // The new buffer is built aside, so on any failure below the record keeps its old buffer,
        // count and capacity.
        loaded.resize(matches.size() * std::size_t(m_Length));
    } catch (const std::bad_alloc&) {
        return Result(DBF_OUT_OF_MEMORY);
    }
    for (std::size_t i = 0; i < matches.size(); ++i) {
        // Each match is made current before it is read, so after FIRST or NEXT the table stands on
        // the found record, which a following NEXT starts after.
        std::uint16_t rc = table->GoTo(matches[i]);
        if (rc == 0) rc = table->ReadRecords(matches[i], 1, loaded.data() + i * m_Length);
        if (rc) return Result(rc);
    }
    // Count and capacity become the number of matches; GetBufferRecord reaches each.
    m_Buffer.swap(loaded);
    m_Count = m_Capacity = static_cast<std::uint32_t>(matches.size());
    // ALL puts the table back where it stood; FIRST and NEXT leave it on the match.
    if (mode == DBF_FIND_ALL && previous >= 1 && previous <= total) table->GoTo(previous);
    if (count) *count = static_cast<std::uint32_t>(matches.size());
    return Result(stopped ? DBF_SEARCH_FAILED : 0);
}

// ---------------------------------------------------------------- spec splitter

int QMCDbfSplitSpec(const char* spec, std::vector<std::string>& names, std::vector<std::string>& types) {
    // Items are separated by '|' and split at their first ':': "NAME:C20||AGE" gives names NAME
    // and AGE with types "C20" and "", the empty item skipped.
    names.clear();
    types.clear();
    if (spec == nullptr) return 0;
    const char* p = spec;
    while (*p) {
        const char* end = std::strchr(p, '|');
        std::string item = end ? std::string(p, end) : std::string(p);
        if (!item.empty()) {
            std::size_t colon = item.find(':');
            if (colon == std::string::npos) {
                names.push_back(item);
                types.emplace_back();
            } else {
                names.push_back(item.substr(0, colon));
                types.push_back(item.substr(colon + 1));
            }
        }
        // A trailing '|' leaves an empty rest, which ends the loop.
        if (!end) break;
        p = end + 1;
    }
    return static_cast<int>(names.size());
}

// ---------------------------------------------------------------- counters

namespace {

// Positions the table on the key's record, appending one when there is none;
// the record then holds it.
std::uint16_t FindCounter(QMCDbfTable& table, QMCDbfRecord& record, const char* key, bool exact) {
    // A counter table holds the key in field 0 and the value in field 1.
    if (table.GetFieldCount() < 2) return DBF_NO_SUCH_FIELD;
    std::uint16_t rc = record.Blank();
    // Blank clears the keys, so field 0 becomes the only key of the search.
    if (rc == 0) rc = record.PutString(0, key);
    if (rc) return rc;
    std::uint32_t found = 0;
    // An empty table counts as no match, since Find would answer 9605; exact searches are
    // FIND_FIRST with case, the others ignore case.
    rc = table.GetRecordCount() ? record.Find(record, exact ? std::uint16_t(0) : std::uint16_t(DBF_FIND_NO_CASE), &found) : std::uint16_t(DBF_NO_MATCH);
    // A missing key gets a new record with the key in field 0 and the other fields at their blank
    // values, so GetInt on field 1 then reads 0; any other error from Find is passed on.
    if (rc == DBF_NO_MATCH) {
        rc = record.Blank();
        if (rc == 0) rc = record.PutString(0, key);
        if (rc == 0) rc = table.Append(record);
    }
    return rc;
}

}  // namespace

// Writes value into field 1 of the key's record, creating that record when needed, and writes it
// back as the table's current record.
std::uint16_t QMCDbfTable::SetCounter(const char* key, std::int32_t value, bool exactMatch) {
    QMCDbfRecord record(this);
    std::uint16_t rc = FindCounter(*this, record, key, exactMatch);
    if (rc == 0) rc = record.PutInt(1, value);
    if (rc == 0) rc = WriteCurrent(record);
    return Result(rc);
}

std::uint16_t QMCDbfTable::GetCounter(const char* key, std::int32_t& value, bool exactMatch) {
    value = 0;
    QMCDbfRecord record(this);
    std::uint16_t rc = FindCounter(*this, record, key, exactMatch);
    if (rc == 0) rc = record.GetInt(1, value);
    // The record is written back even on a read, so a counter created here is stored.
    if (rc == 0) rc = WriteCurrent(record);
    return Result(rc);
}

std::uint16_t QMCDbfTable::AddToCounter(const char* key, std::int32_t delta, bool exactMatch) {
    QMCDbfRecord record(this);
    std::uint16_t rc = FindCounter(*this, record, key, exactMatch);
    std::int32_t value = 0;
    if (rc == 0) rc = record.GetInt(1, value);
    // The sum is formed in 64 bits before it goes back to 32.
    if (rc == 0) rc = record.PutInt(1, static_cast<std::int32_t>(std::int64_t(value) + delta));
    if (rc == 0) rc = WriteCurrent(record);
    return Result(rc);
}
