// The line-counting text reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/QMCErrorReport.h"
#include "core/QMCTextReader.h"
#include "tests/support/Concat.h"

namespace {

// Builds the std::string from GetData and GetLength rather than up to a terminator, so fields
// holding CR or LF compare byte for byte; a null data pointer yields an empty string.
std::string Text(const QMCString& s) { return std::string(s.GetData() ? s.GetData() : "", s.GetLength()); }

QMCFlag LoadReaderMessages(plat::UINT id, QMCString& text) {
    switch (id) {
    case 1009: text = "Comma expected in file '%s', line %d"; return 1;
    case 1116: text = "Integer expected in file '%s', line %d"; return 1;
    case 1119: text = "String expected in file '%s', line %d"; return 1;
    case 1136: text = "Unable to open file %s."; return 1;
    default: return 0;
    }
}

// Reports go through OhNoItsAnError; the fixture records what it formatted.
class TextReader : public ::testing::Test {
protected:
    // Both settings are undone in TearDown, so no test leaves a loader or the started flag behind
    // for the next.
    void SetUp() override {
        SetMessageLoader(&LoadReaderMessages);
        SetStartedFlag(1);
    }
    void TearDown() override {
        SetStartedFlag(0);
        SetMessageLoader(nullptr);
    }
    // The file name given here is the one that reported messages quote.
    static QMCTextReader Make(const std::string& data) { return QMCTextReader("test.txt", data.data(), data.size()); }
};

}  // namespace

TEST_F(TextReader, FieldsOfOneLine) {
    // The 9 bytes are a * b, blank, comma, blank, c, CR, LF. The '*' comes back as a comma and the
    // blank before the real comma is kept, so the first field is "a,b " and stops at offset 4, on
    // the comma. IsSeparator consumes that comma and the next read skips the leading blank.
    // AtEndOfLine then takes CR LF, which raises the line number from 1 to 2 and leaves nothing to
    // read.
    QMCTextReader r("t.txt", "a*b , c\r\n", 9);
    EXPECT_EQ(Text(r.ReadString()), "a,b ");
    EXPECT_EQ(r.GetPosition(), 4u);
    EXPECT_EQ(r.IsSeparator(), 1);
    EXPECT_EQ(Text(r.ReadString()), "c");
    EXPECT_EQ(r.AtEndOfLine(), 1);
    EXPECT_EQ(r.GetLine(), 2);
    EXPECT_EQ(r.AtEnd(), 1);
}

TEST_F(TextReader, LineEnds) {
    struct Case {
        std::string data;
        QMCFlag atEndOfLine;
        std::uint16_t line;
        int next;  // the byte read after AtEndOfLine
    };
    // AtEndOfLine skips blanks and tabs, then takes one CR and at most one LF after it; only then
    // does it return 1 and count a line. Otherwise the byte after the blanks stays unread. With
    // "\r\rX" the second CR is left for the next call, and a lone LF is neither a line end nor a
    // blank, so it remains next.
    const Case cases[] = {
        {" \t \r\nX", 1, 2, 'X'},   // blanks only, then CR LF: one line
        {"\rX", 1, 2, 'X'},         // CR alone still ends the line
        {"\r\rX", 1, 2, '\r'},      // one CR at a time
        {"  Y\r\n", 0, 1, 'Y'},     // another byte stays unread
        {"", 0, 1, QMCTextReader::kEnd},
        {"\n", 0, 1, '\n'},         // LF alone is no line end
    };
    for (const Case& c : cases) {
        QMCTextReader r("t", c.data.data(), c.data.size());
        EXPECT_EQ(r.AtEndOfLine(), c.atEndOfLine) << c.data;
        EXPECT_EQ(r.GetLine(), c.line) << c.data;
        EXPECT_EQ(r.GetChar(), c.next) << c.data;
    }
}

TEST_F(TextReader, StringFields) {
    struct Case {
        std::string data;
        std::string field;
        int next;
    };
    // A quoted field ends at its closing quote, keeps commas and line ends inside it, and runs to
    // the end of the data if it is never closed. Unquoted fields skip leading blanks, keep
    // trailing ones and stop at a comma or CR without taking it. Byte 0x1A ends the data outright,
    // so "cd" is never reached.
    const Case cases[] = {
        {"\"x, y\"rest", "x, y", 'r'},    // quoted: keeps the comma, loses the quotes
        {"\"a*b\r\nc\",", "a*b\r\nc", ','},
        {"\"open to the end", "open to the end", QMCTextReader::kEnd},
        {"  lead,x", "lead", ','},        // leading blanks skipped
        {"tail  \r\n", "tail  ", '\r'},   // trailing blanks kept
        {",x", "", ','},                  // empty field before a comma
        {"", "", QMCTextReader::kEnd},
        {"ab\x1A" "cd", "ab", QMCTextReader::kEnd},  // end-of-text ends the data
        {"**", ",,", QMCTextReader::kEnd},
    };
    for (const Case& c : cases) {
        QMCTextReader r("t", c.data.data(), c.data.size());
        EXPECT_EQ(Text(r.ReadString()), c.field) << c.data;
        EXPECT_EQ(r.GetChar(), c.next) << c.data;
    }
}

TEST_F(TextReader, EmptyFieldAtLineEndIsOneBlankAndReported) {
    QMCTextReader r = Make("a,  \r\nb");
    EXPECT_EQ(Text(r.ReadString()), "a");
    EXPECT_EQ(r.IsSeparator(), 1);
    EXPECT_EQ(Text(r.ReadString()), " ");
    EXPECT_EQ(GetLastReportedId(), 1119);
    EXPECT_STREQ(GetLastReportedText(), "String expected in file 'test.txt', line 1");
    EXPECT_EQ(r.GetLine(), 2);
    EXPECT_EQ(Text(r.ReadString()), "b");
}

// Index 511 is the 512th byte. The first read returns bytes 0 to 510, and the second starts at the
// 'y' with the remaining 600 - 511 = 89 bytes.
TEST_F(TextReader, LongFieldIsCutAt511) {
    std::string data(600, 'x');
    data[511] = 'y';
    QMCTextReader r = Make(data);
    QMCString first = r.ReadString();
    EXPECT_EQ(first.GetLength(), 511);
    QMCString rest = r.ReadString();
    EXPECT_EQ(rest.GetLength(), 89);
    EXPECT_EQ(rest.GetData()[0], 'y');
    // A quoted field is cut the same way.
    std::string quoted = pwtest::Concat("\"", std::string(520, 'q'), "\"");
    // The opening quote is consumed and 511 of the 520 q's are returned. The next read no longer
    // counts as quoted, so it gives the last 9 q's together with the closing quote.
    QMCTextReader q = Make(quoted);
    EXPECT_EQ(q.ReadString().GetLength(), 511);
    EXPECT_EQ(Text(q.ReadString()), "qqqqqqqqq\"");  // the rest reads unquoted
}

TEST_F(TextReader, SeparatorExpected) {
    QMCTextReader r = Make("a  b\r\nc ;\r\nd");
    EXPECT_EQ(Text(r.ReadString()), "a  b");
    EXPECT_EQ(r.IsSeparator(), 0);  // at the CR: consumes the line end
    EXPECT_EQ(GetLastReportedId(), 1009);
    EXPECT_STREQ(GetLastReportedText(), "Comma expected in file 'test.txt', line 1");
    EXPECT_EQ(r.GetLine(), 2);
    EXPECT_EQ(Text(r.ReadString()), "c ;");
    SetStartedFlag(1);
    r.SetReport(0);
    EXPECT_EQ(r.IsSeparator(1), 0);
    EXPECT_EQ(r.GetLine(), 3);
    EXPECT_EQ(Text(r.ReadString()), "d");
    // Without a line end the other byte stays unread.
    QMCTextReader s = Make(" x");
    EXPECT_EQ(s.IsSeparator(0), 0);
    EXPECT_EQ(s.GetChar(), 'x');
}

TEST_F(TextReader, SkipToEndOfLineKeepsTheCr) {
    // SkipToEndOfLine passes over ",b,c" and stops in front of the CR without taking it, so
    // PeekEndOfLine and then AtEndOfLine both still see a line end. At the end of the data it also
    // returns 1.
    QMCTextReader r = Make("a,b,c\r\nnext");
    EXPECT_EQ(Text(r.ReadString()), "a");
    EXPECT_EQ(r.SkipToEndOfLine(), 1);
    EXPECT_EQ(r.PeekEndOfLine(), 1);
    EXPECT_EQ(r.AtEndOfLine(), 1);
    EXPECT_EQ(Text(r.ReadString()), "next");
    EXPECT_EQ(r.SkipToEndOfLine(), 1);
    EXPECT_EQ(r.AtEnd(), 1);
}

TEST_F(TextReader, NumberFields) {
    struct Case {
        std::string data;
        QMCFlag ok;
        std::uint16_t value;
        int next;
    };
    // ReadUInt16 follows C's base prefixes. A leading 0 means octal, so 010 is 8; in "09" the 9 is
    // no octal digit, so the value is 0 and '9' stays unread. A 0x or 0X prefix means hex. A sign
    // is accepted and -1 wraps to 65535. Leading blanks are skipped, and the first byte that is
    // not a digit of the base stays unread, a trailing blank included.
    const Case cases[] = {
        {"010,", 1, 8, ','},
        {"0x10,", 1, 16, ','},
        {"0X1f", 1, 31, QMCTextReader::kEnd},
        {"  42 ,", 1, 42, ' '},
        {"0", 1, 0, QMCTextReader::kEnd},
        {"+7", 1, 7, QMCTextReader::kEnd},
        {"-1", 1, 65535, QMCTextReader::kEnd},
        {"65535", 1, 65535, QMCTextReader::kEnd},
        {"09", 1, 0, '9'},
        {"12ab", 1, 12, 'a'},
    };
    for (const Case& c : cases) {
        QMCTextReader r("t", c.data.data(), c.data.size());
        std::uint16_t v = 777;
        EXPECT_EQ(r.ReadUInt16(v), c.ok) << c.data;
        EXPECT_EQ(v, c.value) << c.data;
        EXPECT_EQ(r.GetChar(), c.next) << c.data;
    }
}

TEST_F(TextReader, BadNumbersEndTheData) {
    // Each input either lacks a digit where one is needed or exceeds 65535. The call returns 0,
    // leaves the target untouched and moves the reader to the end of the data, so nothing after
    // the bad number can be read.
    for (const char* bad : {"x1", "65536", "99999999999999999999", "0x", "-", ","}) {
        QMCTextReader r("t", bad, std::char_traits<char>::length(bad));
        std::uint16_t v = 5;
        EXPECT_EQ(r.ReadUInt16(v), 0) << bad;
        EXPECT_EQ(v, 5) << bad;
        EXPECT_EQ(r.AtEnd(), 1) << bad;
        EXPECT_EQ(r.GetChar(), QMCTextReader::kEnd) << bad;
    }
}

TEST_F(TextReader, NumberAtLineEndIsReported) {
    QMCTextReader r = Make("\r\n3");
    std::uint16_t v = 9;
    EXPECT_EQ(r.ReadUInt16(v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(GetLastReportedId(), 1116);
    EXPECT_STREQ(GetLastReportedText(), "Integer expected in file 'test.txt', line 1");
    EXPECT_EQ(r.GetLine(), 2);
    EXPECT_EQ(r.ReadUInt16(), 3);
}

TEST_F(TextReader, EndOfTextEndsTheData) {
    // The 0x1A right after the first line end ends the data there, so "b,c" is never read and a
    // further ReadString returns an empty field.
    QMCTextReader r = Make("a\r\n\x1A" "b,c\r\n");
    EXPECT_EQ(Text(r.ReadString()), "a");
    EXPECT_EQ(r.AtEndOfLine(), 1);
    EXPECT_EQ(r.AtEnd(), 1);
    EXPECT_EQ(r.GetChar(), QMCTextReader::kEnd);
    EXPECT_EQ(Text(r.ReadString()), "");
}

TEST_F(TextReader, ReadsAFileAndCountsItsLines) {
    char path[] = "/tmp/pw_text_reader_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string data;
    // Lines of the form nameN,N CR LF fill past one buffer. The loop therefore checks that
    // GetPosition stays equal to the byte offset in the file, and that the line count stays right,
    // across refills. After the last line the position is the file size and the line number is
    // 3001.
    for (int i = 0; i < 3000; ++i) {  // more than one read buffer
        data += "name" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
    }
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    {
        QMCTextReader r(path);
        EXPECT_EQ(r.IsOpen(), 1);
        EXPECT_EQ(Text(r.GetFileName()), path);
        int records = 0;
        std::size_t offset = 0;
        while (!r.AtEnd()) {
            EXPECT_EQ(r.GetPosition(), offset);
            QMCString name = r.ReadString();
            EXPECT_EQ(r.IsSeparator(), 1);
            EXPECT_EQ(r.GetPosition(), data.find(',', offset) + 1);  // just after the comma
            offset = data.find('\n', offset) + 1;
            std::uint16_t n = 0;
            EXPECT_EQ(r.ReadUInt16(n), 1);
            EXPECT_EQ(r.AtEndOfLine(), 1);
            EXPECT_EQ(Text(name), "name" + std::to_string(records));
            EXPECT_EQ(n, records);
            ++records;
        }
        EXPECT_EQ(records, 3000);
        EXPECT_EQ(r.GetPosition(), data.size());
        EXPECT_EQ(r.GetLine(), 3001);
    }
    unlink(path);
}

TEST_F(TextReader, MissingFileIsReportedAndAtEnd) {
    // A failed open reports id 1136 with the path. The reader then behaves as empty data: it is at
    // the end, returns an empty field, sees no line end and gives kEnd as the next byte.
    QMCTextReader r("/tmp/pw_no_such_dir/none.txt");
    EXPECT_EQ(GetLastReportedId(), 1136);
    EXPECT_STREQ(GetLastReportedText(), "Unable to open file /tmp/pw_no_such_dir/none.txt.");
    EXPECT_EQ(r.IsOpen(), 0);
    EXPECT_EQ(r.AtEnd(), 1);
    EXPECT_EQ(Text(r.ReadString()), "");
    EXPECT_EQ(r.AtEndOfLine(), 0);
    EXPECT_EQ(r.GetChar(), QMCTextReader::kEnd);
    // Space and tab count as blanks but CR does not, which is why a CR stops the blank skipping in
    // AtEndOfLine and ReadString.
    EXPECT_EQ(IsBlankChar(' '), 1);
    EXPECT_EQ(IsBlankChar('\t'), 1);
    EXPECT_EQ(IsBlankChar('\r'), 0);
}
