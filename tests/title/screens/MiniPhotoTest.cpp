// The trek mini photo: which parts a user has passed (every part of an
// earlier trek, the earlier parts of the current one), the picture named
// after the place of the part in the user's trek record, the cursor, the
// drawing and the photo page a click opens; places in treks.dbf outside
// the title's trek records, parts with no record, no user logged in and a
// cut-short definition.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stage/QMCPageActions.h"
#include "tests/stage/StageSupport.h"
#include "tests/title/screens/TitleActionsFixture.h"
#include "title/screens/QMCFacts.h"
#include "title/screens/QMCMiniPhoto.h"
#include "tools/lib/DisplayObjectWriter.h"
#include "tools/lib/FactsRecords.h"
#include "tools/lib/PageRecordWriter.h"
#include "tools/lib/TitleBitmapWriter.h"

namespace pwtest {
namespace {

constexpr std::uint32_t kPhotoPage = 9;
constexpr std::uint32_t kNoPage = 0xFFFFFFFEu;  // the title state's none value
constexpr std::uint8_t kInk = 77;

class MiniPhotoTest : public TitleActionsTest {
protected:
    void SetUp() override {
        TitleActionsTest::SetUp();
        RegisterFactsScreens();
        pwtools::PageDataWriter w;
        w.templates.push_back(PlainTemplate(1));
        pwtools::PageRecord photoPage;
        photoPage.templateId = 1;
        photoPage.name = w.AddString("photopage");
        pwtools::PanelInstanceRecord panel;
        panel.id = 1;
        photoPage.panels = {pwtools::PagePanelRecord{KwPanel::Display, panel}};
        ASSERT_TRUE(w.SetBlock(static_cast<std::int32_t>(kPhotoPage),
                               [photoPage](QMCOutArchive& out) { pwtools::WritePage(out, photoPage); }));
        // Three trek records: the first two have the photo page, the third none.
        const std::uint32_t names[] = {w.AddString("photoa"), w.AddString("photob"), w.AddString("photoc")};
        ownName_ = w.AddString("own");
        ASSERT_NO_FATAL_FAILURE(LoadPageData(w));
        for (const char* name : {"photoa", "photob", "photoc", "own"})
            ASSERT_TRUE(pwtools::TitleBitmap(4, 4, kInk).Write((dir_ / (std::string(name) + ".dib")).string()));
        ASSERT_NO_FATAL_FAILURE(InstallTitleState(
            [&](pwtools::TitleStateBlock& block) {
                block.treks.resize(3);
                for (std::size_t i = 0; i < 3; ++i) {
                    block.treks[i].name = names[i];
                    block.treks[i].photoPage = i < 2 ? kPhotoPage : kNoPage;
                }
            },
            host_, state_));
    }

    // A user on trek 2 part 3. Trek 1 visits places 0, 1, 2, ...; trek 2
    // visits 1, 2, then 0, then 7 (past the three trek records), then -5.
    void LogIn() {
        QMCUserRow row;
        row.name = "Ann";
        const std::int32_t id = state_->GetUserSession().GetUsersTable().AddUser(row);
        ASSERT_GE(id, 0);
        QMCTreksTable& treks = state_->GetUserSession().GetTreksTable();
        const QMCTreksTable::Route faces{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        ASSERT_EQ(treks.WriteTrek(id, 1, {0, 1, 2, 0, 1, 2, 0, 1, 2, false}, faces), 1);
        ASSERT_EQ(treks.WriteTrek(id, 2, {1, 2, 0, 7, -5, 0, 0, 0, 0, 0}, faces), 1);
        QMCUserRecord* user = state_->GetCurrentUser();
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(user->Load(id), 1);
        user->SetTrekNum(2);
        user->SetTrekPart(3);
    }

    // A mini photo read from its record (the picture name, 0 for none) and
    // created; null when the record is refused.
    std::unique_ptr<QMCMiniPhoto> Make(std::int32_t trek, std::int32_t part, std::uint32_t picture = 0,
                                       bool cutShort = false) {
        pwtools::MiniPhotoRecord r;
        r.bitmap.common.id = 1;
        r.bitmap.common.rect = QMCRect(0, 0, 4, 4);
        r.bitmap.image = picture;
        r.trekNumber = trek;
        r.trekPart = part;
        std::vector<std::uint8_t> bytes =
            pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteMiniPhoto(out, r); });
        if (cutShort) bytes.resize(bytes.size() - 4);
        auto photo = std::make_unique<QMCMiniPhoto>();
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (photo->ReadDefinition(archive, nullptr, QMCObjectTypeId(KwObj::MiniPhoto)) == 0) return nullptr;
        EXPECT_EQ(photo->Create(), 1) << trek << "/" << part;
        return photo;
    }
    // Whether drawing the photo onto a blank canvas leaves the picture's ink.
    static bool DrawsInk(QMCMiniPhoto& photo) {
        QMCOffscreenCanvas canvas(8, 8, 0, 0, 1);
        EXPECT_EQ(photo.Draw(&canvas, nullptr), 1);
        const Bytes pixels = CanvasPixels(canvas);
        return !pixels.empty() && pixels[0] == kInk;
    }

    std::uint32_t ownName_ = 0;
    FakeUserRecordHost host_;
    QMCTitleState* state_ = nullptr;
};

TEST_F(MiniPhotoTest, PassedPartsShowTheirPlacesPhotoAndOpenItsPage) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    struct Case {
        std::int32_t trek, part;
        bool passed;
        std::int32_t place;
        const char* picture;
        bool opens;  // the photo page
    };
    const Case cases[] = {
        {1, 1, true, 0, "photoa", true},                                      // an earlier trek: every part
        {1, 10, true, 0, "photoa", true}, {1, 3, true, 2, "photoc", false},   // its place has no photo page
        {2, 1, true, 1, "photob", true},                                      // earlier parts of this trek
        {2, 2, true, 2, "photoc", false}, {2, 3, false, 0, "photoa", false},  // the current part: not yet
        {2, 4, false, -1, "", false},                                         // place 7: no such trek record
        {2, 5, false, -1, "", false},                                         // place -5
        {3, 1, false, -1, "", false},                                         // no record for trek 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trek) + "/" + std::to_string(c.part));
        auto photo = Make(c.trek, c.part);
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->IsPassed(), c.passed ? 1 : 0);
        EXPECT_EQ(photo->GetPlace(), c.place);
        EXPECT_STREQ(photo->GetFileName().CStr(), c.picture);
        EXPECT_STREQ(photo->GetCursorName().CStr(), c.passed ? "Hand" : "Arrow");
        EXPECT_EQ(DrawsInk(*photo), c.passed);
        photo->OnClick(QMCPoint(1, 1), 0);
        Pump();
        EXPECT_EQ(QMCFramePages::FindPageById(kPhotoPage) != nullptr, c.opens);
        QMCFramePages::Reset();
    }
    // A picture named by the definition is kept: it shows once the part is
    // passed, whatever the place.
    for (const auto& [part, passed] : {std::pair{2, true}, std::pair{3, false}, std::pair{4, false}}) {
        auto own = Make(2, part, ownName_);
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->GetFileName().CStr(), "own");
        EXPECT_EQ(DrawsInk(*own), passed) << part;
    }
}

TEST_F(MiniPhotoTest, WithoutAUserNothingShowsAndACutShortRecordIsRefused) {
    for (const auto& [trek, part] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{-1, -1}}) {
        auto photo = Make(trek, part);
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->IsPassed(), 0);
        EXPECT_EQ(photo->GetPlace(), -1);
        EXPECT_STREQ(photo->GetCursorName().CStr(), "Arrow");
        EXPECT_FALSE(DrawsInk(*photo));
        photo->OnClick(QMCPoint(1, 1), 0);
        Pump();
        EXPECT_EQ(QMCFramePages::FindPageById(kPhotoPage), nullptr);
    }
    EXPECT_EQ(Make(1, 1, 0, true), nullptr);
}

}  // namespace
}  // namespace pwtest
