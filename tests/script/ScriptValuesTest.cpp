// Script values: the operator table for every pair of types, with the
// refused pairs, the reported errors and their texts, integer arithmetic at
// its edges, the unary operators, truth and the value stack's limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/QMCErrorReport.h"
#include "script/QMCScriptVariable.h"
#include "script/QMCValue.h"
#include "tests/script/ScriptFakes.h"

namespace {

using pwtest::InterpreterTest;

// Each helper wraps one setter so that table rows can build a typed constant inline, for example
// Num(7) or Pt(2, 8); Logical turns the bool into the 1 or 0 that SetLogical takes.
QMCValue Num(std::int32_t n) {
    QMCValue v;
    v.SetNumber(n);
    return v;
}
QMCValue Real(double d) {
    QMCValue v;
    v.SetReal(d);
    return v;
}
QMCValue Logical(bool b) {
    QMCValue v;
    v.SetLogical(b ? 1 : 0);
    return v;
}
QMCValue Text(const char* s) {
    QMCValue v;
    v.SetString(QMCBaseString(s));
    return v;
}
QMCValue Pt(int x, int y) {
    QMCValue v;
    v.SetPoint(QMCPoint(x, y));
    return v;
}
QMCValue Rc(int l, int t, int r, int b) {
    QMCValue v;
    v.SetRect(QMCRect(l, t, r, b));
    return v;
}

// The fixture adds nothing of its own; MarkReports, GetLastReportedId, GetLastReportedText,
// Globals and GetValueStack used below all come from InterpreterTest.
class ScriptValues : public InterpreterTest {};

// The unsigned bit pattern 0x80000000 is cast to get -2147483648, the most negative int32; kMax is
// its positive counterpart, so the rows below can probe both wrap edges.
constexpr std::int32_t kMin = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kMax = 0x7FFFFFFF;

// Traced from the rows: dividing by zero leaves the left operand as it was (7 / 0 stays 7), while
// remainder by zero gives 0. Division truncates toward zero, so -7 / 2 is -3 and its remainder -1
// takes the dividend's sign. kMin / -1 yields kMin, and add, subtract and multiply wrap: 65536 *
// 65536 is 2^32, which leaves 0 in 32 bits.
TEST_F(ScriptValues, NumberArithmeticWrapsAndDividesAsTheTableSays) {
    struct Case {
        std::int32_t a, op, b, expected;
    } cases[] = {
        {7, OpDivide, 0, 7},        {7, OpRemainder, 0, 0},     {-7, OpDivide, 2, -3},
        {-7, OpRemainder, 2, -1},   {7, OpDivide, -2, -3},      {7, OpRemainder, -2, 1},
        {kMin, OpDivide, -1, kMin}, {kMin, OpRemainder, -1, 0}, {kMax, OpAdd, 1, kMin},
        {kMin, OpSubtract, 1, kMax}, {65536, OpMultiply, 65536, 0}, {-6, OpMultiply, 7, -42},
    };
    for (const Case& c : cases) {
        QMCValue left = Num(c.a);
        // ApplyOperator writes the result into left and returns 1 on success; the streamed text
        // names the failing row.
        ASSERT_EQ(left.ApplyOperator(Num(c.b), c.op, nullptr), 1) << c.a << " op " << c.op << " " << c.b;
        EXPECT_EQ(left.m_Type, ValueNumber);
        EXPECT_EQ(left.m_Number, c.expected) << c.a << " op " << c.op << " " << c.b;
    }
}

// Each row turns the left operand into a logical constant. A number compares equal to the logical
// true when it is 1, and reals mix with numbers. String equality ignores case, and a point test on
// strings checks containment. A point test of Pt(2, 8) against a number holds for 5 but not 9,
// which fits an inclusive range from 2 to 8. Rect edges count as inside, so Pt(3, 3) lies in Rc(0,
// 0, 3, 3), and rects touching only at the corner (10, 10) still pass the rect test.
TEST_F(ScriptValues, ComparisonsGiveLogicalsForEveryComparableType) {
    struct Case {
        QMCValue a;
        std::int32_t op;
        QMCValue b;
        std::int16_t expected;
    } cases[] = {
        {Num(-3), OpLess, Num(2), 1},          {Num(3), OpGreaterEqual, Num(3), 1},
        {Num(1), OpEqual, Logical(true), 1},   {Num(0), OpNotEqual, Logical(true), 1},
        {Real(1.5), OpLess, Num(2), 1},        {Num(2), OpGreater, Real(1.5), 1},
        {Text("ab"), OpEqual, Text("AB"), 1},  {Text("ab"), OpNotEqual, Text("AB"), 0},
        {Text("hello"), OpPointTest, Text("ell"), 1}, {Text("hello"), OpPointTest, Text("x"), 0},
        // Every string contains the empty string, the empty string too.
        {Text(""), OpPointTest, Text(""), 1},  {Text("abc"), OpPointTest, Text(""), 1},
        {Text(""), OpPointTest, Text("a"), 0}, {Text("abc"), OpPointTest, Text("abcd"), 0},
        {Logical(true), OpOr, Logical(false), 1}, {Logical(true), OpAnd, Logical(false), 0},
        {Logical(false), OpEqual, Logical(false), 1},
        {Pt(2, 8), OpPointTest, Num(5), 1},    {Pt(2, 8), OpPointTest, Num(9), 0},
        {Pt(2, 8), OpEqual, Pt(2, 8), 1},      {Pt(3, 3), OpRectTest, Rc(0, 0, 3, 3), 1},
        {Pt(4, 3), OpRectTest, Rc(0, 0, 3, 3), 0},
        {Rc(0, 0, 10, 10), OpPointTest, Pt(10, 5), 1}, {Rc(0, 0, 10, 10), OpPointTest, Rc(2, 2, 8, 8), 1},
        {Rc(0, 0, 10, 10), OpPointTest, Rc(2, 2, 11, 8), 0}, {Rc(0, 0, 10, 10), OpRectTest, Rc(10, 10, 20, 20), 1},
        {Rc(0, 0, 10, 10), OpRectTest, Rc(11, 0, 20, 20), 0}, {Rc(1, 2, 3, 4), OpNotEqual, Rc(1, 2, 3, 4), 0},
    };
    int row = 0;
    // The loop takes rows by non-const reference because ApplyOperator overwrites c.a; row is used
    // only to label failures.
    for (Case& c : cases) {
        ASSERT_EQ(c.a.ApplyOperator(c.b, c.op, nullptr), 1) << "row " << row;
        EXPECT_EQ(c.a.m_Type, ValueLogical) << "row " << row;
        EXPECT_EQ(c.a.m_Kind, KindConstant) << "row " << row;
        EXPECT_EQ(c.a.m_Logical, c.expected) << "row " << row;
        ++row;
    }
}

// Operators here change the left value in place. String plus string concatenates, while string
// minus is accepted but changes nothing. A point plus a number shifts both coordinates, so (2, 8)
// + 3 gives (5, 11), and coordinates wrap at 16 bits, so 32767 + 1 becomes -32768. A rect plus a
// point moves all four edges, and a rect plus a rect is accepted without change.
TEST_F(ScriptValues, StringsPointsRectsAndRealsCombineInPlace) {
    QMCValue s = Text("abc");
    ASSERT_EQ(s.ApplyOperator(Text("def"), OpAdd, nullptr), 1);
    EXPECT_STREQ(s.m_String.GetData(), "abcdef");
    ASSERT_EQ(s.ApplyOperator(Text("x"), OpSubtract, nullptr), 1);
    EXPECT_STREQ(s.m_String.GetData(), "abcdef");

    QMCValue p = Pt(2, 8);
    ASSERT_EQ(p.ApplyOperator(Num(3), OpAdd, nullptr), 1);
    EXPECT_EQ(p.m_Point, QMCPoint(5, 11));
    ASSERT_EQ(p.ApplyOperator(Pt(1, 2), OpSubtract, nullptr), 1);
    EXPECT_EQ(p.m_Point, QMCPoint(4, 9));
    QMCValue wrap = Pt(32767, 0);
    ASSERT_EQ(wrap.ApplyOperator(Num(1), OpAdd, nullptr), 1);
    EXPECT_EQ(wrap.m_Point.x, -32768);

    QMCValue r = Rc(0, 0, 10, 10);
    ASSERT_EQ(r.ApplyOperator(Pt(3, 4), OpAdd, nullptr), 1);
    EXPECT_EQ(r.m_Rect, QMCRect(3, 4, 13, 14));
    ASSERT_EQ(r.ApplyOperator(Num(1), OpSubtract, nullptr), 1);
    EXPECT_EQ(r.m_Rect, QMCRect(2, 3, 12, 13));
    ASSERT_EQ(r.ApplyOperator(Rc(5, 5, 6, 6), OpAdd, nullptr), 1);
    EXPECT_EQ(r.m_Rect, QMCRect(2, 3, 12, 13));

    QMCValue n = Num(3);
    // A number plus a real promotes the result to a real, so 3 + 0.5 gives 3.5. Adding the logical
    // true counts as 1, and a real divided by the number 0 keeps its value, just as integer
    // division by zero does.
    ASSERT_EQ(n.ApplyOperator(Real(0.5), OpAdd, nullptr), 1);
    EXPECT_EQ(n.m_Type, ValueReal);
    EXPECT_DOUBLE_EQ(n.m_Real, 3.5);
    QMCValue x = Real(2.25);
    ASSERT_EQ(x.ApplyOperator(Logical(true), OpAdd, nullptr), 1);
    EXPECT_DOUBLE_EQ(x.m_Real, 3.25);
    ASSERT_EQ(x.ApplyOperator(Num(0), OpDivide, nullptr), 1);
    EXPECT_DOUBLE_EQ(x.m_Real, 3.25);
    ASSERT_EQ(x.ApplyOperator(Num(2), OpMultiply, nullptr), 1);
    EXPECT_DOUBLE_EQ(x.m_Real, 6.5);
    EXPECT_EQ(x.m_Type, ValueReal);
    // A point test with a point on the right keeps the previous logical.
    QMCValue q = Pt(1, 2);
    ASSERT_EQ(q.ApplyOperator(Pt(1, 2), OpPointTest, nullptr), 1);
    EXPECT_EQ(q.m_Type, ValueLogical);
    EXPECT_EQ(q.m_Logical, 0);
}

// Each refusal returns 0 and reports kMsgBadOperand with the text "Bad operand for <type>,
// <operator>". The type named follows the promoted pair, so a number with a real reports "reals",
// and an unknown operator such as 99 is reported the same way.
TEST_F(ScriptValues, RefusedOperatorsReportTheTypeNameAndOperator) {
    struct Case {
        QMCValue a;
        std::int32_t op;
        QMCValue b;
        const char* text;
    } cases[] = {
        {Logical(true), OpAdd, Logical(true), "Bad operand for logical, 7"},
        {Num(1), OpOr, Num(2), "Bad operand for numbers, 9"},
        {Num(1), OpPointTest, Num(2), "Bad operand for numbers, 16"},
        {Text("a"), OpMultiply, Text("b"), "Bad operand for strings, 10"},
        {Pt(1, 1), OpMultiply, Pt(1, 1), "Bad operand for points, 10"},
        {Rc(0, 0, 1, 1), OpDivide, Rc(0, 0, 1, 1), "Bad operand for rects, 11"},
        {Real(1.0), OpRemainder, Real(2.0), "Bad operand for reals, 12"},
        {Num(1), OpAnd, Real(2.0), "Bad operand for reals, 13"},
        {Num(1), 99, Num(1), "Bad operand for numbers, 99"},
    };
    for (Case& c : cases) {
        // Marking before each case makes the report read next come from this case alone.
        MarkReports();
        EXPECT_EQ(c.a.ApplyOperator(c.b, c.op, nullptr), 0) << c.text;
        EXPECT_EQ(GetLastReportedId(), kMsgBadOperand) << c.text;
        EXPECT_STREQ(GetLastReportedText(), c.text);
    }
    // Two default-constructed values have no type set, which reports kMsgArgHasNoType instead of a
    // bad operand.
    QMCValue none;
    QMCValue other;
    MarkReports();
    EXPECT_EQ(none.ApplyOperator(other, OpAdd, nullptr), 0);
    EXPECT_EQ(GetLastReportedId(), kMsgArgHasNoType);
    EXPECT_STREQ(GetLastReportedText(), "Arg has no type set");
}

// For these mismatched pairs ApplyOperator returns 0 with no bad-operand report, and IsEqual
// against the copy taken beforehand shows that the left value is untouched. The closing checks
// list mixed pairs that IsOperandPairAccepted does allow.
TEST_F(ScriptValues, TheOperandCheckRefusesPairsWithoutAMessage) {
    struct Case {
        QMCValue a;
        std::int32_t op;
        QMCValue b;
    } cases[] = {
        {Logical(true), OpEqual, Num(1)}, {Text("1"), OpEqual, Num(1)},   {Num(1), OpAdd, Text("1")},
        {Pt(1, 1), OpEqual, Num(1)},      {Pt(1, 1), OpAdd, Rc(0, 0, 1, 1)}, {Rc(0, 0, 1, 1), OpRectTest, Pt(0, 0)},
        {Rc(0, 0, 1, 1), OpEqual, Num(0)},
    };
    for (Case& c : cases) {
        MarkReports();
        const QMCValue before = c.a;
        EXPECT_EQ(c.a.ApplyOperator(c.b, c.op, nullptr), 0);
        // The last id stays kMsgTitleName, which shows that no new bad-operand report was made.
        EXPECT_EQ(GetLastReportedId(), kMsgTitleName);
        EXPECT_EQ(c.a.IsEqual(before), 1);
    }
    EXPECT_EQ(IsOperandPairAccepted(ValueNumber, ValueLogical, OpAdd), 1);
    EXPECT_EQ(IsOperandPairAccepted(ValueReal, ValueNumber, OpAdd), 1);
    EXPECT_EQ(IsOperandPairAccepted(ValuePoint, ValueRect, OpRectTest), 1);
    EXPECT_EQ(IsOperandPairAccepted(ValueRect, ValuePoint, OpPointTest), 1);
}

// Negating kMin wraps back to kMin. Points and rects negate each coordinate, and the rect's edges
// are not reordered afterward, so (1, 2, 3, 4) becomes (-1, -2, -3, -4). Negating a logical flips
// true to 0. NOT on an empty string yields the logical 1, whereas negating a string is refused.
TEST_F(ScriptValues, UnaryOperatorsNegateByTypeAndRefuseStrings) {
    QMCValue n = Num(kMin);
    ASSERT_EQ(n.ApplyUnary(nullptr, kUnaryNegate), 1);
    EXPECT_EQ(n.m_Number, kMin);
    QMCValue p = Pt(2, -3);
    ASSERT_EQ(p.ApplyUnary(nullptr, kUnaryNegate), 1);
    EXPECT_EQ(p.m_Point, QMCPoint(-2, 3));
    QMCValue r = Rc(1, 2, 3, 4);
    ASSERT_EQ(r.ApplyUnary(nullptr, kUnaryNegate), 1);
    EXPECT_EQ(r.m_Rect, QMCRect(-1, -2, -3, -4));
    QMCValue x = Real(2.5);
    ASSERT_EQ(x.ApplyUnary(nullptr, kUnaryNegate), 1);
    EXPECT_DOUBLE_EQ(x.m_Real, -2.5);
    QMCValue l = Logical(true);
    ASSERT_EQ(l.ApplyUnary(nullptr, kUnaryNegate), 1);
    EXPECT_EQ(l.m_Logical, 0);

    QMCValue empty = Text("");
    ASSERT_EQ(empty.ApplyUnary(nullptr, kUnaryNot), 1);
    EXPECT_EQ(empty.m_Type, ValueLogical);
    EXPECT_EQ(empty.m_Logical, 1);
    QMCValue s = Text("x");
    MarkReports();
    EXPECT_EQ(s.ApplyUnary(nullptr, kUnaryNegate), 0);
    EXPECT_EQ(GetLastReportedId(), kMsgBadOperand);
    EXPECT_STREQ(GetLastReportedText(), "Bad operand for NOT strings, 0");
}

// A number or real is true when it is nonzero. A point is true only when both coordinates are
// nonzero, so (1, 0) is false. A rect with left equal to right, as in (0, 0, 0, 5), is false, and
// an untyped value is false.
TEST_F(ScriptValues, TruthFollowsTheType) {
    EXPECT_EQ(Num(0).IsTrue(nullptr), 0);
    EXPECT_EQ(Num(-1).IsTrue(nullptr), 1);
    EXPECT_EQ(Text("").IsTrue(nullptr), 0);
    EXPECT_EQ(Pt(1, 0).IsTrue(nullptr), 0);
    EXPECT_EQ(Pt(1, 1).IsTrue(nullptr), 1);
    EXPECT_EQ(Rc(0, 0, 0, 5).IsTrue(nullptr), 0);
    EXPECT_EQ(Rc(0, 0, 1, 5).IsTrue(nullptr), 1);
    EXPECT_EQ(Real(0.0).IsTrue(nullptr), 0);
    EXPECT_EQ(Real(0.1).IsTrue(nullptr), 1);
    EXPECT_EQ(QMCValue().IsTrue(nullptr), 0);
    // A real read as a number truncates toward zero and stays in range.
    EXPECT_EQ(Real(-3.9).GetNumber(nullptr), -3);
    // 3e9 exceeds int32, so the conversion clamps it to kMax instead of wrapping.
    EXPECT_EQ(Real(3e9).GetNumber(nullptr), kMax);
    EXPECT_EQ(Logical(true).GetNumber(nullptr), 1);
}

TEST_F(ScriptValues, VariableReferencesReadTheirElementAndComponents) {
    // Variable 5 is a one-dimensional point array of size 2, and element 2 is set to (3, 10)
    // before the variable is appended to the global list, where references look it up by id.
    auto* point = new QMCScriptVariable(5, ValuePoint);
    QMCArray<std::int32_t> dims;
    dims.Add(2);
    ASSERT_EQ(point->SetDimensions(dims), 1);
    QMCSubscripts second;
    second.Add(2);
    point->SetPointAt(QMCPoint(3, 10), second);
    Globals().GetVariables().AddTail(point);

    // The reference names variable 5 at subscript 2 and reads back the stored point. Setting
    // m_PropertyId changes what is read: property 3 makes the value a number that reads 7 for (3,
    // 10), and property 4 reads 0.
    QMCValue ref;
    ref.m_Kind = KindVariable;
    ref.m_Id = 5;
    ref.m_Type = ValuePoint;
    ref.m_Subscripts.Add(2);
    EXPECT_EQ(ref.GetPoint(nullptr), QMCPoint(3, 10));
    ref.m_PropertyId = 3;
    EXPECT_EQ(ref.GetType(nullptr), ValueNumber);
    EXPECT_EQ(ref.GetNumber(nullptr), 7);
    ref.m_PropertyId = 4;
    EXPECT_EQ(ref.GetNumber(nullptr), 0);
    // Resolving makes a constant; a subscript on a constant is refused.
    ref.m_PropertyId = 0;
    ref.Resolve(nullptr);
    EXPECT_EQ(ref.m_Kind, KindConstant);
    EXPECT_EQ(ref.m_Point, QMCPoint(3, 10));
    EXPECT_EQ(ref.AddSubscript(Num(1), nullptr), 0);
}

TEST_F(ScriptValues, TheStackRefusesPushesBeyondItsDepth) {
    QMCValueStack& stack = GetValueStack();
    // Pushes succeed up to kMaxDepth, and the next one returns 0 without raising the count.
    for (std::int32_t i = 0; i < QMCValueStack::kMaxDepth; ++i) ASSERT_EQ(stack.Push(new QMCValue(Num(i))), 1);
    EXPECT_EQ(stack.Push(new QMCValue(Num(0))), 0);
    EXPECT_EQ(stack.GetCount(), QMCValueStack::kMaxDepth);
    // Pop returns the last value pushed, here kMaxDepth - 1, and the caller deletes it.
    QMCValue* top = stack.Pop();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_Number, QMCValueStack::kMaxDepth - 1);
    delete top;
    EXPECT_EQ(stack.GetCount(), QMCValueStack::kMaxDepth - 1);
}

}  // namespace
