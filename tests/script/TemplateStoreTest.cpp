// The template store's reads, from byte vectors written out by hand from
// the record layouts (so that the store and the page data writer cannot
// share one mistake), and its lookups.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "script/QMCTemplateStore.h"
#include "app/QMCEventHandler.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptScope.h"
#include "tests/script/ScriptBytes.h"

namespace {

using pwtest::Append;
using pwtest::Bytes;
using pwtest::Put16;
using pwtest::Put32;

// A handler record in tests: event id and an empty action list.
class TestHandler : public QMCObject {
public:
    explicit TestHandler(std::int16_t event) : m_Event(event) {}
    std::int16_t m_Event;
};
QMCObject* ReadTestHandler(QMCArchive& archive, QMCEventTarget*) {
    std::int16_t event = 0;
    std::int32_t count = 0;
    archive.ReadEventId(event).ReadCount(count);
    if (archive.Fail() || count > 0) return nullptr;
    return new TestHandler(event);
}

// Template record: flags 0, empty lists.
Bytes PlainTemplate(std::int32_t id, std::int32_t edge = 7, std::int32_t misc = 8) {
    Bytes b;
    Put16(b, 1);              // BASE_PAGE
    Put32(b, id);
    Put16(b, 0);              // anchor flag
    Put16(b, 5);              // misc word 1
    Put16(b, 640), Put16(b, 480);
    Put16(b, 0);              // position flag
    Put16(b, 6);              // misc word 2
    Put32(b, edge);
    for (int i = 1; i <= 6; ++i) Put16(b, i);
    Put16(b, 0x1000);         // style flags
    Put32(b, misc);           // misc value
    Put16(b, 1);              // single instance
    Put16(b, 9);              // misc word 4
    Put16(b, 0);              // rectangle flag
    Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0);
    return b;
}

Bytes Panel(std::int32_t id, bool withValue) {
    Bytes b;
    Put16(b, 2);              // WorldMap
    Put32(b, id);
    Put16(b, withValue ? 1 : 0);
    if (withValue) Put32(b, 0xDEADBEEF);
    b.push_back(10), b.push_back(11), b.push_back(12);
    Put16(b, 100), Put16(b, 50);
    Put16(b, 10), Put16(b, 20);
    return b;
}

// A template with all three optional fields, two ids, one panel id, the
// given panels and one handler of event `event`.
Bytes FullTemplate(std::int32_t id, const std::vector<Bytes>& panels, int event) {
    Bytes b;
    Put16(b, 4);              // POPUP_PAGE
    Put32(b, id);
    Put16(b, 1), Put32(b, 77), Put32(b, 88);          // anchor
    Put16(b, 0);
    Put16(b, 0), Put16(b, 0);
    Put16(b, 1), Put16(b, 30), Put16(b, 40);          // position
    Put16(b, 0);
    Put32(b, -3);
    for (int i = 0; i < 6; ++i) Put16(b, 0);
    Put16(b, 0xFFFF);
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 1), Put16(b, 1), Put16(b, 2), Put16(b, 3), Put16(b, 4);  // rectangle
    Put32(b, 2), Put32(b, 100), Put32(b, -100);
    Put32(b, 1), Put32(b, 5);
    Put32(b, static_cast<std::int64_t>(panels.size()));
    for (const Bytes& p : panels) Append(b, p);
    Put32(b, 1), Put16(b, event), Put32(b, 0);
    return b;
}

Bytes StoreBlock(const std::vector<std::uint32_t>& startIds, const std::vector<Bytes>& templates, int globalHandlers,
                 const Bytes& scriptTables = {}) {
    Bytes b;
    Put32(b, 0);                      // name
    Put16(b, 640), Put16(b, 480);
    Put32(b, 0), Put32(b, 0);         // texts
    b.push_back(1), b.push_back(2), b.push_back(3);
    Put16(b, 42);
    if (scriptTables.empty()) {
        for (int i = 0; i < 4; ++i) Put32(b, 0);  // empty script tables
    }
    Append(b, scriptTables);
    Put32(b, 200);                    // transparent colour
    Put32(b, static_cast<std::int64_t>(startIds.size()));
    for (std::uint32_t id : startIds) Put32(b, id);
    Put32(b, static_cast<std::int64_t>(templates.size()));
    for (const Bytes& t : templates) Append(b, t);
    Put32(b, globalHandlers);
    for (int i = 0; i < globalHandlers; ++i) Put16(b, 7), Put32(b, 0);
    return b;
}

class TemplateStore : public ::testing::Test {
protected:
    void SetUp() override {
        SetStartedFlag(1);
        AssignScriptTypeIds();
    }
    QMCHandlerReaderScope reader_{ReadTestHandler};
    QMCFactoryRegistrationsSaver registrations_;
};

TEST_F(TemplateStore, RecordSizesFollowTheirFlags) {
    const Bytes plain = PlainTemplate(42);
    ASSERT_EQ(plain.size(), 62u);
    QMCTemplateDef def;
    QMCArchive archive(plain.data(), static_cast<std::uint32_t>(plain.size()));
    ASSERT_EQ(def.Read(archive), 1);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(def.m_PageType, g_Page_BASE_PAGE);
    EXPECT_EQ(def.m_TemplateId, 42);
    EXPECT_EQ(def.m_MiscWord1, 5);
    EXPECT_EQ(def.m_PageSize.width, 640);
    EXPECT_EQ(def.m_MiscWord2, 6);
    EXPECT_EQ(def.m_EdgeValue, 7);
    EXPECT_EQ(def.m_StoredEdgeValue, 7);
    EXPECT_EQ(def.m_FrameSettings[5], 6);
    EXPECT_EQ(def.m_StyleFlags, 0x1000);
    EXPECT_EQ(def.m_MiscValue, 8);
    EXPECT_EQ(def.m_SingleInstance, 1);
    EXPECT_EQ(def.m_MiscWord4, 9);

    const Bytes full = FullTemplate(9, {}, 3);
    // 62 + 8 + 4 + 8 optional bytes, 12 of ids, 6 of the handler.
    ASSERT_EQ(full.size(), 82u + 12 + 6);
    QMCTemplateDef def2;
    QMCArchive archive2(full.data(), static_cast<std::uint32_t>(full.size()));
    ASSERT_EQ(def2.Read(archive2), 1);
    EXPECT_EQ(archive2.Remaining(), 0u);
    EXPECT_EQ(def2.m_AnchorTemplateId, 77);
    EXPECT_EQ(def2.m_AnchorPanelId, 88);
    EXPECT_EQ(def2.m_Position.y, 40);
    EXPECT_EQ(def2.m_Rect.right, 3);
    EXPECT_EQ(def2.m_StyleFlags, 0xFFFF);
    EXPECT_EQ(def2.m_EdgeValue, -3);
    ASSERT_EQ(def2.m_Ids.GetCount(), 2);
    EXPECT_EQ(def2.m_Ids.GetAt(1), -100);
    EXPECT_EQ(def2.m_PanelIds.GetAt(0), 5);
    ASSERT_EQ(def2.m_Handlers.GetCount(), 1);
    EXPECT_EQ(static_cast<TestHandler*>(def2.m_Handlers.GetHead())->m_Event, 3);

    for (bool withValue : {false, true}) {
        const Bytes panel = Panel(3, withValue);
        ASSERT_EQ(panel.size(), withValue ? 23u : 19u);
        QMCPanelDef p;
        QMCArchive a(panel.data(), static_cast<std::uint32_t>(panel.size()));
        ASSERT_EQ(p.Read(a), 1);
        EXPECT_EQ(a.Remaining(), 0u);
        EXPECT_EQ(p.m_PanelType, g_Panel_WorldMap);
        EXPECT_EQ(p.m_PanelId, 3);
        EXPECT_EQ(p.m_Value, withValue ? 0xDEADBEEFu : 0u);
        EXPECT_EQ(p.m_Colour.blue, 12);
        EXPECT_EQ(p.m_Size.height, 50);
        EXPECT_EQ(p.m_Position.x, 10);
    }
}

// The edge value (a pop-up's shadow width) and the misc value (its title
// bar's height) are kept as read while they are 16-bit coordinates, and
// bounded to them beyond, for the working and the stored edge value alike.
TEST_F(TemplateStore, EdgeAndMiscValuesAreBoundedToCoordinates) {
    const struct {
        std::int32_t read;
        std::int32_t kept;
    } cases[] = {
        {80, 80},         {230, 230},     {0, 0},           {-5, -5},           {32767, 32767},
        {-32768, -32768}, {32768, 32767}, {-32769, -32768}, {INT32_MAX, 32767}, {INT32_MIN, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        const Bytes record = PlainTemplate(42, c.read, c.read);
        QMCTemplateDef def;
        QMCArchive archive(record.data(), static_cast<std::uint32_t>(record.size()));
        ASSERT_EQ(def.Read(archive), 1);
        EXPECT_EQ(def.m_EdgeValue, c.kept);
        EXPECT_EQ(def.m_StoredEdgeValue, c.kept);
        EXPECT_EQ(def.m_MiscValue, c.kept);
    }
}

TEST_F(TemplateStore, StoreReadsItsBlockAndLooksUpFirstMatches) {
    const Bytes block = StoreBlock({11, 22, 33},
                                   {PlainTemplate(1, 5), FullTemplate(2, {Panel(3, false), Panel(4, true)}, 7),
                                    PlainTemplate(1, 99)},
                                   2);
    QMCArchive archive(block.data(), static_cast<std::uint32_t>(block.size()));
    QMCTemplateStore store;
    ASSERT_EQ(store.Read(archive), 1);
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(store.GetSize().height, 480);
    EXPECT_EQ(store.GetColour().green, 2);
    EXPECT_EQ(store.GetWord(), 42);
    EXPECT_EQ(store.GetTransparentColour(), 200);
    EXPECT_EQ(store.GetName().GetLength(), 0);
    EXPECT_EQ(store.GetTemplates().GetCount(), 3);
    EXPECT_EQ(store.GetGlobalHandlers().GetCount(), 2);

    // Two templates with id 1: the first in file order.
    ASSERT_NE(store.FindTemplate(1), nullptr);
    EXPECT_EQ(store.FindTemplate(1)->m_EdgeValue, 5);
    QMCPageTypeId type;
    store.GetPageType(type, 2);
    EXPECT_EQ(type, g_Page_POPUP_PAGE);

    // A probe (report 0) finds quietly; a plain lookup reports the miss.
    OhNoItsAnError(kMsgTitleName);
    EXPECT_EQ(store.FindTemplate(5, 0), nullptr);
    EXPECT_EQ(store.FindTemplate(2, 0), store.FindTemplate(2));
    EXPECT_EQ(GetLastReportedId(), kMsgTitleName);
    EXPECT_EQ(store.FindTemplate(5), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgTemplateNotFound);
    store.GetPageType(type, 5);
    EXPECT_EQ(type, g_Page_NULL_PAGE);
    EXPECT_EQ(store.GetTemplateHandlers(5), nullptr);
    ASSERT_NE(store.GetTemplateHandlers(2), nullptr);
    EXPECT_EQ(store.GetTemplateHandlers(2)->GetCount(), 1);

    QMCPanelDef* panel = store.FindPanelDef(2, 4, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_Value, 0xDEADBEEFu);
    OhNoItsAnError(kMsgTitleName);
    EXPECT_EQ(store.FindPanelDef(2, 5, 0), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgTitleName);
    EXPECT_EQ(store.FindPanelDef(2, 5, 1), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgPanelDefNotFound);
    EXPECT_EQ(store.FindPanelDef(9, 4, 1), nullptr);
    EXPECT_EQ(GetLastReportedId(), kMsgTemplateNotFound);

    // Panel definitions compare everything but the value flag.
    QMCPanelDef a = *store.FindPanelDef(2, 3, 0);
    QMCPanelDef b = a;
    EXPECT_EQ(a.IsEqual(b), 1);
    b.m_ValueFlag = 1;
    EXPECT_EQ(a.IsEqual(b), 1);
    b.m_Value = 1;
    EXPECT_EQ(a.IsEqual(b), 0);

    // Start ids: an index outside 1..3 becomes 1.
    store.SetCurrentStartIndex(5);
    EXPECT_EQ(store.GetStartPageId(), 11u);
    EXPECT_EQ(store.GetCurrentStartIndex(), 1);
    store.SetCurrentStartIndex(3);
    EXPECT_EQ(store.GetStartPageId(), 33u);
    store.SetCurrentStartIndex(0);
    EXPECT_EQ(store.GetStartPageId(), 11u);

    // Working edge values.
    store.ClearWorkValues();
    EXPECT_EQ(store.FindTemplate(2)->m_EdgeValue, 0);
    store.RestoreWorkValues();
    EXPECT_EQ(store.FindTemplate(2)->m_EdgeValue, -3);
    EXPECT_EQ(store.FindTemplate(1)->m_EdgeValue, 5);

    QMCString dir;
    store.SetDataDirectory(QMCBaseString("D:\\DATA\\"));
    store.GetDataDirectory(dir);
    EXPECT_STREQ(dir.CStr(), "D:\\DATA\\");
}

TEST_F(TemplateStore, StoreWithoutStartIdsAnswersZero) {
    const Bytes block = StoreBlock({}, {}, 0);
    QMCArchive archive(block.data(), static_cast<std::uint32_t>(block.size()));
    QMCTemplateStore store;
    ASSERT_EQ(store.Read(archive), 1);
    EXPECT_EQ(store.GetStartPageId(), 0u);
}

TEST_F(TemplateStore, EveryTruncationIsRefused) {
    const Bytes block = StoreBlock({1}, {FullTemplate(2, {Panel(3, true)}, 7), PlainTemplate(4)}, 1);
    for (std::size_t n = 0; n < block.size(); ++n) {
        QMCArchive archive(block.data(), static_cast<std::uint32_t>(n));
        QMCTemplateStore store;
        EXPECT_EQ(store.Read(archive), 0) << n;
    }
}

TEST_F(TemplateStore, HostileCountsAndRecordsAreRefused) {
    struct Case {
        const char* what;
        Bytes block;
    };
    std::vector<Case> cases;
    {
        Bytes b = StoreBlock({}, {}, 0);
        // The template count (bytes 45-48, after 4+4+4+4+3+2+16+4+4 bytes)
        // claims more records than the data holds.
        b[45] = 0x7F;
        cases.push_back({"template count", b});
    }
    {
        Bytes b = StoreBlock({}, {PlainTemplate(1)}, 0);
        b[49 + 46] = 0x40;  // the first template's id list count
        cases.push_back({"id count", b});
    }
    {
        Bytes b = StoreBlock({}, {}, 0);
        b[44] = 0x10;  // start id count: 16 ids in 8 bytes
        cases.push_back({"start id count", b});
    }
    {
        Bytes b = StoreBlock({}, {}, 0);
        b[36] = 1;  // a built-in table with entries, and no reader for it
        cases.push_back({"script tables", b});
    }
    {
        Bytes b = StoreBlock({}, {}, 1);
        b[b.size() - 1] = 1;  // a global handler with an action: the test reader refuses
        cases.push_back({"handler", b});
    }
    {
        Bytes b = StoreBlock({}, {}, 0);
        b[3] = 1;  // a title name string reference with no page data
        cases.push_back({"string reference", b});
    }
    for (const Case& c : cases) {
        QMCArchive archive(c.block.data(), static_cast<std::uint32_t>(c.block.size()));
        QMCTemplateStore store;
        EXPECT_EQ(store.Read(archive), 0) << c.what;
    }
}

// The action engine's reader (the store's own) and the record reader that
// tests of the page data use read the same records alike.
TEST_F(TemplateStore, TheHandlerReadersMakeEventHandlersAndRefuseUnbuiltActions) {
    for (const QMCHandlerReader reader : {QMCHandlerReader{nullptr}, QMCHandlerReader{ReadEventHandlerRecord}}) {
        SCOPED_TRACE(reader == nullptr ? "the action engine's reader" : "ReadEventHandlerRecord");
        QMCHandlerReaderScope scope{reader};
        ClearFactoryRegistrations();
        {
            const Bytes block = StoreBlock({}, {FullTemplate(1, {}, 3)}, 2);
            QMCArchive archive(block.data(), static_cast<std::uint32_t>(block.size()));
            QMCTemplateStore store;
            ASSERT_EQ(store.Read(archive), 1);
            auto* handler = static_cast<QMCEventHandler*>(store.GetGlobalHandlers().GetHead());
            ASSERT_NE(handler, nullptr);
            EXPECT_EQ(handler->GetEventId(), 7);
            ASSERT_NE(handler->GetActions(), nullptr);
            EXPECT_EQ(handler->GetActions()->GetCount(), 0);
            auto* templateHandler = static_cast<QMCEventHandler*>(store.GetTemplateHandlers(1)->GetHead());
            EXPECT_EQ(templateHandler->GetEventId(), 3);
        }
        {
            // A global handler with one action whose class is not built.
            Bytes block = StoreBlock({}, {}, 1);
            block[block.size() - 1] = 1;
            Put16(block, KwAct::Quit);
            OhNoItsAnError(kMsgTitleName);
            QMCArchive archive(block.data(), static_cast<std::uint32_t>(block.size()));
            QMCTemplateStore store;
            EXPECT_EQ(store.Read(archive), 0);
            EXPECT_EQ(GetLastReportedId(), kMsgInvalidAction);
        }
    }
}

// The script tables are the script engine's global scopes: filled while
// the store is read, emptied again when it goes.
TEST_F(TemplateStore, ScriptTablesFillTheGlobalScopesUntilTheStoreGoes) {
    pwtest::VarDef counter;
    counter.id = 5;
    counter.numbers = {9};
    Bytes tables = pwtest::Variables({counter});
    for (int i = 0; i < 3; ++i) Put32(tables, 0);
    const Bytes block = StoreBlock({1}, {}, 0, tables);
    {
        QMCArchive archive(block.data(), static_cast<std::uint32_t>(block.size()));
        QMCTemplateStore store;
        EXPECT_EQ(store.Read(archive), 1);
        EXPECT_EQ(GetScopeRegistry().GetGlobalScope(0)->GetVariables().GetCount(), 1);
    }
    EXPECT_EQ(GetScopeRegistry().GetGlobalScope(0)->GetVariables().GetCount(), 0);
}

}  // namespace
