// Compiled scripts read from their stored form and run: opcodes and
// conditions, loops and breaks, assignments by type, multi-dimensional
// subscripts, procedure calls with type-tested arguments, the built-ins,
// scope resolution, display-object properties, sprite event scripts, the
// Command action, and hostile code that must stop cleanly.
#include <gtest/gtest.h>

// The variable records below name only the arrays they fill.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "core/QMCArchive.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "script/QMCBuiltins.h"
#include "script/QMCConversions.h"
#include "script/QMCExpression.h"
#include "script/QMCFactories.h"
#include "script/QMCProcedure.h"
#include "script/QMCScript.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "tests/script/ScriptBytes.h"
#include "tests/script/ScriptFakes.h"

namespace {

using namespace pwtest;
using pwtest::FakeObject;
using pwtest::FakePage;
using pwtest::FakePanel;

// Global variable ids of the tests.
enum : std::int32_t { kI = 1, kL = 2, kN = 3, kR = 4, kS = 5, kA = 6, kD = 7, kP = 8, kO = 60 };

class ScriptRunner : public pwtest::InterpreterTest {
protected:
    void SetUp() override {
        AssignScriptTypeIds();
        InterpreterTest::SetUp();
        // The braces fill VarDef in field order (id, type, dims, logicals, numbers, strings,
        // reals, then object, panel and page ids, then zero points), so A needs 3 * 4 = 12
        // numbers, D needs 5, and P's final 1 gives it one (0, 0) point.
        LoadGlobals(Variables({
            {kI, 1, {}, {}, {0}},
            {kL, 2, {}, {0}},
            {kN, 1, {}, {}, {0}},
            {kR, 7, {}, {}, {}, {}, {0.0}},
            {kS, 3, {}, {}, {}, {""}},
            {kA, 1, {3, 4}, {}, std::vector<std::int32_t>(12, 0)},
            {kD, 1, {5}, {}, std::vector<std::int32_t>(5, 0)},
            {kP, 4, {}, {}, {}, {}, {}, {}, {}, {}, 1},
        }));
    }

    // The block is read into the global scope's variable list; an ASSERT here only returns from
    // this helper, so a failed read still lets the calling test go on.
    void LoadGlobals(const Bytes& block) {
        QMCArchive in(block.data(), static_cast<std::uint32_t>(block.size()));
        ASSERT_EQ(Globals().GetVariables().Read(in), 1);
    }
    // The records are wrapped in a procedure block (a count, then each record) and read into the
    // global scope's procedure list.
    void LoadProcedures(std::initializer_list<Bytes> procedures) {
        Bytes block;
        Put32(block, static_cast<std::int64_t>(procedures.size()));
        for (const Bytes& p : procedures) Append(block, p);
        QMCArchive in(block.data(), static_cast<std::uint32_t>(block.size()));
        ASSERT_EQ(Globals().GetProcedures().Read(in, nullptr), 1);
    }
    // RemoveAll in the base fixture empties the table again between tests.
    void AddBuiltin(std::int32_t procedureId, std::int32_t number) {
        GetBuiltinTable().AddTail(new QMCBuiltin(procedureId, number));
    }
    // The four profile built-ins as procedures 204 (write string), 205 (read
    // string), 206 (write number) and 207 (read number), each taking
    // section, key, value or default, and file name.
    void LoadProfileBuiltins() {
        // Procedures 204 and 205 take four string parameters, 30 to 33 and 34 to 37; 206 and 207
        // take a number as their third parameter (40 and 44) for the value written or the default
        // read.
        auto strings = [](std::int32_t first) {
            return Variables({{first, 3, {}, {}, {}, {""}}, {first + 1, 3, {}, {}, {}, {""}},
                              {first + 2, 3, {}, {}, {}, {""}}, {first + 3, 3, {}, {}, {}, {""}}});
        };
        LoadProcedures({
            Procedure(204, 4, strings(30), ScriptDef{}),
            Procedure(205, 4, strings(34), ScriptDef{}),
            Procedure(206, 4,
                      Variables({{38, 3, {}, {}, {}, {""}}, {39, 3, {}, {}, {}, {""}}, {40, 1, {}, {}, {0}},
                                 {41, 3, {}, {}, {}, {""}}}),
                      ScriptDef{}),
            Procedure(207, 4,
                      Variables({{42, 3, {}, {}, {}, {""}}, {43, 3, {}, {}, {}, {""}}, {44, 1, {}, {}, {0}},
                                 {45, 3, {}, {}, {}, {""}}}),
                      ScriptDef{}),
        });
        AddBuiltin(204, BuiltinWriteProfileString);
        AddBuiltin(205, BuiltinReadProfileString);
        AddBuiltin(206, BuiltinWriteProfileInt);
        AddBuiltin(207, BuiltinReadProfileInt);
    }
    // Passing -1 for both panel and page lets the lookup find global variables and those of pushed
    // scopes.
    QMCScriptVariable& Global(std::int32_t id) { return *GetScopeRegistry().FindVariable(id, -1, -1); }

    // Reads and runs a script.
    QMCFlag Run(const ScriptDef& def, QMCEventTarget* runObject = nullptr) {
        // Each call encodes and reads a fresh QMCScript; a failed read is reported through EXPECT,
        // but the script still runs and its flag is returned.
        const Bytes bytes = Script(def);
        QMCArchive in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        QMCScript script;
        EXPECT_EQ(script.Read(in, nullptr), 1);
        return script.Run(runObject);
    }
    // A script of one statement: evaluate the expression.
    QMCFlag Evaluate(const Bytes& expression, QMCEventTarget* runObject = nullptr) {
        // The value the expression leaves behind is not checked here; callers look only at the
        // run's flag and at the globals the expression changed.
        ScriptDef def;
        def.code = {7, 0};
        def.statements = {expression};
        return Run(def, runObject);
    }
    // A script of one assignment.
    QMCFlag Assign(const Bytes& target, const Bytes& source, QMCEventTarget* runObject = nullptr) {
        // Target and source are both encoded expressions, so the target can be a plain variable,
        // an element reached through subscript tokens, or an object property.
        ScriptDef def;
        def.code = {4, 0};
        def.assignments = {{target, source}};
        return Run(def, runObject);
    }
    // One push token and one operand: the smallest expression, used on both sides of assignments
    // and as conditions.
    static Bytes Of(const Val& v) { return Expr({18}, {v}); }
};

// An empty script returns 1; code 5 and the unknown word 99 return 0; code 8 returns 1 with the
// number 1 as its condition and 0 with text as its condition.
TEST_F(ScriptRunner, OpcodesEndTheRunWithTheirResults) {
    EXPECT_EQ(Run(ScriptDef{}), 1);
    ScriptDef skip;
    skip.code = {2, 0, 3};
    // The condition here is the number 0, and the run still ends with 1.
    skip.conditions = {{1, Of(Num(0))}};
    EXPECT_EQ(Run(skip), 1);
    ScriptDef stop;
    stop.code = {5};
    EXPECT_EQ(Run(stop), 0);
    ScriptDef ret;
    ret.code = {8, 0, 5};
    ret.conditions = {{1, Of(Num(1))}};
    EXPECT_EQ(Run(ret), 1);
    ret.conditions = {{1, Of(Text(""))}};
    EXPECT_EQ(Run(ret), 0);
    ScriptDef unknown;
    unknown.code = {99};
    EXPECT_EQ(Run(unknown), 0);
}

TEST_F(ScriptRunner, LoopsCountAndBreakLeavesAtTheLoopsTarget) {
    const Bytes lessThanFive = Expr({18, 18, 2}, {Var(kI, 1), Num(5)});
    const Bytes increment = Expr({18, 18, 7}, {Var(kI, 1), Num(1)});
    ScriptDef loop;
    loop.code = {9, 0, 7, 4, 0, 11, 0};
    loop.conditions = {{1, lessThanFive}};
    loop.assignments = {{Of(Var(kI, 1)), increment}};
    EXPECT_EQ(Run(loop), 1);
    EXPECT_EQ(Global(kI).GetNumber(), 5);

    Global(kI).SetNumber(0);
    ScriptDef withBreak = loop;
    withBreak.code = {9, 0, 12, 4, 0, 2, 1, 10, 10, 0, 11, 0};
    withBreak.conditions.push_back({1, Expr({18, 18, 1}, {Var(kI, 1), Num(3)})});
    EXPECT_EQ(Run(withBreak), 1);
    EXPECT_EQ(Global(kI).GetNumber(), 3);
}

TEST_F(ScriptRunner, ExpressionsRunInReversePolishOrderOnTheStack) {
    // Operands 2, 3 and 4 are pushed in that order; the expected 14 = 2 + 3 * 4 shows that the
    // first operator combines the top two values and the second combines that result with 2.
    const Bytes bytes = Expr({18, 18, 18, 10, 7}, {Num(2), Num(3), Num(4)});
    QMCArchive in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    QMCExpression e;
    ASSERT_EQ(e.Read(in), 1);
    QMCValue out;
    out.SetNumber(-1);
    QMCExpression empty;
    // An empty expression succeeds and leaves out untouched at -1.
    ASSERT_EQ(empty.Evaluate(nullptr, out, 1), 1);
    EXPECT_EQ(out.m_Number, -1);
    ASSERT_EQ(e.Evaluate(nullptr, out, 1), 1);
    EXPECT_EQ(out.m_Number, 14);
    // The result also stays on the shared value stack, which is cleared before the next part.
    ASSERT_EQ(GetValueStack().GetCount(), 1);
    EXPECT_EQ(GetValueStack().Top()->m_Number, 14);
    GetValueStack().Clear();

    // An expression statement may leave two values on the stack and still succeed; TearDown clears
    // them.
    QMCExpressionStatement two;
    const Bytes pair = Expr({18, 18}, {Num(1), Num(2)});
    QMCArchive pin(pair.data(), static_cast<std::uint32_t>(pair.size()));
    ASSERT_EQ(two.Read(pin), 1);
    EXPECT_EQ(two.Execute(nullptr), 1);
    EXPECT_EQ(GetValueStack().GetCount(), 2);
}

// The source is converted to the target's type: text gives a logical 1, the real 3.9 becomes the
// number 3 by truncation, the number 5 becomes 5.0, and the add token joins two strings into
// "abcd".
TEST_F(ScriptRunner, AssignmentsConvertByTheTargetsType) {
    EXPECT_EQ(Assign(Of(Var(kL, 2)), Of(Text("x"))), 1);
    EXPECT_EQ(Global(kL).GetLogicalAt(QMCSubscripts()), 1);
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Of(Real(3.9))), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 3);
    EXPECT_EQ(Assign(Of(Var(kR, 7)), Of(Num(5))), 1);
    EXPECT_DOUBLE_EQ(Global(kR).GetRealAt(QMCSubscripts()), 5.0);
    // A real variable read as a number is held to the 32-bit range.
    EXPECT_EQ(Assign(Of(Var(kR, 7)), Of(Real(3e9))), 1);
    // 3e9 is above 2147483647, so the number read from the real saturates at the top; -3e9
    // saturates at the bottom, giving the 0x80000000 pattern that N then holds.
    EXPECT_EQ(Global(kR).GetNumberAt(QMCSubscripts()), 2147483647);
    EXPECT_EQ(Assign(Of(Var(kR, 7)), Of(Real(-3e9))), 1);
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Of(Var(kR, 7))), 1);
    EXPECT_EQ(Global(kN).GetNumber(), static_cast<std::int32_t>(0x80000000u));
    EXPECT_EQ(Assign(Of(Var(kS, 3)), Expr({18, 18, 7}, {Text("ab"), Text("cd")})), 1);
    EXPECT_STREQ(Global(kS).GetStringAt(QMCSubscripts()).GetData(), "abcd");
    // A string cannot go into a number: the statement fails and the run stops.
    Global(kN).SetNumber(3);
    // The refused assignment leaves N at the 3 set just before, so nothing is written before the
    // conversion fails.
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Of(Text("7"))), 0);
    EXPECT_EQ(Global(kN).GetNumber(), 3);
    // Selectors of a point variable: 3 reads y - x and cannot be written.
    EXPECT_EQ(Assign(Of(Var(kP, 1, 1)), Of(Num(4))), 1);
    // Selector 1 wrote 4, 43 writes 10 and 3 is ignored, leaving (4, 10); read back through
    // selector 3, that gives 10 - 4 = 6.
    EXPECT_EQ(Assign(Of(Var(kP, 1, 43)), Of(Num(10))), 1);
    EXPECT_EQ(Assign(Of(Var(kP, 1, 3)), Of(Num(99))), 1);
    EXPECT_EQ(Global(kP).GetPointAt(QMCSubscripts()), QMCPoint(4, 10));
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Of(Var(kP, 1, 3))), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 6);
}

// A is 3 by 4, with subscripts starting at 1 and the last one varying fastest: (s1, s2) maps to
// (s1 - 1) * 4 + (s2 - 1), so (2, 3) gives 6 and (3, 4) gives 11; a 0, a value past its dimension
// or a wrong number of subscripts gives -1, and no subscripts at all give 0.
TEST_F(ScriptRunner, SubscriptsAddressRowMajorElements) {
    QMCScriptVariable& a = Global(kA);
    struct Case {
        std::int32_t s1, s2, index;
    } cases[] = {{2, 3, 6}, {1, 1, 0}, {3, 4, 11}, {4, 1, -1}, {0, 1, -1}, {1, 5, -1}};
    for (const Case& c : cases) {
        QMCSubscripts s;
        s.Add(c.s1);
        s.Add(c.s2);
        EXPECT_EQ(a.GetElementIndex(s), c.index) << c.s1 << "," << c.s2;
    }
    QMCSubscripts one;
    one.Add(1);
    EXPECT_EQ(a.GetElementIndex(one), -1);
    EXPECT_EQ(a.GetElementIndex(QMCSubscripts()), 0);

    // A[2, 3] = 7 through subscript tokens, then read back as A[2, 3] + 1.
    const Bytes element = Expr({18, 18, 25, 18, 25}, {Var(kA, 1), Num(2), Num(3)});
    // A is pushed first, then each number followed by a subscript token adds one subscript, in
    // order.
    EXPECT_EQ(Assign(element, Of(Num(7))), 1);
    QMCSubscripts s;
    s.Add(2);
    s.Add(3);
    EXPECT_EQ(a.GetNumberAt(s), 7);
    // Reads the 7 just stored at (2, 3) and adds 1, so N becomes 8.
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Expr({18, 18, 25, 18, 25, 18, 7}, {Var(kA, 1), Num(2), Num(3), Num(1)})), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 8);
    // Outside the dimensions: written nowhere, read as 0.
    EXPECT_EQ(Assign(Expr({18, 18, 25, 18, 25}, {Var(kA, 1), Num(4), Num(1)}), Of(Num(9))), 1);
    // The write to (4, 1) above still returned 1, although it stored nothing.
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Expr({18, 18, 25, 18, 25}, {Var(kA, 1), Num(4), Num(1)})), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 0);
}

TEST_F(ScriptRunner, UserProceduresBindTheirArgumentsLastParameterFromTheTop) {
    ScriptDef body;
    body.code = {4, 0};
    // The body stores parameter 10 minus parameter 11 into N.
    body.assignments = {{Of(Var(kN, 1)), Expr({18, 18, 8}, {Var(10, 1), Var(11, 7)})}};
    LoadProcedures({Procedure(100, 2, Variables({{10, 1, {}, {}, {0}}, {11, 7, {}, {}, {}, {}, {0.0}}}), body)});
    // 10 is pushed, then 3; N = 7 = 10 - 3 shows that the top value bound to the last parameter 11
    // (a real, which takes the number) and 10 bound to parameter 10.
    EXPECT_EQ(Evaluate(Expr({18, 18, 23}, {Num(10), Num(3)}, {100})), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 7);
    // A string argument for a number parameter fails the call.
    EXPECT_EQ(Evaluate(Expr({18, 18, 23}, {Text("a"), Num(1)}, {100})), 0);
    // The string argument fails the call to a number parameter, and N keeps its 7.
    EXPECT_EQ(Global(kN).GetNumber(), 7);
    // A call id that names no procedure fails too; the stack is left clean.
    EXPECT_EQ(Evaluate(Expr({23}, {}, {555})), 0);
    // Call id 555 matches no procedure; the run fails and nothing is left on the value stack.
    EXPECT_EQ(GetValueStack().GetCount(), 0);
}

TEST_F(ScriptRunner, BuiltinsPushTheirResults) {
    // Each built-in gets a procedure record, whose parameters take the arguments, and a table
    // entry tying that procedure id to the built-in's number.
    LoadProcedures({
        Procedure(200, 1, Variables({{20, 1, {}, {}, {0}}}), ScriptDef{}),
        Procedure(201, 1, Variables({{21, 1, {}, {}, {0}}}), ScriptDef{}),
        Procedure(203, 2, Variables({{25, 1, {}, {}, {0}}, {26, 1, {}, {}, {0}}}), ScriptDef{}),
    });
    AddBuiltin(200, BuiltinNumberToString);
    AddBuiltin(201, BuiltinRandom);
    AddBuiltin(203, BuiltinPoint);
    EXPECT_EQ(Assign(Of(Var(kS, 3)), Expr({18, 23}, {Num(-42)}, {200})), 1);
    EXPECT_STREQ(Global(kS).GetStringAt(QMCSubscripts()).GetData(), "-42");

    // Seeding twice with 777 lets the test draw the expected value itself and then see the
    // built-in produce the same draw.
    SetRandomSeed(777);
    const std::int32_t expected = Random(6);
    SetRandomSeed(777);
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Expr({18, 23}, {Num(6)}, {201})), 1);
    EXPECT_EQ(Global(kN).GetNumber(), expected);
    const std::uint32_t seed = GetRandomSeed();
    // A negative range gives 1 without touching the seed, unlike Random(0) in the conversions
    // test, which still advances it.
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Expr({18, 23}, {Num(-5)}, {201})), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 1);
    EXPECT_EQ(GetRandomSeed(), seed);

    // Each coordinate keeps 16 bits: 70000 - 65536 = 4464, and -1 stays -1.
    EXPECT_EQ(Assign(Of(Var(kP, 4)), Expr({18, 18, 23}, {Num(70000), Num(-1)}, {203})), 1);
    EXPECT_EQ(Global(kP).GetPointAt(QMCSubscripts()), QMCPoint(4464, -1));
}

TEST_F(ScriptRunner, DealDrawsWithoutRepetitionAndStaysInsideItsPoolAndTarget) {
    // Parameter 22 receives the target array, 23 the count and 24 the pool size.
    LoadProcedures({Procedure(
        202, 3, Variables({{22, 6, {}}, {23, 1, {}, {}, {0}}, {24, 1, {}, {}, {0}}}), ScriptDef{})});
    AddBuiltin(202, BuiltinDeal);
    auto deal = [&](std::int32_t count, std::int32_t pool) {
        return Evaluate(Expr({18, 18, 18, 23}, {Var(kD, 1), Num(count), Num(pool)}, {202}));
    };
    auto dealt = [&]() {
        std::vector<std::int32_t> values;
        QMCSubscripts s;
        s.SetSize(1);
        for (std::int32_t i = 1; i <= 5; ++i) {
            s.SetAt(0, i);
            values.push_back(Global(kD).GetNumberAt(s));
        }
        return values;
    };
    // With count and pool both 5, the five elements hold 1 to 5 each exactly once, in an order
    // that depends on the seed.
    SetRandomSeed(99);
    ASSERT_EQ(deal(5, 5), 1);
    std::vector<std::int32_t> v = dealt();
    EXPECT_EQ(std::set<std::int32_t>(v.begin(), v.end()), (std::set<std::int32_t>{1, 2, 3, 4, 5}));

    // More draws than the pool holds: only the pool's numbers are dealt.
    for (std::int32_t i = 1; i <= 5; ++i) {
        // D is reset to 0 so that untouched elements can be seen.
        QMCSubscripts s;
        s.Add(i);
        Global(kD).SetNumberAt(0, s, 0);
    }
    ASSERT_EQ(deal(9, 3), 1);
    v = dealt();
    EXPECT_EQ(std::set<std::int32_t>(v.begin(), v.begin() + 3), (std::set<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(v[4], 0);
    // More draws than the target has elements: the target's five are filled.
    ASSERT_EQ(deal(50, 1000000000), 1);
    // The count of 50 is cut to D's five elements; the pool of 1e9 still fits a 32-bit number, and
    // the five values differ and lie in 1..1e9.
    v = dealt();
    EXPECT_EQ(std::set<std::int32_t>(v.begin(), v.end()).size(), 5u);
    for (std::int32_t x : v) {
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 1000000000);
    }
}

TEST_F(ScriptRunner, ProfileBuiltinsReadAndWriteTheNamedFile) {
    // The folder name carries the process id, so test runs in parallel use separate files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pw_interp_profile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetBuiltinProfileDirectory(dir.string().c_str());
    LoadProfileBuiltins();
    // 204 writes a string and 206 a number under section "Scores" in game.ini inside the profile
    // directory.
    EXPECT_EQ(Evaluate(Expr({18, 18, 18, 18, 23}, {Text("Scores"), Text("Best"), Text("Ann"), Text("game.ini")}, {204})), 1);
    EXPECT_EQ(Evaluate(Expr({18, 18, 18, 18, 23}, {Text("Scores"), Text("Count"), Num(-17), Text("game.ini")}, {206})), 1);
    // Section and key match without regard to case: "scores" and "best" find what was written as
    // "Scores" and "Best".
    EXPECT_EQ(Assign(Of(Var(kS, 3)),
                     Expr({18, 18, 18, 18, 23}, {Text("scores"), Text("best"), Text("none"), Text("game.ini")}, {205})),
              1);
    EXPECT_STREQ(Global(kS).GetStringAt(QMCSubscripts()).GetData(), "Ann");
    EXPECT_EQ(Assign(Of(Var(kN, 1)),
                     Expr({18, 18, 18, 18, 23}, {Text("Scores"), Text("Count"), Num(5), Text("game.ini")}, {207})),
              1);
    EXPECT_EQ(Global(kN).GetNumber(), -17);
    // A key that was never written returns the default argument.
    EXPECT_EQ(Assign(Of(Var(kS, 3)),
                     Expr({18, 18, 18, 18, 23}, {Text("Scores"), Text("Missing"), Text("dflt"), Text("game.ini")}, {205})),
              1);
    EXPECT_STREQ(Global(kS).GetStringAt(QMCSubscripts()).GetData(), "dflt");
    // The directory is reset to null before the folder is removed.
    SetBuiltinProfileDirectory(nullptr);
    std::filesystem::remove_all(dir);
}

// FindVariable takes an id, a panel id and a page id, with -1 meaning unspecified: page-scope
// variable 40 is found with page 9 or -1 but not with page 8 or with any panel id, and panel-scope
// variable 41 needs panel 3 together with page 9 or -1.
TEST_F(ScriptRunner, NamesResolveThroughTheScopesInnermostFirst) {
    FakePage page(9);
    pwtest::Pages().push_back(&page);
    FakePanel panel(3, &page);
    auto* pageScope = new QMCScriptScope(&page);
    pageScope->GetVariables().AddTail(new QMCScriptVariable(40, ValueNumber));
    auto* panelScope = new QMCScriptScope(&panel);
    panelScope->GetVariables().AddTail(new QMCScriptVariable(41, ValueString));
    auto* inner = new QMCScriptScope(nullptr);
    inner->GetVariables().AddTail(new QMCScriptVariable(kN, ValueReal));
    QMCScopeRegistry& registry = GetScopeRegistry();
    registry.Push(pageScope);
    registry.Push(panelScope);

    EXPECT_NE(registry.FindVariable(40, -1, 9), nullptr);
    EXPECT_EQ(registry.FindVariable(40, -1, 8), nullptr);
    EXPECT_NE(registry.FindVariable(40, -1, -1), nullptr);
    EXPECT_EQ(registry.FindVariable(40, 3, 9), nullptr);
    EXPECT_NE(registry.FindVariable(41, 3, -1), nullptr);
    EXPECT_NE(registry.FindVariable(41, 3, 9), nullptr);
    EXPECT_EQ(registry.FindVariable(41, 3, 8), nullptr);
    EXPECT_EQ(registry.FindVariable(41, 4, -1), nullptr);
    // Before inner is pushed, N resolves to the global number; the inner scope's real N then
    // shadows it.
    EXPECT_EQ(registry.FindVariable(kN, 3, 9)->GetType(), ValueNumber);
    registry.Push(inner);
    EXPECT_EQ(registry.FindVariable(kN, 3, 9)->GetType(), ValueReal);

    // Stored names resolve when they are read.
    Bytes names = Value(Name(41));
    // Id 41 is visible through the pushed panel scope, so it reads as a string variable; id 77
    // names no variable and reads as an object of object type.
    Append(names, Value(Name(77)));
    QMCArchive in(names.data(), static_cast<std::uint32_t>(names.size()));
    QMCValue visible;
    QMCValue missing;
    ASSERT_EQ(visible.Read(in), 1);
    ASSERT_EQ(missing.Read(in), 1);
    EXPECT_EQ(visible.m_Kind, KindVariable);
    EXPECT_EQ(visible.m_Type, ValueString);
    EXPECT_EQ(missing.m_Kind, KindObject);
    EXPECT_EQ(missing.m_Type, ValueObject);

    // Once the three scopes are deleted the count is back at 2, so deleting a scope takes it out
    // of the registry.
    delete inner;
    delete panelScope;
    delete pageScope;
    EXPECT_EQ(registry.GetCount(), 2);
}

// Obj takes an id, a property and a type; id -1 addresses the run object itself, and property ids
// follow FakeObject's ranges: 10 is a number, 150 a logical, 210 a string.
TEST_F(ScriptRunner, DisplayObjectPropertiesAreReadAndAssigned) {
    FakePage page(1);
    pwtest::Pages().push_back(&page);
    FakePanel panel(2, &page);
    FakeObject target(5, &panel);
    FakeObject runner(6, &panel);
    FakeObject sprite(7, &panel, true);
    EXPECT_EQ(Assign(Of(Obj(5, 10, 1)), Of(Num(33)), &runner), 1);
    EXPECT_EQ(target.m_Numbers[10], 33);
    // Text assigned to a logical property converts to 1, just as it does for a logical variable.
    EXPECT_EQ(Assign(Of(Obj(-1, 150, 2)), Of(Text("x")), &runner), 1);
    EXPECT_EQ(runner.m_Logicals[150], 1);
    EXPECT_EQ(Assign(Of(Obj(5, 210, 3)), Of(Text("hi")), &runner), 1);
    EXPECT_EQ(target.m_Strings[210], "hi");
    // Reads property 10 of object 5, which holds 33, and adds 1.
    EXPECT_EQ(Assign(Of(Var(kN, 1)), Expr({18, 18, 7}, {Obj(5, 10, 1), Num(1)}), &runner), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 34);
    // Object 9 is not in the panel, so the lookup fails and the run returns 0.
    EXPECT_EQ(Assign(Of(Obj(9, 10, 1)), Of(Num(1)), &runner), 0);  // no such object

    // Points go only to sprites.
    Val point;
    point.type = 4;
    point.px = 3;
    point.py = 4;
    // Property 57 of sprite 7 takes the point through FakeSprites; the same assignment to the
    // plain object 5 fails.
    EXPECT_EQ(Assign(Of(Obj(7, 57, 4)), Of(point), &runner), 1);
    EXPECT_EQ(sprite.m_Position, QMCPoint(3, 4));
    EXPECT_EQ(Assign(Of(Obj(5, 57, 4)), Of(point), &runner), 0);
    // Points are read from sprites only; rects of other objects are bounds.
    const Bytes position = Of(Obj(7, 57, 4));
    QMCArchive pin(position.data(), static_cast<std::uint32_t>(position.size()));
    QMCExpression read;
    ASSERT_EQ(read.Read(pin), 1);
    QMCValue out;
    // Object 7 is found in the run object's panel.
    ASSERT_EQ(read.Evaluate(&runner, out, 1), 1);
    EXPECT_EQ(out.m_Point, QMCPoint(3, 4));
    QMCValue bounds;
    // A hand-built object value: for plain object 5, GetRect gives FakeSprites' object rect, and
    // for sprite 7 with property 63 it gives m_ClipRect.
    bounds.m_Kind = KindObject;
    bounds.m_Id = 5;
    bounds.m_Type = ValueRect;
    EXPECT_EQ(bounds.GetRect(&runner), QMCRect(0, 0, 10, 10));
    bounds.m_Id = 7;
    bounds.m_PropertyId = 63;
    sprite.m_ClipRect = QMCRect(1, 1, 2, 2);
    EXPECT_EQ(bounds.GetRect(&runner), QMCRect(1, 1, 2, 2));
    // The Evaluate above left its result on the value stack.
    GetValueStack().Clear();

    // An object variable: its element names object 5 in the run object's
    // panel; with a page id and no panel id it names nothing.
    LoadGlobals(Variables({{kO, 6, {2}, {}, {}, {}, {}, {5, 5}, {-1, -1}, {-1, 1}}}));
    // kO has two elements, both naming object 5; element 1 has panel and page -1, element 2 has
    // panel -1 and page 1.
    QMCSubscripts first;
    first.Add(1);
    QMCSubscripts second;
    second.Add(2);
    // Element 1 resolves in the runner's panel to target; element 2 names a page but no panel and
    // resolves to null.
    EXPECT_EQ(Global(kO).GetObjectAt(&runner, first), &target);
    EXPECT_EQ(Global(kO).GetObjectAt(&runner, second), nullptr);
    // Selector 10 on an object variable reaches property 10 of the element's object; element 2 has
    // no object, so that run returns 0.
    EXPECT_EQ(Assign(Expr({18, 18, 25}, {Var(kO, 1, 10), Num(1)}), Of(Num(8)), &runner), 1);
    EXPECT_EQ(target.m_Numbers[10], 8);
    EXPECT_EQ(Assign(Expr({18, 18, 25}, {Var(kO, 1, 10), Num(2)}), Of(Num(8)), &runner), 0);
}

TEST_F(ScriptRunner, HostileCodeStopsWithAZeroResult) {
    const std::vector<std::vector<std::int32_t>> codes = {
        {4, 5}, {4}, {3}, {2, 0}, {2, 7, 0}, {10, 100}, {6, 0}, {7, -1}, {8}, {3, 0}, {11, 0},
    };
    // Each sequence has one valid condition available and must still make Run return 0; the
    // failure message names its first code word.
    for (const auto& code : codes) {
        ScriptDef def;
        def.code = code;
        def.conditions = {{1, Of(Num(1))}};
        EXPECT_EQ(Run(def), 0) << code[0];
    }
    // Expressions naming operands, calls or stack values that are not there.
    EXPECT_EQ(Evaluate(Expr({18, 18}, {Num(1)})), 0);
    // Together with the line above, in order: a second push with no operand left, a call token
    // with no call ids, an operator with one value on the stack, a subscript token on an empty
    // stack, and token 14 on an empty stack.
    EXPECT_EQ(Evaluate(Expr({23}, {})), 0);
    EXPECT_EQ(Evaluate(Expr({18, 7}, {Num(1)})), 0);
    EXPECT_EQ(Evaluate(Expr({25}, {})), 0);
    EXPECT_EQ(Evaluate(Expr({14}, {})), 0);
    // More pushes than the stack holds.
    Bytes deep;
    // Built by hand: 2000 push tokens, one operand record and no calls; the run fails and leaves
    // the value stack empty.
    Put32(deep, 2000);
    for (int i = 0; i < 2000; ++i) Put32(deep, 18);
    Put32(deep, 1);
    Append(deep, Value(Num(1)));
    Put32(deep, 0);
    EXPECT_EQ(Evaluate(deep), 0);
    EXPECT_EQ(GetValueStack().GetCount(), 0);
    // A procedure that calls itself for ever.
    ScriptDef body;
    // Procedure 300 has no parameters, and its only statement calls 300 again; the outer run must
    // end with 0.
    body.code = {7, 0};
    body.statements = {Expr({23}, {}, {300})};
    LoadProcedures({Procedure(300, 0, Variables({}), body)});
    EXPECT_EQ(Evaluate(Expr({23}, {}, {300})), 0);
    // Variables too large to hold, or with negative dimensions.
    for (std::int32_t dim : {65536, -1}) {
        // 65536 * 65536 = 2^32 elements do not fit in 32 bits, and -1 is a negative dimension;
        // both reads must fail.
        const Bytes huge = Variable({9, 1, {dim, 65536}});
        QMCArchive in(huge.data(), static_cast<std::uint32_t>(huge.size()));
        QMCScriptVariable v;
        EXPECT_EQ(v.Read(in), 0);
    }
    // A script cut short anywhere reads as a failure.
    ScriptDef full;
    full.code = {4, 0, 7, 0};
    full.assignments = {{Of(Var(kN, 1)), Of(Num(1))}};
    full.statements = {Of(Num(1))};
    full.hasScope = true;
    full.scopeVariables = Variables({{70, 1, {}, {}, {0}}});
    const Bytes bytes = Script(full);
    // Every prefix, from 0 bytes up to one byte short, is read and must fail; the scope block
    // makes some cuts fall inside nested variable records.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        QMCArchive in(bytes.data(), static_cast<std::uint32_t>(cut));
        QMCScript s;
        EXPECT_EQ(s.Read(in, nullptr), 0) << cut;
    }
}

// An expression adding `count` ones: 1 1 + 1 + ... (the stack stays two deep).
Bytes SumOfOnes(std::int32_t count) {
    Bytes b;
    Put32(b, 2 * count - 1);
    Put32(b, 18);
    for (std::int32_t i = 1; i < count; ++i) Put32(b, 18), Put32(b, 7);
    Put32(b, count);
    const Bytes one = Value(Num(1));
    for (std::int32_t i = 0; i < count; ++i) Append(b, one);
    Put32(b, 0);
    return b;
}

// The budget totals are taken first, so the checks can show that each case gives back exactly what
// it admitted.
TEST_F(ScriptRunner, ScriptDataBeyondTheBudgetIsRefusedWithAMessage) {
    QMCScriptBudget& budget = GetScriptBudget();
    plat::ClearMessageBoxLog();
    const std::int64_t baseElements = budget.GetElements();
    const std::int64_t baseBytes = budget.GetStringBytes();

    // Page data whose small records declare far more than the budget holds.
    std::vector<VarDef> rects;
    // 16 rect arrays of 1024 * 1024 = 1,048,576 elements each declare about 16.8 million elements
    // in a few hundred bytes.
    for (std::int32_t i = 0; i < 16; ++i) rects.push_back({100 + i, 5, {1024, 1024}});
    std::vector<VarDef> objects;
    for (std::int32_t i = 0; i < 3; ++i) objects.push_back({100 + i, 6, {1024, 1024}});
    std::vector<VarDef> texts;
    for (std::int32_t i = 0; i < 2; ++i) {
        // Two arrays of 300 strings of 30000 bytes each: 18,000,000 bytes of text that really are
        // in the block.
        texts.push_back({100 + i, 3, {300}, {}, {}, std::vector<std::string>(300, std::string(30000, 'x'))});
    }
    const struct {
        const char* name;
        std::vector<VarDef> variables;
    } cases[] = {{"rect arrays", rects}, {"object arrays", objects}, {"strings", texts}};
    for (const auto& c : cases) {
        Bytes block;
        Put32(block, static_cast<std::int64_t>(c.variables.size()));
        for (const VarDef& v : c.variables) Append(block, Variable(v));
        // The string case is exempt from the size check, since its bytes really are present.
        if (c.variables.front().type != 3) {
            EXPECT_LT(block.size(), 1024u) << c.name;
        }
        const std::int32_t refusals = budget.GetRefusals();
        {
            // The list lives only inside these braces, so the checks after them see what the
            // refused read gave back.
            QMCScriptVariableList list;
            QMCArchive in(block.data(), static_cast<std::uint32_t>(block.size()));
            plat::debug::Capture capture({plat::debug::Channel::Script});
            EXPECT_EQ(list.Read(in), 0) << c.name;
            EXPECT_TRUE(capture.Contains("refused")) << c.name;
            EXPECT_EQ(budget.GetRefusals(), refusals + 1) << c.name;
            EXPECT_LE(budget.GetElements(), QMCScriptBudget::kMaxElements) << c.name;
            EXPECT_LE(budget.GetStringBytes(), QMCScriptBudget::kMaxStringBytes) << c.name;
        }
        // What was admitted goes back when the variables go.
        EXPECT_EQ(budget.GetElements(), baseElements) << c.name;
        EXPECT_EQ(budget.GetStringBytes(), baseBytes) << c.name;
    }
    // One box says so, however many refusals follow.
    ASSERT_EQ(plat::GetMessageBoxLog().size(), 1u);
    // The three refusals above produced a single message box.
    EXPECT_NE(plat::GetMessageBoxLog()[0].text.find("Insufficient memory"), std::string::npos);

    // A script doubling a string into the elements of an array stops at the
    // budget instead of taking the machine's memory.
    LoadGlobals(Variables({{20, 3, {64}, {}, {}, std::vector<std::string>(64, "")}}));
    // Variable 20, loaded just above, is a 64-element string array; S starts at 16 characters.
    Global(kS).SetStringAt(QMCBaseString("0123456789abcdef"), QMCSubscripts());
    Global(kI).SetNumber(1);
    ScriptDef doubling;
    doubling.code = {9, 0, 11, 4, 0, 4, 1, 4, 2, 11, 0};
    doubling.conditions = {{1, Expr({18, 18, 5}, {Var(kI, 1), Num(64)})}};
    doubling.assignments = {
        {Of(Var(kS, 3)), Expr({18, 18, 7}, {Var(kS, 3), Var(kS, 3)})},
        {Expr({18, 18, 25}, {Var(20, 3), Var(kI, 1)}), Of(Var(kS, 3))},
        {Of(Var(kI, 1)), Expr({18, 18, 7}, {Var(kI, 1), Num(1)})},
    };
    const std::int32_t refusals = budget.GetRefusals();
    EXPECT_EQ(Run(doubling), 0);
    EXPECT_GT(budget.GetRefusals(), refusals);
    EXPECT_LT(Global(kI).GetNumber(), 30);
    EXPECT_LE(budget.GetStringBytes(), QMCScriptBudget::kMaxStringBytes);
    EXPECT_GT(Global(kS).GetStringAt(QMCSubscripts()).GetLength(), 1 << 18);
}

TEST_F(ScriptRunner, RunsCountTheirWorkAndSayWhenTheyStop) {
    // A long but finite loop runs to its end.
    ScriptDef loop;
    // 400000 passes of the increment stay within the work limit, and WasScriptWorkExceeded stays
    // 0.
    loop.code = {9, 0, 7, 4, 0, 11, 0};
    loop.conditions = {{1, Expr({18, 18, 2}, {Var(kI, 1), Num(400000)})}};
    loop.assignments = {{Of(Var(kI, 1)), Expr({18, 18, 7}, {Var(kI, 1), Num(1)})}};
    EXPECT_EQ(Run(loop), 1);
    EXPECT_EQ(Global(kI).GetNumber(), 400000);
    EXPECT_EQ(WasScriptWorkExceeded(), 0);

    // One that never ends is stopped, and says so.
    ScriptDef endless;
    // This code never ends; the run is stopped once the count passes kMaxScriptWork, so the work
    // done reads kMaxScriptWork + 1.
    endless.code = {3, 0};
    {
        plat::debug::Capture capture({plat::debug::Channel::Script});
        EXPECT_EQ(Run(endless), 0);
        EXPECT_TRUE(capture.Contains("script stopped"));
    }
    EXPECT_EQ(WasScriptWorkExceeded(), 1);
    EXPECT_EQ(GetScriptWorkDone(), kMaxScriptWork + 1);
    // A lower limit stops it sooner; the limit cannot be raised past the
    // program's own.
    EXPECT_EQ(SetScriptWorkLimit(1000), kMaxScriptWork);
    // SetScriptWorkLimit returns the limit in force before it; with the limit at 1000, the run
    // stops at 1001.
    EXPECT_EQ(Run(endless), 0);
    EXPECT_EQ(GetScriptWorkDone(), 1001);
    // Asking for twice kMaxScriptWork returns the 1000 set before, and the next run still stops at
    // kMaxScriptWork + 1, so requests are capped at kMaxScriptWork.
    EXPECT_EQ(SetScriptWorkLimit(kMaxScriptWork * 2), 1000);
    EXPECT_EQ(Run(endless), 0);
    EXPECT_EQ(GetScriptWorkDone(), kMaxScriptWork + 1);
    // Restores the default limit for the rest of the test.
    SetScriptWorkLimit(kMaxScriptWork);

    // The work of an expression grows with its operands, not their square.
    std::int64_t work[3] = {};
    const std::int32_t counts[3] = {4096, 8192, 16384};
    for (int k = 0; k < 3; ++k) {
        // Each sum of ones must come out equal to its count.
        EXPECT_EQ(Assign(Of(Var(kN, 1)), SumOfOnes(counts[k])), 1);
        EXPECT_EQ(Global(kN).GetNumber(), counts[k]);
        work[k] = GetScriptWorkDone();
        EXPECT_LT(work[k], 4 * counts[k]) << counts[k];
    }
    // If work is a + b * count, going from 4096 to 8192 adds 4096b and going from 8192 to 16384
    // adds 8192b, twice as much; a quadratic cost would add four times as much.
    EXPECT_EQ(work[2] - work[1], 2 * (work[1] - work[0]));
}

// A profile name that leaves the title's folder is refused and said on the
// debug channel; the script goes on as after any write (a write's answer
// is 1), and a read gives its default.
TEST_F(ScriptRunner, ProfileNamesThatLeaveTheirFolderAreRefusedAndTheScriptGoesOn) {
    // The names checked are parent steps with either slash, a leading slash or backslash, an
    // absolute path, a drive letter with or without a backslash, and the empty name.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("pw_interp_confined_" + std::to_string(::getpid()));
    const std::filesystem::path inner = base / "title";
    std::filesystem::create_directories(inner / "sub");
    SetBuiltinProfileDirectory(inner.string().c_str());
    LoadProfileBuiltins();
    const std::string absolute = (base / "abs.ini").string();
    for (const char* name : {"..\\x.ini", "../x.ini", "sub\\..\\..\\x.ini", "sub/../../x.ini", "..", "\\x.ini",
                             "/x.ini", absolute.c_str(), "C:\\x.ini", "c:x.ini", ""}) {
        plat::debug::Capture capture({plat::debug::Channel::UserData});
        // A refused write still returns 1, so the script carries on as after a successful write.
        EXPECT_EQ(Evaluate(Expr({18, 18, 18, 18, 23}, {Text("S"), Text("K"), Text("v"), Text(name)}, {204})), 1)
            << name;
        EXPECT_EQ(Evaluate(Expr({18, 18, 18, 18, 23}, {Text("S"), Text("K"), Num(3), Text(name)}, {206})), 1) << name;
        EXPECT_EQ(Assign(Of(Var(kS, 3)),
                         Expr({18, 18, 18, 18, 23}, {Text("S"), Text("K"), Text("dflt"), Text(name)}, {205})),
                  1)
            << name;
        // Refused reads give back their default arguments, "dflt" and 9.
        EXPECT_STREQ(Global(kS).GetStringAt(QMCSubscripts()).GetData(), "dflt") << name;
        EXPECT_EQ(Assign(Of(Var(kN, 1)), Expr({18, 18, 18, 18, 23}, {Text("S"), Text("K"), Num(9), Text(name)}, {207})),
                  1)
            << name;
        EXPECT_EQ(Global(kN).GetNumber(), 9) << name;
        EXPECT_TRUE(capture.Contains("refused")) << name;
    }
    // Nothing was written outside the folder, and a name inside it works.
    std::set<std::string> above;
    // Only the "title" folder exists under base, and nothing appeared at the filesystem root.
    for (const auto& entry : std::filesystem::directory_iterator(base)) above.insert(entry.path().filename().string());
    EXPECT_EQ(above, std::set<std::string>{"title"});
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("/x.ini")));
    // A name with a subfolder and a backslash, and a name that merely starts with "..", are
    // accepted and written inside the folder.
    EXPECT_EQ(Evaluate(Expr({18, 18, 18, 18, 23}, {Text("S"), Text("K"), Text("v"), Text("sub\\a.ini")}, {204})), 1);
    EXPECT_EQ(Evaluate(Expr({18, 18, 18, 18, 23}, {Text("S"), Text("K"), Text("v"), Text("..x.ini")}, {204})), 1);
    EXPECT_TRUE(std::filesystem::exists(inner / "sub" / "a.ini"));
    EXPECT_TRUE(std::filesystem::exists(inner / "..x.ini"));
    SetBuiltinProfileDirectory(nullptr);
    std::filesystem::remove_all(base);
}

// Each script here has the region (0, 0, 20, 20) and appends its own digit to N.
TEST_F(ScriptRunner, SpriteScriptsRunOncePerEntryTimeAndCollision) {
    FakePage page(1);
    pwtest::Pages().push_back(&page);
    FakePanel panel(2, &page);
    FakeObject a(1, &panel, true);
    FakeObject b(2, &panel, true);
    auto makeScript = [&](std::int32_t code, std::int32_t flags, std::int32_t parameter, std::int32_t digit) {
        ScriptDef def;
        def.eventCode = code;
        def.flags = flags;
        def.parameter = parameter;
        def.region[2] = 20;
        def.region[3] = 20;
        def.code = {4, 0};
        // The expression computes N * 10 + digit, so each run appends one decimal digit: two runs
        // of digit 1 make 11, and b's 2 followed by a's 1 make 21.
        def.assignments = {{Of(Var(kN, 1)), Expr({18, 18, 10, 18, 7}, {Var(kN, 1), Num(10), Num(digit)})}};
        const Bytes bytes = Script(def);
        QMCArchive in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        auto* script = new QMCScript();
        EXPECT_EQ(script->Read(in, nullptr), 1);
        return script;
    };
    QMCScriptList listA;
    listA.Add(makeScript(7, 0, 0, 1));
    a.m_State.rect = QMCRect(30, 30, 40, 40);
    // Event 7 runs on the dispatch where the sprite comes into the region and not while it stays
    // there: outside gives 0, the first dispatch inside gives 1, and the repeat gives 0.
    EXPECT_EQ(listA.Dispatch(7, &a, 0, nullptr), 0);
    a.m_State.rect = QMCRect(15, 15, 25, 25);
    EXPECT_EQ(listA.Dispatch(7, &a, 0, nullptr), 1);
    EXPECT_EQ(listA.Dispatch(7, &a, 0, nullptr), 0);
    a.m_State.rect = QMCRect(30, 30, 40, 40);
    EXPECT_EQ(listA.Dispatch(7, &a, 0, nullptr), 0);
    a.m_State.hotPoint = QMCPoint(5, 5);
    // With the rect outside again, setting the hot point to (5, 5) makes the next dispatch run the
    // script a second time.
    EXPECT_EQ(listA.Dispatch(7, &a, 0, nullptr), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 11);
    // A display object that is no sprite ends the dispatch.
    FakeObject plain(3, &panel);
    // Dispatch returns 0 for a plain object, and for event 9, which has no script in the list.
    EXPECT_EQ(listA.Dispatch(7, &plain, 0, nullptr), 0);
    EXPECT_EQ(listA.Dispatch(9, &a, 0, nullptr), 0);  // no frame script

    // The time script runs once, when the whole seconds since the sprite
    // started exceed its parameter: not at 5 seconds, at 6, then never.
    Global(kN).SetNumber(0);
    QMCScriptList timed;
    timed.Add(makeScript(10, 0, 5, 3));
    // The parameter 5 is compared with whole seconds since startTick: 5999 ms is 5 seconds and
    // does not run, 6000 ms is 6 and runs, and the next dispatch does not run it again.
    a.m_State.startTick = static_cast<std::uint32_t>(plat::GetTickCount());
    EXPECT_EQ(timed.Dispatch(10, &a, 0, nullptr), 0);
    a.m_State.startTick = static_cast<std::uint32_t>(plat::GetTickCount()) - 5999u;
    EXPECT_EQ(timed.Dispatch(10, &a, 0, nullptr), 0);
    a.m_State.startTick = static_cast<std::uint32_t>(plat::GetTickCount()) - 6000u;
    EXPECT_EQ(timed.Dispatch(10, &a, 0, nullptr), 1);
    EXPECT_EQ(timed.Dispatch(10, &a, 0, nullptr), 0);
    EXPECT_EQ(Global(kN).GetNumber(), 3);

    // Collisions: the other sprite's scripts run first, with the mask
    // mirrored.
    Global(kN).SetNumber(0);
    QMCScriptList listB;
    listB.Add(makeScript(11, 4, 0, 2));
    // A collision against b finds b's scripts through this field.
    b.m_State.scripts = &listB;
    QMCScriptList collide;
    collide.Add(makeScript(11, 1, 0, 1));
    // With mask 1, b's script (flags 4) runs before a's (flags 1), so N goes 0, 2, 21; with mask
    // 2, neither runs.
    EXPECT_EQ(collide.Dispatch(11, &a, 1, &b), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 21);
    EXPECT_EQ(collide.Dispatch(11, &a, 2, &b), 0);
}

TEST_F(ScriptRunner, CommandActionsRunTheirScriptForTheOwnerAndCopyItsLocals) {
    FakePage page(1);
    pwtest::Pages().push_back(&page);
    FakePanel panel(2, &page);
    FakeObject owner(5, &panel);

    ScriptDef def;
    // Local 70 is set to 4, then N to 70 + 1 = 5, then the owner's property 10 to N through id -1.
    def.code = {4, 0, 4, 1, 4, 2};
    def.hasScope = true;
    def.scopeVariables = Variables({{70, 1, {}, {}, {0}}});
    def.assignments = {{Of(Var(70, 1)), Of(Num(4))},
                       {Of(Var(kN, 1)), Expr({18, 18, 7}, {Var(70, 1), Num(1)})},
                       {Of(Obj(-1, 10, 1)), Of(Var(kN, 1))}};
    const Bytes bytes = Script(def);
    QMCArchive in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The action reads the whole script record from the archive and takes owner as its owner.
    QMCAction* action = CreateActionById(QMCActionTypeId(KwAct::Command));
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->ReadParameters(in, &owner), 1);
    // The original is deleted before the copy runs, so the copy must carry its own script and
    // locals.
    QMCAction* copy = CopyAction(*action);
    DeleteAction(action);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Execute(), 1);
    EXPECT_EQ(Global(kN).GetNumber(), 5);
    EXPECT_EQ(owner.m_Numbers[10], 5);
    // One Execute causes one sprite redraw.
    EXPECT_EQ(sprites_.redraws, 1);
    QMCString text;
    // GetParameterText returns 0 with a fixed text, and SetParameterText with that text returns 5.
    EXPECT_EQ(copy->GetParameterText(text), 0);
    EXPECT_STREQ(text.GetData(), "not yet possible");
    EXPECT_EQ(copy->SetParameterText(text), 5);
    static_cast<QMCCommandAction*>(copy)->ClearOwner();
    // Without an owner, Execute returns 0.
    EXPECT_EQ(copy->Execute(), 0);
    DeleteAction(copy);
}

}  // namespace
