// The line-counting text reader.
#include "core/QMCTextReader.h"

#include <cstring>
#include <string>

#include "core/QMCErrorReport.h"
#include "platform/files.h"

namespace {

// Bytes requested from the file by each Fill; a read that answers more than this is treated as a
// failed read.
constexpr std::size_t kChunk = 4096;

// Digit value for bases up to 16, or 99 for any other byte, so the test d >= base in ReadUInt16
// rejects it in every base. For example, 'f' gives 15, which base 16 accepts and base 10 rejects.
int DigitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

QMCFlag IsBlankChar(int c) { return (c == ' ' || c == '\t') ? 1 : 0; }

// A null or empty name skips the open. When no file is open, the end flag is set, so every later
// GetChar answers kEnd and m_Open stays false.
QMCTextReader::QMCTextReader(const char* fileName) : m_FileName(fileName != nullptr ? fileName : "") {
    if (fileName != nullptr && fileName[0] != '\0') {
        m_File = plat::_lopen(fileName, static_cast<int>(plat::OF_READ));
    }
    if (m_File == plat::HFILE_ERROR) {
        OhNoItsAnError(kMsgUnableToOpen, m_FileName.CStr());
        m_EndFlag = 1;
        return;
    }
    m_Open = true;
}

// The copied bytes are read as one buffer from position 0; a null block or size 0 copies nothing.
QMCTextReader::QMCTextReader(const char* name, const void* data, std::size_t size)
    : m_FileName(name != nullptr ? name : ""), m_Open(true) {
    if (data != nullptr && size > 0) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_Buffer.assign(bytes, bytes + size);
    }
}

QMCTextReader::~QMCTextReader() {
    if (m_File != plat::HFILE_ERROR) {
        plat::_lclose(m_File);
    }
}

// m_BufferStart first advances by the size of the buffer just used, which keeps it the file offset
// of m_Buffer[0]. For example, after chunks of 4096 and 100 bytes it is 4096.
bool QMCTextReader::Fill() {
    if (m_File == plat::HFILE_ERROR) {
        return false;
    }
    m_BufferStart += static_cast<std::uint32_t>(m_Buffer.size());
    m_Buffer.resize(kChunk);
    plat::UINT n = plat::_lread(m_File, m_Buffer.data(), static_cast<plat::UINT>(kChunk));
    // An error, zero bytes or an impossible count all end the file. The buffer is emptied so that
    // m_Pos stays within it.
    if (n == static_cast<plat::UINT>(plat::HFILE_ERROR) || n == 0 || n > kChunk) {
        m_Buffer.clear();
        m_Pos = 0;
        return false;
    }
    m_Buffer.resize(n);
    m_Pos = 0;
    return true;
}

// Counts the bytes taken from the buffers. A byte that was put back has not been read yet, so it
// counts one less. For example, a start of 4096, m_Pos 10 and a put-back byte give 4105.
std::uint32_t QMCTextReader::GetPosition() const {
    const auto consumed = m_BufferStart + static_cast<std::uint32_t>(m_Pos);
    return m_PutBack != kEnd ? consumed - 1 : consumed;
}

// A put-back byte is answered first, even after an end condition, so Peek never loses the last
// byte.
int QMCTextReader::GetChar() {
    if (m_PutBack != kEnd) {
        int c = m_PutBack;
        m_PutBack = kEnd;
        return c;
    }
    if (m_EndFlag != 0 || m_Eof || m_Failed) {
        return kEnd;
    }
    if (m_Pos >= m_Buffer.size() && !Fill()) {
        m_Eof = true;
        return kEnd;
    }
    int c = m_Buffer[m_Pos++];
    // The end-of-text byte is still answered this once; the flag stops every later read.
    if (c == kEndOfText) {
        m_EndFlag = 1;
    }
    return c;
}

void QMCTextReader::PutBack(int c) {
    // The end and the end-of-text byte are never put back: nothing follows.
    if (c != kEnd && c != kEndOfText) {
        m_PutBack = c;
    }
}

// PutBack refuses kEnd and 0x1A, so peeking at an end-of-text byte consumes it and sets the end
// flag.
int QMCTextReader::Peek() {
    int c = GetChar();
    PutBack(c);
    return c;
}

// Peek forces a refill, so a used-up buffer with no bytes left in the file is detected. The answer
// is 1 only when nothing was put back and an end condition is set.
QMCFlag QMCTextReader::AtEnd() {
    if (m_EndFlag != 0 || m_Failed) {
        return 1;
    }
    Peek();
    return (m_PutBack == kEnd && (m_Eof || m_EndFlag != 0)) ? 1 : 0;
}

// Blanks are only space and tab. CR, LF and any other byte stop the loop and stay unread for the
// caller.
void QMCTextReader::SkipBlanks() {
    for (;;) {
        int c = GetChar();
        if (!IsBlankChar(c)) {
            PutBack(c);
            return;
        }
    }
}

QMCFlag QMCTextReader::PeekEndOfLine() { return Peek() == '\r' ? 1 : 0; }

// The line is counted before the LF is looked for, so a lone CR also ends a line.
void QMCTextReader::FinishLineEnd() {
    NextLine();
    int c = GetChar();
    if (c != '\n') {
        PutBack(c);
    }
}

// Trailing blanks are consumed even when the answer is 0; only the first non-blank byte is put
// back.
QMCFlag QMCTextReader::AtEndOfLine() {
    for (;;) {
        int c = GetChar();
        if (IsBlankChar(c)) {
            continue;
        }
        if (c == '\r') {
            FinishLineEnd();
            return 1;
        }
        PutBack(c);
        return 0;
    }
}

void QMCTextReader::ReportLine(std::int32_t id) {
    OhNoItsAnError(id, m_FileName.CStr(), static_cast<int>(m_Line));
}

// Without a comma, a CR that follows is consumed with its LF and counted, so the next read starts
// on the next line.
QMCFlag QMCTextReader::IsSeparator(QMCFlag report) {
    SkipBlanks();
    int c = GetChar();
    if (c == ',') {
        return 1;
    }
    PutBack(c);
    if (report != 0 && m_Report != 0) {
        ReportLine(kMsgCommaExpected);
    }
    if (Peek() == '\r') {
        GetChar();
        FinishLineEnd();
    }
    return 0;
}

// The CR is put back so that AtEndOfLine can consume and count it.
QMCFlag QMCTextReader::SkipToEndOfLine() {
    for (;;) {
        int c = GetChar();
        if (c == kEnd || c == kEndOfText) {
            return 1;
        }
        if (c == '\r') {
            PutBack(c);
            return 1;
        }
    }
}

QMCString QMCTextReader::ReadString() {
    SkipBlanks();
    // An empty field at a line end reads as one blank, so callers never get an empty string here.
    if (Peek() == '\r') {
        if (m_Report != 0) {
            ReportLine(kMsgStringExpected);
        }
        GetChar();
        FinishLineEnd();
        return QMCString(" ");
    }
    std::string out;
    int c = GetChar();
    // A quoted field may hold commas and CRs. It ends at the closing quote, which is consumed, or
    // at the end; after kMaxField bytes the rest of the field stays unread.
    if (c == '"') {
        while (out.size() < static_cast<std::size_t>(kMaxField)) {
            c = GetChar();
            if (c == kEnd || c == kEndOfText || c == '"') {
                break;
            }
            out.push_back(static_cast<char>(c));
        }
    } else {
        // An unquoted field stops before a CR or a comma, which stay unread for IsSeparator or
        // AtEndOfLine. Each '*' is stored as a comma, and trailing blanks are kept.
        while (c != kEnd && c != kEndOfText) {
            if (c == '\r' || c == ',') {
                PutBack(c);
                break;
            }
            out.push_back(c == '*' ? ',' : static_cast<char>(c));
            if (out.size() >= static_cast<std::size_t>(kMaxField)) {
                break;
            }
            c = GetChar();
        }
    }
    return QMCString(out.c_str(), static_cast<std::int32_t>(out.size()));
}

QMCFlag QMCTextReader::ReadUInt16(std::uint16_t& value) {
    SkipBlanks();
    int c = Peek();
    if (c == '\r') {
        if (m_Report != 0) {
            ReportLine(kMsgIntegerExpected);
        }
        GetChar();
        FinishLineEnd();
        return 0;
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        GetChar();
        c = Peek();
    }
    int base = 10;
    bool digits = false;
    std::uint32_t v = 0;
    bool overflow = false;
    // A leading 0 counts as a digit by itself, so "0" reads as 0 in base 8. After "0x" at least
    // one hex digit is needed.
    if (c == '0') {
        GetChar();
        digits = true;
        c = Peek();
        if (c == 'x' || c == 'X') {
            GetChar();
            base = 16;
            digits = false;
        } else {
            base = 8;
        }
    }
    for (;;) {
        c = GetChar();
        // kEnd maps to 99, so it ends the digits in any base; PutBack ignores it.
        int d = c == kEnd ? 99 : DigitValue(c);
        if (d >= base) {
            PutBack(c);
            break;
        }
        digits = true;
        v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
        // The cap keeps the 32-bit value from wrapping while more digits follow. For example,
        // "70000" passes 0xFFFF at its fifth digit.
        if (v > 0xFFFF) {
            overflow = true;
            v = 0xFFFF;  // keep consuming the digits without growing
        }
    }
    if (!digits || overflow) {
        // The conversion failed: like a failed stream, the reader delivers
        // nothing more.
        m_Failed = true;
        // Dropping the put-back byte discards the non-digit that ended the field, so nothing more
        // is read at all.
        m_PutBack = kEnd;
        return 0;
    }
    // A minus sign gives the 16-bit two's complement: "-1" stores 0xFFFF and "-0" stores 0.
    value = static_cast<std::uint16_t>(negative ? (0x10000u - v) & 0xFFFFu : v);
    return 1;
}

// Answers 0 both for a failed read and for a read of 0; only the flag form tells them apart.
std::uint16_t QMCTextReader::ReadUInt16() {
    std::uint16_t value = 0;
    ReadUInt16(value);
    return value;
}
