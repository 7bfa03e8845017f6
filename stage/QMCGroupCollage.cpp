/*
 * Ties a collage (the list) to an edit box, a scroll bar, an index bar and buttons that sit on the
 * same panel, and keeps them in step. Create finds the members by the ids that ReadDefinition read
 * and gives each a back pointer to the group. Buttons and the index bar send the group a notice
 * when they go, and the group's destructor clears every back pointer it set. Mouse events go to
 * the member under the point, or else to the panel's other objects there. Keys move the selection.
 * OnObjectMessage turns each member's notice into updates of the others: typed text selects an
 * item, a selection fills the edit box, and scroll positions follow one another.
 */
#include <algorithm>

#include "app/QMCKeyMessage.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "platform/keys.h"
#include "platform/win_messages.h"
#include "script/QMCAction.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCCollage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

// ---- collage button --------------------------------------------------------------------------

QMCCollageButton::QMCCollageButton() = default;

// The member's pointer is cleared before the notice is sent. Anything the group does in answer,
// such as ReleaseButtons calling SetGroup(nullptr) on this member, then finds the link already
// gone. A member without a group sends nothing.
void LeaveGroup(QMCGroupCollage*& group, std::int32_t notice) {
    if (group == nullptr) return;
    QMCGroupCollage* left = group;
    group = nullptr;
    left->OnObjectMessage(notice, 0, 0, 0);
}

// The group answers this notice by dropping all of its buttons, not just this one.
QMCCollageButton::~QMCCollageButton() { LeaveGroup(m_Group, kGroupButtonGone); }

// After the button's own record come an int16 shown flag and an int32 argument, which OnClick
// later passes to the data source's Choose. Any archive failure answers 0.
QMCFlag QMCCollageButton::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCButton::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int16_t shown = 1;
    archive.ReadInt16(shown).ReadInt32(m_CallbackArgument);
    m_Shown = shown;
    return archive.Fail() != 0 ? 0 : 1;
}

QMCFlag QMCCollageButton::Create() { return QMCButton::Create() != 0 ? 1 : 0; }

// Answers the group it had before. Create and ReleaseButtons ignore that answer.
QMCGroupCollage* QMCCollageButton::SetGroup(QMCGroupCollage* group) {
    QMCGroupCollage* previous = m_Group;
    m_Group = group;
    return previous;
}

// -1 when the button has no group or the group has no collage.
std::int32_t QMCCollageButton::UpdateSelectedIndex() {
    QMCCollage* collage = m_Group != nullptr ? m_Group->GetCollage() : nullptr;
    m_SelectedIndex = collage != nullptr ? collage->GetSelectedIndex() : -1;
    return m_SelectedIndex;
}

// Redraws only when the flag actually changes. Answers the previous flag.
QMCFlag QMCCollageButton::SetShown(QMCFlag shown) {
    const QMCFlag previous = m_Shown;
    m_Shown = shown;
    if (previous != shown) RedrawThroughPanel(GetRect(), 1);
    return previous;
}

// A hidden button draws nothing but still answers success.
QMCFlag QMCCollageButton::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (m_Shown == 0) return 1;
    return QMCButton::Draw(canvas, clip);
}

// The selected state is cleared before anything else, so a disabled button also loses it. A
// release outside the button's rectangle only redraws it and fires no event. Otherwise the
// on_click event fires and the data source is asked to choose the selected item with this button's
// argument.
QMCFlag QMCCollageButton::OnClick(const QMCPoint& point, std::int32_t) {
    ClearStateFlags(kStateSelected);
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    if (RedrawThroughPanel(GetRect(), 1) == 0) return 0;
    if (m_Rect.PtInRect(point) == 0) return 1;
    FireEvent(static_cast<std::int16_t>(g_Evt_on_click.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
    QMCCollage* collage = m_Group != nullptr ? m_Group->GetCollage() : nullptr;
    if (collage != nullptr && collage->GetDataSource() != nullptr) {
        collage->GetDataSource()->Choose(collage->GetSelectedIndex(), m_CallbackArgument);
    }
    return 1;
}

// ---- index bar base --------------------------------------------------------------------------

QMCAZBarBase::~QMCAZBarBase() { LeaveGroup(m_Group, kGroupIndexBarGone); }

QMCGroupCollage* QMCAZBarBase::SetGroup(QMCGroupCollage* group) {
    QMCGroupCollage* previous = m_Group;
    m_Group = group;
    return previous;
}

// ---- group collage ---------------------------------------------------------------------------

QMCGroupCollage::QMCGroupCollage() = default;

// Clears each member's back pointer, so that a member destroyed later finds no group and sends it
// no notice.
QMCGroupCollage::~QMCGroupCollage() {
    if (m_Collage != nullptr) m_Collage->SetGroup(nullptr);
    if (m_EditBox != nullptr) m_EditBox->SetGroup(nullptr);
    if (m_ScrollBar != nullptr) m_ScrollBar->SetNotifyTarget(nullptr);
    if (m_IndexBar != nullptr) m_IndexBar->SetGroup(nullptr);
    ReleaseButtons();
}

void QMCGroupCollage::ReleaseButtons() {
    for (QMCCollageButton* button : m_Buttons)
        if (button != nullptr) button->SetGroup(nullptr);
    m_Buttons.clear();
    m_ButtonIds.RemoveAll();
}

// The record after the base part holds three optional ids (edit box, scroll bar and collage order
// as read), then a count with that many int32 button ids, then an optional index bar id.
QMCFlag QMCGroupCollage::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    auto readOptionalId = [&archive](std::optional<std::int32_t>& id) {
        std::int16_t present = 0;
        archive.ReadInt16(present);
        // Reset first, so that an absent id also clears a value left from an earlier read.
        id.reset();
        if (present != 0) {
            std::int32_t value = 0;
            archive.ReadInt32(value);
            id = value;
        }
    };
    readOptionalId(m_CollageId);
    readOptionalId(m_EditBoxId);
    readOptionalId(m_ScrollBarId);
    std::int32_t count = 0;
    archive.ReadCount(count);
    // Each button id takes 4 bytes, so the count must fit in what remains. For example, with 10
    // bytes left at most 2 ids fit, and a count of 3 is rejected before any id is read.
    if (archive.Fail() != 0 || count < 0 || static_cast<std::uint32_t>(count) > archive.Remaining() / 4) {
        PW_DEBUG(Pages, "group collage %d: button count %d does not fit the record", m_Id, count);
        return 0;
    }
    m_ButtonIds.RemoveAll();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        archive.ReadInt32(id);
        if (m_ButtonIds.AddValue(id) == 0) return 0;
    }
    readOptionalId(m_IndexBarId);
    return archive.Fail() != 0 ? 0 : 1;
}

// Null when the id is absent, there is no panel, no object has that id, the id names the group
// itself, or the object is of another type (the last case is logged).
template <class T>
T* QMCGroupCollage::FindMember(const std::optional<std::int32_t>& id) {
    if (!id.has_value() || m_Panel == nullptr) return nullptr;
    QMCDisplayObject* object = m_Panel->FindObjectById(*id);
    if (object == nullptr || object == this) return nullptr;
    T* member = dynamic_cast<T*>(object);
    if (member == nullptr) PW_DEBUG(Pages, "group collage %d: object %d is not of the kind its place needs", m_Id, *id);
    return member;
}

// Needs the panel's objects to exist already, since members are looked up by id. Buttons that are
// not found stay as null entries, so positions in m_Buttons match those in m_ButtonIds.
QMCFlag QMCGroupCollage::Create() {
    m_Collage = FindMember<QMCCollage>(m_CollageId);
    m_EditBox = FindMember<QMCGroupEditBox>(m_EditBoxId);
    m_ScrollBar = FindMember<QMCGroupScrollBar>(m_ScrollBarId);
    m_IndexBar = FindMember<QMCAZBarBase>(m_IndexBarId);
    m_Buttons.clear();
    for (std::int32_t i = 0; i < m_ButtonIds.GetCount(); ++i) {
        m_Buttons.push_back(FindMember<QMCCollageButton>(*m_ButtonIds.GetAt(i)));
    }
    if (m_Collage != nullptr) m_Collage->SetGroup(this);
    if (m_EditBox != nullptr) m_EditBox->SetGroup(this);
    if (m_ScrollBar != nullptr) {
        m_ScrollBar->SetNotifyTarget(this);
        if (m_Collage != nullptr && m_Collage->GetListStyle() != nullptr) {
            const std::int32_t visible = m_Collage->GetVisibleCount();
            // The page step is 90% of the visible count but at least 1. For example, 20 visible
            // gives 18, and 1 visible gives 0, raised to 1.
            const std::int32_t page = std::max(1, visible * 9 / 10);
            m_ScrollBar->SetScrollParameters(0, m_Collage->GetListStyle()->GetExtent() - visible, page);
        }
    }
    for (QMCCollageButton* button : m_Buttons)
        if (button != nullptr) button->SetGroup(this);
    if (m_IndexBar != nullptr) m_IndexBar->SetGroup(this);
    return 1;
}

QMCDisplayObject* QMCGroupCollage::AsObject(QMCGroupEditBox* box) const { return dynamic_cast<QMCDisplayObject*>(box); }
QMCDisplayObject* QMCGroupCollage::AsObject(QMCGroupScrollBar* bar) const {
    return dynamic_cast<QMCDisplayObject*>(bar);
}

// Passes the change only to the collage and the edit box. The scroll bar, index bar and buttons
// keep their own state.
void QMCGroupCollage::Disable(QMCFlag redraw) {
    SetStateFlags(kStateDisabled);
    if (m_Collage != nullptr) m_Collage->Disable(redraw);
    if (m_EditBox != nullptr) m_EditBox->Disable(redraw);
    if (redraw != 0) RedrawThroughPanel(GetRect(), 1);
}

void QMCGroupCollage::Enable(QMCFlag redraw) {
    ClearStateFlags(kStateDisabled);
    if (m_Collage != nullptr) m_Collage->Enable(redraw);
    if (m_EditBox != nullptr) m_EditBox->Enable(redraw);
    if (redraw != 0) RedrawThroughPanel(GetRect(), 1);
}

// Redraws only when focus actually moves to the group. Answers 0 when the group has no page to
// take focus.
QMCFlag QMCGroupCollage::OnSetFocus() {
    QMCPageWindow* page = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    if (page == nullptr) return 0;
    if (page->GetFocusObject() != this) {
        page->SetFocus(this);
        RedrawThroughPanel(GetRect(), 1);
    }
    return 1;
}

// Gives up focus only when the group holds it.
QMCFlag QMCGroupCollage::OnKillFocus() {
    QMCPageWindow* page = m_Panel != nullptr ? m_Panel->GetPage() : nullptr;
    if (page == nullptr) return 0;
    if (page->GetFocusObject() == this) {
        page->KillFocus();
        RedrawThroughPanel(GetRect(), 1);
    }
    return 1;
}

// ---- mouse forwarding ------------------------------------------------------------------------

bool QMCGroupCollage::IsCandidate(QMCDisplayObject* object, const QMCPoint& point) {
    // Another group is never a candidate: two overlapping groups would hand
    // the mouse to each other without end.
    if (object == this || dynamic_cast<QMCGroupCollage*>(object) != nullptr) return false;
    return IsObjectTypeDisabled(object->GetTypeId()) == 0 && object->HitTest(point) != 0;
}

// Walks the panel's list from tail to head and gives the press to every candidate under the point,
// not just the first one.
QMCFlag QMCGroupCollage::OnMouseDown(const QMCPoint& point) {
    if (m_Panel == nullptr) return 1;
    QMCDisplayObjectList& objects = m_Panel->GetObjectList();
    for (QMCDisplayObject* o = objects.GetTail(); o != nullptr; o = objects.GetPrev(o))
        if (IsCandidate(o, point)) o->OnMouseDown(point);
    return 1;
}

// Unlike press, click and double click, a move goes only to the first candidate found from the
// tail.
QMCFlag QMCGroupCollage::OnMouseMove(const QMCPoint& point) {
    if (m_Panel == nullptr) return 1;
    QMCDisplayObjectList& objects = m_Panel->GetObjectList();
    for (QMCDisplayObject* o = objects.GetTail(); o != nullptr; o = objects.GetPrev(o)) {
        if (IsCandidate(o, point)) {
            o->OnMouseMove(point);
            break;
        }
    }
    return 1;
}

QMCFlag QMCGroupCollage::OnDoubleClick(const QMCPoint& point) {
    if (m_Panel == nullptr) return 1;
    QMCDisplayObjectList& objects = m_Panel->GetObjectList();
    for (QMCDisplayObject* o = objects.GetTail(); o != nullptr; o = objects.GetPrev(o))
        if (IsCandidate(o, point)) o->OnDoubleClick(point);
    return 1;
}

// Tried in a fixed order: edit box, then scroll bar, then buttons, then collage. Only when none of
// these is hit does every candidate object under the point get the click.
QMCFlag QMCGroupCollage::OnClick(const QMCPoint& point, std::int32_t flags) {
    if (m_Panel == nullptr) return 1;
    QMCDisplayObject* chosen = nullptr;
    QMCDisplayObject* box = AsObject(m_EditBox);
    QMCDisplayObject* bar = AsObject(m_ScrollBar);
    if (box != nullptr && box->HitTest(point) != 0) {
        chosen = box;
    } else if (bar != nullptr && bar->HitTest(point) != 0) {
        chosen = bar;
    } else if (!m_Buttons.empty()) {
        // With buttons the click goes to the first button hit or nowhere:
        // never to the collage nor to any other object below the group.
        for (QMCCollageButton* button : m_Buttons) {
            if (button != nullptr && button->HitTest(point) != 0) {
                button->OnClick(point, flags);
                break;
            }
        }
        return 1;
    } else if (m_Collage != nullptr && m_Collage->HitTest(point) != 0) {
        chosen = m_Collage;
    }
    if (chosen != nullptr) {
        chosen->OnClick(point, flags);
        return 1;
    }
    QMCDisplayObjectList& objects = m_Panel->GetObjectList();
    for (QMCDisplayObject* o = objects.GetTail(); o != nullptr; o = objects.GetPrev(o))
        if (IsCandidate(o, point)) o->OnClick(point, flags);
    return 1;
}

// ---- keys ------------------------------------------------------------------------------------

void QMCGroupCollage::SelectByKey(std::int32_t index, std::int32_t reason) {
    // -1 means the style found no item to move to, so the selection stays as it is.
    if (index == -1 || m_Collage == nullptr) return;
    // A style's row look-ups answer whole rows, also past the last item:
    // the selection stays within the items.
    if (auto* data = dynamic_cast<QMCListData*>(m_Collage->GetDataSource()); data != nullptr && index >= data->GetCount()) {
        // For example, with 5 items a target of 7 becomes 4. With no items the clamp gives -1 and
        // nothing is selected.
        index = data->GetCount() - 1;
        if (index < 0) return;
    }
    m_Collage->SelectItem(index, reason, &QMCCollage::ScrollSelectionIntoView);
}

// Steps back by the visible count from the selected item's CallItemFunction2 value, floored at 0,
// and takes the item at that position. If there is none, or it does not end before the selected
// one, the previous item is used, so Page Up always moves at least one item while one exists.
std::int32_t QMCGroupCollage::PageUpTarget() {
    QMCListStyle& style = *m_Collage->GetListStyle();
    const std::int32_t selected = m_Collage->GetSelectedIndex();
    const std::int32_t selectedEnd = style.CallItemFunction2(selected);
    const std::int32_t position = std::max(0, selectedEnd - m_Collage->GetVisibleCount());
    const std::int32_t target = style.ItemAtPosition(position);
    if (target == -1 || selectedEnd <= style.CallItemFunction2(target)) return style.Previous(selected);
    return target;
}

// Steps forward from the selected item's CallItemFunction1 value by the visible count, capped at
// the extent. It falls back to the next item when the target does not end past the selected one.
std::int32_t QMCGroupCollage::PageDownTarget() {
    QMCListStyle& style = *m_Collage->GetListStyle();
    const std::int32_t selected = m_Collage->GetSelectedIndex();
    const std::int32_t position =
        std::min(style.GetExtent(), style.CallItemFunction1(selected) + m_Collage->GetVisibleCount());
    const std::int32_t target = style.LastItemAtPosition(position);
    if (target == -1 || style.CallItemFunction2(target) <= style.CallItemFunction2(selected)) return style.Next(selected);
    return target;
}

QMCFlag QMCGroupCollage::OnKey(const QMCKeyMessage& key) {
    if (key.m_Message == plat::WM_CHAR) {
        // Only Enter is handled among characters. It chooses the selected item with argument 0,
        // but only in a group with buttons, and it is consumed even when nothing is chosen.
        if (key.m_KeyCode != 13) return 0;
        if (!m_Buttons.empty() && m_Collage != nullptr && m_Collage->GetSelectedIndex() >= 0 &&
            m_Collage->GetDataSource() != nullptr) {
            m_Collage->GetDataSource()->Choose(m_Collage->GetSelectedIndex(), 0);
        }
        return 1;
    }
    // Key releases and keys other than the six navigation keys are left to others. The six
    // navigation keys are consumed even when there is no collage or style to move.
    if (key.m_KeyDown == 0) return 0;
    const std::uint16_t code = key.m_KeyCode;
    if (code != plat::VK_UP && code != plat::VK_DOWN && code != plat::VK_HOME && code != plat::VK_END &&
        code != plat::VK_PRIOR && code != plat::VK_NEXT) {
        return 0;
    }
    if (m_Collage == nullptr || m_Collage->GetListStyle() == nullptr) return 1;
    QMCListStyle& style = *m_Collage->GetListStyle();
    const std::int32_t selected = m_Collage->GetSelectedIndex();
    switch (code) {
        // Next(-1) and Previous(-1) give the first and last items, so Home and End work without a
        // selection. The arrow and page keys need one.
        case plat::VK_HOME: SelectByKey(style.Next(-1), kSelectHomeEnd); break;
        case plat::VK_END: SelectByKey(style.Previous(-1), kSelectHomeEnd); break;
        default:
            if (selected < 0) break;
            if (code == plat::VK_UP) SelectByKey(style.Previous(selected), kSelectArrow);
            else if (code == plat::VK_DOWN) SelectByKey(style.Next(selected), kSelectArrow);
            else if (code == plat::VK_PRIOR) SelectByKey(PageUpTarget(), kSelectPage);
            else SelectByKey(PageDownTarget(), kSelectPage);
            break;
    }
    return 1;
}

// ---- member notices --------------------------------------------------------------------------

void QMCGroupCollage::UpdateButtons() {
    for (QMCCollageButton* button : m_Buttons)
        if (button != nullptr) button->UpdateSelectedIndex();
}

// Always answers 0, whatever the message.
QMCFlag QMCGroupCollage::OnObjectMessage(std::int32_t message, std::int32_t, std::int32_t b, std::int32_t c) {
    switch (message) {
        case kGroupTextChanged: {
            if (m_EditBox == nullptr) break;
            if (c == 0) m_EditBox->PlaceCaret();
            if (QMCDisplayObject* box = AsObject(m_EditBox); box != nullptr && m_Panel != nullptr) {
                const QMCRect area = box->GetRect();
                m_Panel->Draw(nullptr, &area, 1);
            }
            if (m_Collage != nullptr && m_Collage->GetDataSource() != nullptr) {
                const std::int32_t found = m_Collage->GetDataSource()->FindItemByText(m_EditBox->GetText().GetData());
                // The reason kSelectTyped lets the selection-change case below leave the edit box
                // alone, so the item's text does not overwrite what is being typed.
                m_Collage->SelectItem(found, kSelectTyped, &QMCCollage::ScrollSelectionIntoView,
                                      &QMCCollage::Redraw);
                if (m_ScrollBar != nullptr) m_ScrollBar->SetPosition(m_Collage->GetFirstVisible());
            }
            UpdateButtons();
            break;
        }
        case kGroupEditBoxGone: m_EditBox = nullptr; break;
        case kGroupSelectionChanged:
            if (b != kSelectTyped && m_EditBox != nullptr && m_Collage != nullptr &&
                m_Collage->GetDataSource() != nullptr) {
                QMCString text;
                m_Collage->GetDataSource()->GetItemText(m_Collage->GetSelectedIndex(), text);
                // Read before SetText replaces the text. A selection that starts at 0 becomes
                // select-all; otherwise the caret goes to the end.
                const bool selectAll = m_EditBox->GetSelectionStart() == 0;
                m_EditBox->SetText(text, 1, 1);
                m_EditBox->TakeFocus();
                if (selectAll) m_EditBox->SelectAll();
                else m_EditBox->MoveCaretToEnd();
            }
            UpdateButtons();
            break;
        case kGroupScrolled:
            if (m_ScrollBar != nullptr && m_Collage != nullptr) m_ScrollBar->SetPosition(m_Collage->GetFirstVisible());
            break;
        case kGroupLengthChanged:
            if (m_ScrollBar != nullptr && m_Collage != nullptr && m_Collage->GetListStyle() != nullptr) {
                const std::int32_t visible = m_Collage->GetVisibleCount();
                // For example, an extent of 30 with 10 visible gives a maximum of 20. An extent of
                // 8 gives -2, so the bar is disabled and the clamp below becomes 0.
                const std::int32_t max = m_Collage->GetListStyle()->GetExtent() - visible;
                if (max > 0) m_ScrollBar->Enable();
                else m_ScrollBar->Disable();
                m_ScrollBar->SetRange(0, max);
                // The largest first position that still fills the view.
                const std::int32_t limit = std::max(0, max);
                // For example, a first visible position of 25 with a limit of 20 scrolls back to
                // 20.
                if (m_Collage->GetFirstVisible() > limit) m_Collage->ScrollTo(limit);
                m_ScrollBar->SetPosition(m_Collage->GetFirstVisible());
                m_ScrollBar->SetPageSize(visible);
            }
            break;
        case kGroupCollageGone: m_Collage = nullptr; break;
        // The bar's position drives both the collage and the index bar, and then focus goes back
        // to the edit box.
        case kGroupScrollPosition:
            if (m_ScrollBar != nullptr) {
                const std::int32_t position = m_ScrollBar->GetPosition();
                if (m_Collage != nullptr) m_Collage->ScrollTo(position);
                if (m_IndexBar != nullptr) m_IndexBar->ShowPosition(position);
                if (m_EditBox != nullptr) m_EditBox->TakeFocus();
            }
            break;
        case kGroupScrollBarGone: m_ScrollBar = nullptr; break;
        // A single button going releases every button, which also empties the id list.
        case kGroupButtonGone: ReleaseButtons(); break;
        case kGroupCopySelection:
            if (m_Collage != nullptr) UpdateButtons();
            break;
        case kGroupLetterChosen:
            if (m_IndexBar != nullptr) {
                // The index bar's chosen position scrolls the collage and moves the scroll bar to
                // match.
                const std::int32_t position = m_IndexBar->GetChosenPosition();
                if (m_Collage != nullptr) m_Collage->ScrollTo(position);
                if (m_ScrollBar != nullptr) m_ScrollBar->SetPosition(position);
            }
            break;
        case kGroupIndexBarGone: m_IndexBar = nullptr; break;
        default: break;
    }
    return 0;
}
