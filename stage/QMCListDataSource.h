// Lists on a page: a list object (the Collage family) shows items it knows
// nothing about. A data source says how many items there are, what their
// texts are, how one is drawn and what choosing one does; a list style says
// where an item lies, which item is before or after another and which lies
// at a point. Both are made by name from their registries, read their own
// fields from the list's definition and are driven by plain callbacks that
// a concrete class stores in its constructor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "core/QMCTextKind.h"

class QMCArchive;
class QMCCanvas;
class QMCDisplayObject;
class QMCListDataSource;
class QMCListStyle;
class QMCParagraphStyle;
class QMCTextStyle;

// A registry of named classes: name (compared without regard to case),
// creation function and a registration count. Registering a name again
// counts it and keeps the first creation function; the name goes when it
// was unregistered as often as registered.
template <class T>
class QMCNamedClassRegistry {
public:
    using Creator = T* (*)();

    void Register(const char* name, Creator creator) {
        if (Entry* e = Lookup(name)) {
            ++e->count;
            return;
        }
        m_Entries.insert(m_Entries.begin(), Entry{name != nullptr ? name : "", creator, 1});
    }
    QMCFlag Unregister(const char* name) {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
            if (SameName(it->name, name)) {
                if (--it->count <= 0) m_Entries.erase(it);
                return 1;
            }
        }
        return 0;
    }
    Creator Find(const char* name) const {
        for (const Entry& e : m_Entries)
            if (SameName(e.name, name)) return e.creator;
        return nullptr;
    }
    // A new object of the named class; null for an unknown name or no memory.
    std::unique_ptr<T> Create(const char* name) const {
        Creator creator = Find(name);
        return std::unique_ptr<T>(creator != nullptr ? creator() : nullptr);
    }

private:
    struct Entry {
        std::string name;
        Creator creator;
        std::int32_t count;
    };
    static bool SameName(const std::string& a, const char* b);
    Entry* Lookup(const char* name) {
        for (Entry& e : m_Entries)
            if (SameName(e.name, name)) return &e;
        return nullptr;
    }
    std::vector<Entry> m_Entries;  // the newest first
};

using QMCDataSourceRegistry = QMCNamedClassRegistry<QMCListDataSource>;
using QMCListStyleRegistry = QMCNamedClassRegistry<QMCListStyle>;
QMCDataSourceRegistry& GetDataSourceRegistry();
QMCListStyleRegistry& GetListStyleRegistry();

// Registers IndexData and Linear (again: each call counts once more).
void RegisterListClasses();

// A handle of one item: its source, index and owner list. It holds the
// source's use counter while it lives.
class QMCListItem {
public:
    QMCListItem(QMCListDataSource* source, std::int32_t index, QMCDisplayObject* owner);
    ~QMCListItem();
    QMCListItem(const QMCListItem&) = delete;
    QMCListItem& operator=(const QMCListItem&) = delete;

    QMCListDataSource* GetSource() const { return m_Source; }
    std::int32_t GetIndex() const { return m_Index; }
    QMCDisplayObject* GetOwner() const { return m_Owner; }
    // The source's choose callback with this item and the argument; an item
    // of index -1 (nothing selected) is passed on too, and the source
    // decides. 0 without a source.
    QMCFlag CallSourceCallback(std::int32_t argument) const;

private:
    QMCListDataSource* m_Source;
    std::int32_t m_Index;
    QMCDisplayObject* m_Owner;
};

// A use count with hooks on the first use and the last release.
class QMCUseCounter {
public:
    void Acquire() { ++m_Count; }
    void Release() {
        if (m_Count > 0) --m_Count;
    }
    std::int32_t GetCount() const { return m_Count; }

private:
    std::int32_t m_Count = 0;
};

class QMCListDataSource : public QMCObject {
public:
    using DrawItem = QMCFlag (*)(const QMCListItem& item, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected);
    using ChooseItem = QMCFlag (*)(const QMCListItem& item, std::int32_t argument);
    using HitItem = QMCFlag (*)(const QMCListItem& item, const QMCPoint& point);
    using RollOverItem = void (*)(const QMCListItem& item);
    using IdentifyItem = std::int32_t (*)(const QMCListItem& item, std::int32_t reason, std::int32_t oldSelection);
    using ItemText = void (*)(const QMCListItem& item, QMCString& text);
    using FindText = std::int32_t (*)(QMCListDataSource& source, const char* text);

    QMCListDataSource();
    ~QMCListDataSource() override;

    virtual QMCFlag ReadDefinition(QMCArchive& archive, QMCDisplayObject* owner);
    virtual QMCFlag Load(QMCDisplayObject* owner);
    virtual void Refresh() {}

    void SetItemCallbacks(DrawItem draw, ChooseItem choose, HitItem hit, RollOverItem rollOver, IdentifyItem identify);
    void SetTextCallbacks(ItemText text, FindText find);
    void SetTextComparison(const QMCTextKindChain& chain) { m_Comparison = chain; }
    const QMCTextKindChain& GetTextComparison() const { return m_Comparison; }
    // Compares two texts through the text comparison (negative, 0, positive).
    std::int32_t CompareTexts(const char* a, const char* b) const { return m_Comparison.Compare(a, b); }

    // The callbacks, each with an item of this source and the owner list.
    QMCFlag DrawItemAt(std::int32_t index, QMCCanvas* canvas, const QMCRect& rect, QMCFlag selected);
    QMCFlag Choose(std::int32_t index, std::int32_t argument);
    QMCFlag HitItemAt(std::int32_t index, const QMCPoint& point);
    void RollOver(std::int32_t index);
    std::int32_t Identify(std::int32_t index, std::int32_t reason, std::int32_t oldSelection);
    void GetItemText(std::int32_t index, QMCString& text);
    std::int32_t FindItemByText(const char* text) { return m_FindText(*this, text); }

    QMCDisplayObject* GetOwner() const { return m_Owner; }
    void SetOwner(QMCDisplayObject* owner) { m_Owner = owner; }
    QMCUseCounter& GetUseCounter() { return m_Uses; }

    // Raw callbacks (QMCListItem calls the choose one).
    ChooseItem GetChooseCallback() const { return m_Choose; }

private:
    QMCUseCounter m_Uses;
    QMCTextKindChain m_Comparison;
    DrawItem m_Draw;
    ChooseItem m_Choose;
    HitItem m_Hit;
    RollOverItem m_RollOver;
    IdentifyItem m_Identify;
    ItemText m_Text;
    FindText m_FindText;
    QMCDisplayObject* m_Owner = nullptr;
};

// The base of the named sources: an item count and where items end.
class QMCListData : public QMCListDataSource {
public:
    using EndPosition = std::int32_t (*)(QMCListData& data, std::int32_t index);
    using ItemAtPosition = std::int32_t (*)(QMCListData& data, std::int32_t position);

    QMCListData();
    ~QMCListData() override;

    virtual std::int32_t GetCount() { return m_Count; }
    virtual void SetCount(std::int32_t count) { m_Count = count < 0 ? 0 : count; }

    void SetPositionCallbacks(EndPosition end, ItemAtPosition at);
    // The position just past the item, in the style's units (base: index + 1).
    std::int32_t GetEndPosition(std::int32_t index) { return m_End(*this, index); }
    // The item at a position (base: the position when below the count, else -1).
    std::int32_t GetItemAtPosition(std::int32_t position) { return m_At(*this, position); }

private:
    std::int32_t m_Count = 0;
    EndPosition m_End;
    ItemAtPosition m_At;
};

class QMCListStyle : public QMCObject {
public:
    using DrawItemsFn = QMCFlag (*)(QMCListStyle& style, QMCDisplayObject* list, QMCCanvas* canvas, const QMCRect& clip);
    using ItemAtPoint = std::int32_t (*)(QMCListStyle& style, QMCDisplayObject* list, const QMCPoint& point);
    using Neighbour = std::int32_t (*)(QMCListStyle& style, std::int32_t index);
    using ItemRect = QMCRect (*)(QMCListStyle& style, QMCDisplayObject* list, std::int32_t index);

    QMCListStyle();
    ~QMCListStyle() override;

    virtual QMCFlag ReadDefinition(QMCArchive& archive, QMCDisplayObject* owner);
    virtual QMCFlag Load(QMCDisplayObject* owner);

    void SetItemSize(std::int32_t step) { m_ItemSize = step; }
    std::int32_t GetItemSize() const { return m_ItemSize; }
    void SetExtent(std::int32_t extent) { m_Extent = extent; }
    std::int32_t GetExtent() const { return m_Extent; }
    void SetDirection(std::int16_t direction) { m_Direction = direction; }
    QMCFlag IsVertical() const { return m_Direction == 1 ? 1 : 0; }
    QMCDisplayObject* GetOwner() const { return m_Owner; }
    void SetOwner(QMCDisplayObject* owner) { m_Owner = owner; }

    void SetDrawCallbacks(DrawItemsFn draw, ItemAtPoint at);
    void SetNeighbourCallbacks(Neighbour next, Neighbour previous);
    void SetPositionCallbacks(Neighbour start, Neighbour end, ItemRect rect);
    void SetPositionLookups(Neighbour itemAt, Neighbour lastItemAt);

    QMCFlag DrawItems(QMCDisplayObject* list, QMCCanvas* canvas, const QMCRect& clip) {
        return m_DrawItems(*this, list, canvas, clip);
    }
    std::int32_t ItemAt(QMCDisplayObject* list, const QMCPoint& point) { return m_ItemAtPoint(*this, list, point); }
    std::int32_t Next(std::int32_t index) { return m_Next(*this, index); }
    std::int32_t Previous(std::int32_t index) { return m_Previous(*this, index); }
    // Start and end positions: -1 for no item (-1); the use counter is
    // taken and given back before the call. The rectangle holds it for the
    // call.
    std::int32_t CallItemFunction1(std::int32_t index);
    std::int32_t CallItemFunction2(std::int32_t index);
    QMCRect GetItemRect(QMCDisplayObject* list, std::int32_t index);
    std::int32_t ItemAtPosition(std::int32_t position) { return m_ItemAtPosition(*this, position); }
    std::int32_t LastItemAtPosition(std::int32_t position) { return m_LastItemAtPosition(*this, position); }

    QMCUseCounter& GetUseCounter() { return m_Uses; }

    // The base rectangle of an item: the list's rectangle cut to the item's
    // positions relative to the list's first visible position.
    static QMCRect DefaultItemRect(QMCListStyle& style, QMCDisplayObject* list, std::int32_t index);

private:
    QMCUseCounter m_Uses;
    std::int32_t m_ItemSize = 1;
    std::int32_t m_Extent = 0;
    std::int16_t m_Direction = 1;
    DrawItemsFn m_DrawItems;
    ItemAtPoint m_ItemAtPoint;
    QMCDisplayObject* m_Owner = nullptr;
    Neighbour m_Next;
    Neighbour m_Previous;
    Neighbour m_Start;
    Neighbour m_End;
    ItemRect m_Rect;
    Neighbour m_ItemAtPosition;
    Neighbour m_LastItemAtPosition;
};

// The lists' view of their owner: the visible range and the selection the
// style needs to draw and hit-test (implemented by the collage).
class QMCListView {
public:
    virtual ~QMCListView() = default;
    virtual QMCRect GetListRect() = 0;
    virtual std::int32_t GetFirstVisible() = 0;
    virtual std::int32_t GetVisibleCount() = 0;
    virtual std::int32_t GetSelectedIndex() = 0;
    virtual QMCListDataSource* GetDataSource() = 0;
    virtual QMCListStyle* GetListStyle() = 0;
};
// The list view of an owner object; null when it has none.
QMCListView* AsListView(QMCDisplayObject* list);

// Draws an item's text wrapped in the paragraph style from the rectangle's
// top-left; a selected item's rectangle is filled with the text colour
// first and the text drawn highlighted. Without a bitmap font for the
// style the text is drawn in the canvas's GDI font, one line.
QMCFlag DrawItemText(QMCCanvas* canvas, const QMCRect& rect, const char* text, QMCParagraphStyle* paragraph,
                     QMCTextStyle* textStyle, QMCFlag selected);
// The line height of the text style: its bitmap font's, else the GDI
// font's on the screen.
std::int32_t ListLineHeight(QMCTextStyle* textStyle);
