// The line-counting reader of the title's plain text files: comma-separated
// fields, one record a line, lines ended by CR LF. It reads byte for byte
// and recognises CR, LF and the end-of-text character (0x1A) itself, so that
// a missing field can be reported with the file name and line number.
//
// A record is read as: field, IsSeparator, field, ..., last field, then
// AtEndOfLine (or SkipToEndOfLine and AtEndOfLine to drop the rest).
//
// The reader reads a file (through the platform's file calls) or a memory
// block (copied). Every read past the end delivers nothing; no read ever
// looks outside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/QMCObject.h"
#include "core/QMCString.h"

// Report message ids of the reader.
enum : std::int32_t {
    kMsgCommaExpected = 1009,    // "Comma expected in file '%s', line %d"
    kMsgIntegerExpected = 1116,  // "Integer expected in file '%s', line %d"
    kMsgStringExpected = 1119,   // "String expected in file '%s', line %d"
    kMsgUnableToOpen = 1136,     // "Unable to open file %s."
};

// 1 for a space or a tab.
QMCFlag IsBlankChar(int c);

class QMCTextReader : public QMCObject {
public:
    // Byte value GetChar answers at the end of the data.
    static constexpr int kEnd = -1;
    // The end-of-text character: nothing after it is read.
    static constexpr int kEndOfText = 0x1A;
    // The longest field ReadString delivers.
    static constexpr int kMaxField = 511;

    // Opens the file; when it cannot be opened, reports 1136 with the name
    // and the reader is at its end from the start.
    explicit QMCTextReader(const char* fileName);
    // Reads a copy of `size` bytes at `data`; `name` is used in reports.
    QMCTextReader(const char* name, const void* data, std::size_t size);
    ~QMCTextReader() override;

    QMCTextReader(const QMCTextReader&) = delete;
    QMCTextReader& operator=(const QMCTextReader&) = delete;

    QMCString GetFileName() const { return m_FileName; }
    std::uint16_t GetLine() const { return m_Line; }
    void NextLine() { ++m_Line; }
    // Byte offset in the file (or block) of the next byte to be read.
    std::uint32_t GetPosition() const;
    // 1 when nothing more can be read: the file did not open, no byte is
    // left, an end-of-text byte was read, or a number field held no number.
    QMCFlag AtEnd();
    // 1 when the file (or block) is open for reading.
    QMCFlag IsOpen() const { return m_Open ? 1 : 0; }

    // The report flag (1 from construction): when set, missing fields are
    // reported through OhNoItsAnError.
    void SetReport(QMCFlag report) { m_Report = report; }
    QMCFlag GetReport() const { return m_Report; }

    // One byte (0-255), or kEnd at the end. An end-of-text byte is answered
    // once and sets the end flag.
    int GetChar();
    // Reads blanks up to another byte, which stays unread.
    void SkipBlanks();
    // 1 when the next byte is a CR (nothing is consumed).
    QMCFlag PeekEndOfLine();
    // Consumes blanks and a line end (CR, and an LF after it) and counts the
    // line: 1. Any other byte stays unread: 0.
    QMCFlag AtEndOfLine();
    // Skips blanks and consumes a comma: 1. Otherwise 0 (reported when both
    // `report` and the report flag are set), and a line end that follows is
    // consumed.
    QMCFlag IsSeparator(QMCFlag report = 1);
    // Reads up to the next CR (left unread) or the end. Answers 1.
    QMCFlag SkipToEndOfLine();
    // One field (see the class comment); an empty field at a line end reads
    // as one blank and consumes the line end.
    QMCString ReadString();
    // One number field: decimal, octal with a leading 0, hexadecimal with 0x,
    // an optional sign. Answers 1 and stores the value; at a line end
    // (reported) or without a number the value stays unchanged and the
    // answer is 0. A field that holds no number (or one beyond 16 bits)
    // ends the data, as a failed stream conversion does.
    QMCFlag ReadUInt16(std::uint16_t& value);
    // The same, answering the value (0 when none was read).
    std::uint16_t ReadUInt16();

private:
    int Peek();
    void PutBack(int c);
    // Refills the buffer from the file; false at the end.
    bool Fill();
    // After a CR: counts the line and consumes an LF that follows.
    void FinishLineEnd();
    void ReportLine(std::int32_t id);

    QMCFlag m_Report = 1;
    QMCString m_FileName;
    std::uint16_t m_Line = 1;
    std::int32_t m_EndFlag = 0;
    bool m_Open = false;
    bool m_Eof = false;
    bool m_Failed = false;
    plat::HFILE m_File = -1;
    std::vector<unsigned char> m_Buffer;
    std::size_t m_Pos = 0;
    std::uint32_t m_BufferStart = 0;  // file offset of m_Buffer[0]
    int m_PutBack = kEnd;
};
