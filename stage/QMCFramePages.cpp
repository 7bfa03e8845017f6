#include "stage/QMCFramePages.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCEventTarget.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "app/QMCPageHistory.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCMemoryGuard.h"
#include "graphics/QMCCanvas.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "platform/windows.h"
#include "platform/wm.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCBasePage.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPanel.h"

using plat::debug::Channel;

namespace {

// The program-wide page state behind every QMCFramePages call.
struct PageState {
    QMCPageList* open = nullptr;
    QMCPageList* retained = nullptr;
    QMCPageStack* stack = nullptr;
    // Used while there is no main frame (tests).
    QMCPageWindow* current = nullptr;
    // As with current, these serve only while there is no main frame.
    QMCPageWindow* savedCurrent = nullptr;
    QMCPageWindow* active = nullptr;
    QMCPageWindow* savedActive = nullptr;
    QMCPageWindow* capture = nullptr;
    // Set through SetPageState, which also clears or restores the template store's work values.
    QMCFlag pageState = 0;
    QMCFlag closingPages = 0;
    // These suppression flags are only stored and read here; nothing in this file acts on them.
    QMCFlag effectsSuppressed = 0;
    QMCFlag navSoundsSuppressed = 0;
    // Objects that stand in for another on a panel they are not listed in.
    std::vector<QMCDisplayObject*> standIns;
};

PageState& S() {
    // Allocated once and kept for the run: the page windows it holds are
    // closed by the main window's close, not by static destruction.
    static PageState* state = [] {
        auto* s = new PageState;
        s->open = new QMCPageList;
        s->retained = new QMCPageList;
        // With ownership off, emptying the retained list in CloseAllPages leaves its pages
        // undeleted.
        s->retained->SetOwnsObjects(0);
        s->stack = new QMCPageStack;
        return s;
    }();
    return *state;
}

// Each slot returns a reference that callers assign through. With a main frame, the frame's member
// is the one changed and the PageState copy stays untouched.
QMCPageWindow*& CurrentSlot() {
    QMCMainFrame* f = QMCMainFrame::Get();
    return f != nullptr ? f->m_CurrentPage : S().current;
}
QMCPageWindow*& SavedCurrentSlot() {
    QMCMainFrame* f = QMCMainFrame::Get();
    return f != nullptr ? f->m_SavedCurrentPage : S().savedCurrent;
}
QMCPageWindow*& ActiveSlot() {
    QMCMainFrame* f = QMCMainFrame::Get();
    return f != nullptr ? f->m_ActivePage : S().active;
}
QMCPageWindow*& SavedActiveSlot() {
    QMCMainFrame* f = QMCMainFrame::Get();
    return f != nullptr ? f->m_SavedActivePage : S().savedActive;
}
QMCPageWindow*& CaptureSlot() {
    QMCMainFrame* f = QMCMainFrame::Get();
    return f != nullptr ? f->m_CaptureObject : S().capture;
}

// A page window only when it is in the open list.
QMCPageWindow* AsOpenPage(QMCPageWindow* object) {
    // Only the pointer is compared, never read through, so a pointer to a page that is no longer
    // open yields null without being dereferenced.
    if (object == nullptr) return nullptr;
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p == object) return p;
    }
    return nullptr;
}

void EndBusy() {
    // Clears the frame's busy state when there is a frame; without one it does nothing.
    if (QMCMainFrame* f = QMCMainFrame::Get()) f->ClearBusy();
}

}  // namespace

QMCTemplateStore* PageTemplateStore() { return GetCurrentTemplateStore(); }

// Pushes the current page onto the recording history. It skips this when no history is recording,
// or when the front page's template keeps it out; a front page without a page or without a
// template store is still recorded.
void RecordShownPage() {
    QMCPageHistory* history = QMCPageHistory::GetRecording();
    if (history == nullptr) return;
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    QMCTemplateStore* store = PageTemplateStore();
    if (front != nullptr && front->GetPage() != nullptr && store != nullptr) {
        const QMCTemplateDef* def = store->FindTemplate(front->GetPage()->GetTemplateIdValue(), 0);
        if (def != nullptr && def->KeepsOutOfHistory()) {
            PW_DEBUG(Pages, "page %u: its template keeps it out of the history", front->GetPageId());
            return;
        }
    }
    history->PushCurrentPage();
}

// ---- lists ---------------------------------------------------------------------------------

QMCPageList& QMCFramePages::GetPageList() { return *S().open; }
QMCPageList& QMCFramePages::GetRetainedPageList() { return *S().retained; }
QMCPageStack& QMCFramePages::GetPageStack() { return *S().stack; }
std::int32_t QMCFramePages::GetPageCount() { return S().open->GetCount(); }
QMCPageWindow* QMCFramePages::GetFirstPage() { return S().open->GetHead(); }
QMCPageWindow* QMCFramePages::GetLastPage() { return S().open->GetTail(); }

// A null page is refused with 0 instead of being added.
QMCFlag QMCFramePages::AddPage(QMCPageWindow* page) { return page != nullptr ? S().open->AddTail(page) : 0; }

QMCFlag QMCFramePages::RemovePage(QMCPageWindow* page) { return S().open->RemovePage(page); }

// Windows that hold no page are skipped before their id is read.
QMCPageWindow* QMCFramePages::FindPageById(std::uint32_t pageId) {
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetPage() != nullptr && p->GetPageId() == pageId) return p;
    }
    return nullptr;
}

QMCPageWindow* QMCFramePages::FindPageByWindow(plat::HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetHwnd() == hwnd) return p;
    }
    return nullptr;
}

QMCPageWindow* QMCFramePages::GetTopPage() {
    QMCPageWindow* first = GetFirstPage();
    if (first == nullptr) return nullptr;
    // The page whose window is on top inside the first page's window; a
    // window on top that is no open page's (a control, a dialog's child)
    // gives no page.
    const plat::HWND top = plat::GetTopWindow(first->GetHwnd());
    // With no child window inside it, the first page itself is the top.
    if (top == nullptr) return first;
    return FindPageByWindow(top);
}

QMCFlag QMCFramePages::IsPageOpen(QMCPageWindow* page) { return AsOpenPage(page) != nullptr ? 1 : 0; }

QMCFlag QMCFramePages::IsValidPage(QMCPageWindow* page) {
    if (page == nullptr) return 0;
    return IsPageOpen(page);
}

// Searches every open page's panel list, so a panel of a page that has closed is not found.
QMCFlag QMCFramePages::IsPanelOpen(QMCPanel* panel) {
    if (panel == nullptr) return 0;
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetPage() != nullptr && p->GetPage()->GetPanels().FindNode(panel) != nullptr) return 1;
    }
    return 0;
}

QMCFlag QMCFramePages::IsObjectOpen(QMCDisplayObject* object) {
    if (object == nullptr) return 0;
    // A stand-in is known alive while it is registered: open with its panel.
    const std::vector<QMCDisplayObject*>& standIns = S().standIns;
    if (std::find(standIns.begin(), standIns.end(), object) != standIns.end()) {
        return IsPanelOpen(object->GetOwnerPanel());
    }
    QMCPageList& open = *S().open;
    // Otherwise the object counts as open only when it sits in the object list of some panel of an
    // open page; an object listed nowhere gives 0.
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetPage() == nullptr) continue;
        QMCPanelList& panels = p->GetPage()->GetPanels();
        for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
            if (panel->GetObjectList().FindNode(object) != nullptr) return 1;
        }
    }
    return 0;
}

QMCFlag QMCFramePages::HoldsTarget(const QMCEventTarget* target) {
    if (target == nullptr) return 0;
    for (const QMCDisplayObject* standIn : S().standIns) {
        if (static_cast<const QMCEventTarget*>(standIn) == target) return 1;
    }
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (static_cast<const QMCEventTarget*>(p) == target) return 1;
        QMCPage* page = p->GetPage();
        if (page == nullptr) continue;
        if (static_cast<const QMCEventTarget*>(page) == target) return 1;
        QMCPanelList& panels = page->GetPanels();
        for (QMCPanel* panel = panels.GetHead(); panel != nullptr; panel = panels.GetNext(panel)) {
            if (static_cast<const QMCEventTarget*>(panel) == target) return 1;
            QMCDisplayObjectList& objects = panel->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                if (static_cast<const QMCEventTarget*>(o) == target) return 1;
            }
        }
    }
    return 0;
}

// Duplicates are kept, so adding an object twice stores it twice, and RemoveStandIn then drops
// every copy at once.
void QMCFramePages::AddStandIn(QMCDisplayObject* object) {
    if (object != nullptr) S().standIns.push_back(object);
}

void QMCFramePages::RemoveStandIn(QMCDisplayObject* object) {
    std::vector<QMCDisplayObject*>& standIns = S().standIns;
    standIns.erase(std::remove(standIns.begin(), standIns.end(), object), standIns.end());
}

void QMCFramePages::CloseAllPages() {
    // Children first (the tail), so that no closing page hands children on.
    QMCPageList& open = *S().open;
    while (QMCPageWindow* p = open.GetTail()) {
        // The page's mark is cleared before it is taken out of the list.
        p->ClearMarked();
        // If the list refuses to remove its tail, the loop stops instead of trying the same page
        // forever.
        if (open.RemovePage(p) == 0) break;
    }
    // The base class's RemoveAll is named explicitly, which bypasses any RemoveAll the derived
    // list types define.
    S().retained->QMCObList::RemoveAll();
    S().stack->QMCObList::RemoveAll();
}

// ---- current and active pages -------------------------------------------------------------

QMCPageWindow* QMCFramePages::GetCurrentPage() { return CurrentSlot(); }

// With exactly one page open, setting a current page first calls SetPageState(0), which restores
// the template store's work values. The previous current page is returned.
QMCPageWindow* QMCFramePages::SetCurrentPage(QMCPageWindow* page) {
    if (GetPageCount() == 1) SetPageState(0);
    QMCPageWindow* previous = GetCurrentPage();
    CurrentSlot() = page;
    return previous;
}

void QMCFramePages::SaveCurrentPage(QMCPageWindow* page) { SavedCurrentSlot() = page; }
QMCPageWindow* QMCFramePages::GetSavedCurrentPage() { return SavedCurrentSlot(); }

// A saved page that has closed since is dropped instead of restored, and the current page is left
// as it was.
void QMCFramePages::RestoreCurrentPage() {
    QMCPageWindow* saved = GetSavedCurrentPage();
    if (saved != nullptr && IsPageOpen(saved)) {
        SetCurrentPage(saved);
    } else {
        SavedCurrentSlot() = nullptr;
    }
}

QMCPageWindow* QMCFramePages::GetActivePage() { return ActiveSlot(); }

QMCPageWindow* QMCFramePages::SetActivePage(QMCPageWindow* page) {
    QMCPageWindow* previous = GetActivePage();
    ActiveSlot() = page;
    return previous;
}

void QMCFramePages::SaveActivePage(QMCPageWindow* page) { SavedActiveSlot() = page; }
QMCPageWindow* QMCFramePages::GetSavedActivePage() { return SavedActiveSlot(); }

// Works like RestoreCurrentPage, but for the active page.
void QMCFramePages::RestoreActivePage() {
    QMCPageWindow* saved = GetSavedActivePage();
    if (saved != nullptr && IsPageOpen(saved)) {
        SetActivePage(saved);
    } else {
        SavedActiveSlot() = nullptr;
    }
}

// ---- flags --------------------------------------------------------------------------------

QMCFlag QMCFramePages::GetPageState() { return S().pageState; }

// A non-zero state clears the store's work values and zero restores them; without a store, only
// the flag changes.
void QMCFramePages::SetPageState(QMCFlag state) {
    S().pageState = state;
    if (QMCTemplateStore* store = PageTemplateStore()) {
        if (state != 0) {
            store->ClearWorkValues();
        } else {
            store->RestoreWorkValues();
        }
    }
}

QMCFlag QMCFramePages::IsClosingPages() { return S().closingPages; }
void QMCFramePages::SetClosingPages() { S().closingPages = 1; }
void QMCFramePages::ClearClosingPages() { S().closingPages = 0; }

// Asks each open page to update its child-page flags; OpenPageWindow calls this after a new window
// has joined its parent.
void QMCFramePages::UpdateChildPageFlags() {
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) p->UpdateChildPageFlags();
}

std::int32_t QMCFramePages::GetCaptionHeight() {
    QMCPageWindow* first = GetFirstPage();
    if (first == nullptr || first->GetHwnd() == nullptr) return 0;
    // WS_CAPTION is the border and dialog-frame bits together, and the test needs both, so a
    // window with only a border reports no caption height.
    const auto style = static_cast<plat::DWORD>(plat::GetWindowLongA(first->GetHwnd(), plat::GWL_STYLE));
    return (style & plat::WS_CAPTION) == plat::WS_CAPTION ? plat::GetSystemMetrics(plat::SM_CYCAPTION) : 0;
}

QMCFlag QMCFramePages::AreEffectsSuppressed() { return S().effectsSuppressed; }
void QMCFramePages::SuppressEffects() { S().effectsSuppressed = 1; }
void QMCFramePages::AllowEffects() { S().effectsSuppressed = 0; }
QMCFlag QMCFramePages::AreNavSoundsSuppressed() { return S().navSoundsSuppressed; }
void QMCFramePages::SetNavSoundsSuppressed(QMCFlag on) { S().navSoundsSuppressed = on; }

// ---- opening pages ----------------------------------------------------------------------------

QMCPanel* CreatePanelById(QMCPanelTypeId id) {
    // Reports the missing panel type with its numeric id and still returns null, so callers must
    // check the result.
    QMCPanel* panel = CreatePanel(id);
    if (panel == nullptr) OhNoItsAnError(kMsgNoPanelId, static_cast<int>(id.GetValue()));
    return panel;
}

QMCPanel* CreatePanelByName(const QMCBaseString& keyword) {
    // Compares the keyword with each panel keyword in id order and makes the first match; a
    // keyword matching none is reported and gives null.
    for (std::int32_t i = 0; i < KwPanel::Count; ++i) {
        const char* name = GetPanelKeyword(QMCPanelTypeId(i));
        if (name != nullptr && keyword.IsEqual(QMCBaseString(name))) return CreatePanel(QMCPanelTypeId(i));
    }
    OhNoItsAnError(kMsgNoPanelName, keyword.GetData());
    return nullptr;
}

// Makes the window class chosen by the page's type; an unknown type is reported and gives null.
QMCPageWindow* QMCFramePages::CreatePageById(QMCPage* page) {
    if (page == nullptr) return nullptr;
    QMCPageWindow* window = CreatePage(page->GetPageType());
    if (window == nullptr) OhNoItsAnError(kMsgWeirdPageType, static_cast<int>(page->GetPageType().GetValue()));
    return window;
}

// Makes one panel from a template's panel definition and appends it to list. With m_ValueFlag
// zero, the panel initialises itself from its id. Otherwise m_Value names a block in the loaded
// page data, which must exist and start with a readable panel type id before the panel reads the
// rest. Each failure is logged through Fail, and the unique_ptr frees a panel that was made but
// did not read.
QMCFlag QMCFramePages::BuildPanel(QMCPanelDef& definition, QMCPanelList& list, QMCPage* page, QMCFlag refusesPage) {
    const int id = static_cast<int>(definition.m_PanelId);
    std::unique_ptr<QMCPanel> panel;
    QMCFlag read = 0;
    if (definition.m_ValueFlag == 0) {
        panel.reset(CreatePanelById(definition.m_PanelType));
        if (panel == nullptr) return plat::debug::Fail(Channel::Pages, "panel %d: no panel of its type", id);
        read = panel->InitFromDefinition(definition.m_PanelId, page);
    } else {
        QMCMainFrame* frame = QMCMainFrame::Get();
        QMCPageData* data = QMCPageData::GetCurrent();
        // A page-data definition needs loaded page data and, when a frame exists, the frame's
        // page-data mode switched on.
        if ((frame != nullptr && frame->m_PageDataMode == 0) || data == nullptr)
            return plat::debug::Fail(Channel::Pages, "panel %d: its definition is in page data, none is loaded", id);
        // The block is used as a signed 32-bit index, so a value above 0x7FFFFFFF, which would
        // turn negative, is refused.
        if (definition.m_Value > 0x7FFFFFFFu)
            return plat::debug::Fail(Channel::Pages, "panel %d: page data block %u out of range", id,
                                     definition.m_Value);
        const auto block = static_cast<std::int32_t>(definition.m_Value);
        const std::uint32_t pageId = page != nullptr ? page->GetPageId() : 0;
        QMCArchive* archive = data->SeekPageData(block);
        if (archive == nullptr) {
            data->ReportDamagedPanelBlock(block, pageId);
            return plat::debug::Fail(Channel::Pages, "panel %d: page data block missing", id);
        }
        std::int16_t leading = 0;
        // The leading type id is read only to confirm the block is there; its value is never
        // compared with the definition's type.
        archive->ReadPanelTypeId(leading);
        // This tests the archive's state after the read, so a block cut short is reported as
        // damaged.
        if (!*archive) {
            data->ReportDamagedPanelBlock(block, pageId);
            return plat::debug::Fail(Channel::Pages, "panel %d: page data block cut short", id);
        }
        panel.reset(CreatePanelById(definition.m_PanelType));
        if (panel == nullptr) return plat::debug::Fail(Channel::Pages, "panel %d: no panel of its type", id);
        // The panel's block is the page's data as much as its own record:
        // one that does not read is told as the page's own would be.
        const QMCPageStep step(page);
        read = panel->ReadDefinition(*archive, page);
        // ReadFailed is passed whether the archive itself failed and whether the page refuses to
        // open; it decides whether the damage callback runs.
        if (read == 0) {
            step.ReadFailed(
                !*archive, [block, pageId](QMCPageData& pages) { pages.ReportDamagedPanelBlock(block, pageId); },
                refusesPage != 0);
        }
    }
    if (read == 0) return plat::debug::Fail(Channel::Pages, "panel %d: definition unreadable", id);
    PW_DEBUG(Pages, "panel %d built", id);
    // The panel is appended only after a successful read, so the list never holds a half-read
    // panel.
    list.AddTail(panel.release());
    return 1;
}

// Builds each template panel the page lacks, then makes and binds the window. The window joins the
// open list before Create, because the check after Create uses that list to tell whether the
// window was closed meanwhile.
QMCFlag QMCFramePages::OpenPageWindow(std::unique_ptr<QMCPage> page) {
    if (page == nullptr) return 0;
    QMCTemplateStore* store = PageTemplateStore();
    QMCTemplateDef* def = store != nullptr ? store->FindTemplate(page->GetTemplateIdValue()) : nullptr;
    if (def != nullptr) {
        for (QMCPanelDef* d = def->m_PanelDefs.GetHead(); d != nullptr; d = def->m_PanelDefs.GetNext(d)) {
            // Panels already on the page, matched by id, are kept and not built again.
            if (page->FindPanelById(d->m_PanelId) != nullptr) continue;
            // One panel that fails stops the open; the page is freed by its unique_ptr and no
            // window is made.
            if (BuildPanel(*d, page->GetPanels(), page.get()) == 0) return 0;
        }
    } else {
        PW_DEBUG(Pages, "page %u: template %d not in the store", page->GetPageId(),
                 static_cast<int>(page->GetTemplateIdValue()));
    }
    std::unique_ptr<QMCPageWindow> made(CreatePageById(page.get()));
    if (made == nullptr) {
        PW_DEBUG(Pages, "page %u: no window for its page type", page->GetPageId());
        return 0;
    }
    if (made->BindPage(page.get()) == 0) {
        PW_DEBUG(Pages, "page %u: the window did not take the page", page->GetPageId());
        return 0;
    }
    // The window owns the page only once BindPage has succeeded, so the page is released here and
    // not before; on a failed bind, both are freed by their unique_ptrs.
    static_cast<void>(page.release());  // the window's now
    QMCPageWindow* window = made.release();  // the open list's from here
    AddPage(window);
    QMCPageWindow* prev = GetCurrentPage();
    // The first page opened becomes current; later ones leave the current page as it is and take
    // it as their parent.
    if (prev == nullptr) SetCurrentPage(window);
    // The active slot is filled only when it is empty and the window can be activated.
    if (GetActivePage() == nullptr && window->CanActivate() != 0) SetActivePage(window);
    // prev equals window only when the current slot already held it, so a page is never made its
    // own parent.
    const bool hasPrev = prev != nullptr && prev != window;
    if (hasPrev) window->SetParentPage(prev);
    const QMCFlag created = window->Create();
    // Fault mended: making the window runs the messages that wait (a
    // pop-up's opening zoom), and what they ran (the program's closing) may
    // have closed the page being made; the freed page was then read. A page
    // closed meanwhile has failed to open, and nothing of it is touched.
    if (IsValidPage(window) == 0) {
        PW_DEBUG(Pages, "a page was closed while its window was being made");
        // The window is left as it is and not even removed here.
        EndBusy();
        return 0;
    }
    if (created == 0) {
        PW_DEBUG(Pages, "page %u: window not created", window->GetPageId());
        // The failed window is detached from its parent, and the previous page becomes current
        // again, and active too if nothing is active.
        window->SetParentPage(nullptr);
        if (hasPrev) {
            SetCurrentPage(prev);
            if (GetActivePage() == nullptr && prev->CanActivate() != 0) SetActivePage(prev);
        }
        // A panel that could not be made has been told of (a missing or bad
        // picture is named by its loader, a refused value by the page's
        // set-up): a later page simply does not open, and the user stays
        // where they were. The first page, without which the title cannot
        // start, and a window the system would not make end with the memory
        // message.
        const bool quiet = window->PanelsFailed() != 0 && window != GetFirstPage();
        RemovePage(window);
        EndBusy();
        if (!quiet) LowMemoryHandler();
        return 0;
    }
    // Only after a successful create is the window recorded as the previous page's child and, if
    // retained, pushed on the stack.
    if (hasPrev) prev->AddChildPage(window);
    if (window->IsRetained() != 0) S().stack->AddTail(window);
    UpdateChildPageFlags();
    // Every page shown in the first window is recorded as it opens, the start
    // page too (the history's rule of a push on every page open, not only at
    // the end of a page change), so that going back can return to the first
    // page; the record a page change adds at its end then finds it newest.
    if (window == GetFirstPage()) RecordShownPage();
    PW_DEBUG(Pages, "page %u: window open with %d panels%s", window->GetPageId(),
             window->GetPage() != nullptr ? static_cast<int>(window->GetPage()->GetPanels().GetCount()) : 0,
             GetCurrentPage() == window ? ", current page set" : "");
    return 1;
}

namespace {
QMCFramePages::PageShownWatch g_PageShownWatch = nullptr;
}  // namespace

// A test hook: TellPageShown calls a non-null watch with the page id and the window, and null
// turns it off.
void QMCFramePages::SetPageShownWatchForTest(PageShownWatch watch) { g_PageShownWatch = watch; }

void QMCFramePages::TellPageShown(std::uint32_t pageId, QMCPageWindow* window) {
    if (g_PageShownWatch != nullptr) g_PageShownWatch(pageId, window);
}

// With reuse set, a page already open under the id counts as success and no new window is made. A
// capture held by an object without kStyleOwnCapture is released before the page loads. A
// single-instance template that already has a page open also returns 1.
QMCFlag QMCFramePages::OpenPage(std::uint32_t pageId, std::int32_t argument, QMCFlag reuse) {
    PW_DEBUG(Pages, "open page %u asked for", pageId);
    if (reuse != 0 && FindPageById(pageId) != nullptr) {
        PW_DEBUG(Pages, "page %u: already open", pageId);
        EndBusy();
        return 1;
    }
    if (QMCPageWindow* capture = GetCaptureObject()) {
        QMCPanel* panel = capture->GetCapturePanel();
        QMCDisplayObject* object = panel != nullptr ? panel->GetCaptureObject() : nullptr;
        if (object != nullptr && object->TestStyleFlags(kStyleOwnCapture) == 0) ReleaseCaptureObject();
    }
    // The loaded page stays owned here until OpenPageWindow takes it over.
    std::unique_ptr<QMCPage> page(NewPageObject());
    if (page == nullptr) return plat::debug::Fail(Channel::Pages, "page %u: no page object could be made", pageId);
    if (page->Load(pageId) == 0) {
        PW_DEBUG(Pages, "page %u: definition unreadable", pageId);
        EndBusy();
        return 0;
    }
    QMCTemplateStore* store = PageTemplateStore();
    // Only a probe for the single-instance flag: OpenPageWindow reports a
    // missing template.
    QMCTemplateDef* def = store != nullptr ? store->FindTemplate(page->GetTemplateIdValue(), 0) : nullptr;
    if (def != nullptr)
        PW_DEBUG(Pages, "page %u: template %d found (%d panel definitions)", pageId,
                 static_cast<int>(def->m_TemplateId), static_cast<int>(def->m_PanelDefs.GetCount()));
    if (def != nullptr && def->m_SingleInstance != 0) {
        QMCPageList& open = *S().open;
        for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
            // Only template ids are compared, so any open page of the same template counts,
            // whatever its page id.
            if (p->GetPage() != nullptr && p->GetTemplateIdValue() == page->GetTemplateIdValue()) {
                PW_DEBUG(Pages, "page %u: its single-instance template is already open", pageId);
                EndBusy();
                return 1;
            }
        }
    }
    page->SetOpenArgument(argument);
    // The busy state is ended on every failed window open.
    if (OpenPageWindow(std::move(page)) == 0) {
        EndBusy();
        return 0;
    }
    return 1;
}

// Loads the page only to learn its type, frees it, then triggers an action. A base page is changed
// to, with the transition as its effect; any other type is opened with an open-page action.
void QMCFramePages::GoToPage(std::uint32_t pageId, std::int32_t transition) {
    std::unique_ptr<QMCPage> probe(NewPageObject());
    if (probe == nullptr) return;
    // A page that does not load ends the busy state and does nothing else.
    if (probe->Load(pageId) == 0) {
        probe.reset();
        EndBusy();
        return;
    }
    const QMCPageTypeId type = probe->GetPageType();
    probe.reset();
    if (type == QMCPageTypeId(KwPage::BASE_PAGE)) {
        QMCChangePageAction action;
        action.SetTargetByEffect(pageId, transition);
        action.Trigger();
    } else {
        QMCOpenPageAction action;
        action.SetTarget(pageId, transition);
        action.Trigger();
    }
}

// ---- capture and cursor ---------------------------------------------------------------------

QMCPageWindow* QMCFramePages::GetCaptureObject() { return CaptureSlot(); }

void QMCFramePages::SetCaptureObject(QMCPageWindow* page) { CaptureSlot() = page; }

void QMCFramePages::ReleaseCaptureObject() {
    plat::ReleaseCapture();
    // The panel's capture is released only when the capture page is still open, checked by
    // pointer; the slot is cleared either way.
    if (QMCPageWindow* page = AsOpenPage(CaptureSlot())) page->ReleaseCapturePanel();
    CaptureSlot() = nullptr;
}

// While the frame is busy the cursor is left alone and 1 is returned. A null or empty name returns
// 0 with no change, and so does a select.
std::int32_t QMCFramePages::SetCursorByName(const char* name) {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && frame->IsBusy()) return 1;
    if (name == nullptr || name[0] == '\0') return 0;
    GetNamedCursorTable().Select(name);
    return 0;
}

// The point is in the client coordinates of whatever window is under the cursor, not of a page;
// with no window there, it stays in screen coordinates.
QMCPoint QMCFramePages::GetCursorPoint() {
    plat::POINT p{0, 0};
    plat::GetCursorPos(&p);
    if (plat::HWND under = plat::WindowFromPoint(p)) plat::ScreenToClient(under, &p);
    return QMCPoint(p.x, p.y);
}

void QMCFramePages::RefreshCursor() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && frame->IsBusy()) return;
    plat::POINT screen{0, 0};
    plat::GetCursorPos(&screen);
    plat::HWND under = plat::WindowFromPoint(screen);
    if (under == nullptr) return;
    // Matching pages are gathered first, because OnMouseMove can open or close pages and so change
    // the list being walked; each page is checked for being open again before its call.
    std::vector<QMCPageWindow*> pages;
    QMCPageList& open = *S().open;
    for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) {
        if (p->GetHwnd() == under) pages.push_back(p);
    }
    for (QMCPageWindow* p : pages) {
        if (!IsPageOpen(p)) continue;
        plat::POINT client = screen;
        plat::ScreenToClient(under, &client);
        p->OnMouseMove(QMCPoint(client.x, client.y));
    }
}

void QMCFramePages::Reset() {
    CloseAllPages();
    PageState& s = S();
    // The slots are cleared twice: once through the slot functions, which reach the main frame's
    // members when there is a frame, and once directly in PageState, so both copies end up null.
    CurrentSlot() = SavedCurrentSlot() = ActiveSlot() = SavedActiveSlot() = CaptureSlot() = nullptr;
    s.current = s.savedCurrent = s.active = s.savedActive = s.capture = nullptr;
    s.pageState = s.closingPages = s.effectsSuppressed = s.navSoundsSuppressed = 0;
}
