// The list objects of a page. A Collage is a scrollable list of items whose
// data source and list style it makes by name; it keeps the view (first
// visible position, visible count), the selection, mouse and drag
// selection with an accelerating auto-scroll, and its background. A
// GroupCollage ties a collage to an edit box, a scroll bar, collage buttons
// and an index bar of the same panel (found by id) and takes the keys for
// the list; the members talk to it through numbered object notices. A
// CollageButton chooses the group's selected item. A WordBox is a plain
// object that draws nothing.
//
// Stored after the common fields: Collage: background colour (3 bytes),
// a kept 32-bit value, data source name and list style name (16-bit length
// and bytes each), then the source's and the style's own fields.
// GroupCollage: collage, edit box and scroll bar ids, each behind a 16-bit
// presence flag; a 32-bit button count and the button ids; the index bar id
// behind its flag. CollageButton: the button's fields, shown (16), callback
// argument (32). WordBox: nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCString.h"
#include "stage/QMCButton.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCListDataSource.h"

class QMCGroupCollage;

// Selection reasons.
enum : std::int32_t {
    kSelectProgram = 0,
    kSelectMouseDown = 3,
    kSelectMouseUp = 4,
    kSelectDrag = 5,
    kSelectAutoScroll = 6,
    kSelectTyped = 7,
    kSelectHomeEnd = 8,
    kSelectPage = 9,
    kSelectArrow = 10,
};

// Notices of the group's members (OnObjectMessage codes).
enum : std::int32_t {
    kGroupTextChanged = 1,
    kGroupEditBoxGone = 2,
    kGroupSelectionChanged = 3,
    kGroupScrolled = 4,
    kGroupLengthChanged = 5,
    kGroupCollageGone = 6,
    kGroupScrollPosition = 7,
    kGroupScrollBarGone = 8,
    kGroupButtonGone = 9,
    kGroupNothing = 10,
    kGroupCopySelection = 11,
    kGroupLetterChosen = 12,
    kGroupIndexBarGone = 13,
};

// What a group asks of its scroll bar; the scroll bar object implements it.
class QMCGroupScrollBar {
public:
    virtual ~QMCGroupScrollBar() = default;
    // The object told of position changes (notice 7) and of the bar's end
    // (notice 8); answers the previous one.
    virtual QMCDisplayObject* SetNotifyTarget(QMCDisplayObject* target) = 0;
    // Range, then page size; disables the bar when the maximum is below 1.
    virtual void SetScrollParameters(std::int32_t minimum, std::int32_t maximum, std::int32_t page) = 0;
    virtual QMCFlag SetRange(std::int32_t minimum, std::int32_t maximum) = 0;
    virtual QMCFlag SetPosition(std::int32_t position) = 0;
    virtual std::int32_t GetPosition() = 0;
    virtual QMCFlag SetPageSize(std::int32_t page) = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
};

// What a group asks of its edit box; the edit box object implements it.
class QMCGroupEditBox {
public:
    virtual ~QMCGroupEditBox() = default;
    virtual QMCGroupCollage* SetGroup(QMCGroupCollage* group) = 0;
    virtual const QMCString& GetText() = 0;
    // Replaces the text, redrawing and moving the selection as asked.
    virtual QMCFlag SetText(const QMCString& text, QMCFlag redraw, QMCFlag moveSelection) = 0;
    virtual void Disable(QMCFlag redraw) = 0;
    virtual void Enable(QMCFlag redraw) = 0;
    // Takes the keyboard focus of the page.
    virtual void TakeFocus() = 0;
    virtual std::int32_t GetSelectionStart() = 0;
    // Selects the whole text / puts the caret after it.
    virtual void SelectAll() = 0;
    virtual void MoveCaretToEnd() = 0;
    // Places the caret again after a change.
    virtual void PlaceCaret() = 0;
};

class QMCCollage : public QMCDisplayObject, public QMCListView {
public:
    using Callback = void (QMCCollage::*)();
    using ScrollCallback = void (QMCCollage::*)(Callback);

    QMCCollage();
    ~QMCCollage() override;

    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnDoubleClick(const QMCPoint& point) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag OnKey(const QMCKeyMessage&) override { return 0; }
    // One auto-scroll tick.
    void HandleMessage(const QMCWindowMessage& message) override;

    // The list view.
    QMCRect GetListRect() override { return m_Rect; }
    std::int32_t GetFirstVisible() override { return m_FirstVisible; }
    std::int32_t GetVisibleCount() override { return m_VisibleCount; }
    std::int32_t GetSelectedIndex() override { return m_Selected; }
    QMCListDataSource* GetDataSource() override { return m_DataSource.get(); }
    QMCListStyle* GetListStyle() override { return m_ListStyle.get(); }

    // Selection: the identifier callback decides the new index; A scrolls
    // (given B), B redraws. Unchanged: A with B only.
    void SelectItem(std::int32_t index, std::int32_t reason, ScrollCallback a, Callback b);
    void SelectItem(std::int32_t index, std::int32_t reason, ScrollCallback a) {
        SelectItem(index, reason, a, &QMCCollage::Redraw);
    }
    void SelectItem(std::int32_t index, std::int32_t reason) {
        SelectItem(index, reason, &QMCCollage::ScrollToSelection, &QMCCollage::Redraw);
    }

    void ScrollTo(std::int32_t first, Callback callback);
    void ScrollTo(std::int32_t first) { ScrollTo(first, &QMCCollage::Redraw); }
    void ScrollSelectionIntoView(Callback callback);
    void ScrollToSelection(Callback callback);
    void ScrollSelectionToEnd(Callback callback);
    void ScrollToEnd(std::int32_t position) { ScrollTo(position - m_VisibleCount); }
    // A scroll callback that does not scroll (it calls nothing).
    void NoScroll(Callback) {}
    void Redraw();
    void DoNothing() {}

    void Disable(QMCFlag redraw);
    void Enable(QMCFlag redraw);
    QMCGroupCollage* SetGroup(QMCGroupCollage* group);
    QMCGroupCollage* GetGroup() const { return m_Group; }
    // The source refreshes; the group learns the new length; the index is
    // selected again.
    void Reload(std::int32_t index);

    QMCFlag IsTimerOn() const { return m_TimerOn; }
    std::int32_t GetScrollSpeed() const { return m_ScrollSpeed; }
    const QMCColour& GetBackground() const { return m_Background; }
    const QMCString& GetDataSourceName() const { return m_DataSourceName; }
    const QMCString& GetListStyleName() const { return m_ListStyleName; }

    // Fits the view to whole items (at Create).
    void Layout();
    // The item shown at a point of the panel's content; -1 for none.
    std::int32_t ItemAt(const QMCPoint& point);

private:
    // The last visible position (the extent when everything fits).
    std::int32_t LastVisible();
    void SetCursorFor(std::int32_t item);
    void StartAutoScroll();
    void StopAutoScroll();
    void Notify(std::int32_t code, std::int32_t b);

    std::unique_ptr<QMCListStyle> m_ListStyle;
    std::unique_ptr<QMCListDataSource> m_DataSource;
    QMCColour m_Background;
    std::int32_t m_SpareValue = 0;
    std::int32_t m_VisibleCount = -1;
    std::int32_t m_FirstVisible = 0;
    std::int32_t m_Selected = -1;
    std::int32_t m_ScrollCountdown = 0;
    std::int32_t m_ScrollTick = 0;
    std::int32_t m_ScrollSpeed = 0;
    std::int32_t m_ScrollDirection = 0;
    QMCFlag m_TimerOn = 0;
    QMCString m_DataSourceName;
    QMCString m_ListStyleName;
    QMCGroupCollage* m_Group = nullptr;
};

class QMCCollageButton : public QMCButton {
public:
    QMCCollageButton();
    ~QMCCollageButton() override;

    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    virtual std::int32_t UpdateSelectedIndex();

    QMCGroupCollage* SetGroup(QMCGroupCollage* group);
    QMCGroupCollage* GetGroup() const { return m_Group; }
    QMCFlag SetShown(QMCFlag shown);
    QMCFlag IsShown() const { return m_Shown; }
    std::int32_t GetSelectedIndex() const { return m_SelectedIndex; }
    std::int32_t GetCallbackArgument() const { return m_CallbackArgument; }

private:
    QMCGroupCollage* m_Group = nullptr;
    std::int32_t m_SelectedIndex = -1;
    QMCFlag m_Shown = 1;
    std::int32_t m_CallbackArgument = 0;
};

// The base of the index (A-Z) bar: a display object linked to a group.
class QMCAZBarBase : public QMCDisplayObject {
public:
    ~QMCAZBarBase() override;
    // The list position of the letter chosen last; the bar's own.
    virtual std::int32_t GetChosenPosition() { return 0; }
    // Shows the letter of a list position; the bar's own.
    virtual void ShowPosition(std::int32_t) {}
    virtual QMCGroupCollage* SetGroup(QMCGroupCollage* group);

protected:
    QMCGroupCollage* m_Group = nullptr;
};

class QMCGroupCollage : public QMCDisplayObject {
public:
    QMCGroupCollage();
    ~QMCGroupCollage() override;

    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Draw(QMCCanvas*, const QMCRect*) override { return 1; }
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnDoubleClick(const QMCPoint& point) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag OnKey(const QMCKeyMessage& key) override;
    QMCFlag OnSetFocus() override;
    QMCFlag OnKillFocus() override;
    QMCFlag OnObjectMessage(std::int32_t message, std::int32_t a, std::int32_t b, std::int32_t c) override;
    virtual void Disable(QMCFlag redraw);
    virtual void Enable(QMCFlag redraw);
    virtual QMCCollage* GetCollage() { return m_Collage; }

    QMCGroupEditBox* GetEditBox() const { return m_EditBox; }
    QMCGroupScrollBar* GetScrollBar() const { return m_ScrollBar; }
    QMCAZBarBase* GetIndexBar() const { return m_IndexBar; }
    const std::vector<QMCCollageButton*>& GetButtons() const { return m_Buttons; }
    std::int32_t GetButtonIdCount() const { return m_ButtonIds.GetCount(); }

private:
    // The object of the id when it is of the class asked for; an id the
    // definition left out is never found.
    template <class T>
    T* FindMember(const std::optional<std::int32_t>& id);
    QMCDisplayObject* AsObject(QMCGroupEditBox* box) const;
    QMCDisplayObject* AsObject(QMCGroupScrollBar* bar) const;
    // Whether the object takes the point (its type enabled, its hit test).
    bool IsCandidate(QMCDisplayObject* object, const QMCPoint& point);
    void UpdateButtons();
    void ReleaseButtons();
    void SelectByKey(std::int32_t index, std::int32_t reason);
    std::int32_t PageUpTarget();
    std::int32_t PageDownTarget();

    QMCIntList m_ButtonIds;
    QMCCollage* m_Collage = nullptr;
    std::vector<QMCCollageButton*> m_Buttons;
    QMCGroupEditBox* m_EditBox = nullptr;
    QMCGroupScrollBar* m_ScrollBar = nullptr;
    QMCAZBarBase* m_IndexBar = nullptr;
    std::optional<std::int32_t> m_CollageId;
    std::optional<std::int32_t> m_EditBoxId;
    std::optional<std::int32_t> m_ScrollBarId;
    std::optional<std::int32_t> m_IndexBarId;
};

// A member going away: the group gets the notice and is forgotten.
void LeaveGroup(QMCGroupCollage*& group, std::int32_t notice);

class QMCWordBox : public QMCDisplayObject {
public:
    ~QMCWordBox() override;
};

// Registers Collage, GroupCollage, CollageButton and WordBox with the
// display-object factory and the list data sources and styles by name.
void RegisterListDisplayObjects();
