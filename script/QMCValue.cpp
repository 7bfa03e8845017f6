/*
 * Implements the script value: typed constants, references to script variables (optionally indexed
 * by subscripts and narrowed to a component) and references to display objects (optionally one
 * property). Every typed read (GetNumber, GetString and the others) dispatches on m_Kind:
 * constants return their stored field, variables go through the scope registry, and objects go
 * through the stage and sprite services. ApplyOperator first checks the operand pair, then picks
 * one Apply* routine by the left type and writes the result into the left value, turning it into a
 * constant. Read resolves stored names into variable or object references, so the scope registry
 * must already hold the variables when a value is loaded. The value stack and operand lists own
 * heap-allocated values and delete any that they refuse.
 */
#include "script/QMCValue.h"

#include <new>

#include "app/QMCEventTarget.h"
#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptVariable.h"

namespace {

// Indexed by QMCValueType, so the order must follow that enum; slots 0 (none) and 6 (object) are
// empty names.
const char* const kTypeNames[] = {"", "numbers", "logical", "strings", "points", "rects", "", "reals"};

// Reports message 1409 with the type's name and the operator number, and returns 0 so that an
// Apply* routine can fail with a single return statement.
QMCFlag BadOperand(std::int32_t type, std::int32_t op) {
    OhNoItsAnError(kMsgBadOperand, kTypeNames[type], static_cast<int>(op));
    return 0;
}

// Called when a property's type cannot be determined; does nothing when no main frame exists.
void ReleaseCapture() {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
}

// A null object gives 0 without consulting the sprite service.
QMCFlag IsSpriteObject(QMCEventTarget* object) {
    return object != nullptr ? Sprites().IsSprite(object) : 0;
}

// 32-bit arithmetic that wraps instead of overflowing.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    // Unsigned arithmetic is defined modulo 2^32, so 2147483647 + 1 yields -2147483648 here
    // instead of signed overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// A real truncated toward zero and held to the 32-bit range (NaN gives 0).
std::int32_t RealToNumber(double value) {
    // NaN is the only value that compares unequal to itself.
    if (!(value == value)) return 0;
    // Converting an out-of-range double to int32 is undefined, so both ends are clamped before the
    // cast; for example 3e9 gives 2147483647 and -2.7 reaches the cast and truncates to -2.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return static_cast<std::int32_t>(0x80000000u);
    return static_cast<std::int32_t>(value);
}

// Relies on the six comparison operators being numbered 1 to 6 with no gaps.
bool IsCompare(std::int32_t op) { return op >= OpEqual && op <= OpGreaterEqual; }

// Used for both int32 and double operands; an operator outside the six comparisons gives 0, and
// with a NaN operand only OpNotEqual gives 1.
template <class T>
QMCFlag Compare(std::int32_t op, const T& a, const T& b) {
    switch (op) {
        case OpEqual: return a == b ? 1 : 0;
        case OpLess: return a < b ? 1 : 0;
        case OpGreater: return a > b ? 1 : 0;
        case OpNotEqual: return a != b ? 1 : 0;
        case OpLessEqual: return a <= b ? 1 : 0;
        case OpGreaterEqual: return a >= b ? 1 : 0;
        default: return 0;
    }
}

// Effective types with reals counted as numbers.
std::int32_t Folded(std::int32_t type) { return type == ValueReal ? ValueNumber : type; }

}  // namespace

// -1 in the page, panel and id fields means "not given", which is what HasPage, HasPanel and HasId
// test; the value starts as an unresolved name with no type.
QMCValue::QMCValue()
    : m_PageId(-1), m_PanelId(-1), m_Id(-1), m_Kind(KindName), m_Type(ValueNone), m_PropertyId(0), m_Logical(0),
      m_Number(0), m_Real(0.0) {}

// The base is copy-constructed and the fields are default-constructed, then operator= overwrites
// every field, subscripts included.
QMCValue::QMCValue(const QMCValue& other) : QMCObject(other) { *this = other; }

// The self-assignment guard skips copying the string and the subscript array onto themselves.
QMCValue& QMCValue::operator=(const QMCValue& other) {
    if (this == &other) return *this;
    m_PageId = other.m_PageId;
    m_PanelId = other.m_PanelId;
    m_Id = other.m_Id;
    m_Kind = other.m_Kind;
    m_Type = other.m_Type;
    m_PropertyId = other.m_PropertyId;
    m_Logical = other.m_Logical;
    m_Number = other.m_Number;
    m_Point = other.m_Point;
    m_Rect = other.m_Rect;
    m_String = other.m_String;
    m_Real = other.m_Real;
    m_Subscripts = other.m_Subscripts;
    return *this;
}

QMCValue::~QMCValue() = default;

// The real field is compared with ==, so a value whose m_Real is NaN is never equal to any value,
// not even a copy of itself.
QMCFlag QMCValue::IsEqual(const QMCValue& other) const {
    return (m_Id == other.m_Id && m_PageId == other.m_PageId && m_PanelId == other.m_PanelId &&
            m_PropertyId == other.m_PropertyId && m_Number == other.m_Number && m_Real == other.m_Real &&
            m_String.IsEqual(other.m_String) && m_Kind == other.m_Kind && m_Type == other.m_Type &&
            m_Logical == other.m_Logical && m_Rect == other.m_Rect && m_Point == other.m_Point &&
            m_Subscripts.IsEqual(other.m_Subscripts))
               ? 1
               : 0;
}

// The field order must match Write exactly. The chained reads are checked once at the end, so a
// short stream fails here before any name resolution. Only a stored name is rewritten; when a
// property id is set, the stored type is kept because it describes the property, not the variable
// or object.
QMCFlag QMCValue::Read(QMCArchive& archive) {
    archive.ReadInt32(m_PageId).ReadInt32(m_PanelId).ReadInt32(m_Id).ReadInt32(m_Kind).ReadInt32(m_Type);
    archive.ReadInt32(m_PropertyId).ReadInt16(m_Logical).ReadInt32(m_Number);
    archive.ReadPoint(m_Point).ReadRect(m_Rect).ReadString(m_String).ReadInt64(m_Real);
    if (archive.Fail()) return 0;
    if (m_Kind == KindName) {
        QMCScriptVariable* variable = GetScopeRegistry().FindVariable(m_Id, m_PanelId, m_PageId);
        if (variable != nullptr) {
            m_Kind = KindVariable;
            if (m_PropertyId == 0) m_Type = variable->GetType();
        } else {
            m_Kind = KindObject;
            if (m_PropertyId == 0) m_Type = ValueObject;
        }
    }
    return 1;
}

// Writes the current kind as it is. Only Read converts a name into a reference, so a reference
// written after loading is read back as a reference.
void QMCValue::Write(QMCOutArchive& archive) const {
    archive.WriteInt32(m_PageId).WriteInt32(m_PanelId).WriteInt32(m_Id).WriteInt32(m_Kind).WriteInt32(m_Type);
    archive.WriteInt32(m_PropertyId).WriteInt16(m_Logical).WriteInt32(m_Number);
    archive.WritePoint(m_Point).WriteRect(m_Rect).WriteString(m_String).WriteInt64(m_Real);
}

// Each setter makes the value a constant of one type but leaves the other payload fields
// unchanged; the getters only read the field that matches m_Type.
void QMCValue::SetLogical(std::int16_t value) {
    m_Kind = KindConstant;
    m_Type = ValueLogical;
    m_Logical = value;
}
void QMCValue::SetNumber(std::int32_t value) {
    m_Kind = KindConstant;
    m_Type = ValueNumber;
    m_Number = value;
}
void QMCValue::SetReal(double value) {
    m_Kind = KindConstant;
    m_Type = ValueReal;
    m_Real = value;
}
void QMCValue::SetPoint(const QMCPoint& value) {
    m_Kind = KindConstant;
    m_Type = ValuePoint;
    m_Point = value;
}
void QMCValue::SetRect(const QMCRect& value) {
    m_Kind = KindConstant;
    m_Type = ValueRect;
    m_Rect = value;
}
void QMCValue::SetString(const QMCBaseString& value) {
    m_Kind = KindConstant;
    m_Type = ValueString;
    m_String = value;
}

// The run object is not used; the lookup goes only by the value's id, panel id and page id.
QMCScriptVariable* QMCValue::FindVariable(QMCEventTarget*) const {
    return GetScopeRegistry().FindVariable(m_Id, m_PanelId, m_PageId);
}

// Without a panel id, the run object's own panel is used. With one, the page comes from the page
// id if given, otherwise from the run object's panel. Null when no page window can be found.
QMCEventTarget* QMCValue::FindPanel(QMCEventTarget* runObject) const {
    if (!HasPanel()) return runObject != nullptr ? runObject->GetPanel() : nullptr;
    QMCScriptStageService& stage = ScriptStage();
    QMCPageWindow* pageWindow = nullptr;
    if (HasPage()) {
        pageWindow = stage.FindPageWindow(m_PageId);
    } else if (runObject != nullptr) {
        QMCEventTarget* panel = runObject->GetPanel();
        if (panel != nullptr) pageWindow = stage.GetPanelPageWindow(panel);
    }
    if (pageWindow == nullptr) return nullptr;
    return stage.FindPanel(pageWindow, m_PanelId);
}

// A value with no id addresses the run object itself. When an id is set but its panel cannot be
// found, the result is null.
QMCEventTarget* QMCValue::GetObject(QMCEventTarget* runObject) const {
    if (!HasId()) return runObject;
    QMCEventTarget* panel = FindPanel(runObject);
    if (panel == nullptr) return nullptr;
    return ScriptStage().FindObject(panel, m_Id);
}

// All three outputs are always written: from the addressed element of an object variable,
// otherwise from this value's own fields.
void QMCValue::GetObjectIds(std::int32_t& objectId, std::int32_t& panelId, std::int32_t& pageId,
                            QMCEventTarget* runObject) const {
    if (m_Kind == KindVariable) {
        QMCScriptVariable* variable = FindVariable(runObject);
        if (variable != nullptr && variable->GetType() == ValueObject) {
            variable->GetObjectIdsAt(objectId, panelId, pageId, m_Subscripts);
            return;
        }
    }
    objectId = m_Id;
    panelId = m_PanelId;
    pageId = m_PageId;
}

// The result is a fresh value without subscripts, so reading it follows the object path
// (KindObject) with this value's property id and type. This lets every getter treat an element of
// an object variable like a direct object reference.
QMCValue QMCValue::ObjectElementAsReference(const QMCScriptVariable& variable) const {
    QMCValue reference;
    variable.GetObjectIdsAt(reference.m_Id, reference.m_PanelId, reference.m_PageId, m_Subscripts);
    reference.m_Kind = KindObject;
    reference.m_PropertyId = m_PropertyId;
    reference.m_Type = m_Type;
    return reference;
}

// Constants, objects, names and variables without a property return the stored type. A property of
// a non-object variable is a component and reads as a number. For an object variable, the property
// info code maps 1 to number and 2 to logical; code 3 is a point for the sprite position and
// hot-point ids, a rect for the sprite rect and clip ids, and a string otherwise.
std::int32_t QMCValue::GetType(QMCEventTarget* runObject) const {
    if (m_Kind != KindVariable || m_PropertyId == 0) return m_Type;
    QMCScriptVariable* variable = FindVariable(runObject);
    if (variable == nullptr) return m_Type;
    if (variable->GetType() != ValueObject) return ValueNumber;
    QMCEventTarget* object = variable->GetObjectAt(runObject, m_Subscripts);
    if (object == nullptr) {
        ReleaseCapture();
        return ValueNone;
    }
    std::int32_t nameId = 0;
    switch (object->GetPropertyInfo(m_PropertyId, nameId)) {
        case 1: return ValueNumber;
        case 2: return ValueLogical;
        case 3:
            if (m_PropertyId == kPropSpritePosition || m_PropertyId == kPropSpriteHotPoint ||
                m_PropertyId == kPropSpriteHotPointRead)
                return ValuePoint;
            if (m_PropertyId == kPropSpriteRect || m_PropertyId == kPropSpriteClipRect) return ValueRect;
            return ValueString;
        default:
            ReleaseCapture();
            return ValueNone;
    }
}

// Constants convert by stored type: real 2.9 gives 2, real NaN gives 0, and a nonzero logical
// gives 1. A component read that does not return kPropOk gives 0, as does a missing variable or
// object.
std::int32_t QMCValue::GetNumber(QMCEventTarget* runObject) const {
    switch (m_Kind) {
        case KindConstant:
            if (m_Type == ValueReal) return RealToNumber(m_Real);
            if (m_Type == ValueLogical) return m_Logical != 0 ? 1 : 0;
            return m_Number;
        case KindVariable: {
            QMCScriptVariable* variable = FindVariable(runObject);
            if (variable == nullptr) return 0;
            if (variable->GetType() == ValueObject) return ObjectElementAsReference(*variable).GetNumber(runObject);
            if (m_PropertyId != 0) {
                std::int32_t value = 0;
                if (variable->GetComponent(m_PropertyId, value, m_Subscripts) != kPropOk) return 0;
                return value;
            }
            return variable->GetNumberAt(m_Subscripts);
        }
        case KindObject: {
            QMCEventTarget* object = GetObject(runObject);
            std::int32_t value = 0;
            if (object != nullptr) object->GetNumberProperty(m_PropertyId, value);
            return value;
        }
        default: return 0;
    }
}

// A constant returns m_Logical unconverted, even for a number or real constant, since no type
// check is made here.
std::int16_t QMCValue::GetLogical(QMCEventTarget* runObject) const {
    switch (m_Kind) {
        case KindConstant: return m_Logical;
        case KindVariable: {
            QMCScriptVariable* variable = FindVariable(runObject);
            if (variable == nullptr) return 0;
            if (variable->GetType() == ValueObject) return ObjectElementAsReference(*variable).GetLogical(runObject);
            return variable->GetLogicalAt(m_Subscripts);
        }
        case KindObject: {
            QMCEventTarget* object = GetObject(runObject);
            QMCFlag value = 0;
            if (object != nullptr) object->GetLogicalProperty(m_PropertyId, value);
            return value;
        }
        default: return 0;
    }
}

// Property reads of both variables and objects go through GetNumber, so they only yield whole
// numbers; a number constant of 5 reads as 5.0.
double QMCValue::GetReal(QMCEventTarget* runObject) const {
    switch (m_Kind) {
        case KindConstant:
            if (m_Type == ValueNumber) return static_cast<double>(m_Number);
            if (m_Type == ValueLogical) return m_Logical != 0 ? 1.0 : 0.0;
            return m_Real;
        case KindVariable: {
            QMCScriptVariable* variable = FindVariable(runObject);
            if (variable == nullptr) return 0.0;
            if (variable->GetType() == ValueObject) return ObjectElementAsReference(*variable).GetReal(runObject);
            if (m_PropertyId != 0) return static_cast<double>(GetNumber(runObject));
            return variable->GetRealAt(m_Subscripts);
        }
        case KindObject: return static_cast<double>(GetNumber(runObject));
        default: return 0.0;
    }
}

// Missing variables and objects, and an unresolved name, all give an empty string.
QMCString QMCValue::GetString(QMCEventTarget* runObject) const {
    switch (m_Kind) {
        case KindConstant: return m_String;
        case KindVariable: {
            QMCScriptVariable* variable = FindVariable(runObject);
            if (variable == nullptr) return QMCString();
            if (variable->GetType() == ValueObject) return ObjectElementAsReference(*variable).GetString(runObject);
            return variable->GetStringAt(m_Subscripts);
        }
        case KindObject: {
            QMCEventTarget* object = GetObject(runObject);
            QMCString value;
            if (object != nullptr) object->GetStringProperty(m_PropertyId, value);
            return value;
        }
        default: return QMCString();
    }
}

// Only sprite objects with the position or hot-point-read property give a point; any other object
// or property returns the default point, as does a failed sprite read.
QMCPoint QMCValue::GetPoint(QMCEventTarget* runObject) const {
    switch (m_Kind) {
        case KindConstant: return m_Point;
        case KindVariable: {
            QMCScriptVariable* variable = FindVariable(runObject);
            if (variable == nullptr) return QMCPoint();
            if (variable->GetType() == ValueObject) return ObjectElementAsReference(*variable).GetPoint(runObject);
            return variable->GetPointAt(m_Subscripts);
        }
        case KindObject: {
            QMCEventTarget* object = GetObject(runObject);
            QMCPoint point;
            if (IsSpriteObject(object) &&
                (m_PropertyId == kPropSpritePosition || m_PropertyId == kPropSpriteHotPointRead)) {
                if (Sprites().GetSpritePoint(object, m_PropertyId, point) == 0) point = QMCPoint();
            }
            return point;
        }
        default: return QMCPoint();
    }
}

// A sprite object is read through the sprite rect service only for the rect and clip-rect
// properties; any other sprite property keeps the default rect. A non-sprite object always returns
// its object rect, whatever the property id.
QMCRect QMCValue::GetRect(QMCEventTarget* runObject) const {
    switch (m_Kind) {
        case KindConstant: return m_Rect;
        case KindVariable: {
            QMCScriptVariable* variable = FindVariable(runObject);
            if (variable == nullptr) return QMCRect();
            if (variable->GetType() == ValueObject) return ObjectElementAsReference(*variable).GetRect(runObject);
            return variable->GetRectAt(m_Subscripts);
        }
        case KindObject: {
            QMCEventTarget* object = GetObject(runObject);
            QMCRect rect;
            if (object == nullptr) return rect;
            QMCSpriteService& sprites = Sprites();
            if (IsSpriteObject(object)) {
                if ((m_PropertyId == kPropSpriteRect || m_PropertyId == kPropSpriteClipRect) &&
                    sprites.GetSpriteRect(object, m_PropertyId, rect) == 0)
                    rect = QMCRect();
            } else if (sprites.GetObjectRect(object, rect) == 0) {
                rect = QMCRect();
            }
            return rect;
        }
        default: return QMCRect();
    }
}

// Truth follows the effective type. A point is true only when both coordinates are nonzero, so
// (0,5) is false. An object is true only through a variable reference. A NaN real is true because
// NaN != 0.0.
QMCFlag QMCValue::IsTrue(QMCEventTarget* runObject) const {
    switch (GetType(runObject)) {
        case ValueNumber: return GetNumber(runObject) != 0 ? 1 : 0;
        case ValueLogical: return GetLogical(runObject) != 0 ? 1 : 0;
        case ValueString: return GetString(runObject).GetLength() > 0 ? 1 : 0;
        case ValuePoint: {
            const QMCPoint p = GetPoint(runObject);
            return (p.x != 0 && p.y != 0) ? 1 : 0;
        }
        case ValueRect: return GetRect(runObject).IsEmpty() ? 0 : 1;
        case ValueObject: {
            if (m_Kind == KindVariable) {
                QMCScriptVariable* variable = FindVariable(runObject);
                return variable != nullptr ? variable->IsTrueAt(m_Subscripts) : 0;
            }
            return 0;
        }
        case ValueReal: return GetReal(runObject) != 0.0 ? 1 : 0;
        default: return 0;
    }
}

// Each getter runs before its setter, so the read still goes through the reference before the
// setter makes the value a constant. An object variable element becomes a KindObject with the
// element's ids, but any panel or page id already set on this value is kept. ValueNone leaves the
// value unchanged.
void QMCValue::Resolve(QMCEventTarget* runObject) {
    const std::int32_t type = GetType(runObject);
    switch (type) {
        case ValueNumber: SetNumber(GetNumber(runObject)); break;
        case ValueLogical: SetLogical(GetLogical(runObject)); break;
        case ValueString: SetString(GetString(runObject)); break;
        case ValuePoint: SetPoint(GetPoint(runObject)); break;
        case ValueRect: SetRect(GetRect(runObject)); break;
        case ValueReal: SetReal(GetReal(runObject)); break;
        case ValueObject:
            if (m_Kind == KindVariable) {
                QMCScriptVariable* variable = FindVariable(runObject);
                if (variable == nullptr || variable->GetType() != ValueObject) return;
                std::int32_t objectId = -1;
                std::int32_t panelId = -1;
                std::int32_t pageId = -1;
                variable->GetObjectIdsAt(objectId, panelId, pageId, m_Subscripts);
                m_Id = objectId;
                if (!HasPanel()) m_PanelId = panelId;
                if (!HasPage()) m_PageId = pageId;
                m_Kind = KindObject;
            }
            break;
        default: break;
    }
}

// The index is converted by GetNumber, so a real index of 2.7 appends 2. A negative return from
// Add means the subscript was not stored.
QMCFlag QMCValue::AddSubscript(const QMCValue& index, QMCEventTarget* runObject) {
    if (m_Kind != KindVariable) return 0;
    if (m_Subscripts.Add(index.GetNumber(runObject)) < 0) return 0;
    return 1;
}

// Any pair of equal folded types is accepted here, and the operator is checked later by the Apply*
// routine. Order matters: number then logical is accepted, but logical then number is not. For
// example, rect + point is accepted, while point + rect is accepted only with OpRectTest.
QMCFlag IsOperandPairAccepted(std::int32_t leftType, std::int32_t rightType, std::int32_t op) {
    const std::int32_t t1 = Folded(leftType);
    const std::int32_t t2 = Folded(rightType);
    if (t1 == t2) return 1;
    if (t1 == ValueNumber && t2 == ValueLogical) return 1;
    const bool arithmeticOrRange = op == OpAdd || op == OpSubtract || op == OpPointTest;
    if (t1 == ValueRect && (t2 == ValuePoint || t2 == ValueNumber) && arithmeticOrRange) return 1;
    if (t1 == ValuePoint) {
        if (t2 == ValueRect && op == OpRectTest) return 1;
        if (t2 == ValueNumber && arithmeticOrRange) return 1;
    }
    return 0;
}

// The real path is taken when either side is real against a number: 3 + 0.5 and 0.5 + 3 both give
// real 3.5. Two operands of type ValueNone pass the pair check and reach message 1401. On success
// the value becomes a constant; comparisons, OR, AND and the two tests make it logical, while
// arithmetic results set their type inside Apply*.
QMCFlag QMCValue::ApplyOperator(const QMCValue& right, std::int32_t op, QMCEventTarget* runObject) {
    const std::int32_t leftType = GetType(runObject);
    const std::int32_t rightType = right.GetType(runObject);
    if (IsOperandPairAccepted(leftType, rightType, op) == 0) return 0;
    QMCFlag result = 0;
    if (leftType == ValueReal || (leftType == ValueNumber && rightType == ValueReal)) {
        result = ApplyReal(right, op, runObject, rightType);
    } else {
        switch (leftType) {
            case ValueNumber: result = ApplyNumber(right, op, runObject, rightType); break;
            case ValueLogical: result = ApplyLogical(right, op, runObject); break;
            case ValueString: result = ApplyString(right, op, runObject); break;
            case ValuePoint: result = ApplyPoint(right, op, runObject, rightType); break;
            case ValueRect: result = ApplyRect(right, op, runObject, rightType); break;
            case ValueObject: result = ApplyObject(right, op, runObject); break;
            default:
                OhNoItsAnError(kMsgArgHasNoType);
                return 0;
        }
    }
    if (result == 0) return 0;
    m_Kind = KindConstant;
    if (IsCompare(op) || op == OpOr || op == OpAnd || op == OpPointTest || op == OpRectTest) m_Type = ValueLogical;
    return 1;
}

// A logical right operand counts as its truth value 0 or 1. Division truncates toward zero, so -7
// / 2 gives -3 and -7 % 2 gives -1.
QMCFlag QMCValue::ApplyNumber(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType) {
    const std::int32_t a = GetNumber(run);
    const std::int32_t b = rightType == ValueLogical ? right.IsTrue(run) : right.GetNumber(run);
    if (IsCompare(op)) {
        m_Logical = Compare(op, a, b);
        return 1;
    }
    switch (op) {
        case OpAdd: m_Number = WrapAdd(a, b); break;
        case OpSubtract: m_Number = WrapSub(a, b); break;
        case OpMultiply: m_Number = WrapMul(a, b); break;
        case OpDivide: {
            // A zero divisor is replaced by 1, so 7 / 0 gives 7.
            const std::int32_t d = b == 0 ? 1 : b;
            // The most negative number by -1 wraps to itself, as its
            // negation does.
            m_Number = d == -1 ? WrapSub(0, a) : a / d;
            break;
        }
        case OpRemainder: {
            // A zero divisor also becomes 1, so 7 % 0 gives 0. Divisors 1 and -1 give 0 directly,
            // which avoids evaluating -2147483648 % -1.
            const std::int32_t d = b == 0 ? 1 : b;
            m_Number = (d == -1 || d == 1) ? 0 : a % d;
            break;
        }
        default: return BadOperand(ValueNumber, op);
    }
    m_Type = ValueNumber;
    return 1;
}

// Division by 0.0 divides by 1.0 instead, so 2.5 / 0 gives 2.5. Remainder is not handled for reals
// and reports the "reals" operand message.
QMCFlag QMCValue::ApplyReal(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType) {
    const double a = GetReal(run);
    const double b = rightType == ValueLogical ? (right.IsTrue(run) ? 1.0 : 0.0) : right.GetReal(run);
    if (IsCompare(op)) {
        m_Logical = Compare(op, a, b);
        return 1;
    }
    switch (op) {
        case OpAdd: m_Real = a + b; break;
        case OpSubtract: m_Real = a - b; break;
        case OpMultiply: m_Real = a * b; break;
        case OpDivide: m_Real = a / (b == 0.0 ? 1.0 : b); break;
        default: return BadOperand(ValueReal, op);
    }
    m_Type = ValueReal;
    return 1;
}

// Both operands are reduced to their truth values; ordering comparisons are refused with message
// 1409.
QMCFlag QMCValue::ApplyLogical(const QMCValue& right, std::int32_t op, QMCEventTarget* run) {
    const bool a = IsTrue(run) != 0;
    const bool b = right.IsTrue(run) != 0;
    switch (op) {
        case OpEqual: m_Logical = a == b ? 1 : 0; break;
        case OpNotEqual: m_Logical = a != b ? 1 : 0; break;
        case OpOr: m_Logical = (a || b) ? 1 : 0; break;
        case OpAnd: m_Logical = (a && b) ? 1 : 0; break;
        default: return BadOperand(ValueLogical, op);
    }
    return 1;
}

// Work for the combined length is charged before any operator runs, and a refused charge fails
// without a message. Concatenation is also checked against the string budget before appending.
QMCFlag QMCValue::ApplyString(const QMCValue& right, std::int32_t op, QMCEventTarget* run) {
    QMCString a = GetString(run);
    const QMCString b = right.GetString(run);
    const std::int64_t length = static_cast<std::int64_t>(a.GetLength()) + b.GetLength();
    if (!SpendScriptWork(StringWork(length))) return 0;
    switch (op) {
        case OpEqual: m_Logical = a.IsEqual(b); break;
        case OpNotEqual: m_Logical = a.IsEqual(b) ? 0 : 1; break;
        case OpAdd:
            if (!GetScriptBudget().AdmitString(length, "string concatenation")) return 0;
            a.Append(b);
            m_String = a;
            break;
        case OpSubtract: m_String = a; break;
        // Every string contains the empty one, the empty string included.
        case OpPointTest: {
            // The search compares up to the needle's length at every place.
            const std::int64_t places = static_cast<std::int64_t>(a.GetLength()) - b.GetLength() + 1;
            // For a haystack of length 10 and a needle of length 3, 8 places are charged at 3
            // units each, 24 in all. When the needle is longer than the haystack, no extra work is
            // charged.
            if (places > 0 && !SpendScriptWork(StringWork(places * b.GetLength()))) return 0;
            m_Logical = (b.GetLength() == 0 || a.FindString(b.GetData()) != nullptr) ? 1 : 0;
            break;
        }
        default: return BadOperand(ValueString, op);
    }
    return 1;
}

// A number right operand applies the same offset to both coordinates: (3,4) + 2 gives (5,6).
// Subtraction negates the offset first: (3,4) - (1,1) gives (2,3). With a number, the point test
// treats the point as the inclusive range x to y, so (1,5) with 3 gives 1.
QMCFlag QMCValue::ApplyPoint(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType) {
    QMCPoint a = GetPoint(run);
    const bool number = Folded(rightType) == ValueNumber;
    switch (op) {
        case OpEqual: m_Logical = a == right.GetPoint(run) ? 1 : 0; break;
        case OpNotEqual: m_Logical = a != right.GetPoint(run) ? 1 : 0; break;
        case OpAdd:
        case OpSubtract: {
            std::int32_t dx = 0;
            std::int32_t dy = 0;
            if (number) {
                dx = dy = right.GetNumber(run);
            } else {
                const QMCPoint b = right.GetPoint(run);
                dx = b.x;
                dy = b.y;
            }
            if (op == OpSubtract) {
                dx = WrapSub(0, dx);
                dy = WrapSub(0, dy);
            }
            m_Point = QMCPoint(WrapAdd(a.x, dx), WrapAdd(a.y, dy));
            break;
        }
        case OpPointTest:
            if (number) {
                const std::int32_t n = right.GetNumber(run);
                m_Logical = (a.x <= n && n <= a.y) ? 1 : 0;
            }
            break;
        case OpRectTest:
            if (rightType == ValueRect) m_Logical = right.GetRect(run).PtInRect(a);
            break;
        default: return BadOperand(ValuePoint, op);
    }
    return 1;
}

// Add and subtract shift all four edges by the offset, which is the same on both axes for a
// number. The point test checks a point with PtInRect, and for a rect checks that the right rect
// lies within the left one, edges included. OpRectTest tests intersection.
QMCFlag QMCValue::ApplyRect(const QMCValue& right, std::int32_t op, QMCEventTarget* run, std::int32_t rightType) {
    QMCRect a = GetRect(run);
    switch (op) {
        case OpEqual: m_Logical = a == right.GetRect(run) ? 1 : 0; break;
        case OpNotEqual: m_Logical = a != right.GetRect(run) ? 1 : 0; break;
        case OpAdd:
        case OpSubtract: {
            std::int32_t dx = 0;
            std::int32_t dy = 0;
            if (Folded(rightType) == ValueNumber) {
                dx = dy = right.GetNumber(run);
            } else if (rightType == ValuePoint) {
                const QMCPoint b = right.GetPoint(run);
                dx = b.x;
                dy = b.y;
            }
            if (op == OpSubtract) {
                dx = WrapSub(0, dx);
                dy = WrapSub(0, dy);
            }
            a.Set(WrapAdd(a.left, dx), WrapAdd(a.top, dy), WrapAdd(a.right, dx), WrapAdd(a.bottom, dy));
            m_Rect = a;
            break;
        }
        case OpPointTest:
            if (rightType == ValuePoint) {
                m_Logical = a.PtInRect(right.GetPoint(run));
            } else {
                const QMCRect b = right.GetRect(run);
                m_Logical = (a.left <= b.left && a.top <= b.top && b.right <= a.right && b.bottom <= a.bottom) ? 1 : 0;
            }
            break;
        case OpRectTest: m_Logical = a.Intersects(right.GetRect(run)); break;
        default: return BadOperand(ValueRect, op);
    }
    return 1;
}

// Only equality of object ids is computed; any other operator succeeds with 0, as does a left
// operand that is not an object variable. The panel and page outputs are overwritten by the right
// operand's ids and then ignored.
QMCFlag QMCValue::ApplyObject(const QMCValue& right, std::int32_t op, QMCEventTarget* run) {
    m_Logical = 0;
    if (m_Kind != KindVariable) return 1;
    QMCScriptVariable* variable = FindVariable(run);
    if (variable == nullptr || variable->GetType() != ValueObject) return 1;
    std::int32_t leftId = -1;
    std::int32_t panelId = -1;
    std::int32_t pageId = -1;
    variable->GetObjectIdsAt(leftId, panelId, pageId, m_Subscripts);
    std::int32_t rightId = -1;
    right.GetObjectIds(rightId, panelId, pageId, run);
    if (op == OpEqual) m_Logical = leftId == rightId ? 1 : 0;
    if (op == OpNotEqual) m_Logical = leftId != rightId ? 1 : 0;
    return 1;
}

// NOT works on any type through IsTrue. Negation switches on the stored m_Type rather than
// GetType, and number negation wraps, so -2147483648 stays the same. Strings, objects and
// ValueNone are refused with a fixed message. The kind becomes constant while the type is kept.
QMCFlag QMCValue::ApplyUnary(QMCEventTarget* runObject, std::int32_t token) {
    if (token == kUnaryNot) {
        const QMCFlag truth = IsTrue(runObject);
        m_Logical = truth ? 0 : 1;
        m_Type = ValueLogical;
        m_Kind = KindConstant;
        return 1;
    }
    switch (m_Type) {
        case ValueNumber: m_Number = WrapSub(0, GetNumber(runObject)); break;
        case ValueLogical: m_Logical = GetLogical(runObject) != 0 ? 0 : 1; break;
        case ValuePoint: {
            const QMCPoint p = GetPoint(runObject);
            m_Point = QMCPoint(-p.x, -p.y);
            break;
        }
        case ValueRect: {
            const QMCRect r = GetRect(runObject);
            m_Rect.Set(-r.left, -r.top, -r.right, -r.bottom);
            break;
        }
        case ValueReal: m_Real = -GetReal(runObject); break;
        default:
            OhNoItsAnError(kMsgBadOperand, "NOT strings", 0);
            return 0;
    }
    m_Kind = KindConstant;
    return 1;
}

// ---- operand lists and the value stack --------------------------------------

QMCValueList::~QMCValueList() = default;

// The existing contents are removed first. Copying stops at the first null entry, failed
// allocation or refused AddTail, which leaves only the prefix copied so far; a refused copy is
// deleted here.
void QMCValueList::Copy(const QMCValueList& other) {
    RemoveAll();
    for (std::int32_t i = 0; i < other.GetCount(); ++i) {
        const QMCValue* value = other.GetAt(i);
        QMCValue* copy = value != nullptr ? new (std::nothrow) QMCValue(*value) : nullptr;
        if (copy == nullptr) break;
        if (AddTail(copy) == 0) {
            delete copy;
            break;
        }
    }
}

// A null value is refused without any deletion. Otherwise a 0 result means the value has already
// been deleted, so the caller must not use the pointer again.
QMCFlag QMCValueStack::Push(QMCValue* value) {
    if (value == nullptr) return 0;
    if (GetCount() >= kMaxDepth || AddTail(value) == 0) {
        delete value;
        return 0;
    }
    return 1;
}

// Ownership is switched off only for the Remove call, so the list unlinks the top value instead of
// freeing it; the previous flag is then restored for the remaining values.
QMCValue* QMCValueStack::Pop() {
    QMCValue* top = Top();
    if (top == nullptr) return nullptr;
    const QMCFlag owns = GetOwnsObjects();
    SetOwnsObjects(0);
    Remove(top);
    SetOwnsObjects(owns);
    return top;
}

// Deleting null does nothing, so an empty stack is left as it is.
void QMCValueStack::PopAndDelete() { delete Pop(); }

// A function-local static built on first call; every evaluation shares this one stack.
QMCValueStack& GetValueStack() {
    static QMCValueStack stack;
    return stack;
}
