// Script variables: typed values, scalars or arrays of any number of
// dimensions, living in variable scopes. Elements are addressed row-major
// by 1-based subscripts, one per dimension; a scalar is element 0. Point
// and rect variables also answer component selectors (1 x / left, 2 y / top,
// 3 y - x / width, 4 height, 43 y / right, 101 bottom).
//
// Every variable takes its declared elements and its strings' bytes from
// the script budget (QMCScriptLimits) and gives them back when it goes.
//
// Stored form (big-endian): id, type, dimension count and sizes, then for
// every variable the logical, number, point, rect, string, real, object-id,
// panel-id and page-id arrays, each a 32-bit count and its elements.
//
// QMCAssignment is the assignment statement: a target and a source
// expression; the target is a variable element or a display object's
// property.
#pragma once

#include <cstdint>

#include "core/QMCArray.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCPtrArray.h"
#include "core/QMCString.h"
#include "script/QMCExpression.h"
#include "script/QMCPropertyStatus.h"
#include "script/QMCValueArrays.h"

class QMCArchive;
class QMCOutArchive;
class QMCEventTarget;
class QMCValue;

// Error codes of the property slots, answered by the component reads
// (with those of QMCPropertyStatus.h).
enum : std::int32_t {
    kPropNoOutput = 2,
};

using QMCSubscripts = QMCArray<std::int32_t>;

class QMCScriptVariable : public QMCObject {
public:
    // The most elements a variable may have (a larger stored variable is
    // refused).
    enum : std::int32_t { kMaxElements = 1 << 20 };

    QMCScriptVariable();
    QMCScriptVariable(std::int32_t id, std::int32_t type);
    QMCScriptVariable(const QMCScriptVariable& other);
    QMCScriptVariable& operator=(const QMCScriptVariable& other);
    ~QMCScriptVariable() override;

    QMCFlag Read(QMCArchive& archive);
    void Write(QMCOutArchive& archive) const;
    QMCFlag IsEqual(const QMCScriptVariable& other) const;

    std::int32_t GetId() const { return m_Id; }
    std::int32_t GetType() const { return m_Type; }
    QMCArray<std::int32_t>& GetDimensions() { return m_Dimensions; }
    // Sets the dimensions and makes room for every element of the type
    // (0 when memory runs out, there would be too many, or the script
    // budget has no room for them).
    QMCFlag SetDimensions(const QMCArray<std::int32_t>& dimensions);

    // The element index of the subscripts; -1 when the count of subscripts
    // does not match the dimensions or a subscript is outside its range.
    std::int32_t GetElementIndex(const QMCSubscripts& subscripts) const;
    // Product of the dimension sizes; 0 for a scalar.
    std::int32_t GetElementCount() const;

    // Element writers (writes outside the elements that exist are ignored).
    void SetLogicalAt(std::int16_t value, const QMCSubscripts& subscripts);
    void SetNumberAt(std::int32_t value, const QMCSubscripts& subscripts, std::int32_t selector);
    void SetPointAt(const QMCPoint& value, const QMCSubscripts& subscripts);
    void SetRectAt(const QMCRect& value, const QMCSubscripts& subscripts);
    // 0 when the script budget has no room for the string (the element
    // keeps its old value).
    QMCFlag SetStringAt(const QMCBaseString& value, const QMCSubscripts& subscripts);
    void SetRealAt(double value, const QMCSubscripts& subscripts);
    void SetObjectAt(std::int32_t objectId, std::int32_t panelId, std::int32_t pageId,
                     const QMCSubscripts& subscripts);
    std::int32_t SetComponent(std::int32_t selector, std::int16_t value, const QMCSubscripts& subscripts);

    // Element readers (zero values outside the elements that exist).
    std::int16_t GetLogicalAt(const QMCSubscripts& subscripts) const;
    std::int32_t GetNumberAt(const QMCSubscripts& subscripts) const;
    QMCPoint GetPointAt(const QMCSubscripts& subscripts) const;
    QMCRect GetRectAt(const QMCSubscripts& subscripts) const;
    QMCString GetStringAt(const QMCSubscripts& subscripts) const;
    double GetRealAt(const QMCSubscripts& subscripts) const;
    // The three ids of an object element (-1 each when it has none).
    void GetObjectIdsAt(std::int32_t& objectId, std::int32_t& panelId, std::int32_t& pageId,
                        const QMCSubscripts& subscripts) const;
    std::int32_t GetComponent(std::int32_t selector, std::int32_t& value, const QMCSubscripts& subscripts) const;
    QMCFlag IsTrueAt(const QMCSubscripts& subscripts) const;
    // The display object an object element refers to, seen from the run
    // object; null when any step fails.
    QMCEventTarget* GetObjectAt(QMCEventTarget* runObject, const QMCSubscripts& subscripts) const;

    // Makes the variable a point scalar holding the value, whatever it held
    // before; 0 when the script budget has no room for it.
    QMCFlag StorePoint(const QMCPoint& value);

    std::int32_t GetNumber() const { return GetNumberAt(QMCSubscripts()); }
    void SetNumber(std::int32_t value) { SetNumberAt(value, QMCSubscripts(), 0); }

    // Writes element 0 from a value by this variable's type (binds a
    // procedure parameter); 0 when the type cannot take it.
    QMCFlag SetFromValue(const QMCValue& value, QMCEventTarget* runObject);

private:
    void FreeObjectCells();
    void CopyFrom(const QMCScriptVariable& other);
    // Takes the declared elements (a scalar counts one) from the script
    // budget in place of what this variable held; 0 when they do not fit.
    QMCFlag ChargeDeclaredElements();
    // Gives back everything this variable took from the budget.
    void ReleaseBudget();

    std::int64_t m_BudgetElements = 0;
    std::int64_t m_BudgetStringBytes = 0;

    std::int32_t m_Id = -1;
    std::int32_t m_Type = 0;
    QMCLogicalArray m_Logicals;
    QMCNumberArray m_Numbers;
    QMCPointArray m_Points;
    QMCRectArray m_Rects;
    QMCStringArray m_Strings;
    QMCRealArray m_Reals;
    QMCIntCellArray m_ObjectIds;
    QMCIntCellArray m_PanelIds;
    QMCIntCellArray m_PageIds;
    QMCArray<std::int32_t> m_Dimensions;
};

class QMCScriptVariableList : public QMCObList {
public:
    QMCScriptVariable* GetHead() { return static_cast<QMCScriptVariable*>(QMCObList::GetHead()); }
    QMCScriptVariable* GetTail() { return static_cast<QMCScriptVariable*>(QMCObList::GetTail()); }
    QMCScriptVariable* GetNext(QMCScriptVariable* v) {
        return static_cast<QMCScriptVariable*>(QMCObList::GetNext(v));
    }
    QMCScriptVariable* GetPrev(QMCScriptVariable* v) {
        return static_cast<QMCScriptVariable*>(QMCObList::GetPrev(v));
    }
    QMCFlag AddTail(QMCScriptVariable* v) { return QMCObList::AddTail(v); }
    // The first variable with the id; null when none.
    QMCScriptVariable* Find(std::int32_t id);
    // The variable block: a count, then the variables (appended).
    QMCFlag Read(QMCArchive& archive);
};

// Sets a display object's property from a value (types 1-3 through the
// property slots, 4 and 5 on sprites only); 0 on failure.
QMCFlag SetObjectProperty(QMCEventTarget* object, std::int32_t propertyId, std::int32_t type,
                          const QMCValue& source);

class QMCAssignment : public QMCReceiver {
public:
    QMCAssignment() = default;
    QMCAssignment(const QMCAssignment& other);
    ~QMCAssignment() override;

    // Target expression, then source expression.
    QMCFlag Read(QMCArchive& archive);
    QMCFlag Execute(QMCEventTarget* runObject);

    QMCExpression m_Target;
    QMCExpression m_Source;
};
