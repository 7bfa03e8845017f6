#include "stage/QMCPageActions.h"

#include <new>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "platform/windows.h"
#include "script/QMCFactories.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"
#include "stage/QMCTransition.h"

namespace {

void SetBusy() {
    if (QMCMainFrame* f = QMCMainFrame::Get()) f->SetBusy();
}
void ClearBusy() {
    if (QMCMainFrame* f = QMCMainFrame::Get()) f->ClearBusy();
}

bool IsSlideEffect(std::int32_t effect) {
    return effect == kEffectSlideLeft || effect == kEffectSlideRight || effect == kEffectSlideDown ||
           effect == kEffectSlideUp;
}

QMCPanel* FindPanel(QMCPanelList& list, std::int32_t id) {
    for (QMCPanel* p = list.GetHead(); p != nullptr; p = list.GetNext(p)) {
        if (p->GetId() == id) return p;
    }
    return nullptr;
}

// Takes the panel out of the list without deleting it.
void Unlink(QMCPanelList& list, QMCPanel* panel) {
    const QMCFlag owns = list.GetOwnsObjects();
    list.SetOwnsObjects(0);
    list.QMCObList::Remove(panel);
    list.SetOwnsObjects(owns);
}

void EmptyWithoutDeleting(QMCPanelList& list) {
    const QMCFlag owns = list.GetOwnsObjects();
    list.SetOwnsObjects(0);
    list.QMCObList::RemoveAll();
    list.SetOwnsObjects(owns);
}

void CloseChildrenOfPanel(QMCPanel* panel, QMCFlag flag) {
    QMCFlag closed = 0;
    panel->CloseChildPages(closed, flag);
}

QMCPageTypeId PageTypeOfTemplate(std::int32_t templateId) {
    QMCPageTypeId type;
    if (QMCTemplateStore* store = PageTemplateStore()) {
        if (store->FindTemplate(templateId) != nullptr) store->GetPageType(type, templateId);
    }
    return type;
}

void AppendTransitionKeyword(QMCString& text, std::int32_t index) {
    if (const char* keyword = TransitionKeywordAt(index)) text = text + keyword;
}

}  // namespace

std::int32_t PageTransitionValue(std::int32_t index) {
    if (index < 0 || index >= kTransitionKeywordCount) return 0;
    return TransitionValueAt(index);
}

// ---- CHANGEPAGE ------------------------------------------------------------------------------

QMCChangePageAction::QMCChangePageAction() {
    m_TypeId = QMCActionTypeId(KwAct::CHANGEPAGE);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCChangePageAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    (void)owner;
    archive.ReadUInt32(m_PageId);
    archive.ReadInt32(m_Transition);
    return archive ? 1 : 0;
}

void QMCChangePageAction::WriteParameters(QMCOutArchive& archive) {
    archive.WriteUInt32(m_PageId);
    archive.WriteInt32(m_Transition);
}

std::int32_t QMCChangePageAction::GetParameterText(QMCString& text) {
    text = QMCString("m_PageName") + ", ";
    AppendTransitionKeyword(text, m_Transition);
    return 0;
}

std::int32_t QMCChangePageAction::SetParameterText(const QMCString& text) {
    (void)text;
    return 5;
}

void QMCChangePageAction::CopyFrom(const QMCChangePageAction& source) {
    if (&source == this) return;
    m_PageId = source.m_PageId;
    m_Transition = source.m_Transition;
}

QMCFlag QMCChangePageAction::SetTarget(const std::uint32_t& pageId, std::int32_t transition, std::int32_t) {
    m_PageId = pageId;
    m_Transition = transition;
    return 1;
}

QMCFlag QMCChangePageAction::SetTargetByEffect(const std::uint32_t& pageId, std::int32_t effect, std::int32_t) {
    m_PageId = pageId;
    m_Transition = TransitionIndexOf(effect);
    return 1;
}

QMCFlag QMCChangePageAction::Trigger() {
    // The sound-only entries play their navigation sound before the change
    // (through the media layer's sound hook; nothing without one).
    const std::int32_t effect = PageTransitionValue(m_Transition);
    if (QMCFramePages::AreEffectsSuppressed() == 0 && QMCFramePages::AreNavSoundsSuppressed() == 0 &&
        effect == kEffectSoundOnly && m_Transition >= 0) {
        if (QMCTransitionSoundHook hook = GetTransitionSoundHook()) {
            SetBusy();
            hook(TransitionKeywordAt(m_Transition), nullptr);
        }
    }
    return QMCAction::Trigger();
}

QMCFlag QMCChangePageAction::Execute() {
    QMCFramePages::ReleaseCaptureObject();
    const std::int32_t effect = PageTransitionValue(m_Transition);
    const bool suppressed = QMCFramePages::AreEffectsSuppressed() != 0;
    const char* transitionName = TransitionKeywordAt(m_Transition);
    PW_DEBUG(Pages, "change to page %u asked for (transition %s%s)", m_PageId,
             transitionName != nullptr ? transitionName : "none", suppressed ? ", effects suppressed" : "");
    SetBusy();

    // 3. The new page object.
    QMCPage* page = NewPageObject();
    if (page == nullptr) {
        PW_DEBUG(Pages, "page %u: no page object could be made", m_PageId);
        ClearBusy();
        return 0;
    }
    if (page->ReadDefinition(m_PageId) == 0) {
        PW_DEBUG(Pages, "page %u: definition unreadable", m_PageId);
        delete page;
        ClearBusy();
        return 0;
    }
    QMCTemplateStore* store = PageTemplateStore();
    QMCTemplateDef* newTemplate = store != nullptr ? store->FindTemplate(page->GetTemplateIdValue()) : nullptr;
    const QMCPageTypeId kind = newTemplate != nullptr ? newTemplate->m_PageType : QMCPageTypeId();
    if (newTemplate != nullptr)
        PW_DEBUG(Pages, "page %u: template %d found (%d panel definitions)", m_PageId,
                 static_cast<int>(newTemplate->m_TemplateId), static_cast<int>(newTemplate->m_PanelDefs.GetCount()));
    else
        PW_DEBUG(Pages, "page %u: template %d not in the store", m_PageId,
                 static_cast<int>(page->GetTemplateIdValue()));

    // 5. The window to reuse: the one open window of that page type, else
    // the active window.
    QMCPageWindow* window = nullptr;
    std::int32_t matches = 0;
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetPage() != nullptr && PageTypeOfTemplate(p->GetTemplateIdValue()) == kind) {
            ++matches;
            window = p;
        }
    }
    if (matches != 1) {
        window = QMCFramePages::GetActivePage();
        if (window == nullptr || window->GetPage() == nullptr) {
            PW_DEBUG(Pages, "page %u: no window of its type and no active page", m_PageId);
            delete page;
            ClearBusy();
            return 0;
        }
        if (PageTypeOfTemplate(window->GetTemplateIdValue()) != kind) {
            PW_DEBUG(Pages, "page %u: the active page is of another page type", m_PageId);
            delete page;
            OhNoItsAnError(kMsgTemplateNotFound, "");
            ClearBusy();
            return 0;
        }
    }
    QMCPage* oldPage = window->GetPage();
    const std::int32_t oldTemplateId = oldPage->GetTemplateIdValue();
    QMCSize oldSize;
    window->GetSize(oldSize);

    // 7. The page is already shown: only its child pages close.
    if (oldPage->GetPageId() == m_PageId) {
        PW_DEBUG(Pages, "page %u: already shown, only its child pages close", m_PageId);
        QMCPanelList& panels = oldPage->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) CloseChildrenOfPanel(p, 0);
        delete page;
        ClearBusy();
        return 1;
    }

    // 8.
    page->SetPageId(m_PageId);
    if (window->KeepsOwnPosition() != 0) {
        QMCPoint origin;
        window->GetOrigin(origin);
        page->SetOrigin(origin);
    }
    window->CloseChildPages(1);

    // 9. Pair the old panels with the new: an old panel of the same id goes
    // (kept aside for a slide from it when both have the same rectangle).
    QMCPanelList& old = oldPage->GetPanels();
    QMCPanelList fresh;  // N, not owning
    fresh.SetOwnsObjects(0);
    QMCPanelList slides;  // S, owning
    QMCPanelList& newPanels = page->GetPanels();
    for (QMCPanel* p = newPanels.GetHead(); p != nullptr; p = newPanels.GetNext(p)) {
        QMCPanel* o = old.IsEmpty() ? nullptr : FindPanel(old, p->GetId());
        if (o != nullptr) {
            CloseChildrenOfPanel(o, 1);
            if (!suppressed && IsSlideEffect(effect) && o->GetRect() == p->GetRect()) {
                Unlink(old, o);
                slides.AddTail(o);
            } else {
                old.RemovePanel(o);
            }
        }
        fresh.AddTail(p);
    }
    EmptyWithoutDeleting(newPanels);

    // 10. Another template: old panels it does not define go, template
    // panels with equal definitions stay, the others are built anew.
    const bool templateChanged = newTemplate == nullptr || oldTemplateId != newTemplate->m_TemplateId;
    if (templateChanged && newTemplate != nullptr) {
        std::vector<QMCPanel*> leaving;
        for (QMCPanel* o = old.GetHead(); o != nullptr; o = old.GetNext(o)) {
            if (newTemplate->FindPanelDef(o->GetId()) == nullptr) leaving.push_back(o);
        }
        for (QMCPanel* o : leaving) {
            CloseChildrenOfPanel(o, 1);
            old.RemovePanel(o);
        }
        QMCPanelDefList& defs = newTemplate->m_PanelDefs;
        for (QMCPanelDef* d = defs.GetHead(); d != nullptr; d = defs.GetNext(d)) {
            if (FindPanel(fresh, d->m_PanelId) != nullptr) continue;
            QMCPanel* o = FindPanel(old, d->m_PanelId);
            if (o != nullptr) {
                QMCPanelDef* oldDef = store->FindPanelDef(oldTemplateId, d->m_PanelId, 1);
                if (oldDef != nullptr && oldDef->IsEqual(*d) != 0) continue;
                CloseChildrenOfPanel(o, 1);
                old.RemovePanel(o);
            }
            QMCFramePages::BuildPanel(*d, fresh, page);
        }
    }

    // 11. Survivors first, then the new panels.
    while (QMCPanel* o = old.GetHead()) {
        Unlink(old, o);
        newPanels.AddTail(o);
    }
    QMCPage* previous = window->SetPage(page);
    delete previous;
    for (QMCPanel* p = fresh.GetHead(); p != nullptr; p = fresh.GetNext(p)) {
        p->BindPage(window);
        p->SetPageObject(page);
        newPanels.AddTail(p);
    }

    // 12. Create the new panels, all of them.
    QMCFlag created = 1;
    for (QMCPanel* p = fresh.GetHead(); p != nullptr; p = fresh.GetNext(p)) {
        if (p->Create() == 0) {
            PW_DEBUG(Pages, "page %u: panel %d not created", m_PageId, static_cast<int>(p->GetId()));
            created = 0;
        }
    }
    PW_DEBUG(Pages, "page %u: %d new panels created, %d kept from the page before", m_PageId,
             static_cast<int>(fresh.GetCount()), static_cast<int>(newPanels.GetCount() - fresh.GetCount()));
    if (created == 0) {
        EmptyWithoutDeleting(fresh);
        newPanels.RemoveAllPanels();
        QMCFramePages::RemovePage(window);
        ClearBusy();
        return 0;
    }

    // 13.
    QMCFramePages::SetCurrentPage(window);
    PW_DEBUG(Pages, "page %u: current page set", m_PageId);

    // 14. A new size or template moves and resizes the window.
    QMCSize newSize;
    window->GetSize(newSize);
    if (!(newSize == oldSize) || templateChanged) {
        plat::RECT placement{};
        window->GetPlacement(newSize, placement);
        const QMCPoint origin = page->GetOrigin();
        const std::int32_t x = placement.left + origin.x;
        const std::int32_t y = placement.top + origin.y;
        plat::HWND hwnd = window->GetHwnd();
        if (hwnd != nullptr && hwnd != QMCMainFrame::GetMainWindow()) {
            plat::RECT oldRect{};
            plat::GetWindowRect(hwnd, &oldRect);
            const std::int32_t width = newSize.width + (oldRect.right - oldRect.left) - oldSize.width;
            const std::int32_t height = newSize.height + (oldRect.bottom - oldRect.top) - oldSize.height;
            plat::MoveWindow(hwnd, x, y, width, height, 1);
            window->OnMove(hwnd);
        }
    }

    // 15. Draw the new panels with the transition.
    QMCFlag result = 1;
    for (QMCPanel* p = fresh.GetHead(); p != nullptr; p = fresh.GetNext(p)) {
        QMCPanel* from = FindPanel(slides, p->GetId());
        p->SetTransition(effect);
        p->SetPreviousPanel(from);
        const QMCFlag drawn = p->Draw(nullptr, nullptr, 1);
        p->SetPreviousPanel(nullptr);
        if (drawn == 0) {
            PW_DEBUG(Pages, "page %u: panel %d not drawn", m_PageId, static_cast<int>(p->GetId()));
            result = 0;
            break;
        }
        PW_DEBUG(Pages, "page %u: panel %d drawn with transition %s%s", m_PageId, static_cast<int>(p->GetId()),
                 transitionName != nullptr && !suppressed ? transitionName : "none",
                 from != nullptr ? " from the old panel" : "");
        if (from != nullptr) slides.RemovePanel(from);
    }
    slides.RemoveAllPanels();

    // 16. Retained pages become children of the first page; the page stack's
    // pages become children of this window.
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    QMCPageList& retained = QMCFramePages::GetRetainedPageList();
    while (QMCPageWindow* r = retained.GetHead()) {
        retained.RemovePage(r);
        if (first != nullptr && first->HasChild(r) == 0) first->AddChildPage(r);
    }
    if (window->IsRetained() == 0) {
        QMCPageStack& stack = QMCFramePages::GetPageStack();
        for (QMCPageWindow* y = stack.GetHead(); y != nullptr; y = stack.GetNext(y)) {
            if (y == window) continue;
            if (window->HasChild(y) == 0) window->AddChildPage(y);
            retained.RemovePage(y);
            if (first != nullptr && first != window) first->RemoveChildPage(y);
            QMCPageWindow* former = y->GetParentPage();
            if (former != nullptr && former != window && QMCFramePages::IsValidPage(former)) former->RemoveChildPage(y);
            y->Reparent(window);
        }
    }

    // 17. Open the new panels.
    if (result != 0) {
        for (QMCPanel* p = fresh.GetHead(); p != nullptr; p = fresh.GetNext(p)) {
            if (p->OnOpen() == 0) {
                PW_DEBUG(Pages, "page %u: panel %d refused to open", m_PageId, static_cast<int>(p->GetId()));
                result = 0;
                break;
            }
        }
    }

    // 18.
    EmptyWithoutDeleting(fresh);
    if (result == 0) newPanels.RemoveAllPanels();

    // 19.
    if (QMCNamedCursor* current = GetNamedCursorTable().GetCurrent()) {
        (void)current;
        GetNamedCursorTable().Restore();
    }
    window->ReleaseCapturePanel();
    ClearBusy();
    QMCFramePages::RefreshCursor();
    if (result != 0 && window == QMCFramePages::GetFirstPage()) RecordShownPage();
    PW_DEBUG(Pages, "page %u: change %s", m_PageId, result != 0 ? "done" : "failed");
    return result;
}

// ---- OPENPAGE ------------------------------------------------------------------------------

QMCOpenPageAction::QMCOpenPageAction() {
    m_TypeId = QMCActionTypeId(KwAct::OPENPAGE);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCOpenPageAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    (void)owner;
    archive.ReadUInt32(m_PageId);
    archive.ReadInt32(m_OpenTransition);
    return archive ? 1 : 0;
}

void QMCOpenPageAction::WriteParameters(QMCOutArchive& archive) {
    archive.WriteUInt32(m_PageId);
    archive.WriteInt32(m_OpenTransition);
}

std::int32_t QMCOpenPageAction::GetParameterText(QMCString& text) {
    text = QMCString("m_PageName") + ", ";
    QMCString name;
    std::int32_t value = 0;
    GetPopupTransition(m_OpenTransition, value, name);
    text = text + name;
    return 0;
}

std::int32_t QMCOpenPageAction::SetParameterText(const QMCString& text) {
    (void)text;
    return 5;
}

void QMCOpenPageAction::CopyFrom(const QMCOpenPageAction& source) {
    if (&source == this) return;
    m_PageId = source.m_PageId;
    m_OpenTransition = source.m_OpenTransition;
}

QMCFlag QMCOpenPageAction::SetTarget(const std::uint32_t& pageId, std::int32_t openTransition, std::int32_t) {
    m_PageId = pageId;
    m_OpenTransition = openTransition;
    return 1;
}

QMCFlag QMCOpenPageAction::Trigger() {
    if (IsActionTypeSuppressed(m_TypeId) != 0) return 1;
    QMCAction* made = CreateActionById(m_TypeId);
    if (made == nullptr) return 0;
    auto* copy = static_cast<QMCOpenPageAction*>(made);
    const QMCFlag set = copy->SetTarget(m_PageId, m_OpenTransition);
    if (set == 0) {
        DeleteAction(copy);
        return 0;
    }
    QueueActionCopy(copy, *this);
    return set;
}

QMCFlag QMCOpenPageAction::Execute() {
    SetBusy();
    if (QMCFramePages::OpenPage(m_PageId, m_OpenTransition, 1) == 0) ClearMessageList();
    return 1;
}

// ---- ClosePage -------------------------------------------------------------------------------

QMCClosePageAction::QMCClosePageAction() {
    m_TypeId = QMCActionTypeId(KwAct::ClosePage);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCClosePageAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    (void)owner;
    archive.ReadUInt32(m_PageId);
    return archive ? 1 : 0;
}

void QMCClosePageAction::WriteParameters(QMCOutArchive& archive) { archive.WriteUInt32(m_PageId); }

std::int32_t QMCClosePageAction::GetParameterText(QMCString& text) {
    text = QMCString("m_PageName");
    return 0;
}

std::int32_t QMCClosePageAction::SetParameterText(const QMCString& text) {
    (void)text;
    return 5;
}

void QMCClosePageAction::CopyFrom(const QMCClosePageAction& source) {
    if (&source == this) return;
    m_PageId = source.m_PageId;
}

QMCFlag QMCClosePageAction::SetPageId(const std::uint32_t& pageId) {
    m_PageId = pageId;
    return 1;
}

QMCFlag QMCClosePageAction::SetTarget(const std::uint32_t& pageId, std::int32_t) {
    m_PageId = pageId;
    return 1;
}

QMCFlag QMCClosePageAction::Trigger() {
    if (IsActionTypeSuppressed(m_TypeId) != 0) return 1;
    auto* copy = new (std::nothrow) QMCClosePageAction();
    if (copy == nullptr) return 0;
    copy->SetPageId(m_PageId);
    return QueueActionCopy(copy, *this);
}

QMCFlag QMCClosePageAction::Execute() {
    QMCPageWindow* window = QMCFramePages::FindPageById(m_PageId);
    if (window == nullptr) return 0;
    if (window == QMCFramePages::GetFirstPage()) return 1;
    // Its own children go with it (marked ones are retained).
    window->CloseChildPages(1);
    if (QMCPage* page = window->GetPage()) page->GetPanels().RemoveAllPanels();
    window->ClearMarked();
    QMCFramePages::GetRetainedPageList().RemovePage(window);
    QMCPageWindow* parent = window->GetParentPage();
    if (parent != nullptr && QMCFramePages::IsValidPage(parent) != 0) {
        parent->RemoveChildPage(window);
        QMCFramePages::SetCurrentPage(parent);
    } else {
        QMCFramePages::SetCurrentPage(QMCFramePages::GetFirstPage());
    }
    QMCFramePages::RemovePage(window);
    return 1;
}

// ---- small page actions --------------------------------------------------------------------

QMCFlag CloseChildPagesOf(QMCPageWindow* window) {
    if (window == nullptr) return 0;
    QMCObList& children = window->GetChildList();
    // Each pass closes the head child; a head that stays (its close failed)
    // ends the walk instead of looping for ever.
    QMCObject* last = nullptr;
    while (QMCObject* head = children.GetHead()) {
        if (head == last) break;
        last = head;
        auto* child = static_cast<QMCPageWindow*>(head);
        QMCClosePageAction close;
        close.SetTarget(child->GetPageId(), 0);
        if (close.Execute() == 0 || QMCFramePages::IsPageOpen(child) != 0) {
            // Not closable through its page id: take it out of the list.
            window->RemoveChildPage(child);
        }
    }
    return 1;
}

QMCCloseAllPopupsAction::QMCCloseAllPopupsAction() {
    m_TypeId = QMCActionTypeId(KwAct::CloseAllPopups);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCCloseAllPopupsAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    (void)archive;
    m_StoredOwner = owner;
    return 1;
}

QMCFlag QMCCloseAllPopupsAction::Execute() {
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    if (first == nullptr) return 0;
    return CloseChildPagesOf(first);
}

void QMCCloseAllPopupsAction::CopyFrom(const QMCCloseAllPopupsAction& source) {
    if (&source == this) return;
    m_StoredOwner = source.m_StoredOwner;
}

QMCCloseChildPagesAction::QMCCloseChildPagesAction() {
    m_TypeId = QMCActionTypeId(KwAct::CloseChildPages);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCCloseChildPagesAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    (void)archive;
    m_Owner = owner;
    return 1;
}

QMCFlag QMCCloseChildPagesAction::Execute() {
    if (m_Owner == nullptr) return 0;
    QMCPanel* panel = nullptr;
    const std::int32_t kind = m_Owner->GetKind();
    if (kind == kDisplayObjectKind) {
        panel = static_cast<QMCPanel*>(m_Owner->GetPanel());
    } else if (kind == kPanelKind) {
        panel = static_cast<QMCPanel*>(m_Owner);
    } else {
        return 0;
    }
    if (panel == nullptr || panel->GetPage() == nullptr) return 0;
    return CloseChildPagesOf(panel->GetPage());
}

void QMCCloseChildPagesAction::CopyFrom(const QMCCloseChildPagesAction& source) {
    if (&source == this) return;
    m_Owner = source.m_Owner;
}

QMCOpenAsChildOfPrevAction::QMCOpenAsChildOfPrevAction() { m_TypeId = QMCActionTypeId(KwAct::OpenAsChildOfPrev); }

QMCFlag QMCOpenAsChildOfPrevAction::Execute() {
    QMCPageList& open = QMCFramePages::GetPageList();
    QMCPageWindow* last = open.GetTail();
    QMCPageWindow* previous = last != nullptr ? open.GetPrev(last) : nullptr;
    if (previous == nullptr) return 0;
    QMCFramePages::SetCurrentPage(previous);
    QMCFramePages::SetActivePage(previous);
    return QMCOpenPageAction::Execute();
}

void RegisterPageActions() {
    RegisterActionClass(KwAct::CHANGEPAGE, MakeActionClass<QMCChangePageAction>());
    RegisterActionClass(KwAct::OPENPAGE, MakeActionClass<QMCOpenPageAction>());
    RegisterActionClass(KwAct::ClosePage, MakeActionClass<QMCClosePageAction>());
    RegisterActionClass(KwAct::CloseAllPopups, MakeActionClass<QMCCloseAllPopupsAction>());
    RegisterActionClass(KwAct::CloseChildPages, MakeActionClass<QMCCloseChildPagesAction>());
    RegisterActionClass(KwAct::CloseEnvelopeChildPages, MakeActionClass<QMCCloseEnvelopeChildPagesAction>());
    RegisterActionClass(KwAct::OpenAsChildOfPrev, MakeActionClass<QMCOpenAsChildOfPrevAction>());
}
