// QMCValue: the one value type of the page script language. A value is a
// typed constant (number, logical, string, point, rect, real), a reference
// to a script variable (optionally one element of an array variable and one
// component of a point or rect), or a reference to a display object
// (optionally one of its properties). Compiled expressions carry their
// operands as values; evaluation works on the global value stack, and the
// operators are applied in place to the left operand.
//
// Stored form (big-endian): page id, panel id, id, kind, type, property id
// (32-bit each), logical (16), number (32), point, rect, string (16-bit
// length and bytes), real (the double's bits as one 64-bit word).
// Subscripts are not stored.
#pragma once

#include <cstdint>

#include "core/QMCArray.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"

class QMCArchive;
class QMCOutArchive;
class QMCEventTarget;
class QMCScriptVariable;

enum QMCValueType : std::int32_t {
    ValueNone = 0,
    ValueNumber = 1,
    ValueLogical = 2,
    ValueString = 3,
    ValuePoint = 4,
    ValueRect = 5,
    ValueObject = 6,
    ValueReal = 7,
};

enum QMCValueKind : std::int32_t {
    KindName = 0,
    KindVariable = 1,
    KindConstant = 2,
    KindObject = 3,
};

enum QMCOperator : std::int32_t {
    OpEqual = 1,
    OpLess = 2,
    OpGreater = 3,
    OpNotEqual = 4,
    OpLessEqual = 5,
    OpGreaterEqual = 6,
    OpAdd = 7,
    OpSubtract = 8,
    OpOr = 9,
    OpMultiply = 10,
    OpDivide = 11,
    OpRemainder = 12,
    OpAnd = 13,
    OpPointTest = 16,
    OpRectTest = 17,
};

// The two unary tokens (the expression tokens of the same numbers).
enum : std::int32_t {
    kUnaryNot = 14,
    kUnaryNegate = 15,
};

enum : std::int32_t {
    kMsgArgHasNoType = 1401,   // "Arg has no type set"
    kMsgBadOperand = 1409,     // "Bad operand for %s, %d"
};

// Sprite property ids that read or write points and rects.
enum : std::int32_t {
    kPropSpritePosition = 57,
    kPropSpriteFrameRange = 58,
    kPropSpriteRect = 62,
    kPropSpriteClipRect = 63,
    kPropSpritePoint96 = 96,
    kPropSpritePoint97 = 97,
    kPropSpriteHotPoint = 98,
    kPropSpriteHotPointRead = 105,
};

class QMCValue : public QMCObject {
public:
    QMCValue();
    QMCValue(const QMCValue& other);
    QMCValue& operator=(const QMCValue& other);
    ~QMCValue() override;

    // Every field equal (strings ignoring case), subscripts included.
    QMCFlag IsEqual(const QMCValue& other) const;

    // The stored form; a stored name is resolved here against the scope
    // registry (a visible variable makes a variable reference, anything else
    // an object reference). 1, or 0 when the data ran out.
    QMCFlag Read(QMCArchive& archive);
    void Write(QMCOutArchive& archive) const;

    // Constant setters.
    void SetLogical(std::int16_t value);
    void SetNumber(std::int32_t value);
    void SetReal(double value);
    void SetPoint(const QMCPoint& value);
    void SetRect(const QMCRect& value);
    void SetString(const QMCBaseString& value);

    QMCFlag HasId() const { return m_Id != -1 ? 1 : 0; }
    QMCFlag HasPanel() const { return m_PanelId != -1 ? 1 : 0; }
    QMCFlag HasPage() const { return m_PageId != -1 ? 1 : 0; }
    std::int32_t GetKind() const { return m_Kind; }
    std::int32_t* GetIdAddress() { return &m_Id; }

    // The variable this value refers to, visible from its page and panel
    // scope; null when none.
    QMCScriptVariable* FindVariable(QMCEventTarget* runObject) const;
    // The panel that a kind-3 value addresses, and the display object.
    QMCEventTarget* FindPanel(QMCEventTarget* runObject) const;
    QMCEventTarget* GetObject(QMCEventTarget* runObject) const;
    // The object ids of an object-variable element, else the value's own.
    void GetObjectIds(std::int32_t& objectId, std::int32_t& panelId, std::int32_t& pageId,
                      QMCEventTarget* runObject = nullptr) const;

    // The effective type (reads through references).
    std::int32_t GetType(QMCEventTarget* runObject) const;

    // Typed reads through references.
    std::int32_t GetNumber(QMCEventTarget* runObject) const;
    std::int16_t GetLogical(QMCEventTarget* runObject) const;
    double GetReal(QMCEventTarget* runObject) const;
    QMCString GetString(QMCEventTarget* runObject) const;
    QMCPoint GetPoint(QMCEventTarget* runObject) const;
    QMCRect GetRect(QMCEventTarget* runObject) const;
    QMCFlag IsTrue(QMCEventTarget* runObject) const;

    // Turns a reference into a constant of its type (an object variable
    // element into an object reference).
    void Resolve(QMCEventTarget* runObject);
    // Appends the index's number to the subscripts of a variable reference;
    // 0 for any other kind.
    QMCFlag AddSubscript(const QMCValue& index, QMCEventTarget* runObject);

    // this = this <op> right, in place; 0 when the pair or the operator is
    // refused (with message 1409 or 1401 where the operator table says so).
    QMCFlag ApplyOperator(const QMCValue& right, std::int32_t op, QMCEventTarget* runObject);
    // NOT (14) and negate (15), in place.
    QMCFlag ApplyUnary(QMCEventTarget* runObject, std::int32_t token);

    std::int32_t m_PageId;
    std::int32_t m_PanelId;
    std::int32_t m_Id;
    std::int32_t m_Kind;
    std::int32_t m_Type;
    std::int32_t m_PropertyId;
    std::int16_t m_Logical;
    std::int32_t m_Number;
    QMCPoint m_Point;
    QMCRect m_Rect;
    QMCString m_String;
    double m_Real;
    QMCArray<std::int32_t> m_Subscripts;

private:
    // The element of the object variable this value addresses, read as an
    // object reference (kind 3) with this value's property id.
    QMCValue ObjectElementAsReference(const QMCScriptVariable& variable) const;
    QMCFlag ApplyNumber(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType);
    QMCFlag ApplyReal(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType);
    QMCFlag ApplyLogical(const QMCValue& right, std::int32_t op, QMCEventTarget* run);
    QMCFlag ApplyString(const QMCValue& right, std::int32_t op, QMCEventTarget* run);
    QMCFlag ApplyPoint(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType);
    QMCFlag ApplyRect(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType);
    QMCFlag ApplyObject(const QMCValue& right, std::int32_t op, QMCEventTarget* run);
};

// Whether the operand check accepts the effective types for the operator
// (reals count as numbers).
QMCFlag IsOperandPairAccepted(std::int32_t leftType, std::int32_t rightType, std::int32_t op);

// The owning list of an expression's operand values; copying copies every
// value.
class QMCValueList : public QMCObList {
public:
    QMCValueList() = default;
    QMCValueList(const QMCValueList& other) : QMCObList() { Copy(other); }
    QMCValueList& operator=(const QMCValueList& other) {
        if (this != &other) Copy(other);
        return *this;
    }
    ~QMCValueList() override;

    QMCValue* GetHead() { return static_cast<QMCValue*>(QMCObList::GetHead()); }
    QMCValue* GetNext(QMCValue* v) { return static_cast<QMCValue*>(QMCObList::GetNext(v)); }
    QMCValue* GetAt(std::int32_t index) const { return static_cast<QMCValue*>(QMCObList::GetAt(index)); }
    QMCFlag AddTail(QMCValue* v) { return QMCObList::AddTail(v); }
    void Copy(const QMCValueList& other);
};

// The global value stack of expression evaluation. It holds at most
// kMaxDepth values: a push beyond that is refused (the value is deleted)
// and the evaluation that asked for it fails.
class QMCValueStack : public QMCObList {
public:
    enum : std::int32_t { kMaxDepth = 1024 };

    // Takes ownership; 0 (and the value deleted) when the stack is full.
    QMCFlag Push(QMCValue* value);
    QMCValue* Top() { return static_cast<QMCValue*>(GetTail()); }
    // Unlinks the top value and hands it to the caller (null when empty).
    QMCValue* Pop();
    // Pops and deletes the top value; nothing when empty.
    void PopAndDelete();
    void Clear() { RemoveAll(); }
};
QMCValueStack& GetValueStack();
