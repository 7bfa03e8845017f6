// The title-state block: the sample's block read back whole through the
// page data loader, and damaged blocks (counts past the data, bad grids,
// long catalogues, every truncation) refused with nothing kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "graphics/QMCTextStyle.h"
#include "script/QMCFactories.h"
#include "script/QMCPageDataLoading.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCTemplateStore.h"
#include "tests/title/data/UserTablesFixture.h"
#include "title/data/QMCTitleState.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasJourney.h"
#include "tools/lib/SampleAtlasLogin.h"
#include "tools/lib/SampleAtlasOptions.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SampleAtlasNav.h"
#include "tools/lib/SampleAtlasStickers.h"
#include "tools/lib/SampleAtlasPostcards.h"
#include "tools/lib/SamplePageData.h"
#include "tools/lib/SampleAtlasLogbook.h"
#include "tools/lib/SampleAtlasTreks.h"
#include "tools/lib/SampleTitleState.h"
#include "tools/lib/TitleStateWriter.h"
#include "tests/support/FakeServices.h"
#include "tests/support/PageDataReading.h"

namespace pwtest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using pwtools::TitleStateBlock;

QMCTitleState* g_Reading = nullptr;

// The title state service whose block reader reads into the test's state.
class ReadingTitleState : public pwtest::FakeTitleState {
public:
    QMCFlag ReadPageDataBlock(QMCArchive& archive) override { return g_Reading->ReadBlock(archive); }
};

// A block with no string references, so it reads without page data.
TitleStateBlock PlainBlock() {
    pwtools::PageDataWriter scratch;
    TitleStateBlock block = pwtools::BuildSampleTitleState(scratch);
    for (pwtools::PostcardRecord& card : block.postcards) card.lines = {0, 0};
    for (pwtools::TrekRecordData& trek : block.treks) trek.name = 0;
    return block;
}

Bytes BlockBytes(const TitleStateBlock& block) {
    return pwtools::CaptureBytes([&](QMCOutArchive& out) { pwtools::WriteTitleStateBlock(out, block); });
}

// Nothing of a refused block stays.
void ExpectEmpty(const QMCTitleState& state) {
    EXPECT_EQ(state.GetTrekCount(), 0);
    EXPECT_EQ(state.GetPlaceTable().GetCount(), 0);
    EXPECT_EQ(state.GetPostcardCatalogue().GetEntryCount(), 0);
    EXPECT_EQ(state.GetStickerCatalogue().GetCount(), 0);
    EXPECT_EQ(state.GetGrid(0), nullptr);
    EXPECT_EQ(state.GetTitleValue(1), 0);
}

class TitleStateBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStartedFlag(1);
        AssignScriptTypeIds();
    }
    void TearDown() override {
        QMCPageData::ReleaseCurrent();
        g_Reading = nullptr;
    }
    // Writes the sample page data (its block replaced when one is given) and
    // loads it with the state reading the block; the load's answer.
    QMCFlag LoadSample(QMCTitleState& state, QMCPageData& data, const TitleStateBlock* block, const char* name) {
        pwtools::PageDataWriter writer;
        pwtools::BuildSamplePageData(writer);
        if (block != nullptr)
            writer.appState = [copy = *block](QMCOutArchive& out) { pwtools::WriteTitleStateBlock(out, copy); };
        const std::string path = std::string(::testing::TempDir()) + name;
        if (!writer.Write(path)) return 0;
        g_Reading = &state;
        return data.Load(path.c_str());
    }
    QMCFlag Read(QMCTitleState& state, const Bytes& bytes) {
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return state.ReadBlock(archive);
    }
    pwtest::PageDataReading reading_;
    ReadingTitleState readingState_;
    QMCServiceScope<QMCTitleStateService> readingScope_{readingState_};
};

TEST_F(TitleStateBlockTest, TheSampleBlockReadsWholeThroughThePageDataLoader) {
    QMCTitleState state;
    QMCPageData data;
    ASSERT_EQ(LoadSample(state, data, nullptr, "title_state_sample.png"), 1);
    QMCPageData::SetCurrent(&data);

    EXPECT_EQ(state.GetTitleValue(1), 100);
    EXPECT_EQ(state.GetTitleValue(4), static_cast<std::int32_t>(pwtools::kSampleChildPageId));
    EXPECT_EQ(state.GetTitleValue(5), 104);
    EXPECT_EQ(state.GetTitleValue(6), 105);
    EXPECT_EQ(state.GetTitleValue(7), 106);
    // The page whose print renders the certificate: the bedroom's DIPLOMA.
    EXPECT_EQ(state.GetTitleValue(8), static_cast<std::int32_t>(pwtools::kAtlasCertificatePageId));
    EXPECT_EQ(state.GetPlacesTemplate(), 3);
    EXPECT_EQ(state.GetVariableId(1), 9000);
    EXPECT_EQ(state.GetVariableId(11), 9010);
    // The navigation bar's values: the certificate's boxes and the city button.
    EXPECT_EQ(state.GetExtraValue(9), pwtools::kCertificateNameBoxId);
    EXPECT_EQ(state.GetExtraValue(10), pwtools::kCertificateDateBoxId);
    EXPECT_EQ(state.GetExtraValue(11), pwtools::kJourneyCityButtonId);
    EXPECT_EQ(state.GetHubTemplate(0), 1);
    const auto edges = pwtools::AtlasMapEdgeGrids();
    for (std::int32_t g = 0; g < QMCTitleState::kGridCount; ++g) {
        ASSERT_NE(state.GetGrid(g), nullptr);
        const pwtools::CellGridRecord& expected = edges[static_cast<std::size_t>(g)];
        EXPECT_EQ(state.GetGrid(g)->m_CellCount, expected.cells.size());
        EXPECT_EQ(state.GetGrid(g)->m_Size.width, expected.size.width);
        EXPECT_EQ(state.GetGrid(g)->m_Origin, expected.origin);
    }
    const QMCPostcardCatalogue& cards = state.GetPostcardCatalogue();
    // The board's entry, the three cards, then the entries that hold only
    // a slot: one slot for each of the ten cards a user keeps.
    ASSERT_EQ(cards.GetEntryCount(), pwtools::kPostcardSlotCount);
    EXPECT_EQ(cards.GetSlotCount(), cards.GetKeptCount());
    EXPECT_EQ(cards.GetKeptCount(), 10);
    QMCString line;
    cards.GetMessage(line, pwtools::CardEntry(2), 1);
    EXPECT_STREQ(line.CStr(), "card2b");
    EXPECT_EQ(cards.GetPageId(pwtools::CardEntry(1)), pwtools::kPostcardFrontPageId + 1);
    EXPECT_EQ(cards.GetPinPosition(2).x, pwtools::kPinX[2]);
    EXPECT_EQ(cards.GetPinPosition(3).y, pwtools::kPinY[3]);
    EXPECT_EQ(cards.GetSlotLine(1), 0);
    EXPECT_EQ(cards.GetSlotLine(4), 1);
    EXPECT_STREQ(cards.GetEntry(pwtools::CardEntry(0))->name.CStr(), "Postcard 1");
    // The first entry is the user's postcard page: the board, a full page.
    EXPECT_EQ(cards.GetPageId(0), pwtools::kPostcardBoardPageId);
    EXPECT_EQ(cards.GetEntry(0)->value1, static_cast<std::int32_t>(pwtools::kPostcardFrontPageId));
    EXPECT_EQ(state.GetStickerCatalogue().GetCount(), 31);
    // The sticker book: 0-14 on its first page, 15-29 on the second, the
    // rosette on its own page.
    for (const auto& [sticker, page] : {std::pair{0, pwtools::kAtlasStickerBookPageId},
                                        std::pair{14, pwtools::kAtlasStickerBookPageId},
                                        std::pair{15, pwtools::kAtlasStickerSecondPageId},
                                        std::pair{29, pwtools::kAtlasStickerSecondPageId},
                                        std::pair{30, pwtools::kAtlasStickerRosettePageId}})
        EXPECT_EQ(state.GetStickerCatalogue().GetPageId(sticker), page) << sticker;
    ASSERT_EQ(state.GetOptionState().GetToggles().size(), 3u);
    EXPECT_EQ(state.GetOptionState().GetToggles()[1].command, 8);
    EXPECT_EQ(state.GetPlaceTable().GetCount(), 5);
    EXPECT_EQ(state.GetPlacePage(1), 3u);
    EXPECT_EQ(state.FindPlaceByPage(4), 1);  // page 4 is place 1's second page
    // The journey's north side opens its place window; its south side is
    // found first as the south side's own place.
    EXPECT_EQ(state.GetPlacePage(static_cast<std::int32_t>(pwtools::kJourneyNorthPageId)),
              pwtools::kJourneyWindowPageId);
    EXPECT_EQ(state.FindPlaceByPage(pwtools::kJourneySouthPageId), pwtools::kJourneySouthPlace);
    // A trek record for every place, each on its place of the log book's map,
    // with its clue note, the skill pages, the photo album and the photo.
    ASSERT_EQ(state.GetTrekCount(), state.GetPlaceTable().GetCount());
    EXPECT_EQ(state.GetTrekY(4), pwtools::kLogbookPlaces[4].top);
    QMCString name;
    state.GetTrekName(name, 1);
    EXPECT_STREQ(name.CStr(), "trkphoto1");
    EXPECT_EQ(state.GetTrekX(1), pwtools::kLogbookPlaces[1].left);
    EXPECT_EQ(state.GetTrekValue(3), static_cast<std::int32_t>(pwtools::kTrekCluePageId) + 3);
    // Each place has its own skill pages, one a skill level.
    EXPECT_EQ(state.GetTrekSkillValue(0, 2), static_cast<std::int32_t>(pwtools::TrekSkillPageId(0, 2)));
    EXPECT_EQ(state.GetTrekSkillValue(3, 1), static_cast<std::int32_t>(pwtools::TrekSkillPageId(3, 1)));
    EXPECT_NE(state.GetTrekSkillValue(3, 1), state.GetTrekSkillValue(2, 1));
    EXPECT_EQ(state.GetTrekPhotoPage(0), pwtools::kTrekPhotoPageId);
    EXPECT_EQ(state.GetTrekLastValue(4), static_cast<std::int32_t>(pwtools::kAtlasLogbookPageId));
}

TEST_F(TitleStateBlockTest, OptionTablesPairByPositionAndTheClosingSoundIsKeyedByTemplate) {
    TitleStateBlock block = PlainBlock();
    // Narration: a key listed twice; print map: more keys than values.
    block.optionTables[0].keys = {7, 7};
    block.optionTables[0].strings = {"first", "second"};
    block.optionTables[1].keys = {1, 2, 3};
    block.optionTables[1].numbers = {10, 20};
    QMCTitleState state;
    ASSERT_EQ(Read(state, BlockBytes(block)), 1);
    const QMCOptionTable& narration = state.GetOptionTable(QMCTitleState::kNarration);
    EXPECT_EQ(narration.Contains(7, QMCBaseString("second")), 1);
    EXPECT_EQ(narration.Contains(8, QMCBaseString("second")), 0);
    const QMCOptionTable& print = state.GetOptionTable(QMCTitleState::kPrintPages);
    EXPECT_EQ(print.LookupNumber(2), 20);
    EXPECT_EQ(print.LookupNumber(3), kTitleNoneValue);  // no value pairs with it
    QMCString sound;
    state.GetOptionTable(QMCTitleState::kClosingSounds).LookupString(sound, pwtools::kSampleClosingSoundTemplate);
    EXPECT_STREQ(sound.CStr(), "chime");
    state.GetOptionTable(QMCTitleState::kClosingSounds).LookupString(sound, 99);
    EXPECT_EQ(sound.GetLength(), 0);
}

// A text style whose face names none of the title's bitmap fonts is drawn
// in its own GDI font; one whose face has a font (names compared without
// regard to case) keeps to the font.
TEST_F(TitleStateBlockTest, TextStylesWithoutABitmapFontUseTheirGdiFont) {
    TitleStateBlock block = PlainBlock();
    pwtools::TextStyleRecord bitmap;
    bitmap.id = 3;
    bitmap.face = "MONO";
    pwtools::TextStyleRecord gdi;
    gdi.id = 4;
    gdi.face = "Sans Serif";
    gdi.size = 360;
    block.styleSheet = pwtools::StyleSheetWriter({bitmap, gdi});
    block.bitmapFonts = [](QMCOutArchive& out) {
        out.WriteInt32(1);
        out.WriteString("mono").WriteInt32(12).WriteInt32(1);
        out.WriteByte('a').WriteInt32(0).WriteInt32(6);
    };
    QMCTitleState state;
    ASSERT_EQ(Read(state, BlockBytes(block)), 1);
    ASSERT_NE(state.GetStyleSheet(), nullptr);
    const QMCTextStyle* withFont = state.GetStyleSheet()->FindTextStyle(3);
    const QMCTextStyle* without = state.GetStyleSheet()->FindTextStyle(4);
    ASSERT_NE(withFont, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(withFont->m_GdiFallback, 0);
    EXPECT_EQ(without->m_GdiFallback, 1);
    EXPECT_EQ(without->m_Size, 360);
}

// The sample's edit boxes and user lists find their text styles; its
// paragraph text and index lists their paragraph styles, whose text styles
// are in the sheet too.
TEST_F(TitleStateBlockTest, TheSampleHasTheTextStylesOfItsBoxesAndLists) {
    QMCTitleState state;
    ASSERT_EQ(Read(state, BlockBytes(PlainBlock())), 1);
    QMCStyleSheet* sheet = state.GetStyleSheet();
    ASSERT_NE(sheet, nullptr);
    for (std::int32_t id :
         {pwtools::kSampleEditTextStyle, pwtools::kSampleListTextStyle, pwtools::kSampleIndexTextStyle}) {
        const QMCTextStyle* style = sheet->FindTextStyle(id);
        ASSERT_NE(style, nullptr) << id;
        EXPECT_EQ(style->m_GdiFallback, 1) << id;
    }
    for (std::int32_t id : {pwtools::kSampleTextParagraphStyle, pwtools::kSampleIndexParagraphStyle}) {
        const QMCParagraphStyle* paragraph = sheet->FindParagraphStyle(id);
        ASSERT_NE(paragraph, nullptr) << id;
        EXPECT_NE(sheet->FindTextStyle(paragraph->m_TextStyleId), nullptr) << id;
    }
}

// A paragraph style goes out field by field in the stored order, after the
// text styles and the paragraph-style count.
TEST_F(TitleStateBlockTest, ParagraphStylesAreWrittenInTheStoredOrder) {
    pwtools::ParagraphStyleRecord p;
    p.id = 0x01020304;
    p.secondValue = 5;
    p.textStyleId = 6;
    p.alignment = 'C';
    p.spaceBefore = 7;
    p.spaceAfter = 8;
    p.firstIndent = -1;
    p.indent = 9;
    const Bytes expected = {0, 0, 0, 0,  // no text styles
                            0, 0, 0, 1,  // one paragraph style
                            1, 2, 3, 4,  0, 0, 0, 5, 0, 0, 0, 6, 'C',
                            0, 0, 0, 7,  0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9};
    EXPECT_EQ(pwtools::CaptureBytes(pwtools::StyleSheetWriter({}, {p})), expected);
}

TEST_F(TitleStateBlockTest, TrekLookupsOutsideTheTableNeverReadPastIt) {
    TitleStateBlock block = PlainBlock();
    block.treks.clear();
    QMCTitleState state;
    ASSERT_EQ(Read(state, BlockBytes(block)), 1);
    QMCString name("x");
    state.GetTrekName(name, 0);
    EXPECT_EQ(name.GetLength(), 0);
    EXPECT_EQ(state.GetTrekValue(-1), kTitleNoneValue);
    EXPECT_EQ(state.GetTrekLastValue(5), kTitleNoneValue);
    EXPECT_EQ(state.GetTrekX(0), -1);
    EXPECT_EQ(state.GetPlacePage(99), static_cast<std::uint32_t>(kTitleNoneValue));
}

// Every cut of the block, at every byte, is refused and keeps nothing.
TEST_F(TitleStateBlockTest, EveryTruncationIsRefusedWithNothingKept) {
    const Bytes whole = BlockBytes(PlainBlock());
    QMCTitleState state;
    ASSERT_EQ(Read(state, whole), 1);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ(Read(state, part), 0) << "cut at " << cut << " of " << whole.size();
        ExpectEmpty(state);
    }
}

TEST_F(TitleStateBlockTest, HostileCountsAndGridsAreRefused) {
    struct Case {
        const char* what;
        void (*damage)(TitleStateBlock&);
    };
    const Case cases[] = {
        {"a grid whose cell count runs past the data",
         [](TitleStateBlock& b) { b.grids[1].storedCellCount = 60000; }},
        {"a grid with more lines than cells",
         [](TitleStateBlock& b) { b.grids[2].lineCount = static_cast<std::uint16_t>(b.grids[2].cells.size() + 1); }},
        {"a grid whose run chain leaves its cells",
         [](TitleStateBlock& b) { b.grids[0].cells = {pwtools::CellGridRecord::Cell(0, 4, 7)}; }},
        {"six message lines per postcard", [](TitleStateBlock& b) { b.postcardLines = 6; }},
        {"a negative line count", [](TitleStateBlock& b) { b.postcardLines = -1; }},
        {"a negative kept count", [](TitleStateBlock& b) { b.postcardsKept = -3; }},
    };
    for (const Case& c : cases) {
        TitleStateBlock block = PlainBlock();
        c.damage(block);
        QMCTitleState state;
        EXPECT_EQ(Read(state, BlockBytes(block)), 0) << c.what;
        ExpectEmpty(state);
    }
}

// Counts patched in the bytes: each is far past what the block holds.
TEST_F(TitleStateBlockTest, CountsPastTheDataAreRefusedBeforeTheyAllocate) {
    TitleStateBlock block = PlainBlock();
    const Bytes whole = BlockBytes(block);
    // The place count sits before the places and the trek records.
    const std::size_t trekBytes = 4 + block.treks.size() * QMCTrekTable::kRecordBytes;
    const std::size_t placeCountAt = whole.size() - trekBytes - 4 - block.places.size() * 12;
    const std::size_t trekCountAt = whole.size() - trekBytes;
    for (std::size_t at : {placeCountAt, trekCountAt}) {
        for (std::uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0x10000u}) {
            Bytes bytes = whole;
            bytes[at] = static_cast<std::uint8_t>(count >> 24);
            bytes[at + 1] = static_cast<std::uint8_t>(count >> 16);
            bytes[at + 2] = static_cast<std::uint8_t>(count >> 8);
            bytes[at + 3] = static_cast<std::uint8_t>(count);
            QMCTitleState state;
            EXPECT_EQ(Read(state, bytes), 0) << "count " << count << " at " << at;
            ExpectEmpty(state);
        }
    }
}

TEST_F(TitleStateBlockTest, ADamagedBlockRefusesThePageData) {
    TitleStateBlock block = PlainBlock();
    block.grids[3].storedCellCount = 9999;
    QMCTitleState state;
    QMCPageData data;
    EXPECT_EQ(LoadSample(state, data, &block, "title_state_damaged.png"), 0);
    EXPECT_EQ(data.GetTemplateStore(), nullptr);
    ExpectEmpty(state);
}

// Loading opens the user session: the five tables in the user data folder
// and an empty current user; the state's end saves the toggles into the
// settings file.
class TitleStateSessionTest : public UserTablesTest {};

TEST_F(TitleStateSessionTest, LoadingOpensTheUserTablesAndClosingSavesTheToggles) {
    AssignScriptTypeIds();
    const Bytes bytes = BlockBytes(PlainBlock());
    {
        QMCTitleState state;
        QMCArchive archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(state.Load(archive), 1);
        ASSERT_NE(state.GetCurrentUser(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(DataPath("users.dbf")));
        EXPECT_TRUE(std::filesystem::exists(DataPath("treks.dbf")));
        EXPECT_STREQ(state.GetStickerBookSound2().CStr(), "SBOOK\\sb011s");
        state.GetOptionState().FlipToggle(pwtools::kSampleNarrationToggle);
    }
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("[Toggles]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("2=0"), std::string::npos) << settings;
    EXPECT_NE(settings.find("1=1"), std::string::npos) << settings;
}

}  // namespace
}  // namespace pwtest
