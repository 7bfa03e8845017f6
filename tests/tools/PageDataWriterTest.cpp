// The page data writer: its records against bytes written out by hand from
// the layouts, and whole files read back by the page data loader and the
// template store (the sample title's pw32.png among them).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/QMCEventHandler.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCLanguage.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "script/QMCFactories.h"
#include "script/QMCPageDataLoading.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCTemplateStore.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/SampleAtlasMap.h"
#include "tools/lib/SamplePageData.h"
#include "tests/support/FakeServices.h"
#include "tests/tools/RecordFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pwtools::CaptureBytes;
using pwtools::PageDataWriter;

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An action with one 32-bit parameter, for handler records with actions.
struct ParamAction : public QMCObject {
    std::int16_t type = KwAct::Wait;
    std::int32_t parameter = 0;
};
ParamAction* P(QMCAction* a) { return reinterpret_cast<ParamAction*>(a); }
QMCActionClass ParamActionClass() {
    QMCActionClass c;
    c.create = []() -> QMCAction* { return reinterpret_cast<QMCAction*>(new ParamAction()); };
    c.copy = [](QMCAction& t, const QMCAction& s) { *P(&t) = *reinterpret_cast<const ParamAction*>(&s); };
    c.setTypeId = [](QMCAction& a, QMCActionTypeId id) { P(&a)->type = static_cast<std::int16_t>(id.GetValue()); };
    c.getTypeId = [](const QMCAction& a) { return QMCActionTypeId(reinterpret_cast<const ParamAction*>(&a)->type); };
    c.readParameters = [](QMCAction& a, QMCArchive& archive, QMCEventTarget*) -> QMCFlag {
        archive.ReadInt32(P(&a)->parameter);
        return 1;
    };
    c.destroy = [](QMCAction* a) { delete P(a); };
    c.asObject = [](QMCAction* a) -> QMCObject* { return P(a); };
    return c;
}

class PageDataWriterTest : public pwtest::RecordTest {
protected:
    void SetUp() override {
        SetStartedFlag(1);
        RecordTest::SetUp();
        ClearFactoryRegistrations();
    }
    // This file's own action class and the store's record reader.
    QMCHandlerReaderScope reader_{ReadEventHandlerRecord};
    // The scripts' reader of scopes: the sample's page data declares a
    // procedure, whose parameters are a scope of its own.
    QMCServiceScope<QMCEventScriptService> events_{GetScriptEvents()};
    std::string TempFile(const char* name) { return std::string(::testing::TempDir()) + name; }
    // The file the writer writes, loaded: the 32-bit value at the start of each
    // block, -1 for an index with no data behind it (empty when it does not
    // load).
    std::vector<std::int32_t> BlockValues(const PageDataWriter& w, const char* name) {
        const std::string path = TempFile(name);
        std::vector<std::int32_t> values;
        QMCPageData data;
        if (w.Write(path) && data.Load(path.c_str()) == 1) {
            for (std::int32_t block = 0; block < data.GetBlockCount(); ++block) {
                std::int32_t v = -1;
                if (QMCArchive* archive = data.SeekPageData(block)) archive->ReadInt32(v);
                values.push_back(v);
            }
        }
        std::remove(path.c_str());
        return values;
    }
};

TEST_F(PageDataWriterTest, RecordsMatchTheLayoutsByteForByte) {
    pwtools::TemplateRecord plain;
    plain.pageType = KwPage::CHILD_PAGE;
    plain.id = 0x01020304;
    plain.size = QMCSize(640, 480);
    plain.styleFlags = 0x1000;
    const Bytes plainBytes = CaptureBytes([&](QMCOutArchive& out) { PageDataWriter::WriteTemplate(out, plain); });
    const Bytes expectedPlain = {0, 2,   1, 2, 3, 4,  0, 0,  0, 0,  2, 0x80, 1, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0,   0, 0, 0, 0,  0, 0,  0, 0,  0, 0,    0x10, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0,   0, 0,        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0};
    EXPECT_EQ(plainBytes.size(), 62u);
    EXPECT_EQ(plainBytes, expectedPlain);

    pwtools::TemplateRecord full = plain;
    full.anchorFlag = 1, full.anchorTemplateId = 5, full.anchorPanelId = 6;
    full.positionFlag = 1, full.position = QMCPoint(-1, 2);
    full.rectFlag = 1, full.rect = QMCRect(1, 2, 3, 4);
    const Bytes fullBytes = CaptureBytes([&](QMCOutArchive& out) { PageDataWriter::WriteTemplate(out, full); });
    ASSERT_EQ(fullBytes.size(), 82u);
    const Bytes anchor = {0, 1, 0, 0, 0, 5, 0, 0, 0, 6};
    EXPECT_EQ(Bytes(fullBytes.begin() + 6, fullBytes.begin() + 16), anchor);
    const Bytes position = {0, 1, 0xFF, 0xFF, 0, 2};
    EXPECT_EQ(Bytes(fullBytes.begin() + 22, fullBytes.begin() + 28), position);
    const Bytes rect = {0, 1, 0, 1, 0, 2, 0, 3, 0, 4};
    EXPECT_EQ(Bytes(fullBytes.begin() + 56, fullBytes.begin() + 66), rect);

    pwtools::PanelRecord panel;
    panel.type = KwPanel::SpritePanel;
    panel.id = 9;
    panel.colour = QMCColour(1, 2, 3);
    panel.size = QMCSize(100, 50);
    panel.position = QMCPoint(10, 20);
    const Bytes panelBytes = CaptureBytes([&](QMCOutArchive& out) { PageDataWriter::WritePanel(out, panel); });
    const Bytes expectedPanel = {0, 6, 0, 0, 0, 9, 0, 0, 1, 2, 3, 0, 100, 0, 50, 0, 10, 0, 20};
    EXPECT_EQ(panelBytes, expectedPanel);
    panel.valueFlag = 1;
    panel.value = 0xA0B0C0D0;
    const Bytes valued = CaptureBytes([&](QMCOutArchive& out) { PageDataWriter::WritePanel(out, panel); });
    const Bytes expectedValued = {0, 6, 0, 0, 0, 9, 0, 1, 0xA0, 0xB0, 0xC0, 0xD0, 1, 2, 3, 0, 100, 0, 50, 0, 10, 0, 20};
    EXPECT_EQ(valued, expectedValued);

    pwtools::HandlerRecord handler{KwEvt::on_click, {{KwAct::Wait, [](QMCOutArchive& out) { out.WriteInt32(7); }}}};
    const Bytes handlerBytes = CaptureBytes([&](QMCOutArchive& out) { PageDataWriter::WriteHandler(out, handler); });
    const Bytes expectedHandler = {0, 7, 0, 0, 0, 1, 0, 14, 0, 0, 0, 7};
    EXPECT_EQ(handlerBytes, expectedHandler);
}

TEST_F(PageDataWriterTest, TheStringPoolHandsOutOneBasedIndexes) {
    PageDataWriter w;
    EXPECT_EQ(w.AddString(""), 0u);
    EXPECT_EQ(w.AddString("World"), 1u);
    EXPECT_EQ(w.AddString("Map"), 2u);
    EXPECT_EQ(w.AddString("World"), 1u);
    EXPECT_EQ(w.GetStringCount(), 2u);
}

TEST_F(PageDataWriterTest, WholeFilesReadBack) {
    ASSERT_EQ(RegisterActionClass(KwAct::Wait, ParamActionClass()), 1);
    PageDataWriter w;
    w.titleName = w.AddString("Atlas");
    w.titleText1 = w.AddString("One");
    w.titleWord = -2;
    w.transparentColour = 17;
    w.startPageIds = {10, 20};
    pwtools::TemplateRecord t;
    t.id = 10;
    t.pageType = KwPage::PLACES_PAGE;
    t.edgeValue = 12;
    t.ids = {1, 2, 3};
    pwtools::PanelRecord panel;
    panel.id = 4;
    panel.type = KwPanel::WorldMap;
    t.panels = {panel};
    t.handlers = {{KwEvt::on_open, {{KwAct::Wait, [](QMCOutArchive& out) { out.WriteInt32(250); }}}}};
    w.templates = {t};
    w.globalHandlers = {{KwEvt::on_click, {}}};
    std::int32_t appStateMarker = 0;
    w.appState = [](QMCOutArchive& out) { out.WriteInt32(0x5A5A5A5A); };
    // A title state that reads the marker.
    class MarkerState : public pwtest::FakeTitleState {
    public:
        QMCFlag ReadPageDataBlock(QMCArchive& archive) override {
            std::int32_t v = 0;
            archive.ReadInt32(v);
            return v == 0x5A5A5A5A ? 1 : 0;
        }
    } markerState;
    const QMCServiceScope<QMCTitleStateService> markerScope(markerState);
    (void)appStateMarker;
    EXPECT_EQ(w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(111); }), 0);
    EXPECT_EQ(w.AddBlockBytes({1, 2, 3}), 1);
    EXPECT_EQ(w.AddBlock([](QMCOutArchive& out) { out.WriteInt16(222); }), 2);
    const std::string path = TempFile("writer_round_trip.png");
    ASSERT_TRUE(w.Write(path));

    QMCPageData data;
    ASSERT_EQ(data.Load(path.c_str()), 1);
    auto* store = static_cast<QMCTemplateStore*>(data.GetTemplateStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(std::string(store->GetName().GetData(), 5), "Atlas");
    EXPECT_EQ(store->GetText2().GetLength(), 0);
    EXPECT_EQ(store->GetWord(), -2);
    EXPECT_EQ(store->GetTransparentColour(), 17);
    store->SetCurrentStartIndex(2);
    EXPECT_EQ(store->GetStartPageId(), 20u);
    QMCTemplateDef* def = store->FindTemplate(10);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->m_PageType, g_Page_PLACES_PAGE);
    EXPECT_EQ(def->m_Ids.GetAt(2), 3);
    EXPECT_NE(def->FindPanelDef(4), nullptr);
    auto* handler = static_cast<QMCEventHandler*>(def->m_Handlers.GetHead());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetEventId(), KwEvt::on_open);
    ASSERT_EQ(handler->GetActions()->GetCount(), 1);
    auto* action = static_cast<ParamAction*>(handler->GetActions()->GetHead());
    EXPECT_EQ(action->type, KwAct::Wait);
    EXPECT_EQ(action->parameter, 250);
    EXPECT_EQ(store->GetGlobalHandlers().GetCount(), 1);

    ASSERT_EQ(data.GetBlockCount(), 3);
    std::int32_t v32 = 0;
    data.SeekPageData(0)->ReadInt32(v32);
    EXPECT_EQ(v32, 111);
    std::int16_t v16 = 0;
    data.SeekPageData(2)->ReadInt16(v16);
    EXPECT_EQ(v16, 222);
    EXPECT_EQ(data.GetBlockOffset(1), 4u);
    std::remove(path.c_str());
}

// Blocks at fixed page ids: the ids skipped below them hold no data (their
// offsets lie past it), an id already written is refused.
TEST_F(PageDataWriterTest, BlocksAtFixedIndexesLeaveTheSkippedOnesEmpty) {
    PageDataWriter w;
    EXPECT_EQ(w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(7); }), 0);
    EXPECT_TRUE(w.SetBlock(4, [](QMCOutArchive& out) { out.WriteInt32(44); }));
    EXPECT_TRUE(w.SetBlock(2, [](QMCOutArchive& out) { out.WriteInt32(22); }));
    EXPECT_FALSE(w.SetBlock(4, [](QMCOutArchive& out) { out.WriteInt32(0); }));
    EXPECT_FALSE(w.SetBlock(0, [](QMCOutArchive& out) { out.WriteInt32(0); }));
    EXPECT_FALSE(w.SetBlock(-1, [](QMCOutArchive& out) { out.WriteInt32(0); }));
    EXPECT_EQ(w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(55); }), 5);
    EXPECT_EQ(BlockValues(w, "writer_fixed_blocks.png"), (std::vector<std::int32_t>{7, -1, 22, -1, 44, 55}));
}

// A reserved index is skipped by the blocks added after it and written
// later in its place; one never written holds no data.
TEST_F(PageDataWriterTest, AReservedIndexIsWrittenLaterInItsPlace) {
    PageDataWriter w;
    EXPECT_EQ(w.ReserveBlock(), 0);
    EXPECT_EQ(w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(6); }), 1);
    EXPECT_TRUE(w.SetBlock(0, [](QMCOutArchive& out) { out.WriteInt32(7); }));
    EXPECT_EQ(w.ReserveBlock(), 2);
    EXPECT_EQ(w.AddBlock([](QMCOutArchive& out) { out.WriteInt32(3); }), 3);
    EXPECT_EQ(BlockValues(w, "writer_reserved_blocks.png"), (std::vector<std::int32_t>{7, 6, -1, 3}));
}

TEST_F(PageDataWriterTest, TheSampleTitlesPageDataLoads) {
    const std::string path = std::string(PW_SAMPLE_DIR) + "/pw32.png";
    QMCPageData data;
    ASSERT_EQ(data.Load(path.c_str()), 1);
    EXPECT_STREQ(data.GetVersionBlock().m_CountryCode.CStr(), "US");
    EXPECT_STREQ(data.GetVersionBlock().m_Version.CStr(), "12");
    auto* store = static_cast<QMCTemplateStore*>(data.GetTemplateStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetStartPageId(), 1u);
    // Every template the builder writes (the five of the linked pages and
    // the atlas's).
    pwtools::PageDataWriter sample;
    pwtools::BuildSamplePageData(sample);
    EXPECT_EQ(store->GetTemplates().GetCount(), static_cast<std::int32_t>(sample.templates.size()));
    EXPECT_GE(sample.templates.size(), 5u);
    EXPECT_NE(store->FindTemplate(70), nullptr);  // the ambient page's
    ASSERT_NE(store->FindTemplate(80), nullptr);
    EXPECT_EQ(store->FindPanelDef(80, 1, 1)->m_PanelType, QMCPanelTypeId(KwPanel::OptionPanel));
    EXPECT_NE(store->FindTemplate(50), nullptr);  // the place's sides'
    ASSERT_NE(store->FindTemplate(51), nullptr);  // the places page's
    EXPECT_EQ(store->FindPanelDef(51, 1, 1)->m_PanelType, QMCPanelTypeId(KwPanel::Places));
    ASSERT_NE(store->FindPanelDef(pwtools::kAtlasMapTemplate, 1, 1), nullptr);
    EXPECT_EQ(store->FindPanelDef(pwtools::kAtlasMapTemplate, 1, 1)->m_PanelType, QMCPanelTypeId(KwPanel::WorldMap));
    ASSERT_NE(store->FindTemplate(pwtools::kAtlasLocatorTemplate), nullptr);
    EXPECT_EQ(store->FindTemplate(pwtools::kAtlasLocatorTemplate)->m_PageType, QMCPageTypeId(KwPage::POPUP_PAGE));
    ASSERT_NE(store->FindTemplate(4), nullptr);
    // The map page's template: a scrolly panel beside a display panel.
    ASSERT_NE(store->FindPanelDef(5, 1, 1), nullptr);
    EXPECT_EQ(store->FindPanelDef(5, 1, 1)->m_PanelType, QMCPanelTypeId(KwPanel::ScrollyPanel));
    ASSERT_NE(store->FindPanelDef(5, 3, 1), nullptr);
    EXPECT_EQ(store->FindTemplate(4)->m_PageType, QMCPageTypeId(KwPage::POPUP_PAGE));
    EXPECT_EQ(store->GetGlobalHandlers().GetCount(), 2);
    ASSERT_NE(store->FindPanelDef(2, 1, 1), nullptr);
    EXPECT_EQ(store->FindTemplate(2)->m_AnchorTemplateId, 1);
    // The navigation bar's block is a panel's, page 0's a page's.
    std::int32_t barTemplate = 0;
    const QMCPanelDef* bar = store->FindPanelBlock(static_cast<std::uint32_t>(pwtools::kSampleNavBarBlock), &barTemplate);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(barTemplate, 1);
    EXPECT_EQ(bar->m_PanelId, 2);
    EXPECT_EQ(store->FindPanelBlock(pwtools::kAtlasMapEntryPage), nullptr);
    EXPECT_NE(data.SeekPageData(static_cast<std::int32_t>(pwtools::kAtlasMapEntryPage)), nullptr);

    // The file the builder wrote is the one the library builds today.
    const std::string fresh = TempFile("sample_again.png");
    ASSERT_TRUE(pwtools::WriteSamplePageData(fresh));
    EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(path));
    std::remove(fresh.c_str());
}

TEST_F(PageDataWriterTest, TheMainFrameLoadsThePageDataFromTheProgramsDirectory) {
    char saved[plat::MAX_PATH + 1] = {};
    plat::GetModuleFileNameA(nullptr, saved, plat::MAX_PATH);
    plat::SetModuleDirectory(PW_SAMPLE_DIR);
    {
        // A start entry beyond the title's start pages is refused.
        QMCMainFrame past;
        past.m_StartIndex = 7;
        EXPECT_EQ(LoadPageDataIntoFrame(past), 0);
    }
    {
        QMCMainFrame frame;
        frame.m_StartIndex = 1;
        ASSERT_EQ(LoadPageDataIntoFrame(frame), 1);
        ASSERT_NE(frame.GetPageData(), nullptr);
        EXPECT_EQ(frame.GetPageData(), QMCPageData::GetCurrent());
        QMCTemplateStore* store = GetCurrentTemplateStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetCurrentStartIndex(), 1);
        EXPECT_EQ(store->GetStartPageId(), 1u);
        std::int32_t width = 0, height = 0;
        EXPECT_TRUE(GetTemplatePageSize(&width, &height));
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        // String references now resolve against the frame's page data.
        const std::uint8_t reference[] = {0, 0, 0, 1};
        QMCArchive archive(reference, sizeof reference);
        QMCString text;
        ReadTableString(archive, text);
        EXPECT_STREQ(text.CStr(), "PW32 World Atlas");
    }
    // The frame deleted the page data, and with it the store.
    EXPECT_EQ(QMCPageData::GetCurrent(), nullptr);
    EXPECT_EQ(GetCurrentTemplateStore(), nullptr);
    EXPECT_FALSE(GetTemplatePageSize(nullptr, nullptr));
    plat::SetModuleFileName(saved);
}

TEST_F(PageDataWriterTest, TheVersionBlockIsComparedWithTheRunningProgram) {
    // The program as it runs: US English, file version 1.20.
    const std::uint16_t language = GetLanguageId();
    const QMCString fileVersion = GetFileVersion();
    SetupLanguage(1033, "");
    SetVersionTexts("PW32", "1.20.014", "");
    const QMCVersionCheckScope programsCheck(nullptr);
    plat::ClearMessageBoxLog();
    const std::string path = std::string(PW_SAMPLE_DIR) + "/pw32.png";
    QMCPageData data;
    EXPECT_EQ(data.Load(path.c_str()), 1);
    EXPECT_TRUE(plat::GetMessageBoxLog().empty());

    // A block for another version: the box asks, Retry asks again, Cancel
    // refuses the file.
    PageDataWriter w;
    w.version.version = "11";
    const std::string other = TempFile("other_version.png");
    ASSERT_TRUE(w.Write(other));
    plat::SetMessageBoxAnswers({plat::IDRETRY, plat::IDCANCEL});
    EXPECT_EQ(data.Load(other.c_str()), 0);
    plat::ClearMessageBoxAnswers();
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 2u);
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("1.2"), std::string::npos);
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("1.1"), std::string::npos);
    std::remove(other.c_str());

    SetVersionTexts("", fileVersion.CStr(), "");
    SetupLanguage(language, "");
}

// Each copy is loaded whole, so the cases grow with the square of the
// sample's size: they are dealt into slices of the file's bytes (every
// fourth byte a slice's), each a case of its own, which a parallel run
// spreads over the cores.
constexpr int kSlices = 4;
class PageDataDamageTest : public PageDataWriterTest, public ::testing::WithParamInterface<int> {};

TEST_P(PageDataDamageTest, DamagedCopiesOfAValidFileStopCleanly) {
    // A file of each slice's own: the slices run side by side.
    const std::string path = TempFile(("damaged_source_" + std::to_string(GetParam()) + ".png").c_str());
    ASSERT_TRUE(pwtools::WriteSamplePageData(path));
    const Bytes good = ReadFileBytes(path);
    std::remove(path.c_str());
    ASSERT_GT(good.size(), 100u);
    QMCPageData data;
    ASSERT_EQ(data.LoadFromMemory(good.data(), static_cast<std::uint32_t>(good.size())), 1);
    const auto mine = [](std::size_t n) { return n % kSlices == static_cast<std::size_t>(GetParam()); };
    const std::size_t dataStart = good.size() - data.GetDataRegionSize();
    const std::int32_t blocks = data.GetBlockCount();
    // Inside the data region a cut differs from the next only where it
    // passes a block's start: the cuts tried there are each block's start,
    // the byte before and after it, and every 64th byte between.
    std::set<std::size_t> dataCuts;
    for (std::size_t n = dataStart; n <= good.size(); n += 64) dataCuts.insert(n);
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::uint32_t offset = data.GetBlockOffset(b);
        if (offset >= data.GetDataRegionSize()) continue;
        for (const std::size_t n : {dataStart + offset - 1, dataStart + offset, dataStart + offset + 1}) dataCuts.insert(n);
    }
    // Every truncation short of the data region fails. Cut inside the data
    // region (the sample's pages and panels), the file loads, but the blocks
    // past the cut are refused when they are sought.
    for (std::size_t n = 0; n < good.size(); ++n) {
        if (!mine(n)) continue;
        if (n < dataStart) {
            EXPECT_EQ(data.LoadFromMemory(good.data(), static_cast<std::uint32_t>(n)), 0) << n;
        } else if (dataCuts.count(n) != 0 && data.LoadFromMemory(good.data(), static_cast<std::uint32_t>(n)) == 1) {
            for (std::int32_t b = 0; b < blocks; ++b) {
                if (data.GetBlockOffset(b) > n - dataStart) {
                    EXPECT_EQ(data.SeekPageData(b), nullptr) << n;
                }
            }
        }
    }
    // Every byte before the data region set to 0xFF in turn: any answer,
    // but no bad read (the sanitizers watch) and a refused file keeps
    // nothing. The data region's bytes are not read until a page is sought,
    // so a load does not meet a damaged byte there.
    Bytes bad = good;
    for (std::size_t i = 0; i < dataStart; ++i) {
        if (!mine(i)) continue;
        bad[i] = 0xFF;
        if (data.LoadFromMemory(bad.data(), static_cast<std::uint32_t>(bad.size())) == 0) {
            EXPECT_EQ(data.GetTemplateStore(), nullptr);
            EXPECT_EQ(data.GetStringCount(), 0);
        }
        bad[i] = good[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, PageDataDamageTest, ::testing::Range(0, kSlices));

}  // namespace
