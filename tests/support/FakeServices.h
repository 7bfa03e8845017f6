// Stand-ins for the services of the layers above the framework, for tests
// of the framework without them. Each answers from its fields and records
// what it was asked; a test registers one with QMCServiceScope (or
// subclasses it to answer differently), and the scope's end puts the
// previous registration back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QMCCaretService.h"
#include "app/QMCEventScriptService.h"
#include "app/QMCMainFrame.h"
#include "app/QMCMediaService.h"
#include "app/QMCMenuCommandService.h"
#include "app/QMCPageDataService.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCPaletteService.h"
#include "app/QMCScriptEngineService.h"
#include "app/QMCTitleStateService.h"
#include "script/QMCScriptServices.h"

namespace pwtest {

// The page data: nothing loaded (loading answers `loads`), no template
// store read.
class FakePageData : public QMCPageDataService {
public:
    QMCFlag loads = 1;
    QMCFlag LoadInto(QMCMainFrame&) override { return loads; }
    bool GetPageSize(std::int32_t*, std::int32_t*) override { return false; }
    QMCString GetTitleName() override { return QMCString(); }
    std::unique_ptr<QMCObject> ReadTemplateStore(QMCArchive&) override { return nullptr; }
    bool FindPanelBlock(QMCObject&, std::uint32_t, std::int32_t&, std::int32_t&) override { return false; }
};

// The title state: none is made; its block of the page data reads nothing.
class FakeTitleState : public QMCTitleStateService {
public:
    std::unique_ptr<QMCObject> CreateState() override { return nullptr; }
    QMCFlag CreateStateActions(QMCObject&) override { return 1; }
    QMCFlag FadeToPage(QMCObject&, std::uint32_t) override { return 0; }
    QMCFlag ReadPageDataBlock(QMCArchive&) override { return 1; }
};

// Palettes: no bitmap palettes; remap tables hold the effect number.
class FakePalettes : public QMCPaletteService {
public:
    plat::HPALETTE LoadBitmapPalette(int) override { return nullptr; }
    QMCFlag BuildRemapTable(plat::HPALETTE, std::int32_t effect, plat::COLORREF, plat::COLORREF,
                            std::uint16_t* table) override {
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(effect);
        return 1;
    }
};

// Page windows are opaque tokens here (any address will do; the framework
// never looks inside a page window). An opaque page window token.
inline QMCPageWindow* PageToken(int& storage) { return reinterpret_cast<QMCPageWindow*>(&storage); }

// The page windows: the fields below answer.
class FakePageWindows : public QMCPageWindowService {
public:
    struct MouseCall {
        QMCPageWindow* page;
        plat::UINT message;
    };

    // Every window shows this page (null: no window has one).
    QMCPageWindow* page = nullptr;
    // The open pages and their windows, in list order.
    std::vector<QMCPageWindow*> open;
    std::vector<plat::HWND> windows;
    plat::LRESULT hitTest = 0;
    std::int32_t dragInset = 0;
    QMCFlag canActivate = 1;
    QMCFlag acceptsActivation = 1;

    std::vector<MouseCall> mouse;
    std::vector<plat::HWND> moves;
    std::vector<QMCPageWindow*> activationChanges;
    std::vector<QMCPageWindow*> rollOverResets;
    std::vector<QMCPageWindow*> mouseEnters;
    std::vector<QMCPageWindow*> closes;
    std::vector<plat::LPARAM> openedPosts;
    int beginDrags = 0;
    int cursorRefreshes = 0;
    // The current page window while open (the event road runs its
    // handlers), and the current page's folder name.
    QMCEventTarget* currentOpenPage = nullptr;
    QMCString pageDirectory;
    // The first open page's id, and the pages the history showed (with
    // their transitions).
    std::uint32_t firstPageId = 0;
    std::vector<std::uint32_t> shownPages;
    std::vector<std::int32_t> shownTransitions;

    QMCFlag OpenStartPage(QMCMainFrame&) override { return 1; }
    QMCPageWindow* FindByWindow(plat::HWND window) override {
        for (std::size_t i = 0; i < windows.size() && i < open.size(); ++i) {
            if (windows[i] == window) return open[i];
        }
        return page;
    }
    std::vector<QMCPageWindow*> OpenPages() override { return open; }
    QMCFlag IsOpen(QMCPageWindow* p) override {
        if (p == page) return 1;
        for (QMCPageWindow* o : open) {
            if (o == p) return 1;
        }
        return 0;
    }
    plat::HWND GetWindow(QMCPageWindow* p) override {
        for (std::size_t i = 0; i < windows.size() && i < open.size(); ++i) {
            if (open[i] == p) return windows[i];
        }
        return nullptr;
    }
    void Redraw(QMCPageWindow*) override {}
    QMCFlag Key(QMCPageWindow*, QMCKeyMessage&) override { return 0; }
    void Mouse(QMCPageWindow* p, plat::UINT message, std::int32_t, std::int32_t) override {
        mouse.push_back({p, message});
    }
    plat::LRESULT HitTest(QMCPageWindow*, std::int32_t, std::int32_t) override { return hitTest; }
    void ResetRollOver(QMCPageWindow* p) override { rollOverResets.push_back(p); }
    void MouseEnter(QMCPageWindow* p) override { mouseEnters.push_back(p); }
    QMCFlag CanActivate(QMCPageWindow*) override { return canActivate; }
    QMCFlag AcceptsActivation(QMCPageWindow*, std::int32_t, std::int32_t) override { return acceptsActivation; }
    void ActivationChanged(QMCPageWindow* p) override { activationChanges.push_back(p); }
    void MakeCurrent(QMCPageWindow* p) override {
        if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->m_CurrentPage = p;
    }
    QMCFlag CloseChildPages(QMCPageWindow*, QMCFlag) override { return 0; }
    void BeginDrag(QMCPageWindow*) override { ++beginDrags; }
    std::int32_t DragInset(QMCPageWindow*) override { return dragInset; }
    void ClearMarked(QMCPageWindow*) override {}
    void Move(QMCPageWindow*, plat::HWND moved) override { moves.push_back(moved); }
    void Close(QMCPageWindow* p, QMCFlag) override { closes.push_back(p); }
    void OpenPosted(plat::LPARAM value) override { openedPosts.push_back(value); }
    void ReleaseCapture(QMCPageWindow*) override {}
    void RefreshCursor() override { ++cursorRefreshes; }
    QMCEventTarget* CurrentOpenPage() override { return currentOpenPage; }
    QMCString CurrentPageDirectory() override { return pageDirectory; }
    std::uint32_t FirstPageId() override { return firstPageId; }
    void GoToPage(std::uint32_t pageId, std::int32_t transition) override {
        shownPages.push_back(pageId);
        shownTransitions.push_back(transition);
    }
};

// The script engine: records what the framework asks of it.
class FakeScriptEngine : public QMCScriptEngineService {
public:
    int typeIdAssignments = 0;
    int typeTableFrees = 0;
    std::vector<std::string> frameEvents;
    std::vector<QMCFlag> mediaStops;
    int mediaPlayerListDestructions = 0;

    void AssignTypeIds() override { ++typeIdAssignments; }
    void FreeTypeTables() override { ++typeTableFrees; }
    void FireFrameEvent(const char* eventName) override { frameEvents.emplace_back(eventName); }
    void StopAllMedia(QMCFlag rewind) override { mediaStops.push_back(rewind); }
    void DestroyMediaPlayers() override { ++mediaPlayerListDestructions; }
};

// The scripts as the event road sees them: no template or global handlers
// unless set, the suppressed action types listed, no script scopes (reading
// one fails), none kept by a registry.
class FakeEventScripts : public QMCEventScriptService {
public:
    QMCObList* global = nullptr;
    std::vector<std::int32_t> suppressed;

    QMCObList* TemplateHandlers(std::int32_t) override { return nullptr; }
    QMCObList* GlobalHandlers() override { return global; }
    QMCFlag IsActionTypeSuppressed(std::int32_t type) override {
        for (std::int32_t s : suppressed) {
            if (s == type) return 1;
        }
        return 0;
    }
    QMCFlag ReadScope(QMCArchive&, QMCEventTarget*, QMCObject*&) override { return 0; }
    QMCFlag IsScopeRegistered(QMCObject*) override { return 0; }
};

// Media without players: opening the sound output answers `soundOpens`.
// Each release of the held actions runs `onRelease` when set.
class FakeMedia : public QMCMediaService {
public:
    QMCFlag soundOpens = 1;
    std::function<void()> onRelease;
    QMCFlag InitSound() override { return soundOpens; }
    std::unique_ptr<QMCMediaPlayerBase> CreatePlayer(std::int32_t) override { return nullptr; }
    std::unique_ptr<QMCActionBase> OpenAnimation(const QMCString&, QMCEventTarget*) override { return nullptr; }
    void ReleaseHeldActions() override {
        if (onRelease) onRelease();
    }
};

// A main frame whose timer slots only record: "set:PERIOD" and "kill:SLOT",
// and the receiver of the timer set last (until its kill). Setting answers
// `setAnswer` (0: no free slot, nothing recorded).
class TimerFrame : public QMCMainFrame {
public:
    std::vector<std::string> timers;
    QMCReceiver* owner = nullptr;
    QMCFlag setAnswer = 1;

    QMCFlag SetTimer(QMCReceiver* callback, std::int32_t*, std::int32_t period) override {
        if (setAnswer == 0) return 0;
        timers.push_back("set:" + std::to_string(period));
        owner = callback;
        return 1;
    }
    QMCFlag KillTimerFor(QMCReceiver* callback, std::int32_t slot) override {
        timers.push_back("kill:" + std::to_string(slot));
        if (owner == callback) owner = nullptr;
        return 1;
    }
};

// Makes the frame the process's main frame for the life of the scope.
class MainFrameScope {
public:
    explicit MainFrameScope(QMCMainFrame& frame) : m_Previous(QMCMainFrame::Get()) { QMCMainFrame::Set(&frame); }
    ~MainFrameScope() { QMCMainFrame::Set(m_Previous); }
    MainFrameScope(const MainFrameScope&) = delete;
    MainFrameScope& operator=(const MainFrameScope&) = delete;

private:
    QMCMainFrame* m_Previous;
};

// The script interpreter's stage with no page open: every look-up finds
// nothing.
class NoScriptStage : public QMCScriptStageService {
public:
    QMCPageWindow* FindPageWindow(std::int32_t) override { return nullptr; }
    QMCPageWindow* AsPageWindow(QMCEventTarget*) override { return nullptr; }
    QMCPageWindow* GetPanelPageWindow(QMCEventTarget*) override { return nullptr; }
    QMCEventTarget* FindPanel(QMCPageWindow*, std::int32_t) override { return nullptr; }
    QMCEventTarget* FindObject(QMCEventTarget*, std::int32_t) override { return nullptr; }
    std::int32_t GetPageId(QMCPageWindow*) override { return 0; }
    std::int32_t GetPanelId(QMCEventTarget*) override { return 0; }
    QMCFlag IsTargetOpen(QMCEventTarget*) override { return 0; }
    QMCReceiver* FindNamedObject(QMCEventTarget*, std::int32_t) override { return nullptr; }
    QMCFlag FindBitmapRect(QMCEventTarget*, std::int32_t, QMCRect&) override { return 0; }
    QMCFlag RemapPanelArea(QMCEventTarget*, const QMCRect&, const std::uint16_t*) override { return 0; }
};

}  // namespace pwtest
