// Text styles, paragraph styles and the style sheet read from the title
// state's stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/QMCArchive.h"
#include "core/QMCByteOrder.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"

namespace {

// Big-endian record bytes.
struct Bytes {
    // The encoded bytes in write order; each appender returns *this so that records can be
    // chained.
    std::vector<std::uint8_t> b;
    Bytes& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The cast to unsigned keeps the two's-complement bits of negative values before the
    // big-endian write.
    Bytes& I16(std::int16_t v) {
        QMCByteOrder::AppendBE16(b, static_cast<std::uint16_t>(v));
        return *this;
    }
    Bytes& I32(std::int32_t v) {
        QMCByteOrder::AppendBE32(b, static_cast<std::uint32_t>(v));
        return *this;
    }
    Bytes& Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t bl) { return U8(r).U8(g).U8(bl); }
    // A string is a 16-bit big-endian length followed by the raw characters, with no terminator.
    Bytes& Str(const std::string& s) {
        I16(static_cast<std::int16_t>(s.size()));
        for (char c : s) U8(static_cast<std::uint8_t>(c));
        return *this;
    }
    // Lays out one text-style record: id, second id (id + 1000), then four colours in the order
    // back, text, highlight back and highlight text. Then come size, bold and three 16-bit fields,
    // where the test expects the 1 to be read as italic and the last 0 as opaque back. The record
    // ends with the face string and a trailing 32-bit zero.
    Bytes& TextStyle(std::int32_t id, const std::string& face, std::int32_t size = 240, std::int16_t bold = 0) {
        I32(id).I32(id + 1000);
        Rgb(1, 2, 3).Rgb(4, 5, 6).Rgb(7, 8, 9).Rgb(10, 11, 12);
        I32(size).I16(bold).I16(1).I16(0).I16(0);
        Str(face);
        return I32(0);
    }
    // Lays out one paragraph record: id, 77 (read as m_SecondValue), the text style id and one
    // alignment byte. Then come space before 5, space after 7, first indent 10 and indent 3.
    Bytes& ParaStyle(std::int32_t id, std::int32_t textStyle, char align) {
        I32(id).I32(77).I32(textStyle).U8(static_cast<std::uint8_t>(align));
        return I32(5).I32(7).I32(10).I32(3);
    }
};

// A sheet holds a text-style count and its records, followed by a paragraph-style count and its
// records; two zero counts read successfully, and lookups by any id return null.
TEST(StyleSheet, EmptySheetHasEmptyLists) {
    Bytes data;
    data.I32(0).I32(0);
    QMCArchive ar(data.b.data(), static_cast<std::uint32_t>(data.b.size()));
    QMCStyleSheet sheet;
    EXPECT_EQ(sheet.Read(ar), 1);
    EXPECT_EQ(sheet.GetTextStyles().GetCount(), 0);
    EXPECT_EQ(sheet.GetParagraphStyles().GetCount(), 0);
    EXPECT_EQ(sheet.FindTextStyle(0), nullptr);
    EXPECT_EQ(sheet.FindParagraphStyle(0), nullptr);
}

// Paragraph 11 refers to text style 99, which is absent; alignment bytes are kept exactly as
// stored, so 'C' and 'c' stay distinct.
TEST(StyleSheet, ReadsRecordsInStoredOrder) {
    Bytes data;
    data.I32(2).TextStyle(1, "Tiny", 200, 1).TextStyle(2, "Big", 480);
    data.I32(2).ParaStyle(10, 2, 'C').ParaStyle(11, 99, 'c');
    QMCArchive ar(data.b.data(), static_cast<std::uint32_t>(data.b.size()));
    QMCStyleSheet sheet;
    ASSERT_EQ(sheet.Read(ar), 1);
    QMCTextStyle* t = sheet.FindTextStyle(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_SecondId, 1001);
    EXPECT_EQ(t->m_BackColour, QMCColour(1, 2, 3));
    EXPECT_EQ(t->m_TextColour, QMCColour(4, 5, 6));
    EXPECT_EQ(t->m_HighlightBackColour, QMCColour(7, 8, 9));
    EXPECT_EQ(t->m_HighlightTextColour, QMCColour(10, 11, 12));
    EXPECT_EQ(t->m_Size, 200);
    EXPECT_EQ(t->m_Bold, 1);
    EXPECT_EQ(t->m_Italic, 1);
    EXPECT_EQ(t->m_TransparentBack, 0);
    EXPECT_STREQ(t->m_FaceName.GetData(), "Tiny");
    // A bold value of 1 maps to GDI weight 700, against 400 when it is not set.
    EXPECT_EQ(t->GetGdiWeight(), 700);
    QMCParagraphStyle* p = sheet.FindParagraphStyle(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAlignment(), 'C');
    EXPECT_EQ(p->m_SecondValue, 77);
    EXPECT_EQ(p->m_SpaceBefore, 5);
    EXPECT_EQ(p->m_SpaceAfter, 7);
    EXPECT_EQ(p->m_FirstIndent, 10);
    EXPECT_EQ(p->m_Indent, 3);
    EXPECT_EQ(sheet.FindParagraphStyle(11)->GetAlignment(), 'c');

    // The paragraph's text style comes from the title state's sheet; a
    // missing one is null and looked up again later.
    SetDefaultStyleSheet(&sheet);
    // GetTextStyle looks the id up in the default sheet on every call, so the style with id 99
    // added later is found without rereading the paragraph.
    EXPECT_EQ(p->GetTextStyle(), sheet.FindTextStyle(2));
    QMCParagraphStyle* orphan = sheet.FindParagraphStyle(11);
    EXPECT_EQ(orphan->GetTextStyle(), nullptr);
    auto* late = new QMCTextStyle;
    late->m_Id = 99;
    sheet.GetTextStyles().AddTail(late);
    EXPECT_EQ(orphan->GetTextStyle(), late);
    // Resetting the default stops later code from reaching this sheet after it leaves scope.
    SetDefaultStyleSheet(nullptr);
}

// The count promises three text styles but only two are complete; Read returns 0, keeps the two,
// and never reaches the paragraph styles.
TEST(StyleSheet, TruncatedDataKeepsWholeRecordsAndFails) {
    Bytes data;
    data.I32(3).TextStyle(1, "A").TextStyle(2, "B");
    data.I32(7).I32(8);  // a third record cut short
    QMCArchive ar(data.b.data(), static_cast<std::uint32_t>(data.b.size()));
    QMCStyleSheet sheet;
    EXPECT_EQ(sheet.Read(ar), 0);
    EXPECT_EQ(sheet.GetTextStyles().GetCount(), 2);
    EXPECT_EQ(sheet.GetParagraphStyles().GetCount(), 0);

    // A huge count with no records behind it ends at once.
    Bytes huge;
    // A maximal count with no records behind it must fail on the first record instead of looping
    // over the count.
    huge.I32(0x7FFFFFFF);
    QMCArchive ar2(huge.b.data(), static_cast<std::uint32_t>(huge.b.size()));
    QMCStyleSheet sheet2;
    EXPECT_EQ(sheet2.Read(ar2), 0);
    EXPECT_EQ(sheet2.GetTextStyles().GetCount(), 0);
}

// The defaults are white back, black text, size 200, transparent back, face Arial and weight 400.
TEST(TextStyle, DefaultsComparisonAndAssignment) {
    QMCTextStyle a;
    EXPECT_EQ(a.m_BackColour, QMCColour(255, 255, 255));
    EXPECT_EQ(a.m_TextColour, QMCColour(0, 0, 0));
    EXPECT_EQ(a.m_Size, 200);
    EXPECT_EQ(a.m_TransparentBack, 1);
    EXPECT_STREQ(a.m_FaceName.GetData(), "Arial");
    EXPECT_EQ(a.GetGdiWeight(), 400);

    QMCTextStyle b;
    b.m_Id = 5;
    b.m_SecondId = 6;
    // Equality ignores both ids but compares the face name exactly.
    EXPECT_TRUE(a == b);  // ids are not compared
    b.m_FaceName = "arial";
    EXPECT_FALSE(a == b);  // face names are case-sensitive
    b.m_Weight = 300;
    b.m_Underline = 1;
    a.m_Id = 1;
    // AssignAttributes copies the style attributes but keeps a's own id of 1, while the plain
    // assignment below copies the ids as well.
    a.AssignAttributes(b);
    EXPECT_EQ(a.m_Id, 1);
    EXPECT_EQ(a.m_Weight, 300);
    EXPECT_EQ(a.GetGdiWeight(), 300);
    EXPECT_TRUE(a == b);
    a = b;
    EXPECT_EQ(a.m_Id, 5);
    EXPECT_EQ(a.m_SecondId, 6);

    // The emphasised GDI font: 12 point at the taken 72 dpi.
    QMCTextStyle s;
    s.m_Size = 240;
    s.m_Underline = 1;
    // With m_Size 240 the height is -12, where the negative sign asks GDI to match character
    // height; passing 1 gives an italic font, and the set underline is carried over.
    const plat::LOGFONTA lf = s.MakeLogFont(nullptr, 1);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, plat::DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, plat::PROOF_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
}

}  // namespace
