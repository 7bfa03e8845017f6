// The named list sources of the user data: the user list and the list of
// printable pictures.
#include <fstream>

#include "UserTablesFixture.h"
#include "tests/support/FakeUserRecordHost.h"
#include "core/QMCArchive.h"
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
    Definition& Int32(std::int32_t v) {
        for (int s = 24; s >= 0; s -= 8) m_Bytes.push_back(static_cast<std::uint8_t>((std::uint32_t(v) >> s) & 0xFF));
        return *this;
    }
    Definition& Int16(std::int16_t v) {
        m_Bytes.push_back(static_cast<std::uint8_t>((std::uint16_t(v) >> 8) & 0xFF));
        m_Bytes.push_back(static_cast<std::uint8_t>(std::uint16_t(v) & 0xFF));
        return *this;
    }
    Definition& String(const std::string& s) {
        Int16(static_cast<std::int16_t>(s.size()));
        m_Bytes.insert(m_Bytes.end(), s.begin(), s.end());
        return *this;
    }
    Definition& Strings(const std::vector<std::string>& list) {
        Int32(static_cast<std::int32_t>(list.size()));
        for (const std::string& s : list) String(s);
        return *this;
    }
    QMCFlag ReadInto(QMCListDataSource& source) {
        QMCArchive archive(m_Bytes.data(), static_cast<std::uint32_t>(m_Bytes.size()));
        return source.ReadDefinition(archive, nullptr);
    }

private:
    std::vector<std::uint8_t> m_Bytes;
};

// An 8-bit 2x2 bottom-up BMP file of one colour.
void WriteBmp(const std::string& path) {
    std::vector<std::uint8_t> b;
    auto le = [&b](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    };
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    b.push_back('B');
    b.push_back('M');
    le(offset + 8, 4);
    le(0, 4);
    le(offset, 4);
    le(40, 4);
    le(2, 4);
    le(2, 4);
    le(1, 2);
    le(8, 2);
    le(0, 4);
    le(8, 4);
    le(0, 4);
    le(0, 4);
    le(256, 4);
    le(0, 4);
    for (int i = 0; i < 256; ++i) le(std::uint32_t(i) * 0x010101u, 4);
    for (int row = 0; row < 2; ++row) le(0x00000707u, 4);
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
        ASSERT_EQ(Definition().Int32(77).Int32(std::int32_t(c.mode)).String("").String("").Int32(5).ReadInto(list), 1);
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
    ASSERT_EQ(Definition().Int32(1).Int32(0).String("").String("").Int32(5).ReadInto(list), 1);
    list.Load(nullptr);
    EXPECT_EQ(list.DeleteUser(0), 2);
    EXPECT_EQ(list.GetNames(), (std::vector<std::string>{"Bob", "cy"}));
    EXPECT_EQ(list.DeleteUser(1), 1);
    EXPECT_EQ(list.DeleteUser(0), 0);  // the logged-in user too
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(session.GetCurrentUser()->GetUserId(), QMCUserRecord::kNoUser);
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
    EXPECT_EQ(reports, 1);
    SetDefaultStyleSheet(nullptr);
}

TEST_F(UserTablesTest, PictureListLoadsEachThumbnailOnce) {
    plat::headless::Reset(0);
    const std::string folder = (m_Dir / "pics").string();
    std::filesystem::create_directories(folder);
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
    EXPECT_EQ(list.GetCount(), 2);
    plat::debug::Capture capture({plat::debug::Channel::UserData});
    // The loader's own box for a missing file, answered Ignore.
    plat::ClearMessageBoxLog();
    plat::SetMessageBoxAnswers({5, 5, 5, 5, 5, 5, 5, 5});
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
    EXPECT_EQ(list.DrawItem(5, nullptr, QMCRect(), 0), 1);
    // A print picture that does not load prints nothing.
    EXPECT_EQ(list.PrintItem(1), 0);
    EXPECT_EQ(list.PrintItem(9), 0);
    EXPECT_EQ(list.ItemEvent(1, 3), 1);
    plat::ClearMessageBoxAnswers();
    plat::ClearMessageBoxLog();
}
