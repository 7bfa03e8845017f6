// Installation of the page layer into the hook tables of the layers below
// it, and registration of the page classes, the page object and the page
// actions.
#include <new>
#include <string>
#include <vector>

#include "app/QMCCursorTable.h"
#include "app/QMCEventTarget.h"
#include "app/QMCKeyMessage.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMainWindowProc.h"
#include "app/QMCPageData.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCPageHistory.h"
#include "graphics/QMCCanvas.h"
#include "platform/windows.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptServices.h"
#include "script/QMCTemplateStore.h"
#include "stage/QMCBasePage.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCFramedPage.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageActions.h"
#include "stage/QMCPanel.h"

namespace {

// Passes the pointer through only when the frame pages know it as a page; an unknown or closed
// page yields null, which the methods below treat as nothing to do or as 0.
QMCPageWindow* AsPage(QMCPageWindow* page) { return QMCFramePages::IsValidPage(page) != 0 ? page : nullptr; }

// The kind is checked before the cast, so only page-window targets reach IsValidPage.
QMCPageWindow* AsPageTarget(QMCEventTarget* target) {
    if (target == nullptr || target->GetKind() != kPageWindowKind) return nullptr;
    return AsPage(static_cast<QMCPageWindow*>(target));
}

// The pages, panels and objects as the script interpreter finds them.
class StageScriptTargets final : public QMCScriptStageService {
public:
    QMCPageWindow* FindPageWindow(std::int32_t pageId) override {
        // The signed id is reinterpreted as unsigned, so -1 is looked up as 4294967295.
        return QMCFramePages::FindPageById(static_cast<std::uint32_t>(pageId));
    }
    QMCPageWindow* AsPageWindow(QMCEventTarget* target) override { return AsPageTarget(target); }
    QMCPageWindow* GetPanelPageWindow(QMCEventTarget* panel) override {
        // Only a panel target has a page window; any other kind, or null, yields null.
        return panel != nullptr && panel->GetKind() == kPanelKind ? static_cast<QMCPanel*>(panel)->GetPage() : nullptr;
    }
    QMCEventTarget* FindPanel(QMCPageWindow* window, std::int32_t panelId) override {
        QMCPageWindow* w = AsPage(window);
        return w != nullptr ? w->FindPanelById(panelId) : nullptr;
    }
    QMCEventTarget* FindObject(QMCEventTarget* panel, std::int32_t objectId) override {
        if (panel == nullptr || panel->GetKind() != kPanelKind) return nullptr;
        return static_cast<QMCPanel*>(panel)->FindObjectById(objectId);
    }
    std::int32_t GetPageId(QMCPageWindow* window) override {
        QMCPageWindow* w = AsPage(window);
        // 0 stands both for an unknown page and for a page whose id is 0.
        return w != nullptr ? static_cast<std::int32_t>(w->GetPageId()) : 0;
    }
    std::int32_t GetPanelId(QMCEventTarget* panel) override {
        return panel != nullptr && panel->GetKind() == kPanelKind ? static_cast<QMCPanel*>(panel)->GetId() : 0;
    }

    QMCFlag IsTargetOpen(QMCEventTarget* target) override {
        // Fault mended: the target asked about may be an action's owner freed
        // with its page (a copy queued or an animation playing when the page
        // changed), and asking it its kind read the freed object. Its address
        // is looked for among what is open first; only a target found there
        // is asked.
        if (target == nullptr || QMCFramePages::HoldsTarget(target) == 0) return 0;
        // Each kind is checked against its own open list; kinds other than these three answer 0.
        switch (target->GetKind()) {
            case kDisplayObjectKind:
                return QMCFramePages::IsObjectOpen(static_cast<QMCDisplayObject*>(target));
            case kPanelKind:
                return QMCFramePages::IsPanelOpen(static_cast<QMCPanel*>(target));
            case kPageWindowKind:
                return QMCFramePages::IsPageOpen(static_cast<QMCPageWindow*>(target));
            default:
                return 0;
        }
    }
    QMCFlag IsTargetHeld(const QMCEventTarget* target) override { return QMCFramePages::HoldsTarget(target); }
    // Another kind of target than a panel (an object's owner that sits on
    // no panel) searches every open page.
    QMCReceiver* FindNamedObject(QMCEventTarget* panel, std::int32_t nameIndex) override {
        // Matches an object's key against the name index and returns the first match in list
        // order.
        auto inPanel = [nameIndex](QMCPanel* p) -> QMCDisplayObject* {
            QMCDisplayObjectList& objects = p->GetObjectList();
            for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
                if (o->GetKey() == nameIndex) return o;
            }
            return nullptr;
        };
        // A panel target is searched alone; any other target, null included, searches the panels
        // of every open page in page then panel order, and the first match wins.
        if (QMCPanel* p = AsPanel(panel)) return inPanel(p);
        QMCPageList& open = QMCFramePages::GetPageList();
        for (QMCPageWindow* w = open.GetHead(); w != nullptr; w = open.GetNext(w)) {
            if (w->GetPage() == nullptr) continue;
            QMCPanelList& panels = w->GetPage()->GetPanels();
            for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
                if (QMCDisplayObject* o = inPanel(p)) return o;
            }
        }
        return nullptr;
    }
    QMCFlag FindBitmapRect(QMCEventTarget* panel, std::int32_t objectId, QMCRect& rect) override {
        QMCPanel* p = AsPanel(panel);
        if (p == nullptr) return 0;
        QMCDisplayObjectList& objects = p->GetObjectList();
        for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
            // Objects of a disabled type are passed over even when their id matches; the first
            // Bitmap with the id supplies the rect.
            if (IsObjectTypeDisabled(o->GetTypeId()) != 0) continue;
            if (o->GetTypeId() == QMCObjectTypeId(KwObj::Bitmap) && o->GetId() == objectId) {
                rect = o->GetRect();
                return 1;
            }
        }
        return 0;
    }
    QMCFlag RemapPanelArea(QMCEventTarget* panel, const QMCRect& area, const std::uint16_t* table) override {
        QMCPanel* p = AsPanel(panel);
        if (p == nullptr || table == nullptr) return 0;
        QMCCanvas* canvas = p->GetCanvas();
        if (canvas == nullptr) return 0;
        // The canvas is released whatever the remap returns; a missing panel, table or canvas
        // yields 0 and the area is not touched.
        const QMCFlag done = canvas->RemapColours(area, table);
        p->ReleaseCanvas(canvas);
        return done;
    }

private:
    static QMCPanel* AsPanel(QMCEventTarget* target) {
        return target != nullptr && target->GetKind() == kPanelKind ? static_cast<QMCPanel*>(target) : nullptr;
    }
};

// Why the page data's `pageId` names no page: an id past its last block, a
// block no page was written to, or the block of a template's panel. Empty
// when it names a page.
std::string WhyNoPage(const QMCPageData& data, QMCTemplateStore& store, std::uint32_t pageId) {
    // The checks run in order, and the first that applies names the reason: with 12 blocks, page
    // id 12 gives "has no block (the file has 12)".
    const std::int32_t blocks = data.GetBlockCount();
    if (pageId >= static_cast<std::uint32_t>(blocks))
        return "has no block (the file has " + std::to_string(blocks) + ")";
    // A block whose offset is not below the data region's size holds no page data.
    if (data.GetBlockOffset(static_cast<std::int32_t>(pageId)) >= data.GetDataRegionSize())
        return "names a block no page was written to";
    std::int32_t templateId = 0;
    if (const QMCPanelDef* panel = store.FindPanelBlock(pageId, &templateId))
        return "names the block of panel " + std::to_string(panel->m_PanelId) + " of template " +
               std::to_string(templateId) + ", not a page";
    return {};
}

// The page windows as the main window procedure and the main frame see them.
class StagePageWindows final : public QMCPageWindowService {
public:
    QMCFlag OpenStartPage(QMCMainFrame& frame) override {
        QMCTemplateStore* store = PageTemplateStore();
        if (store == nullptr) return 0;
        // The frame's start index is set on the store before the start page id is read, so the id
        // follows the chosen start entry; with no store the start-up returns 0.
        store->SetCurrentStartIndex(frame.GetStartIndex());
        const std::uint32_t id = store->GetStartPageId();
        // Fault mended: a start page that names no page ended the start-up
        // without a word of why; the page data is named with what is wrong.
        if (const QMCPageData* data = QMCPageData::GetCurrent()) {
            // Without current page data the id is not checked and goes straight to OpenPage.
            const std::string why = WhyNoPage(*data, *store, id);
            if (!why.empty()) {
                data->ReportNoStartPage(id, why);
                return 0;
            }
        }
        return QMCFramePages::OpenPage(id, 0, 0);
    }
    QMCPageWindow* FindByWindow(plat::HWND window) override { return QMCFramePages::FindPageByWindow(window); }
    std::vector<QMCPageWindow*> OpenPages() override {
        // A snapshot of the open pages, so a caller can walk it while pages open or close.
        std::vector<QMCPageWindow*> pages;
        QMCPageList& open = QMCFramePages::GetPageList();
        for (QMCPageWindow* p = open.GetHead(); p != nullptr; p = open.GetNext(p)) pages.push_back(p);
        return pages;
    }
    QMCFlag IsOpen(QMCPageWindow* page) override { return QMCFramePages::IsPageOpen(page); }
    plat::HWND GetWindow(QMCPageWindow* page) override {
        QMCPageWindow* w = AsPage(page);
        return w != nullptr ? w->GetHwnd() : nullptr;
    }
    void Redraw(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) {
            w->Redraw();
        } else {
            // For an unknown page the main window still gets an empty BeginPaint and EndPaint
            // pair, which validates its update region.
            plat::PAINTSTRUCT ps;
            plat::HWND main = QMCMainFrame::GetMainWindow();
            plat::BeginPaint(main, &ps);
            plat::EndPaint(main, &ps);
        }
    }
    QMCFlag Key(QMCPageWindow* page, QMCKeyMessage& key) override {
        // Keys go to the capture page when one is set and still open; otherwise to the given page,
        // and 0 when neither is valid.
        QMCPageWindow* w = QMCFramePages::GetCaptureObject();
        if (w == nullptr || !QMCFramePages::IsPageOpen(w)) w = AsPage(page);
        if (w == nullptr) return 0;
        return w->OnKey(key);
    }
    void Mouse(QMCPageWindow* page, plat::UINT message, std::int32_t x, std::int32_t y) override {
        QMCPageWindow* w = AsPage(page);
        QMCPageWindow* capture = QMCFramePages::GetCaptureObject();
        // An open capture page takes every mouse message except a double-click, which stays with
        // the page it was sent to.
        if (capture != nullptr && QMCFramePages::IsPageOpen(capture) && message != plat::WM_LBUTTONDBLCLK) w = capture;
        if (w == nullptr) return;
        // The coordinates are narrowed to 16 bits, so an x of 70000 arrives as 4464.
        const QMCPoint point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        switch (message) {
            case plat::WM_LBUTTONDOWN:
                w->OnLButtonDown(point);
                break;
            case plat::WM_LBUTTONUP:
                w->OnLButtonUp(point);
                break;
            case plat::WM_LBUTTONDBLCLK:
                w->OnLButtonDblClk(point);
                break;
            case plat::WM_MOUSEMOVE:
                w->OnMouseMove(point);
                break;
            default:
                break;
        }
    }
    plat::LRESULT HitTest(QMCPageWindow* page, std::int32_t x, std::int32_t y) override {
        QMCPageWindow* w = AsPage(page);
        return w != nullptr ? w->NcHitTest(QMCPoint(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))) : 0;
    }
    void ResetRollOver(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) w->ResetRollOver();
    }
    void MouseEnter(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) w->OnMouseEnter();
    }
    QMCFlag CanActivate(QMCPageWindow* page) override {
        QMCPageWindow* w = AsPage(page);
        return w != nullptr ? w->CanActivate() : 0;
    }
    QMCFlag AcceptsActivation(QMCPageWindow* page, std::int32_t x, std::int32_t y) override {
        QMCPageWindow* w = AsPage(page);
        return w != nullptr ? w->AcceptsActivation(QMCPoint(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)))
                            : 0;
    }
    void ActivationChanged(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) w->OnActivationChanged();
    }
    void MakeCurrent(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) QMCFramePages::SetCurrentPage(w);
    }
    // Asks each panel of the page to close its child pages; the result is 1 when any panel reports
    // one closed, 0 for an invalid page or one with no page object.
    QMCFlag CloseChildPages(QMCPageWindow* page, QMCFlag flag) override {
        QMCPageWindow* w = AsPage(page);
        if (w == nullptr || w->GetPage() == nullptr) return 0;
        QMCFlag closedAny = 0;
        QMCPanelList& panels = w->GetPage()->GetPanels();
        for (QMCPanel* p = panels.GetHead(); p != nullptr; p = panels.GetNext(p)) {
            QMCFlag closed = 0;
            p->CloseChildPages(closed, flag);
            if (closed != 0) closedAny = 1;
        }
        return closedAny;
    }
    void BeginDrag(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) w->OnBeginDrag();
    }
    std::int32_t DragInset(QMCPageWindow* page) override {
        QMCPageWindow* w = AsPage(page);
        QMCTemplateStore* store = PageTemplateStore();
        if (w == nullptr || w->GetPage() == nullptr || store == nullptr) return 0;
        // The inset is the template's edge value; 0 when the page, its page object, the store or
        // the template is missing.
        const QMCTemplateDef* definition = store->FindTemplate(w->GetTemplateIdValue());
        return definition != nullptr ? definition->m_EdgeValue : 0;
    }
    void ClearMarked(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) w->ClearMarked();
    }
    void Move(QMCPageWindow* page, plat::HWND movedWindow) override {
        if (QMCPageWindow* w = AsPage(page)) w->OnMove(movedWindow);
    }
    void Close(QMCPageWindow* page, QMCFlag isMainWindow) override {
        QMCPageWindow* w = AsPage(page);
        if (w == nullptr) return;
        if (isMainWindow != 0) {
            // The title's on_close handlers hear of it first; a handler may
            // veto the closing, which keeps the program running once. Only
            // the main window can be kept open so.
            w->FireEvent(static_cast<std::int16_t>(g_Evt_on_close.GetValue()), 0);
            // A handler may have closed the page itself; then nothing more is done.
            if (!QMCFramePages::IsPageOpen(w)) return;
            if (w->GetCloseVeto() != 0) {
                // The veto is cleared as it is honoured, so the next close goes ahead unless a
                // handler vetoes again.
                w->SetCloseVeto(0);
                return;
            }
            // The title ends: every page closes before the main window goes.
            QMCFramePages::CloseAllPages();
            plat::DestroyWindow(QMCMainFrame::GetMainWindow());
            return;
        }
        // A page other than the main window clears its marks before ClosePageWindow.
        w->ClearMarked();
        ClosePageWindow(w);
    }
    void OpenPosted(plat::LPARAM value) override {
        // The posted value is the page window's address; it is checked against the open pages
        // first, so a page closed since the post is ignored and busy stays set.
        QMCPageWindow* w = AsPage(reinterpret_cast<QMCPageWindow*>(value));
        if (w == nullptr) return;
        w->Open();
        if (QMCMainFrame* f = QMCMainFrame::Get()) f->ClearBusy();
    }
    void ReleaseCapture(QMCPageWindow* page) override {
        if (QMCPageWindow* w = AsPage(page)) w->ReleaseCapturePanel();
    }
    void RefreshCursor() override { QMCFramePages::RefreshCursor(); }
    std::uint32_t FirstPageId() override {
        QMCPageWindow* first = QMCFramePages::GetFirstPage();
        return first != nullptr ? first->GetPageId() : 0;
    }
    void GoToPage(std::uint32_t pageId, std::int32_t transition) override {
        QMCFramePages::GoToPage(pageId, transition);
    }
    QMCEventTarget* CurrentOpenPage() override {
        QMCPageWindow* page = QMCFramePages::GetCurrentPage();
        // The current page counts only while it is still open.
        return page != nullptr && QMCFramePages::IsPageOpen(page) != 0 ? page : nullptr;
    }
    QMCString CurrentPageDirectory() override {
        QMCPageWindow* page = QMCFramePages::GetCurrentPage();
        QMCString name;
        // The name stays empty when there is no current page.
        if (page != nullptr) page->GetPageName(name);
        return name;
    }
};

void RegisterPageClasses() {
    RegisterPageClass(KwPage::BASE_PAGE, []() -> QMCPageWindow* { return new (std::nothrow) QMCBasePage(); });
    RegisterPageClass(KwPage::CHILD_PAGE, []() -> QMCPageWindow* { return new (std::nothrow) QMCChildPage(); });
    // All three popup keywords build the same popup page class.
    for (const std::int32_t popup : {KwPage::POPUP_PAGE, KwPage::TRANSPOPUP_PAGE, KwPage::SPECIAL_POPUP_PAGE}) {
        RegisterPageClass(popup, []() -> QMCPageWindow* { return new (std::nothrow) QMCPopupPage(); });
    }
    // The title registers its own page object class; the plain one until then.
    QMCPage* probe = NewPageObject();
    if (probe == nullptr) {
        RegisterPageObjectClass([]() -> QMCPage* { return new (std::nothrow) QMCPage(); });
    } else {
        delete probe;
    }
}

}  // namespace

// One function-local static service, built on the first call and shared by every caller.
QMCPageWindowService& GetStagePageWindows() {
    static StagePageWindows service;
    return service;
}

QMCScriptStageService& GetStageScriptTargets() {
    static StageScriptTargets service;
    return service;
}

void InstallStagePages() {
    // The page classes are registered before the page actions.
    RegisterPageClasses();
    RegisterPageActions();
}
