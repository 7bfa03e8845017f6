// Script records written by the page data writer and read back by the
// interpreter: whole page data with global script tables and a Command
// action whose script calls a user procedure and a built-in, and single
// records against the interpreter's own output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/QMCEventHandler.h"
#include "app/QMCEventTarget.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "script/QMCAction.h"
#include "script/QMCBuiltins.h"
#include "script/QMCFactories.h"
#include "script/QMCScript.h"
#include "script/QMCScriptEngine.h"
#include "script/QMCScriptServices.h"
#include "tests/support/FakeServices.h"
#include "tests/tools/RecordFixture.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCTemplateStore.h"
#include "script/QMCValue.h"
#include "tools/lib/PageDataWriter.h"
#include "tools/lib/ScriptRecordWriter.h"

namespace {

using namespace pwtools;
using Bytes = std::vector<std::uint8_t>;

// The fixture sets the started flag before the base SetUp runs, then installs the script engine.
// The event, stage and sprite services are held in QMCServiceScope members that live as long as
// the fixture.
class ScriptRecords : public pwtest::RecordTest {
protected:
    void SetUp() override {
        SetStartedFlag(1);
        RecordTest::SetUp();
        InstallScriptEngine();
    }
    void TearDown() override {
        // The value stack is cleared before the base TearDown, so a value one test leaves behind
        // cannot reach the next test.
        GetValueStack().Clear();
        RecordTest::TearDown();
    }
    // Members are built with the fixture, before SetUp runs, and destroyed after TearDown in
    // reverse order. stage_ is declared before stageScope_, so it exists when the scope takes it
    // and outlives that scope.
    QMCServiceScope<QMCEventScriptService> events_{GetScriptEvents()};
    pwtest::NoScriptStage stage_;
    QMCServiceScope<QMCScriptStageService> stageScope_{stage_};
    QMCServiceScope<QMCSpriteService> sprites_{GetNoSprites()};
};

// Builds an expression record from its token list, its operand values and the ids of any calls it
// makes. The call list is empty unless the expression calls something. For example, Tokens({18,
// 23}, {Number(41)}, {100}) carries one call, to the procedure whose id is 100.
ExpressionRecord Tokens(std::vector<std::int32_t> tokens, std::vector<ValueRecord> operands,
                        std::vector<std::int32_t> calls = {}) {
    ExpressionRecord e;
    e.tokens = std::move(tokens);
    e.operands = std::move(operands);
    e.callIds = std::move(calls);
    return e;
}

TEST_F(ScriptRecords, PageDataScriptsRunFromTheWrittenFile) {
    ScriptTablesRecord tables;
    VariableRecord counter;
    // The global counter (id 1) starts at 1, so add (41) is expected to leave 42 in it.
    counter.id = 1;
    counter.numbers = {1};
    tables.globals1 = {counter};
    VariableRecord grid;
    grid.id = 2;
    // Dimensions {2, 3} need 2 * 3 = 6 stored numbers, all 0 at the start.
    grid.dimensions = {2, 3};
    grid.numbers = std::vector<std::int32_t>(6, 0);
    VariableRecord text;
    text.id = 3;
    text.type = 3;
    // This string variable (id 3, type 3) holds one string, which the test later expects to read
    // "42".
    text.strings = {""};
    tables.globals2 = {grid, text};

    // add (n): counter = counter + n
    ProcedureRecord add;
    add.id = 100;
    add.parameterCount = 1;
    VariableRecord n;
    n.id = 10;
    n.numbers = {0};
    // The procedure's scope holds its one parameter, n (id 10), with parameterCount set to 1 to
    // match.
    add.scope = ScopeRecord{{n}, {}};
    add.body.code = {4, 0};
    // Variable(1, 1) is the global counter as the target and Variable(10, 1) is the parameter n as
    // an operand.
    add.body.assignments = {{ExpressionRecord::Of(ValueRecord::Variable(1, 1)),
                             Tokens({18, 18, 7}, {ValueRecord::Variable(1, 1), ValueRecord::Variable(10, 1)})}};
    ProcedureRecord toText;
    toText.id = 200;
    toText.parameterCount = 1;
    VariableRecord m;
    m.id = 20;
    m.numbers = {0};
    toText.scope = ScopeRecord{{m}, {}};
    // toText is given no body. Its id, 200, also appears in builtins, and the script's call to id
    // 200 is expected to turn 42 into "42".
    tables.procedures = {add, toText};
    tables.builtins = {{200, 10}};

    // add (41); grid[2, 3] = 6 * 7; text = NumberToString (counter); a
    // local runs the loop twice.
    ScriptRecord script;
    script.code = {7, 0, 4, 0, 4, 1, 9, 0, 13, 4, 2, 11, 6};
    script.statements = {Tokens({18, 23}, {ValueRecord::Number(41)}, {100})};
    script.assignments = {
        {Tokens({18, 18, 25, 18, 25}, {ValueRecord::Name(2), ValueRecord::Number(2), ValueRecord::Number(3)}),
         Tokens({18, 18, 10}, {ValueRecord::Number(6), ValueRecord::Number(7)})},
        {ExpressionRecord::Of(ValueRecord::Name(3)), Tokens({18, 23}, {ValueRecord::Name(1)}, {200})},
        {ExpressionRecord::Of(ValueRecord::Variable(70, 1)),
         Tokens({18, 18, 7}, {ValueRecord::Variable(70, 1), ValueRecord::Number(1)})}};
    // The condition compares local 70 with 2. Starting from 0 and adding 1 each pass, the local is
    // expected to end at 2.
    script.conditions = {{1, Tokens({18, 18, 2}, {ValueRecord::Variable(70, 1), ValueRecord::Number(2)})}};
    VariableRecord local;
    local.id = 70;
    local.numbers = {0};
    script.scope = ScopeRecord{{local}, {}};

    PageDataWriter writer;
    writer.titleName = writer.AddString("Script title");
    writer.startPageIds = {1};
    writer.scriptTables = ScriptTablesWriter(tables);
    writer.globalHandlers = {HandlerRecord{KwEvt::on_click, {CommandAction(script)}}};
    // The page data goes through a real file, which is read into memory and removed before
    // loading, so the load sees only those bytes.
    const std::string path = std::string(::testing::TempDir()) + "script_records.png";
    ASSERT_TRUE(writer.Write(path));
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    QMCPageData data;
    ASSERT_EQ(data.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
    auto* store = static_cast<QMCTemplateStore*>(data.GetTemplateStore());
    ASSERT_NE(store, nullptr);
    // Only one global handler with one action was written, so each list's head is the record under
    // test.
    QMCEventHandler* handler = static_cast<QMCEventHandler*>(store->GetGlobalHandlers().GetHead());
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->GetActions(), nullptr);
    auto* action = static_cast<QMCAction*>(handler->GetActions()->GetHead());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetTypeId().GetValue(), KwAct::Command);

    QMCEventTarget owner;
    // Execute runs with a stack-local owner, which has to outlive the call.
    action->SetOwner(&owner);
    ASSERT_EQ(action->Execute(), 1);
    QMCScopeRegistry& registry = GetScopeRegistry();
    EXPECT_EQ(registry.FindVariable(1, -1, -1)->GetNumber(), 42);
    QMCSubscripts s;
    s.Add(2);
    s.Add(3);
    EXPECT_EQ(registry.FindVariable(2, -1, -1)->GetNumberAt(s), 42);
    EXPECT_STREQ(registry.FindVariable(3, -1, -1)->GetStringAt(QMCSubscripts()).GetData(), "42");
    // An empty value stack shows that the calls and assignments left no values behind.
    EXPECT_EQ(GetValueStack().GetCount(), 0);
    auto* command = static_cast<QMCCommandAction*>(action);
    QMCScriptScope* scope = command->GetScript()->GetScope();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GetVariables().Find(70)->GetNumber(), 2);
}

TEST_F(ScriptRecords, SingleRecordsMatchTheInterpretersOwnOutput) {
    ValueRecord record = ValueRecord::Real(-1.25);
    record.pageId = 4;
    record.panelId = 5;
    record.propertyId = 43;
    record.text = "abc";
    record.point = QMCPoint(-2, 3);
    record.rect = QMCRect(1, 2, 3, 4);
    // Every field is set so that all of them reach the bytes. Reading must consume everything
    // (Remaining is 0), and writing again must give identical bytes.
    const Bytes written = CaptureBytes([&](QMCOutArchive& out) { WriteValue(out, record); });
    QMCArchive in(written.data(), static_cast<std::uint32_t>(written.size()));
    QMCValue value;
    ASSERT_EQ(value.Read(in), 1);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_DOUBLE_EQ(value.m_Real, -1.25);
    EXPECT_STREQ(value.m_String.GetData(), "abc");
    EXPECT_EQ(CaptureBytes([&](QMCOutArchive& out) { value.Write(out); }), written);

    VariableRecord var;
    var.id = 9;
    var.type = 5;
    var.dimensions = {2};
    // With dimensions {2}, subscript 2 selects the second rect, (-1, -1, 1, 1), so subscripts here
    // count from 1.
    var.rects = {QMCRect(0, 0, 5, 5), QMCRect(-1, -1, 1, 1)};
    var.strings = {"x"};
    var.objectIds = {1, 2};
    const Bytes varBytes = CaptureBytes([&](QMCOutArchive& out) { WriteVariable(out, var); });
    QMCArchive vin(varBytes.data(), static_cast<std::uint32_t>(varBytes.size()));
    QMCScriptVariable variable;
    ASSERT_EQ(variable.Read(vin), 1);
    EXPECT_EQ(vin.Remaining(), 0u);
    QMCSubscripts second;
    second.Add(2);
    EXPECT_EQ(variable.GetRectAt(second), QMCRect(-1, -1, 1, 1));
    std::int32_t width = 0;
    EXPECT_EQ(variable.GetComponent(3, width, second), 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(CaptureBytes([&](QMCOutArchive& out) { variable.Write(out); }), varBytes);
}

}  // namespace
