/*
 * Holds a script variable as a typed, optionally multi-dimensional array, charges its size to the
 * shared script budget, and moves values in and out of it for the assignment statement. Each value
 * type has its own array, selected by m_Type. Strings and the three object-id cell arrays own
 * their pointers and grow on demand; logicals, numbers, points, rects and reals are sized from the
 * dimensions. GetElementIndex turns subscripts into a flat row-major index for every reader and
 * writer. m_BudgetElements and m_BudgetStringBytes must equal what was charged, so copying,
 * reading, string writes and destruction adjust them together.
 */
#include "script/QMCScriptVariable.h"

#include <new>

#include "app/QMCEventTarget.h"
#include "core/QMCArchive.h"
#include "core/QMCArrayArchive.h"
#include "script/QMCScriptServices.h"
#include "script/QMCScriptLimits.h"
#include "script/QMCScriptScope.h"
#include "script/QMCValue.h"

namespace {

// Makes slot `index` of a pointer array exist (filled with new empty
// elements up to it) when it lies below `limit`; the slot, or null.
template <class T>
T** SlotFor(QMCPtrArray<T>& array, std::int32_t index, std::int32_t limit) {
    // Indices outside [0, limit) yield null without touching the array, so a bad or huge index
    // cannot grow it without bound.
    if (index < 0 || index >= limit) return nullptr;
    // Pads with fresh default elements until `index` exists. Example: count 2 and index 4 adds
    // three elements. On an allocation or Add failure it returns null but keeps the elements
    // already added.
    while (array.GetCount() <= index) {
        T* element = new (std::nothrow) T();
        if (element == nullptr) return nullptr;
        if (array.Add(element) < 0) {
            delete element;
            return nullptr;
        }
    }
    return array.GetAt(index);
}

// A missing cell, whether out of range or never set, reads as -1. The rest of the code treats -1
// as "no id".
std::int32_t ReadCell(const QMCIntCellArray& array, std::int32_t index) {
    const std::int32_t* cell = array[index];
    return cell != nullptr ? *cell : -1;
}

// Both helpers report the archive's fail state after extraction: 1 on success, 0 on failure.
QMCFlag ReadStrings(QMCArchive& archive, QMCStringArray& array) {
    archive >> array;
    return archive.Fail() ? 0 : 1;
}

QMCFlag ReadCells(QMCArchive& archive, QMCIntCellArray& array) {
    archive >> array;
    return archive.Fail() ? 0 : 1;
}

}  // namespace

QMCScriptVariable::QMCScriptVariable() {
    // Ownership is set first so the arrays delete their strings and id cells on RemoveAll and on
    // destruction. Empty dimensions mark a scalar.
    m_Strings.SetOwnsElements(1);
    m_ObjectIds.SetOwnsElements(1);
    m_PanelIds.SetOwnsElements(1);
    m_PageIds.SetOwnsElements(1);
    m_Dimensions.SetSize(0, 1);
}

QMCScriptVariable::QMCScriptVariable(std::int32_t id, std::int32_t type) : QMCScriptVariable() {
    m_Id = id;
    m_Type = type;
}

// Ownership flags must be set before CopyFrom adds copies, so that this object's arrays free the
// copied elements.
QMCScriptVariable::QMCScriptVariable(const QMCScriptVariable& other) : QMCObject(other) {
    m_Strings.SetOwnsElements(1);
    m_ObjectIds.SetOwnsElements(1);
    m_PanelIds.SetOwnsElements(1);
    m_PageIds.SetOwnsElements(1);
    CopyFrom(other);
}

QMCScriptVariable& QMCScriptVariable::operator=(const QMCScriptVariable& other) {
    // Self-assignment is skipped because CopyFrom clears its own arrays and budget before reading
    // from `other`.
    if (this != &other) CopyFrom(other);
    return *this;
}

void QMCScriptVariable::CopyFrom(const QMCScriptVariable& other) {
    // A copy holds what the original was admitted with.
    ReleaseBudget();
    // The other variable's budget amounts are taken over and charged again without checking the
    // result. Original and copy then each release their own share on destruction.
    m_BudgetElements = other.m_BudgetElements;
    m_BudgetStringBytes = other.m_BudgetStringBytes;
    GetScriptBudget().ForceElements(m_BudgetElements);
    GetScriptBudget().ForceStringBytes(m_BudgetStringBytes);
    m_Id = other.m_Id;
    m_Type = other.m_Type;
    m_Logicals = other.m_Logicals;
    m_Numbers = other.m_Numbers;
    m_Points = other.m_Points;
    m_Rects = other.m_Rects;
    m_Reals = other.m_Reals;
    m_Dimensions = other.m_Dimensions;
    // Strings and id cells are deep-copied one pointer at a time because the arrays own their
    // elements. The value arrays use plain assignment.
    m_Strings.RemoveAll();
    for (std::int32_t i = 0; i < other.m_Strings.GetCount(); ++i) m_Strings.AddCopy(other.m_Strings[i]);
    FreeObjectCells();
    for (std::int32_t i = 0; i < other.m_ObjectIds.GetCount(); ++i) m_ObjectIds.AddCopy(other.m_ObjectIds[i]);
    for (std::int32_t i = 0; i < other.m_PanelIds.GetCount(); ++i) m_PanelIds.AddCopy(other.m_PanelIds[i]);
    for (std::int32_t i = 0; i < other.m_PageIds.GetCount(); ++i) m_PageIds.AddCopy(other.m_PageIds[i]);
}

QMCScriptVariable::~QMCScriptVariable() {
    m_Strings.RemoveAll();
    FreeObjectCells();
    ReleaseBudget();
}

// Gives back exactly what this variable charged and zeroes the counts, so a second call releases
// nothing.
void QMCScriptVariable::ReleaseBudget() {
    GetScriptBudget().ReleaseElements(m_BudgetElements);
    GetScriptBudget().ReleaseStringBytes(m_BudgetStringBytes);
    m_BudgetElements = 0;
    m_BudgetStringBytes = 0;
}

// Charges the declared element count, or 1 for a scalar or zero-sized array. Any earlier charge is
// returned first, so redeclaring never double-counts. Example: {3,4} holds 12; redeclared as {5},
// the 12 are released and 5 charged. On failure m_BudgetElements stays 0.
QMCFlag QMCScriptVariable::ChargeDeclaredElements() {
    const std::int32_t count = GetElementCount();
    if (count > kMaxElements) return 0;
    const std::int64_t wanted = count > 0 ? count : 1;
    QMCScriptBudget& budget = GetScriptBudget();
    budget.ReleaseElements(m_BudgetElements);
    m_BudgetElements = 0;
    if (!budget.ChargeElements(wanted, "script variable")) return 0;
    m_BudgetElements = wanted;
    return 1;
}

void QMCScriptVariable::FreeObjectCells() {
    m_ObjectIds.RemoveAll();
    m_PanelIds.RemoveAll();
    m_PageIds.RemoveAll();
}

// Returns 0 for no dimensions or any non-positive size. As soon as the running product passes the
// limit it returns kMaxElements + 1, so oversized arrays are caught without overflow. Example:
// {3,4} gives 12; {3,0} gives 0.
std::int32_t QMCScriptVariable::GetElementCount() const {
    if (m_Dimensions.GetSize() == 0) return 0;
    std::int64_t count = 1;
    for (std::int32_t k = 0; k < m_Dimensions.GetSize(); ++k) {
        const std::int32_t size = m_Dimensions.GetAt(k);
        if (size <= 0) return 0;
        count *= size;
        if (count > kMaxElements) return kMaxElements + 1;
    }
    return static_cast<std::int32_t>(count);
}

// Maps 1-based subscripts to a row-major index. Example: for {3,4} and (2,3), index is 0*3+1 = 1,
// then 1*4+2 = 6. No subscripts means element 0. A count mismatch, a subscript outside 1..size, or
// an index past kMaxElements gives -1.
std::int32_t QMCScriptVariable::GetElementIndex(const QMCSubscripts& subscripts) const {
    if (subscripts.GetSize() == 0) return 0;
    if (subscripts.GetSize() != m_Dimensions.GetSize()) return -1;
    std::int64_t index = 0;
    for (std::int32_t k = 0; k < subscripts.GetSize(); ++k) {
        const std::int32_t size = m_Dimensions.GetAt(k);
        const std::int32_t s = subscripts.GetAt(k);
        if (s < 1 || s > size) return -1;
        index = index * size + (s - 1);
        if (index > kMaxElements) return -1;
    }
    return static_cast<std::int32_t>(index);
}

// Stores the dimensions, charges the budget, then resizes only the value array matching m_Type. A
// scalar (count 0) keeps its current size; string and object arrays grow lazily through SlotFor.
// Returns 0 if the charge or resize fails, with the new dimensions already stored.
QMCFlag QMCScriptVariable::SetDimensions(const QMCArray<std::int32_t>& dimensions) {
    m_Dimensions = dimensions;
    if (ChargeDeclaredElements() == 0) return 0;
    const std::int32_t count = GetElementCount();
    switch (m_Type) {
        case ValueLogical: return count == 0 ? 1 : m_Logicals.SetSize(count);
        case ValueNumber: return count == 0 ? 1 : m_Numbers.SetSize(count);
        case ValuePoint: return count == 0 ? 1 : m_Points.SetSize(count);
        case ValueRect: return count == 0 ? 1 : m_Rects.SetSize(count);
        case ValueReal: return count == 0 ? 1 : m_Reals.SetSize(count);
        default: return 1;
    }
}

QMCFlag QMCScriptVariable::Read(QMCArchive& archive) {
    // Fields are read in the order Write emits them; any reordering there must be mirrored here.
    if (archive.ReadInt32(m_Id).ReadInt32(m_Type).Fail()) return 0;
    QMCArray<std::int32_t> dimensions;
    if (ReadArray(archive, dimensions) == 0) return 0;
    // Negative sizes are rejected before the dimensions are adopted, so a bad record leaves
    // m_Dimensions untouched.
    for (std::int32_t k = 0; k < dimensions.GetSize(); ++k) {
        if (dimensions.GetAt(k) < 0) return 0;
    }
    m_Dimensions.SetSize(0, 1);
    for (std::int32_t k = 0; k < dimensions.GetSize(); ++k) m_Dimensions.Add(dimensions.GetAt(k));
    // Oversized declarations fail here, before existing strings, cells or their budget are
    // released.
    if (GetElementCount() > kMaxElements) return 0;
    // Old strings and cells are dropped and their string-byte charge is returned before the new
    // ones are read. The charge below then covers only the loaded strings.
    m_Strings.RemoveAll();
    FreeObjectCells();
    GetScriptBudget().ReleaseStringBytes(m_BudgetStringBytes);
    m_BudgetStringBytes = 0;
    // Object variables only charge elements, since they have no sized value array. Other types
    // also resize their value array before the stored arrays are read.
    if (m_Type != ValueObject ? SetDimensions(m_Dimensions) == 0 : ChargeDeclaredElements() == 0) return 0;
    if (ReadArray(archive, m_Logicals) == 0 || ReadArray(archive, m_Numbers) == 0 ||
        ReadArray(archive, m_Points) == 0 || ReadArray(archive, m_Rects) == 0 ||
        ReadStrings(archive, m_Strings) == 0 || ReadArray(archive, m_Reals) == 0 ||
        ReadCells(archive, m_ObjectIds) == 0 || ReadCells(archive, m_PanelIds) == 0 ||
        ReadCells(archive, m_PageIds) == 0)
        return 0;
    // String bytes are summed from the loaded strings and charged in one go. If the charge fails,
    // the strings are cleared so no uncharged text is kept.
    std::int64_t stringBytes = 0;
    for (std::int32_t i = 0; i < m_Strings.GetCount(); ++i) {
        if (const QMCString* text = m_Strings[i]) stringBytes += text->GetLength();
    }
    if (!GetScriptBudget().ChargeStringBytes(stringBytes, "script variable strings")) {
        m_Strings.RemoveAll();
        return 0;
    }
    m_BudgetStringBytes = stringBytes;
    return 1;
}

void QMCScriptVariable::Write(QMCOutArchive& archive) const {
    // Writes in the order Read expects: id, type, dimensions, the value arrays (strings between
    // rects and reals), then the three id-cell arrays.
    archive.WriteInt32(m_Id).WriteInt32(m_Type);
    WriteArray(archive, m_Dimensions);
    WriteArray(archive, m_Logicals);
    WriteArray(archive, m_Numbers);
    WriteArray(archive, m_Points);
    WriteArray(archive, m_Rects);
    archive << m_Strings;
    WriteArray(archive, m_Reals);
    archive << m_ObjectIds << m_PanelIds << m_PageIds;
}

// Compares id, type, every value array and the dimensions. Strings must match in count, null
// pattern and content. Id cells compare by value, with missing cells read as -1. Budget counts are
// not compared.
QMCFlag QMCScriptVariable::IsEqual(const QMCScriptVariable& other) const {
    if (m_Id != other.m_Id || m_Type != other.m_Type) return 0;
    if (!m_Logicals.IsEqual(other.m_Logicals) || !m_Numbers.IsEqual(other.m_Numbers) ||
        !m_Points.IsEqual(other.m_Points) || !m_Rects.IsEqual(other.m_Rects) || !m_Reals.IsEqual(other.m_Reals) ||
        !m_Dimensions.IsEqual(other.m_Dimensions))
        return 0;
    if (m_Strings.GetCount() != other.m_Strings.GetCount()) return 0;
    for (std::int32_t i = 0; i < m_Strings.GetCount(); ++i) {
        const QMCString* a = m_Strings[i];
        const QMCString* b = other.m_Strings[i];
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(*b))) return 0;
    }
    const QMCIntCellArray* mine[] = {&m_ObjectIds, &m_PanelIds, &m_PageIds};
    const QMCIntCellArray* theirs[] = {&other.m_ObjectIds, &other.m_PanelIds, &other.m_PageIds};
    for (int a = 0; a < 3; ++a) {
        if (mine[a]->GetCount() != theirs[a]->GetCount()) return 0;
        for (std::int32_t i = 0; i < mine[a]->GetCount(); ++i) {
            if (ReadCell(*mine[a], i) != ReadCell(*theirs[a], i)) return 0;
        }
    }
    return 1;
}

// ---- element writers --------------------------------------------------------

namespace {

// The most elements a pointer array element may be created for: the
// element count, or 1 for a scalar.
std::int32_t SlotLimit(std::int32_t elementCount) { return elementCount > 0 ? elementCount : 1; }

}  // namespace

void QMCScriptVariable::SetLogicalAt(std::int16_t value, const QMCSubscripts& subscripts) {
    m_Logicals.SetAt(GetElementIndex(subscripts), value);
}

// Number variables store the value directly. Point and rect variables treat a non-zero selector as
// a component and store the value cut to 16 bits. Any other type, or selector 0 on a point or
// rect, stores nothing.
void QMCScriptVariable::SetNumberAt(std::int32_t value, const QMCSubscripts& subscripts, std::int32_t selector) {
    if (m_Type == ValueNumber) {
        m_Numbers.SetAt(GetElementIndex(subscripts), value);
    } else if ((m_Type == ValuePoint || m_Type == ValueRect) && selector != 0) {
        SetComponent(selector, static_cast<std::int16_t>(value), subscripts);
    }
}

// Selector 1 writes x or left and 2 writes y or top; 43 writes y for a point and right for a rect;
// 101 writes bottom for a rect. A missing element still gives kPropOk without storing. Unknown
// selectors give kPropUndefined, and other variable types give kPropWrongType.
std::int32_t QMCScriptVariable::SetComponent(std::int32_t selector, std::int16_t value,
                                             const QMCSubscripts& subscripts) {
    const std::int32_t index = GetElementIndex(subscripts);
    if (m_Type == ValuePoint) {
        QMCPoint* p = m_Points.ElementAt(index);
        switch (selector) {
            case 1:
                if (p) p->x = value;
                return kPropOk;
            case 2:
            case 43:
                if (p) p->y = value;
                return kPropOk;
            default: return kPropUndefined;
        }
    }
    if (m_Type == ValueRect) {
        QMCRect* r = m_Rects.ElementAt(index);
        switch (selector) {
            case 1:
                if (r) r->left = value;
                return kPropOk;
            case 2:
                if (r) r->top = value;
                return kPropOk;
            case 43:
                if (r) r->right = value;
                return kPropOk;
            case 101:
                if (r) r->bottom = value;
                return kPropOk;
            default: return kPropUndefined;
        }
    }
    return kPropWrongType;
}

void QMCScriptVariable::SetPointAt(const QMCPoint& value, const QMCSubscripts& subscripts) {
    m_Points.SetAt(GetElementIndex(subscripts), value);
}

// A variable of another type, or an array, first becomes a scalar point. A fresh point with the
// same id is charged one element and copied in, dropping this variable's old elements and budget.
// Returns 0 if that charge or the one-element resize fails.
QMCFlag QMCScriptVariable::StorePoint(const QMCPoint& value) {
    if (m_Type != ValuePoint || GetElementCount() != 0) {
        QMCScriptVariable point(m_Id, ValuePoint);
        if (point.ChargeDeclaredElements() == 0) return 0;
        CopyFrom(point);
    }
    if (m_Points.GetSize() == 0 && m_Points.SetSize(1) == 0) return 0;
    m_Points.SetAt(0, value);
    return 1;
}

void QMCScriptVariable::SetRectAt(const QMCRect& value, const QMCSubscripts& subscripts) {
    m_Rects.SetAt(GetElementIndex(subscripts), value);
}

QMCFlag QMCScriptVariable::SetStringAt(const QMCBaseString& value, const QMCSubscripts& subscripts) {
    // An index outside the declared count (1 for a scalar) yields no slot, and the call returns 1
    // without storing anything.
    QMCString** slot = SlotFor(m_Strings, GetElementIndex(subscripts), SlotLimit(GetElementCount()));
    if (slot == nullptr) return 1;
    // Only the size change touches the budget. Replacing 5 bytes with 8 charges 3; replacing them
    // with 2 releases 3. The charge comes before the copy is allocated and is undone if allocation
    // fails.
    const std::int64_t oldBytes = *slot != nullptr ? (*slot)->GetLength() : 0;
    const std::int64_t newBytes = value.GetLength();
    QMCScriptBudget& budget = GetScriptBudget();
    if (newBytes > oldBytes && !budget.ChargeStringBytes(newBytes - oldBytes, "string assignment")) return 0;
    QMCString* copy = new (std::nothrow) QMCString(value);
    if (copy == nullptr) {
        if (newBytes > oldBytes) budget.ReleaseStringBytes(newBytes - oldBytes);
        return 0;
    }
    // Releasing waits until the copy exists, so a failed allocation leaves the old string and its
    // charge intact.
    if (newBytes < oldBytes) budget.ReleaseStringBytes(oldBytes - newBytes);
    m_BudgetStringBytes += newBytes - oldBytes;
    delete *slot;
    *slot = copy;
    return 1;
}

void QMCScriptVariable::SetRealAt(double value, const QMCSubscripts& subscripts) {
    m_Reals.SetAt(GetElementIndex(subscripts), value);
}

void QMCScriptVariable::SetObjectAt(std::int32_t objectId, std::int32_t panelId, std::int32_t pageId,
                                    const QMCSubscripts& subscripts) {
    const std::int32_t index = GetElementIndex(subscripts);
    const std::int32_t limit = SlotLimit(GetElementCount());
    // Each of the three arrays is grown and written on its own; if one slot or allocation fails,
    // the others are still updated.
    std::int32_t** cells[3] = {SlotFor(m_ObjectIds, index, limit), SlotFor(m_PanelIds, index, limit),
                               SlotFor(m_PageIds, index, limit)};
    const std::int32_t values[3] = {objectId, panelId, pageId};
    for (int k = 0; k < 3; ++k) {
        if (cells[k] == nullptr) continue;
        std::int32_t* cell = new (std::nothrow) std::int32_t(values[k]);
        if (cell == nullptr) continue;
        delete *cells[k];
        *cells[k] = cell;
    }
}

// ---- element readers --------------------------------------------------------

std::int16_t QMCScriptVariable::GetLogicalAt(const QMCSubscripts& subscripts) const {
    return m_Logicals.GetAt(GetElementIndex(subscripts));
}

// Real variables convert with clamping: NaN gives 0, and values beyond the int32 range give its
// limits. Others truncate toward zero, so 3.9 gives 3 and -3.9 gives -3.
std::int32_t QMCScriptVariable::GetNumberAt(const QMCSubscripts& subscripts) const {
    const std::int32_t index = GetElementIndex(subscripts);
    if (m_Type == ValueReal) {
        const double value = m_Reals.GetAt(index);
        if (!(value == value)) return 0;
        if (value > 2147483647.0) return 2147483647;
        if (value < -2147483648.0) return static_cast<std::int32_t>(0x80000000u);
        return static_cast<std::int32_t>(value);
    }
    return m_Numbers.GetAt(index);
}

QMCPoint QMCScriptVariable::GetPointAt(const QMCSubscripts& subscripts) const {
    return m_Points.GetAt(GetElementIndex(subscripts));
}

QMCRect QMCScriptVariable::GetRectAt(const QMCSubscripts& subscripts) const {
    return m_Rects.GetAt(GetElementIndex(subscripts));
}

QMCString QMCScriptVariable::GetStringAt(const QMCSubscripts& subscripts) const {
    const QMCString* s = m_Strings[GetElementIndex(subscripts)];
    return s != nullptr ? *s : QMCString();
}

// Number variables convert their integer exactly; every other type reads the real array.
double QMCScriptVariable::GetRealAt(const QMCSubscripts& subscripts) const {
    const std::int32_t index = GetElementIndex(subscripts);
    if (m_Type == ValueNumber) return static_cast<double>(m_Numbers.GetAt(index));
    return m_Reals.GetAt(index);
}

void QMCScriptVariable::GetObjectIdsAt(std::int32_t& objectId, std::int32_t& panelId, std::int32_t& pageId,
                                       const QMCSubscripts& subscripts) const {
    const std::int32_t index = GetElementIndex(subscripts);
    objectId = ReadCell(m_ObjectIds, index);
    panelId = ReadCell(m_PanelIds, index);
    pageId = ReadCell(m_PageIds, index);
}

// Selector 0 reads the element through GetNumberAt. For points, 1 gives x, 2 or 43 gives y, 3
// gives y - x in 32 bits, and 4 or 101 gives kPropWrongType. For rects, 1 to 4 give left, top,
// width and height; 43 gives right and 101 bottom.
std::int32_t QMCScriptVariable::GetComponent(std::int32_t selector, std::int32_t& value,
                                             const QMCSubscripts& subscripts) const {
    value = 0;
    if (selector == 0) {
        value = GetNumberAt(subscripts);
        return kPropOk;
    }
    if (m_Type == ValuePoint) {
        const QMCPoint p = GetPointAt(subscripts);
        switch (selector) {
            case 1: value = p.x; return kPropOk;
            case 2:
            case 43: value = p.y; return kPropOk;
            case 3: value = static_cast<std::int32_t>(p.y) - p.x; return kPropOk;
            case 4:
            case 101: return kPropWrongType;
            default: return kPropUndefined;
        }
    }
    if (m_Type == ValueRect) {
        const QMCRect r = GetRectAt(subscripts);
        switch (selector) {
            case 1: value = r.left; return kPropOk;
            case 2: value = r.top; return kPropOk;
            case 3: value = r.Width(); return kPropOk;
            case 4: value = r.Height(); return kPropOk;
            case 43: value = r.right; return kPropOk;
            case 101: value = r.bottom; return kPropOk;
            default: return kPropUndefined;
        }
    }
    return kPropWrongType;
}

// Each type has its own truth rule. A point is true only when both x and y are non-zero, a rect
// when it is not empty, and an object when its object-id cell is not -1.
QMCFlag QMCScriptVariable::IsTrueAt(const QMCSubscripts& subscripts) const {
    switch (m_Type) {
        case ValueNumber: return GetNumberAt(subscripts) != 0 ? 1 : 0;
        case ValueLogical: return GetLogicalAt(subscripts) != 0 ? 1 : 0;
        case ValueString: return GetStringAt(subscripts).GetLength() > 0 ? 1 : 0;
        case ValuePoint: {
            const QMCPoint p = GetPointAt(subscripts);
            return (p.x != 0 && p.y != 0) ? 1 : 0;
        }
        case ValueRect: return GetRectAt(subscripts).IsEmpty() ? 0 : 1;
        case ValueObject: return ReadCell(m_ObjectIds, GetElementIndex(subscripts)) != -1 ? 1 : 0;
        case ValueReal: return GetRealAt(subscripts) != 0.0 ? 1 : 0;
        default: return 0;
    }
}

// Resolves the stored ids to a live object. With a page id, the panel is looked up in that page
// window, and a panel id is required. Without one, the run object's panel is used, switched to
// panel `panelId` in the same page window when a panel id is stored. Any failed lookup gives null.
QMCEventTarget* QMCScriptVariable::GetObjectAt(QMCEventTarget* runObject, const QMCSubscripts& subscripts) const {
    std::int32_t objectId = -1;
    std::int32_t panelId = -1;
    std::int32_t pageId = -1;
    GetObjectIdsAt(objectId, panelId, pageId, subscripts);
    QMCScriptStageService& stage = ScriptStage();
    QMCEventTarget* panel = nullptr;
    if (pageId != -1) {
        if (panelId == -1) return nullptr;
        QMCPageWindow* pageWindow = stage.FindPageWindow(pageId);
        if (pageWindow == nullptr) return nullptr;
        panel = stage.FindPanel(pageWindow, panelId);
    } else {
        if (runObject == nullptr) return nullptr;
        panel = runObject->GetPanel();
        if (panel != nullptr && panelId != -1) {
            QMCPageWindow* pageWindow = stage.GetPanelPageWindow(panel);
            panel = pageWindow != nullptr ? stage.FindPanel(pageWindow, panelId) : nullptr;
        }
    }
    if (panel == nullptr) return nullptr;
    return stage.FindObject(panel, objectId);
}

// Assigns to the scalar element (empty subscripts, index 0) by converting `value` to this
// variable's type. Object variables accept only variable or object values and take their three
// ids. Apart from unknown types and rejected values, only the string case can return 0.
QMCFlag QMCScriptVariable::SetFromValue(const QMCValue& value, QMCEventTarget* runObject) {
    const QMCSubscripts none;
    switch (m_Type) {
        case ValueLogical: SetLogicalAt(value.GetLogical(runObject), none); return 1;
        case ValueNumber: SetNumberAt(value.GetNumber(runObject), none, 0); return 1;
        case ValueReal: SetRealAt(value.GetReal(runObject), none); return 1;
        case ValuePoint: SetPointAt(value.GetPoint(runObject), none); return 1;
        case ValueRect: SetRectAt(value.GetRect(runObject), none); return 1;
        case ValueString: return SetStringAt(value.GetString(runObject), none);
        case ValueObject: {
            if (value.GetKind() != KindVariable && value.GetKind() != KindObject) return 0;
            std::int32_t objectId = -1;
            std::int32_t panelId = -1;
            std::int32_t pageId = -1;
            value.GetObjectIds(objectId, panelId, pageId, runObject);
            SetObjectAt(objectId, panelId, pageId, none);
            return 1;
        }
        default: return 0;
    }
}

// ---- variable lists ---------------------------------------------------------

QMCScriptVariable* QMCScriptVariableList::Find(std::int32_t id) {
    // Linear search from the head; the first variable with a matching id wins.
    for (QMCScriptVariable* v = GetHead(); v != nullptr; v = GetNext(v)) {
        if (v->GetId() == id) return v;
    }
    return nullptr;
}

QMCFlag QMCScriptVariableList::Read(QMCArchive& archive) {
    std::int32_t count = 0;
    if (archive.ReadCount(count).Fail()) return 0;
    // Each stored variable takes at least 48 bytes.
    if (count > 0 && static_cast<std::uint64_t>(count) * 48u > archive.Remaining()) return 0;
    // Variables are appended as they are read. A failure deletes only the one being read and
    // leaves earlier ones in the list.
    for (std::int32_t i = 0; i < count; ++i) {
        QMCScriptVariable* variable = new (std::nothrow) QMCScriptVariable();
        if (variable == nullptr) return 0;
        if (variable->Read(archive) == 0 || AddTail(variable) == 0) {
            delete variable;
            return 0;
        }
    }
    return 1;
}

// ---- assignment -------------------------------------------------------------

QMCFlag SetObjectProperty(QMCEventTarget* object, std::int32_t propertyId, std::int32_t type,
                          const QMCValue& source) {
    // Dispatches on the target type; unhandled types and properties return 1 without changing
    // anything.
    if (object == nullptr) return 0;
    switch (type) {
        case ValueNumber: object->SetNumberProperty(propertyId, source.GetNumber(object)); return 1;
        case ValueLogical: object->SetLogicalProperty(propertyId, source.IsTrue(object)); return 1;
        case ValueString: object->SetStringProperty(propertyId, source.GetString(object)); return 1;
        case ValuePoint: {
            QMCSpriteService& sprites = Sprites();
            // Point and rect properties apply only to sprites; other objects give 0.
            if (sprites.IsSprite(object) == 0) return 0;
            const QMCPoint point = source.GetPoint(object);
            // Position and hot point always report success. The frame range first requires x of at
            // least 1 and y of at most the frame count, then falls through to the two other point
            // properties, where SetSpritePoint's result decides the return.
            switch (propertyId) {
                case kPropSpritePosition:
                case kPropSpriteHotPoint:
                    sprites.SetSpritePoint(object, propertyId, point);
                    return 1;
                case kPropSpriteFrameRange: {
                    QMCSpriteState state;
                    sprites.GetSpriteState(object, state);
                    if (point.x < 1 || point.y > state.frameCount) return 0;
                    [[fallthrough]];
                }
                case kPropSpritePoint96:
                case kPropSpritePoint97:
                    return sprites.SetSpritePoint(object, propertyId, point) != 0 ? 1 : 0;
                default: return 1;
            }
        }
        case ValueRect: {
            QMCSpriteService& sprites = Sprites();
            if (sprites.IsSprite(object) == 0) return 0;
            // Only the rect and clip-rect properties are written; other rect properties succeed
            // with no change.
            if (propertyId == kPropSpriteRect || propertyId == kPropSpriteClipRect)
                sprites.SetSpriteRect(object, propertyId, source.GetRect(object));
            return 1;
        }
        default: return 1;
    }
}

QMCAssignment::QMCAssignment(const QMCAssignment& other)
    : QMCReceiver(other), m_Target(other.m_Target), m_Source(other.m_Source) {}

QMCAssignment::~QMCAssignment() = default;

QMCFlag QMCAssignment::Read(QMCArchive& archive) {
    if (m_Target.Read(archive) == 0) return 0;
    return m_Source.Read(archive);
}

QMCFlag QMCAssignment::Execute(QMCEventTarget* runObject) {
    QMCValueStack& stack = GetValueStack();
    QMCValue source;
    // The source is evaluated before the target. After each evaluation the top of the value stack
    // is popped and deleted, whether or not the evaluation succeeded.
    const QMCFlag sourceOk = m_Source.Evaluate(runObject, source, 1);
    stack.PopAndDelete();
    if (sourceOk == 0) return 0;
    QMCValue target;
    const QMCFlag targetOk = m_Target.Evaluate(runObject, target, 0);
    stack.PopAndDelete();
    if (targetOk == 0) return 0;

    const std::int32_t targetType = target.GetType(runObject);
    const std::int32_t sourceType = source.GetType(runObject);
    const bool numeric = (targetType == ValueNumber && sourceType == ValueReal) ||
                         (targetType == ValueReal && sourceType == ValueNumber);
    // Types must match, with two exceptions. A logical target takes any source through IsTrue, and
    // number and real convert into each other.
    if (!(targetType == ValueLogical || targetType == sourceType || numeric)) return 0;

    if (target.GetKind() == KindObject) {
        QMCEventTarget* object = target.GetObject(runObject);
        if (object == nullptr) return 0;
        return SetObjectProperty(object, target.m_PropertyId, targetType, source);
    }
    // Targets that are neither objects nor variables succeed without doing anything.
    if (target.GetKind() != KindVariable) return 1;
    QMCScriptVariable* variable = target.FindVariable(runObject);
    if (variable == nullptr) return 0;
    const QMCSubscripts& subscripts = target.m_Subscripts;
    // An object variable given an object, or another object variable, stores the ids. Any other
    // source becomes a property assignment on the object the variable currently refers to.
    if (variable->GetType() == ValueObject) {
        if (source.GetKind() == KindObject && source.m_Type == ValueObject) {
            variable->SetObjectAt(source.m_Id, source.m_PanelId, source.m_PageId, subscripts);
            return 1;
        }
        if (source.GetKind() == KindVariable && source.m_Type == ValueObject) {
            std::int32_t objectId = -1;
            std::int32_t panelId = -1;
            std::int32_t pageId = -1;
            source.GetObjectIds(objectId, panelId, pageId, runObject);
            variable->SetObjectAt(objectId, panelId, pageId, subscripts);
            return 1;
        }
        QMCEventTarget* object = variable->GetObjectAt(runObject, subscripts);
        if (object == nullptr) return 0;
        return SetObjectProperty(object, target.m_PropertyId, targetType, source);
    }
    switch (targetType) {
        case ValueNumber:
            // The target's property id acts as the component selector, so a point or rect variable
            // can be updated one component at a time.
            variable->SetNumberAt(source.GetNumber(runObject), subscripts, target.m_PropertyId);
            break;
        case ValueLogical: variable->SetLogicalAt(source.IsTrue(runObject), subscripts); break;
        case ValueString:
            // Only string stores can fail here, when the string budget or allocation runs out.
            if (variable->SetStringAt(source.GetString(runObject), subscripts) == 0) return 0;
            break;
        case ValuePoint: variable->SetPointAt(source.GetPoint(runObject), subscripts); break;
        case ValueRect: variable->SetRectAt(source.GetRect(runObject), subscripts); break;
        case ValueReal: variable->SetRealAt(source.GetReal(runObject), subscripts); break;
        default: break;
    }
    return 1;
}
