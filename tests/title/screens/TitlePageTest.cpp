// The title page object: its links record read after the base page, present
// or absent, in the field order of the stored format (bytes built here by
// hand, not by the writer); a record cut short; the plain page object reading
// the same blocks; the writer's bytes read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCButton.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"
#include "tests/support/FakeServices.h"
#include "tests/support/PageDataReading.h"
#include "title/screens/QMCHotspot.h"
#include "title/screens/QMCTitlePage.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/PageRecordWriter.h"

namespace pwtest {
namespace {

using pwtools::PageRecord;

class TitlePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssignScriptTypeIds();
        RegisterStageDisplayObjects();
        RegisterTitleDisplayObjects();
        InstallStagePanels();
        RegisterTitlePageClass();
        InstallStagePages();
    }
    void TearDown() override { QMCPageData::SetCurrent(nullptr); }

    // Template 5 with one Display panel; one block per entry of `pages`,
    // each the bytes given.
    void Load(const std::vector<std::vector<std::uint8_t>>& pages) {
        pwtools::PageDataWriter w;
        pwtools::TemplateRecord t;
        t.id = 5;
        t.size = QMCSize(640, 480);
        w.templates.push_back(t);
        for (const std::vector<std::uint8_t>& bytes : pages)
            w.AddBlock([bytes](QMCOutArchive& out) { out.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())); });
        const std::string path = testing::TempDir() + "title_page.png";
        ASSERT_TRUE(w.Write(path));
        ASSERT_EQ(data_.Load(path.c_str()), 1);
        QMCPageData::SetCurrent(&data_);
    }
    // A page of template 5 with no panels and no handlers, written whole by
    // the writer (its links flag 0) and the flag cut off again.
    static std::vector<std::uint8_t> BasePage() {
        PageRecord page;
        page.templateId = 5;
        std::vector<std::uint8_t> bytes = pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WritePage(out, page); });
        bytes.resize(bytes.size() - 2);
        return bytes;
    }
    static std::vector<std::uint8_t> Append(std::vector<std::uint8_t> bytes, const std::vector<std::uint8_t>& tail) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    }

    QMCFactoryRegistrationsSaver savedFactories_;
    PageDataReading reading_;
    QMCServiceScope<QMCPageWindowService> pageWindows_{GetStagePageWindows()};
    FakeEventScripts scripts_;
    QMCServiceScope<QMCEventScriptService> scriptsScope_{scripts_};
    QMCServiceScope<QMCScriptStageService> scriptStage_{GetStageScriptTargets()};
    QMCServiceScope<QMCSpriteService> sprites_{GetNoSprites()};
    QMCPageData data_;
};

// Flag 1; enabled flags up 1, down 0, left -1, right 2; pages up 220, down
// 0x01020304, left 0, right 0xFFFFFFFE, first 240, second 241.
const std::vector<std::uint8_t> kRecord = {
    0x00, 0x01,                                                                  // present
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x02,                              // enabled flags
    0x00, 0x00, 0x00, 0xDC, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00,      // up, down, left
    0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0xF1,      // right, first, second
};

TEST_F(TitlePageTest, TheLinksRecordReadsInTheStoredFieldOrder) {
    ASSERT_NO_FATAL_FAILURE(Load({Append(BasePage(), kRecord), Append(BasePage(), {0x00, 0x00, 0xAB, 0xCD})}));
    // Both page object paths: the page change reads by ReadDefinition, the
    // opening of a page by Load.
    for (const bool byLoad : {true, false}) {
        QMCTitlePage page;
        ASSERT_EQ(byLoad ? page.Load(0) : page.ReadDefinition(0), 1);
        const QMCPageLinks* links = page.GetLinks();
        ASSERT_NE(links, nullptr);
        EXPECT_EQ(links->upEnabled, 1);
        EXPECT_EQ(links->downEnabled, 0);
        EXPECT_EQ(links->leftEnabled, -1);
        EXPECT_EQ(links->rightEnabled, 2);
        EXPECT_EQ(links->up, 220u);
        EXPECT_EQ(links->down, 0x01020304u);
        EXPECT_EQ(links->left, 0u);
        EXPECT_EQ(links->right, 0xFFFFFFFEu);
        EXPECT_EQ(links->first, 240u);
        EXPECT_EQ(links->second, 241u);
    }
    // Flag 0: no record, whatever follows the flag.
    QMCTitlePage none;
    ASSERT_EQ(none.Load(1), 1);
    EXPECT_EQ(none.GetLinks(), nullptr);
}

TEST_F(TitlePageTest, ARecordCutShortRefusesThePageAndAMissingFlagMeansNoRecord) {
    // The cut page is the last block, so its data ends inside the record.
    std::vector<std::uint8_t> cut = Append(BasePage(), kRecord);
    cut.resize(cut.size() - 3);
    ASSERT_NO_FATAL_FAILURE(Load({cut}));
    QMCTitlePage shortRecord;
    EXPECT_EQ(shortRecord.Load(0), 0);
    EXPECT_EQ(shortRecord.GetLinks(), nullptr);
    // A page whose data ends right after its base record has no flag at all.
    ASSERT_NO_FATAL_FAILURE(Load({BasePage()}));
    QMCTitlePage noFlag;
    EXPECT_EQ(noFlag.Load(0), 1);
    EXPECT_EQ(noFlag.GetLinks(), nullptr);
}

TEST_F(TitlePageTest, TheWritersRecordReadsBackAndThePlainPageIgnoresIt) {
    PageRecord with;
    with.templateId = 5;
    with.links = pwtools::PageLinksRecord{220, 222, 223, 221, 240, 241, 1, 1, 0, 1};
    PageRecord without;
    without.templateId = 5;
    const auto bytes = [](const PageRecord& r) {
        return pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WritePage(out, r); });
    };
    EXPECT_EQ(bytes(with), Append(BasePage(), {0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                              0x00, 0x00, 0x00, 0xDC, 0x00, 0x00, 0x00, 0xDE, 0x00, 0x00, 0x00, 0xDF,
                                              0x00, 0x00, 0x00, 0xDD, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0xF1}));
    EXPECT_EQ(bytes(without), Append(BasePage(), {0x00, 0x00}));
    ASSERT_NO_FATAL_FAILURE(Load({bytes(with), bytes(without)}));

    QMCTitlePage page;
    ASSERT_EQ(page.Load(0), 1);
    ASSERT_NE(page.GetLinks(), nullptr);
    EXPECT_EQ(page.GetLinks()->right, 221u);
    EXPECT_EQ(page.GetLinks()->leftEnabled, 0);
    // The page object the factory makes in the program is the title page.
    std::unique_ptr<QMCPage> made(NewPageObject());
    ASSERT_NE(dynamic_cast<QMCTitlePage*>(made.get()), nullptr);
    // The stage's plain page reads the same blocks and stops at its end.
    for (const std::uint32_t id : {0u, 1u}) {
        QMCPage plain;
        EXPECT_EQ(plain.Load(id), 1) << id;
        EXPECT_EQ(plain.GetTemplateIdValue(), 5) << id;
    }
    EXPECT_EQ(QMCTitlePage::LinksOf(nullptr), nullptr);
}

}  // namespace
}  // namespace pwtest
