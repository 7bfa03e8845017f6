// The named list sources of the user data: the user list and the list of
// printable pictures.
#include <algorithm>
#include <fstream>

#include "UserTablesFixture.h"
#include "tests/support/FakeUserRecordHost.h"
#include "core/QMCArchive.h"
#include "graphics/QMCCanvas.h"
#include "graphics/QMCDibSection.h"
#include "graphics/QMCTextServices.h"
#include "graphics/QMCTextStyle.h"
#include "platform/debug.h"
#include "platform/headless.h"
#include "platform/msgbox.h"
#include "title/data/QMCPrintData.h"
#include "title/data/QMCUserData.h"
#include "title/data/QMCUserSession.h"

using namespace pwtest;

namespace {

// A definition as the page data stores it (big-endian).
class Definition {
public:
    // Writes the most significant byte first, so 5 becomes 00 00 00 05 and -1 becomes FF FF FF FF.
    Definition& Int32(std::int32_t v) {
        for (int s = 24; s >= 0; s -= 8) m_Bytes.push_back(static_cast<std::uint8_t>((std::uint32_t(v) >> s) & 0xFF));
        return *this;
    }
    Definition& Int16(std::int16_t v) {
        m_Bytes.push_back(static_cast<std::uint8_t>((std::uint16_t(v) >> 8) & 0xFF));
        m_Bytes.push_back(static_cast<std::uint8_t>(std::uint16_t(v) & 0xFF));
        return *this;
    }
    // The length goes first as a 16-bit prefix, followed by the raw bytes with no terminator, so
    // an empty string is just 00 00.
    Definition& String(const std::string& s) {
        Int16(static_cast<std::int16_t>(s.size()));
        m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
        return *this;
    }
    // The count is written as a 32-bit value, followed by each string in its length-prefixed form.
    Definition& Strings(const std::vector<std::string>& list) {
        Int32(static_cast<std::int32_t>(list.size()));
        for (const std::string& s : list) String(s);
        return *this;
    }
    // The archive reads the bytes in place, with nullptr as ReadDefinition's second argument; the
    // result is ReadDefinition's flag.
    QMCFlag ReadInto(QMCListDataSource& source) {
        QMCArchive archive(m_Bytes.data(), static_cast<std::uint32_t>(m_Bytes.size()));
        return source.ReadDefinition(archive, nullptr);
    }

private:
    std::vector<std::uint8_t> m_Bytes;
};

// An 8-bit bottom-up BMP file of one colour (2x2 of colour 7 unless told).
void WriteBmp(const std::string& path, int width = 2, int height = 2, std::uint8_t colour = 7) {
    std::vector<std::uint8_t> b;
    auto le = [&b](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    };
    // A 14-byte file header, a 40-byte info header and a 256-entry palette of 4 bytes each put the
    // pixels at byte 1078.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    b.push_back('B');
    b.push_back('M');
    // Rows are padded to a multiple of 4 bytes: width 2 gives stride 4, and widths 4 and 20 stay
    // as they are; a 2x2 file is 1078 + 8 = 1086 bytes.
    const int stride = (width + 3) / 4 * 4;
    const auto image = static_cast<std::uint32_t>(stride * height);
    // This is the file size; the next four zero bytes are the two reserved 16-bit fields.
    le(offset + image, 4);
    le(0, 4);
    le(offset, 4);
    le(40, 4);
    le(static_cast<std::uint32_t>(width), 4);
    // A positive height marks the rows as bottom-up; next come 1 plane, 8 bits per pixel,
    // compression 0, the image size, two zero resolutions, 256 palette colours used and 0
    // important.
    le(static_cast<std::uint32_t>(height), 4);
    le(1, 2);
    le(8, 2);
    le(0, 4);
    le(image, 4);
    le(0, 4);
    le(0, 4);
    le(256, 4);
    le(0, 4);
    // Entry i is the grey i,i,i, so the palette index written below is also the grey level of
    // every pixel.
    for (int i = 0; i < 256; ++i) le(std::uint32_t(i) * 0x010101u, 4);
    for (int row = 0; row < height; ++row) {
        // Padding bytes past the width are 0; since every row is the same colour, the bottom-up
        // order makes no difference.
        for (int x = 0; x < stride; ++x) b.push_back(x < width ? colour : 0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace

TEST_F(UserTablesTest, UserListListsDeletesAndLeavesOutTheCurrentUser) {
    FakeUserRecordHost host;
    QMCUserSession session;
    ASSERT_EQ(session.Open(host), 1);
    for (const char* name : {"cy", "Ann", "Bob"}) {
        QMCUserRow row;
        row.name = name;
        ASSERT_GE(session.GetUsersTable().AddUser(row), 0);
    }
    // Bob becomes the logged-in user, which two of the modes below leave out of the list.
    ASSERT_EQ(session.GetCurrentUser()->Load(session.GetUsersTable().FindUserByName("Bob")), 1);

    const struct {
        std::uint32_t mode;
        std::vector<std::string> names;
    } cases[] = {{QMCUserData::kPickForLogIn, {"Ann", "Bob", "cy"}},
                 {QMCUserData::kOpenPage, {"Ann", "cy"}},
                 {QMCUserData::kPickOthers, {"Ann", "cy"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QMCUserData list;
        // The fields are style id 77, the mode, two empty strings and 5; style 77 is never
        // defined, which produces the report counted below.
        ASSERT_EQ(Definition().Int32(77).Int32(std::int32_t(c.mode)).String("").String("").Int32(5).ReadInto(list), 1);
        // Only the UserData channel is captured, so the count below sees just the list's own
        // reports.
        plat::debug::Capture capture({plat::debug::Channel::UserData});
        ASSERT_EQ(list.Load(nullptr), 1);
        // The style that is not there is looked up and reported at each
        // attach; the list goes on without it.
        ASSERT_EQ(list.Load(nullptr), 1);
        int reports = 0;
        for (const std::string& line : capture.Lines()) reports += line.find("no text style 77") != std::string::npos;
        EXPECT_EQ(reports, 2);
        EXPECT_EQ(list.GetTextStyle(), nullptr);
        EXPECT_EQ(list.GetNames(), c.names);
        EXPECT_EQ(list.GetCount(), std::int32_t(c.names.size()));
        QMCString text;
        list.GetItemText(0, text);
        EXPECT_STREQ(text.GetData(), "Ann");
        EXPECT_EQ(list.Choose(-1, 0), 0);
    }

    QMCUserData list;
    // In mode 0 the current user stays in the list, as the names left after the first delete show.
    ASSERT_EQ(Definition().Int32(1).Int32(0).String("").String("").Int32(5).ReadInto(list), 1);
    list.Load(nullptr);
    // Each delete returns the number of names left: 2, then 1, then 0 once Bob, the logged-in
    // user, is gone as well.
    EXPECT_EQ(list.DeleteUser(0), 2);
    EXPECT_EQ(list.GetNames(), (std::vector<std::string>{"Bob", "cy"}));
    EXPECT_EQ(list.DeleteUser(1), 1);
    EXPECT_EQ(list.DeleteUser(0), 0);  // the logged-in user too
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(session.GetCurrentUser()->GetUserId(), QMCUserRecord::kNoUser);
    // A delete on an empty list also returns 0 and leaves the users table empty.
    EXPECT_EQ(list.DeleteUser(0), 0);
    EXPECT_EQ(session.GetUsersTable().GetRecordCount(), 0);
}

// Thumbnails are loaded once however often they are drawn, and one that
// does not load is reported once.
// A style that the sheet gains later is found at the next attach, and from
// then on nothing is reported.
TEST_F(UserTablesTest, UserListFindsAStyleThatAppearsAtALaterAttach) {
    FakeUserRecordHost host;
    QMCUserSession session;
    ASSERT_EQ(session.Open(host), 1);
    QMCStyleSheet sheet;
    // The list looks up style 77 in this sheet at each Load, so a style added between Loads is
    // found at the next one.
    SetDefaultStyleSheet(&sheet);
    QMCUserData list;
    ASSERT_EQ(Definition().Int32(77).Int32(0).String("").String("").Int32(5).ReadInto(list), 1);
    plat::debug::Capture capture({plat::debug::Channel::UserData});
    ASSERT_EQ(list.Load(nullptr), 1);
    EXPECT_EQ(list.GetTextStyle(), nullptr);
    auto* style = new QMCTextStyle();
    style->m_Id = 77;
    sheet.GetTextStyles().AddTail(style);
    ASSERT_EQ(list.Load(nullptr), 1);
    EXPECT_EQ(list.GetTextStyle(), style);
    ASSERT_EQ(list.Load(nullptr), 1);
    int reports = 0;
    for (const std::string& line : capture.Lines()) reports += line.find("no text style 77") != std::string::npos;
    // Only the first Load reports the missing style; once it is found, the third Load reports
    // nothing.
    EXPECT_EQ(reports, 1);
    // The sheet is a local, so the default is cleared before it goes out of scope.
    SetDefaultStyleSheet(nullptr);
}

TEST_F(UserTablesTest, PictureListLoadsEachThumbnailOnce) {
    plat::headless::Reset(0);
    const std::string folder = (m_Dir / "pics").string();
    std::filesystem::create_directories(folder);
    // Only small1 has a file; "missing" has none, which produces the one report and the one box
    // counted below.
    WriteBmp(folder + "/small1.dib");
    QMCPrintData list;
    ASSERT_EQ(Definition()
                  .Strings({"small1", "missing", "extra"})
                  .Strings({"big1", "big2"})
                  .Int16(10)
                  .Int16(40)
                  .String(folder)
                  .String("")
                  .String("")
                  .ReadInto(list),
              1);
    // With three thumbnail names and two print names, the list counts two items.
    EXPECT_EQ(list.GetCount(), 2);
    plat::debug::Capture capture({plat::debug::Channel::UserData});
    // The loader's own box for a missing file, answered Ignore.
    plat::ClearMessageBoxLog();
    // Eight answers are queued, more than the one box expected, so every box raised is answered.
    plat::SetMessageBoxAnswers({5, 5, 5, 5, 5, 5, 5, 5});
    // Three repaints draw each item three times, yet the one good thumbnail is loaded once and the
    // missing one is reported once.
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_EQ(list.DrawItem(0, nullptr, QMCRect(0, 0, 10, 10), 1), 1);
        EXPECT_EQ(list.DrawItem(1, nullptr, QMCRect(0, 10, 10, 20), 0), 1);
    }
    EXPECT_EQ(list.GetLoadedThumbnailCount(), 1);
    int reports = 0;
    for (const std::string& line : capture.Lines()) reports += line.find("missing.dib") != std::string::npos;
    EXPECT_EQ(reports, 1);
    int boxes = 0;
    for (const auto& box : plat::GetMessageBoxLog()) boxes += box.text.find("missing.dib") != std::string::npos;
    EXPECT_EQ(boxes, 1);
    // An index past the count still returns 1.
    EXPECT_EQ(list.DrawItem(5, nullptr, QMCRect(), 0), 1);
    // A print picture that does not load prints nothing.
    EXPECT_EQ(list.PrintItem(1), 0);
    EXPECT_EQ(list.PrintItem(9), 0);
    EXPECT_EQ(list.ItemEvent(1, 3), 1);
    // The answers and log are cleared so that later tests start with none.
    plat::ClearMessageBoxAnswers();
    plat::ClearMessageBoxLog();
}

// A thumbnail and a highlight larger than their item are cut to the item's
// rectangle: nothing is drawn over the neighbouring items.
TEST_F(UserTablesTest, PictureListDrawsEachItemWithinItsRectangle) {
    plat::headless::Reset(0);
    const std::string folder = (m_Dir / "pics").string();
    std::filesystem::create_directories(folder);
    WriteBmp(folder + "/large.dib", 20, 20, 7);
    WriteBmp(folder + "/frame.dib", 20, 20, 9);
    // Colours 7, 9 and 5 tell the large picture, the frame and the small picture apart on the
    // canvas; all three differ from the background index 1.
    WriteBmp(folder + "/small.dib", 4, 4, 5);
    QMCPrintData list;
    // The sixth string names "frame", which a selected item draws as its highlight, as the second
    // case checks with colour 9.
    ASSERT_EQ(Definition()
                  .Strings({"large", "small"})
                  .Strings({"large", "small"})
                  .Int16(10)
                  .Int16(10)
                  .String(folder)
                  .String("frame")
                  .String("")
                  .ReadInto(list),
              1);
    ASSERT_EQ(list.Load(nullptr), 1);
    constexpr int kSide = 40;
    // The rectangle is given as left, top, right, bottom, which makes a 10x10 item at (10, 10).
    const QMCRect item(10, 10, 20, 20);
    struct Case {
        int index;
        QMCFlag selected;
        std::uint8_t inside;  // the colour at the item's top-left
        int width;            // of the picture drawn, cut to the item
    };
    // The 20x20 picture and frame are each cut to the 10x10 item, giving 100 pixels, while the 4x4
    // picture fits inside, giving 16 pixels of colour 5.
    for (const Case& c : {Case{0, 0, 7, 10}, Case{0, 1, 9, 10}, Case{1, 0, 5, 4}}) {
        SCOPED_TRACE(testing::Message() << "item " << c.index << " selected " << int(c.selected));
        QMCOffscreenCanvas canvas(kSide, kSide, 0, 0, 1);
        ASSERT_TRUE(canvas.HasBitmap());
        std::uint8_t* bits = canvas.GetBitmap().GetBits();
        const int stride = DibStride(kSide, 8);
        // Filling with index 1, a value no picture uses, lets any pixel outside the item that is
        // not 1 count as drawing over a neighbour.
        std::fill(bits, bits + stride * kSide, std::uint8_t{1});
        ASSERT_EQ(list.DrawItem(c.index, &canvas, item, c.selected), 1);
        int outside = 0;
        int drawn = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const std::uint8_t pixel = bits[y * stride + x];
                const bool in = x >= item.left && x < item.right && y >= item.top && y < item.bottom;
                if (!in && pixel != 1) ++outside;
                if (in && pixel == c.inside) ++drawn;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels drawn outside the item";
        EXPECT_EQ(drawn, c.width * c.width);
    }
}
