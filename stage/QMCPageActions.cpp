#include "stage/QMCPageActions.h"

#include <memory>
#include <new>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCMainFrame.h"
#include "app/QMCTitleStateService.h"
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

bool RectContains(const plat::RECT& outer, const plat::RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

bool RectsEqual(const plat::RECT& a, const plat::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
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

// A probe: a page whose template is missing simply matches no page type;
// the caller reports the miss when it matters.
QMCPageTypeId PageTypeOfTemplate(std::int32_t templateId) {
    QMCPageTypeId type;
    if (QMCTemplateStore* store = PageTemplateStore()) {
        if (const QMCTemplateDef* def = store->FindTemplate(templateId, 0)) type = def->m_PageType;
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

namespace {

// One CHANGEPAGE run: the new page object P replaces the page of a reused
// window W, sharing the panels both pages have. Each step is one member,
// numbered as the steps of the change; Run calls them in order. The busy
// state is held from construction until the change answers, and the new
// page object stays owned here until W takes it. The old panels that leave
// close (their close events fire) while W still shows the old page, so the
// old page's handlers hear of them; they are freed, with the old page
// object, only once the new panels are created: a new page that cannot be
// created closes W, or, in the first page's window, gives it its old page
// back, so the user stays on the page shown.
class PageChange {
public:
    PageChange(std::uint32_t pageId, std::int32_t transition);
    QMCFlag Run();

private:
    bool MakeNewPage();
    bool ChooseWindow();
    bool IsPageShown();
    void PrepareNewPage();
    void PairPanels();
    void FitNewTemplate();
    void Leave(QMCPanel* panel);
    void MovePanels();
    bool CreateNewPanels();
    QMCFlag CloseFailedWindow();
    void RestoreOldPage();
    void DropOldPanels();
    void PlaceWindow();
    void RepaintUncovered(const plat::RECT& screenRect);
    QMCFlag DrawNewPanels();
    void GatherChildPages();
    QMCFlag OpenNewPanels();
    QMCFlag Finish(QMCFlag result);

    const std::uint32_t m_PageId;
    const std::int32_t m_Effect;
    const bool m_Suppressed;
    const char* const m_TransitionName;
    QMCBusyScope m_Busy;
    std::unique_ptr<QMCPage> m_NewPage;   // P, until W takes it
    QMCPage* m_Page = nullptr;            // P
    QMCTemplateStore* m_Store = nullptr;
    QMCTemplateDef* m_NewTemplate = nullptr;
    QMCPageTypeId m_Kind;
    QMCPageWindow* m_Window = nullptr;    // W
    QMCPage* m_OldPage = nullptr;
    std::int32_t m_OldTemplateId = 0;
    QMCSize m_OldSize;
    bool m_TemplateChanged = false;
    QMCPanelList m_Fresh;   // N: the new panels, not owning
    QMCPanelList m_Slides;  // S: old panels kept to slide from, owning
    QMCPanelList m_Leaving;  // old panels closed, freed once the new ones are made, owning
    std::vector<QMCPanel*> m_OldOrder;  // the old page's panels as they were
    std::unique_ptr<QMCPage> m_PreviousPage;  // W's old page object, until then
};

PageChange::PageChange(std::uint32_t pageId, std::int32_t transition)
    : m_PageId(pageId),
      m_Effect(PageTransitionValue(transition)),
      m_Suppressed(QMCFramePages::AreEffectsSuppressed() != 0),
      m_TransitionName(TransitionKeywordAt(transition)) {
    m_Fresh.SetOwnsObjects(0);
    PW_DEBUG(Pages, "change to page %u asked for (transition %s%s)", m_PageId,
             m_TransitionName != nullptr ? m_TransitionName : "none", m_Suppressed ? ", effects suppressed" : "");
}

QMCFlag PageChange::Run() {
    if (!MakeNewPage() || !ChooseWindow()) return 0;
    if (IsPageShown()) return 1;
    PrepareNewPage();
    PairPanels();
    FitNewTemplate();
    MovePanels();
    if (!CreateNewPanels()) {
        // Taking the first page's window away would leave the main window
        // with no page at all, the title stuck on a picture nothing
        // answers: there the old page is shown again instead.
        if (m_Window == QMCFramePages::GetFirstPage()) {
            RestoreOldPage();
            return Finish(0);
        }
        return CloseFailedWindow();
    }
    DropOldPanels();
    // 13.
    QMCFramePages::SetCurrentPage(m_Window);
    PW_DEBUG(Pages, "page %u: current page set", m_PageId);
    PlaceWindow();
    QMCFlag result = DrawNewPanels();
    if (result != 0) QMCFramePages::TellPageShown(m_PageId, m_Window);
    GatherChildPages();
    if (result != 0) result = OpenNewPanels();
    return Finish(result);
}

// 3-4. The new page object reads its definition; its template gives the
// page type.
bool PageChange::MakeNewPage() {
    m_NewPage.reset(NewPageObject());
    if (m_NewPage == nullptr) {
        PW_DEBUG(Pages, "page %u: no page object could be made", m_PageId);
        return false;
    }
    m_Page = m_NewPage.get();
    if (m_Page->ReadDefinition(m_PageId) == 0) {
        PW_DEBUG(Pages, "page %u: definition unreadable", m_PageId);
        return false;
    }
    m_Store = PageTemplateStore();
    m_NewTemplate = m_Store != nullptr ? m_Store->FindTemplate(m_Page->GetTemplateIdValue()) : nullptr;
    m_Kind = m_NewTemplate != nullptr ? m_NewTemplate->m_PageType : QMCPageTypeId();
    if (m_NewTemplate != nullptr)
        PW_DEBUG(Pages, "page %u: template %d found (%d panel definitions)", m_PageId,
                 static_cast<int>(m_NewTemplate->m_TemplateId),
                 static_cast<int>(m_NewTemplate->m_PanelDefs.GetCount()));
    else
        PW_DEBUG(Pages, "page %u: template %d not in the store", m_PageId,
                 static_cast<int>(m_Page->GetTemplateIdValue()));
    return true;
}

// 5-6. The window to reuse: the one open window of that page type, else
// the active window; its page, template and size before the change.
bool PageChange::ChooseWindow() {
    std::int32_t matches = 0;
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetPage() != nullptr && PageTypeOfTemplate(p->GetTemplateIdValue()) == m_Kind) {
            ++matches;
            m_Window = p;
        }
    }
    if (matches != 1) {
        m_Window = QMCFramePages::GetActivePage();
        if (m_Window == nullptr || m_Window->GetPage() == nullptr) {
            PW_DEBUG(Pages, "page %u: no window of its type and no active page", m_PageId);
            return false;
        }
        if (PageTypeOfTemplate(m_Window->GetTemplateIdValue()) != m_Kind) {
            PW_DEBUG(Pages, "page %u: the active page is of another page type", m_PageId);
            OhNoItsAnError(kMsgTemplateNotFound, "");
            return false;
        }
    }
    m_OldPage = m_Window->GetPage();
    m_OldTemplateId = m_OldPage->GetTemplateIdValue();
    m_Window->GetSize(m_OldSize);
    return true;
}

// 7. The page is already shown: only its child pages close.
bool PageChange::IsPageShown() {
    if (m_OldPage->GetPageId() != m_PageId) return false;
    PW_DEBUG(Pages, "page %u: already shown, only its child pages close", m_PageId);
    QMCPanelList& panels = m_OldPage->GetPanels();
    for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) CloseChildrenOfPanel(p, 0);
    return true;
}

// 8. P takes the page id (and W's position when W keeps its own); W's
// child pages close.
void PageChange::PrepareNewPage() {
    m_Page->SetPageId(m_PageId);
    if (m_Window->KeepsOwnPosition() != 0) {
        QMCPoint origin;
        m_Window->GetOrigin(origin);
        m_Page->SetOrigin(origin);
    }
    m_Window->CloseChildPages(1);
}

// 9. Pair the old panels with the new: an old panel of the same id goes
// (kept aside for a slide from it when both have the same rectangle).
void PageChange::PairPanels() {
    QMCPanelList& old = m_OldPage->GetPanels();
    QMCPanelList& newPanels = m_Page->GetPanels();
    for (QMCPanel* o = old.GetHead(); o != nullptr; o = old.GetNext(o)) m_OldOrder.push_back(o);
    const bool slide = !m_Suppressed && IsSlideEffect(m_Effect);
    for (QMCPanel* p = newPanels.GetHead(); p != nullptr; p = newPanels.GetNext(p)) {
        QMCPanel* o = old.IsEmpty() ? nullptr : FindPanel(old, p->GetId());
        if (o != nullptr) {
            CloseChildrenOfPanel(o, 1);
            Unlink(old, o);
            if (slide && o->GetRect() == p->GetRect()) {
                m_Slides.AddTail(o);
            } else {
                Leave(o);
            }
        }
        m_Fresh.AddTail(p);
    }
    EmptyWithoutDeleting(newPanels);
}

// 10. Another template: old panels it does not define go, template panels
// with equal definitions stay, the others are built anew.
void PageChange::FitNewTemplate() {
    m_TemplateChanged = m_NewTemplate == nullptr || m_OldTemplateId != m_NewTemplate->m_TemplateId;
    if (!m_TemplateChanged || m_NewTemplate == nullptr) return;
    QMCPanelList& old = m_OldPage->GetPanels();
    std::vector<QMCPanel*> leaving;
    for (QMCPanel* o = old.GetHead(); o != nullptr; o = old.GetNext(o)) {
        if (m_NewTemplate->FindPanelDef(o->GetId()) == nullptr) leaving.push_back(o);
    }
    for (QMCPanel* o : leaving) {
        CloseChildrenOfPanel(o, 1);
        Unlink(old, o);
        Leave(o);
    }
    QMCPanelDefList& defs = m_NewTemplate->m_PanelDefs;
    for (QMCPanelDef* d = defs.GetHead(); d != nullptr; d = defs.GetNext(d)) {
        if (FindPanel(m_Fresh, d->m_PanelId) != nullptr) continue;
        QMCPanel* o = FindPanel(old, d->m_PanelId);
        if (o != nullptr) {
            QMCPanelDef* oldDef = m_Store->FindPanelDef(m_OldTemplateId, d->m_PanelId, 1);
            if (oldDef != nullptr && oldDef->IsEqual(*d) != 0) continue;
            CloseChildrenOfPanel(o, 1);
            Unlink(old, o);
            Leave(o);
        }
        // One that cannot be had is left out: the page is shown without it.
        if (QMCFramePages::BuildPanel(*d, m_Fresh, m_Page, 0) == 0)
            PW_DEBUG(Pages, "page %u: template panel %d left out", m_PageId, static_cast<int>(d->m_PanelId));
    }
}

// 9-10. An old panel that goes closes now, while W still shows the old
// page: its close events reach the old page's and template's handlers and
// the sprites of the page it closes from. Closing it only after W took the
// new page ran the new page's handlers for it instead. Freeing it waits
// until the new page stands, in case W must show the old page again.
void PageChange::Leave(QMCPanel* panel) {
    panel->Close();
    m_Leaving.AddTail(panel);
}

// 11. Survivors first, then the new panels; W takes P and the old page
// object goes.
void PageChange::MovePanels() {
    QMCPanelList& old = m_OldPage->GetPanels();
    QMCPanelList& newPanels = m_Page->GetPanels();
    while (QMCPanel* o = old.GetHead()) {
        Unlink(old, o);
        newPanels.AddTail(o);
    }
    m_PreviousPage.reset(m_Window->SetPage(m_NewPage.release()));
    m_OldPage = nullptr;
    for (QMCPanel* p = m_Fresh.GetHead(); p != nullptr; p = m_Fresh.GetNext(p)) {
        p->BindPage(m_Window);
        p->SetPageObject(m_Page);
        newPanels.AddTail(p);
    }
}

// 12. Create the new panels, all of them even after a failure; the user is
// told once why the page cannot be set up.
bool PageChange::CreateNewPanels() {
    bool created = true;
    const QMCPageStep step(m_Page);
    for (QMCPanel* p = m_Fresh.GetHead(); p != nullptr; p = m_Fresh.GetNext(p)) {
        if (p->Create() == 0) {
            PW_DEBUG(Pages, "page %u: panel %d not created", m_PageId, static_cast<int>(p->GetId()));
            created = false;
        }
    }
    if (!created) {
        step.SetUpFailed(m_PageId);
    } else {
        PW_DEBUG(Pages, "page %u: %d new panels created, %d kept from the page before", m_PageId,
                 static_cast<int>(m_Fresh.GetCount()),
                 static_cast<int>(m_Page->GetPanels().GetCount() - m_Fresh.GetCount()));
    }
    return created;
}

// 12. A new page that could not be created in a window of its own: its
// panels go and so does W.
QMCFlag PageChange::CloseFailedWindow() {
    EmptyWithoutDeleting(m_Fresh);
    m_Page->GetPanels().RemoveAllPanels();
    m_Slides.RemoveAllPanels();
    DropOldPanels();
    PW_DEBUG(Pages, "page %u: not created, its window closes", m_PageId);
    QMCFramePages::RemovePage(m_Window);
    m_Window = nullptr;
    m_Page = nullptr;
    m_Busy.End();
    return 0;
}

// A new page that could not be created: its panels go, and W shows its old
// page again with every old panel in its place. W's child pages stay
// closed.
void PageChange::RestoreOldPage() {
    QMCPanelList& newPanels = m_Page->GetPanels();
    for (QMCPanel* o : m_OldOrder) {
        if (newPanels.FindNode(o) != nullptr) Unlink(newPanels, o);
    }
    EmptyWithoutDeleting(m_Fresh);
    newPanels.RemoveAllPanels();
    EmptyWithoutDeleting(m_Slides);
    EmptyWithoutDeleting(m_Leaving);
    QMCPage* old = m_PreviousPage.get();
    QMCPanelList& oldPanels = old->GetPanels();
    EmptyWithoutDeleting(oldPanels);
    for (QMCPanel* o : m_OldOrder) {
        // Those that closed for the change are shown, and can close, again.
        o->Reopen();
        oldPanels.AddTail(o);
    }
    m_NewPage.reset(m_Window->SetPage(m_PreviousPage.release()));
    m_OldPage = old;
    // Whatever was painted of the new page while its pictures were asked
    // for is painted over.
    if (plat::HWND hwnd = m_Window->GetHwnd()) plat::InvalidateRect(hwnd, nullptr, 0);
    PW_DEBUG(Pages, "page %u: not created, page %u shown again", m_PageId, old->GetPageId());
}

// The new page stands: the old page object and the old panels that left go.
void PageChange::DropOldPanels() {
    m_PreviousPage.reset();
    m_Leaving.RemoveAllPanels();
    m_OldOrder.clear();
}

// 14. A new size or template moves and resizes the window. The first
// page's window (the main window for a base page) stands on its own old
// place, so it keeps its place and size and is only told that it moved.
void PageChange::PlaceWindow() {
    QMCSize newSize;
    m_Window->GetSize(newSize);
    if (newSize == m_OldSize && !m_TemplateChanged) return;
    plat::RECT placement{};
    m_Window->GetPlacement(newSize, placement);
    const QMCPoint origin = m_Page->GetOrigin();
    const std::int32_t x = placement.left + origin.x;
    const std::int32_t y = placement.top + origin.y;
    plat::HWND hwnd = m_Window->GetHwnd();
    if (hwnd == nullptr) return;
    plat::RECT oldRect{};
    plat::GetWindowRect(hwnd, &oldRect);
    const std::int32_t width = newSize.width + (oldRect.right - oldRect.left) - m_OldSize.width;
    const std::int32_t height = newSize.height + (oldRect.bottom - oldRect.top) - m_OldSize.height;
    // A window that stands inside the first page and keeps no inset moves
    // without a full repaint: only the part of its old place it no longer
    // covers is painted again, by every open page, from its own panels.
    plat::RECT firstRect{};
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    if (first != nullptr && first->GetHwnd() != nullptr) plat::GetWindowRect(first->GetHwnd(), &firstRect);
    if (!RectContains(firstRect, oldRect) || m_Window->GetTopInset() > 0) {
        plat::MoveWindow(hwnd, x, y, width, height, 1);
    } else {
        if (!RectsEqual(firstRect, oldRect)) plat::MoveWindow(hwnd, x, y, width, height, 0);
        plat::RECT nowRect{};
        plat::GetWindowRect(hwnd, &nowRect);
        if (!RectContains(nowRect, oldRect)) RepaintUncovered(oldRect);
    }
    m_Window->OnMove(hwnd);
}

// Every open page window paints the given screen area from its panels and
// then counts its whole client area as painted.
void PageChange::RepaintUncovered(const plat::RECT& screenRect) {
    QMCPageList& open = QMCFramePages::GetPageList();
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        plat::HWND h = p->GetHwnd();
        if (h == nullptr) continue;
        plat::POINT corners[2] = {{screenRect.left, screenRect.top}, {screenRect.right, screenRect.bottom}};
        plat::ScreenToClient(h, &corners[0]);
        plat::ScreenToClient(h, &corners[1]);
        const QMCRect area(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        if (p->PaintRect(nullptr, area, 1) == 0)
            PW_DEBUG(Pages, "page %u: a page window could not repaint the uncovered area", m_PageId);
        plat::ValidateRect(h, nullptr);
    }
}

// 15. Draw the new panels with the transition, each sliding from the old
// panel of its id when one was kept; the kept panels go after.
QMCFlag PageChange::DrawNewPanels() {
    QMCFlag result = 1;
    for (QMCPanel* p = m_Fresh.GetHead(); p != nullptr; p = m_Fresh.GetNext(p)) {
        QMCPanel* from = FindPanel(m_Slides, p->GetId());
        p->SetTransition(m_Effect);
        p->SetPreviousPanel(from);
        const QMCFlag drawn = p->Draw(nullptr, nullptr, 1);
        p->SetPreviousPanel(nullptr);
        if (drawn == 0) {
            PW_DEBUG(Pages, "page %u: panel %d not drawn", m_PageId, static_cast<int>(p->GetId()));
            result = 0;
            break;
        }
        PW_DEBUG(Pages, "page %u: panel %d drawn with transition %s%s", m_PageId, static_cast<int>(p->GetId()),
                 m_TransitionName != nullptr && !m_Suppressed ? m_TransitionName : "none",
                 from != nullptr ? " from the old panel" : "");
        if (from != nullptr) m_Slides.RemovePanel(from);
    }
    m_Slides.RemoveAllPanels();
    return result;
}

// 16. Retained pages become children of the first page; the page stack's
// pages become children of W.
void PageChange::GatherChildPages() {
    QMCPageWindow* first = QMCFramePages::GetFirstPage();
    QMCPageList& retained = QMCFramePages::GetRetainedPageList();
    while (QMCPageWindow* r = retained.GetHead()) {
        retained.RemovePage(r);
        if (first != nullptr && first->HasChild(r) == 0) first->AddChildPage(r);
    }
    if (m_Window->IsRetained() == 0) m_Window->AdoptPageStack();
}

// 17. Open the new panels; the first refusal ends the walk.
QMCFlag PageChange::OpenNewPanels() {
    for (QMCPanel* p = m_Fresh.GetHead(); p != nullptr; p = m_Fresh.GetNext(p)) {
        if (p->OnOpen() == 0) {
            PW_DEBUG(Pages, "page %u: panel %d refused to open", m_PageId, static_cast<int>(p->GetId()));
            return 0;
        }
    }
    return 1;
}

// 18-19. A failed change loses P's panels; the cursor, W's capture and the
// busy state are restored either way. (The page history learns of the
// change from the end of the action, through its watchers.)
QMCFlag PageChange::Finish(QMCFlag result) {
    EmptyWithoutDeleting(m_Fresh);
    if (result == 0) m_Page->GetPanels().RemoveAllPanels();
    if (QMCNamedCursor* current = GetNamedCursorTable().GetCurrent()) {
        (void)current;
        GetNamedCursorTable().Restore();
    }
    m_Window->ReleaseCapturePanel();
    m_Busy.End();
    QMCFramePages::RefreshCursor();
    PW_DEBUG(Pages, "page %u: change %s", m_PageId, result != 0 ? "done" : "failed");
    return result;
}

}  // namespace

QMCFlag QMCChangePageAction::Execute() {
    // 1-2. The mouse capture goes; the change holds the busy state.
    QMCFramePages::ReleaseCaptureObject();
    PageChange change(m_PageId, m_Transition);
    return change.Run();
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
    auto* copy = new (std::nothrow) QMCClosePageAction();
    if (copy == nullptr) return 0;
    copy->SetPageId(m_PageId);
    return QueueActionCopy(copy, *this);
}

QMCFlag QMCClosePageAction::Execute() {
    QMCPageWindow* window = QMCFramePages::FindPageById(m_PageId);
    if (window == nullptr) return 0;
    if (window == QMCFramePages::GetFirstPage()) return 1;
    // Its own children go with it (marked ones are retained). Left open,
    // they would lose their windows with this one yet stay among the open
    // pages, so that opening them again would find them open and show
    // nothing.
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
        const QMCFlag closed = close.Execute();
        // Fault mended: a pop-up's closing zoom runs the messages that wait
        // meanwhile, and the program's closing among them closes this page
        // too; its freed child list was then read. The walk ends with it.
        if (QMCFramePages::IsValidPage(window) == 0) break;
        if (closed == 0 || QMCFramePages::IsPageOpen(child) != 0) {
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

QMCFadeToPageAction::QMCFadeToPageAction() {
    m_TypeId = QMCActionTypeId(KwAct::FadeToPage);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCFadeToPageAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    m_Owner = owner;
    archive.ReadUInt32(m_PageId);
    return 1;
}

QMCFlag QMCFadeToPageAction::Execute() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    QMCObject* state = frame != nullptr ? frame->GetAppState() : nullptr;
    if (state == nullptr || TitleState().FadeToPage(*state, m_PageId) == 0)
        PW_DEBUG(Pages, "fade to page %u: no change", m_PageId);
    return 1;
}

void QMCFadeToPageAction::CopyFrom(const QMCFadeToPageAction& source) {
    QMCAction::CopyFrom(source);
    m_PageId = source.m_PageId;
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
    RegisterActionClass(KwAct::FadeToPage, MakeActionClass<QMCFadeToPageAction>());
}
