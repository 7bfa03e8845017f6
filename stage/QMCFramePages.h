// The main frame's page bookkeeping: the open page windows (owning), the
// retained pages and the page stack, the current and active pages, the
// capture page window, the opening of page windows from the page data and
// the cursor catching up with the page under it. The frame's own fields
// (current, active and capture objects, busy word) live in QMCMainFrame;
// the lists of page windows live here, beside the page-window classes.
//
// InstallStagePages installs the page layer into the hook tables of the
// layers below (event road, actions, panels, main window procedure,
// start-up) and registers the page classes and page actions.
#pragma once

#include <cstdint>
#include <memory>

#include "core/QMCGeometry.h"
#include "core/QMCObject.h"
#include "platform/win_types.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCPageWindow.h"

class QMCDisplayObject;
class QMCMainFrame;
class QMCPage;
class QMCPanel;
class QMCPanelDef;
class QMCPanelList;
class QMCTemplateStore;

enum : std::int32_t {
    kMsgNoPanelName = 1047,      // "Panel name %s does not exist"
    kMsgNoPanelId = 1048,        // "Cannot find panel id %d "
};

class QMCFramePages {
public:
    // ---- lists -------------------------------------------------------------
    static QMCPageList& GetPageList();
    static QMCPageList& GetRetainedPageList();
    static QMCPageStack& GetPageStack();
    static std::int32_t GetPageCount();
    static QMCPageWindow* GetFirstPage();
    static QMCPageWindow* GetLastPage();
    static QMCFlag AddPage(QMCPageWindow* page);
    static QMCFlag RemovePage(QMCPageWindow* page);
    static QMCPageWindow* FindPageById(std::uint32_t pageId);
    static QMCPageWindow* FindPageByWindow(plat::HWND hwnd);
    // The open page whose window is on top inside the first page's window;
    // the first page when that window has no child, null when the child on
    // top is no open page's.
    static QMCPageWindow* GetTopPage();
    static QMCFlag IsPageOpen(QMCPageWindow* page);
    static QMCFlag IsValidPage(QMCPageWindow* page);
    static QMCFlag IsPanelOpen(QMCPanel* panel);
    // Listed on an open page's panel, or a registered stand-in whose panel is
    // open.
    static QMCFlag IsObjectOpen(QMCDisplayObject* object);
    // Whether the event target is an open page window, its page, one of its
    // panels or their objects, or a stand-in: found by its address alone,
    // so that a target freed since is never read.
    static QMCFlag HoldsTarget(const QMCEventTarget* target);
    // An object that acts for another on a panel without being in its list
    // (it is open while its panel is); removed before it is deleted.
    static void AddStandIn(QMCDisplayObject* object);
    static void RemoveStandIn(QMCDisplayObject* object);
    // Closes every open page (shut-down).
    static void CloseAllPages();

    // ---- current and active pages -----------------------------------------
    static QMCPageWindow* GetCurrentPage();
    static QMCPageWindow* SetCurrentPage(QMCPageWindow* page);
    static void SaveCurrentPage(QMCPageWindow* page);
    static QMCPageWindow* GetSavedCurrentPage();
    static void RestoreCurrentPage();
    static QMCPageWindow* GetActivePage();
    static QMCPageWindow* SetActivePage(QMCPageWindow* page);
    static void SaveActivePage(QMCPageWindow* page);
    static QMCPageWindow* GetSavedActivePage();
    static void RestoreActivePage();

    // ---- page state flags -------------------------------------------------
    static QMCFlag GetPageState();
    static void SetPageState(QMCFlag state);
    static QMCFlag IsClosingPages();
    static void SetClosingPages();
    static void ClearClosingPages();
    static void UpdateChildPageFlags();
    static std::int32_t GetCaptionHeight();
    static QMCFlag AreEffectsSuppressed();
    static void SuppressEffects();
    static void AllowEffects();
    static QMCFlag AreNavSoundsSuppressed();
    static void SetNavSoundsSuppressed(QMCFlag on);

    // ---- opening pages -----------------------------------------------------
    static QMCFlag OpenPage(std::uint32_t pageId, std::int32_t argument, QMCFlag reuse);
    // Builds P's template panels and opens a window for it; P goes with
    // the window, or with the failure.
    static QMCFlag OpenPageWindow(std::unique_ptr<QMCPage> page);
    // Builds the panel of a template's definition for P into the list; 0
    // when it cannot be had, after telling the user as QMCPageStep says.
    // `refusesPage` 0: P is shown without the panel (a page change), so a
    // panel that declined for no fault of the data is not told as a page
    // that cannot be loaded.
    static QMCFlag BuildPanel(QMCPanelDef& definition, QMCPanelList& list, QMCPage* page, QMCFlag refusesPage = 1);
    static void GoToPage(std::uint32_t pageId, std::int32_t transition);
    static QMCPageWindow* CreatePageById(QMCPage* page);
    // A test seam, for the crawl's count of the pages reached: each page
    // painted on the screen, in its window's paint or drawn as a page change
    // shows it, is told to the watch with its window (nullptr: no watch, as
    // the program runs), a page that goes again at once too. One only
    // painted into a picture (a page printed) is not.
    using PageShownWatch = void (*)(std::uint32_t pageId, QMCPageWindow* window);
    static void SetPageShownWatchForTest(PageShownWatch watch);
    static void TellPageShown(std::uint32_t pageId, QMCPageWindow* window);

    // ---- capture and cursor -----------------------------------------------
    static QMCPageWindow* GetCaptureObject();
    static void SetCaptureObject(QMCPageWindow* page);
    static void ReleaseCaptureObject();
    static std::int32_t SetCursorByName(const char* name);
    static QMCPoint GetCursorPoint();
    static void RefreshCursor();

    // Forgets every page and flag (tests; the windows are deleted).
    static void Reset();
};

QMCPanel* CreatePanelByName(const QMCBaseString& keyword);
QMCPanel* CreatePanelById(QMCPanelTypeId id);
// Pushes the first open page onto the recording page history, if any.
void RecordShownPage();
// The current template store (null when none is loaded).
QMCTemplateStore* PageTemplateStore();

// Installs the page layer (see the file comment). Calling it again is harmless.
void InstallStagePages();
// The page windows service of the pages layer (the program registers it).
class QMCPageWindowService;
QMCPageWindowService& GetStagePageWindows();
// The pages, panels and objects as scripts find them (the program registers
// it).
class QMCScriptStageService;
QMCScriptStageService& GetStageScriptTargets();
