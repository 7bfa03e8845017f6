// The main frame: the one application-wide object that owns the running
// title's shared state: the palette, the main window and the start-up
// splash window, the 15 timer slots and the idle handlers, the message
// hook, the busy state, the packed library, the page data and the
// deferred-action queue. The title start-up creates it (as a QMCTitleFrame)
// and every part reaches it through QMCMainFrame::Get.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/QMCEventTarget.h"
#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCActionBase;
class QMCDeferredQueue;
class QMCLibrary;
class QMCPageWindow;

// One of the frame's timer slots; its Windows timer id is the slot index.
class QMCTimerSlot : public QMCObject {
public:
    ~QMCTimerSlot() override;
    QMCReceiver* m_Callback = nullptr;
    QMCFlag m_InUse = 0;
    QMCFlag m_Running = 0;
    QMCFlag m_Enabled = 1;
};

enum : std::int32_t {
    kTimerSlotCount = 15,
    kIdleBudgetMs = 500,
    kDefaultTimerPeriodMs = 100,
    kMsgWindowsResources = 1019,  // "This application cannot run because there is a shortage of Windows resources..."
    kMsgCouldNotKillTimer = 1025,
    kMsgPaletteResource = 1037,
    kMsgDcLimit = 1135,
    kResPalette = 1907,
    kResSplashBitmap = 1908,
    kStrLibraryName = 5403,  // "pw2.mng"
    kDcSlotCount = 4,
};

class QMCMainFrame : public QMCEventTarget {
public:
    QMCMainFrame();
    ~QMCMainFrame() override;
    QMCMainFrame(const QMCMainFrame&) = delete;
    QMCMainFrame& operator=(const QMCMainFrame&) = delete;

    // The frame of the process (null before start-up made it and after
    // shut-down deleted it). Set sets both global frame pointers.
    static QMCMainFrame* Get();
    static void Set(QMCMainFrame* frame);

    // The start-up sequence; 1 when the title runs.
    QMCFlag Startup();

    // ---- process-wide handles -------------------------------------------
    static plat::HINSTANCE GetInstance();
    static void SetInstance(plat::HINSTANCE instance);
    static plat::HWND GetMainWindow();
    static void SetMainWindow(plat::HWND window);
    static plat::HPALETTE GetPalette();
    // Replaces the current palette, answering the previous one; with the
    // flag set it also becomes the remembered palette.
    static plat::HPALETTE SetPalette(plat::HPALETTE palette, QMCFlag remember);
    // A resource of type "PALETTE" (a LOGPALETTE) made into a palette.
    static plat::HPALETTE LoadPalette(std::uint16_t id);
    static plat::HWND GetSplashWindow();
    static void DestroySplashWindow();
    // The program's directory ("X:\...\"), a new buffer the caller frees
    // with delete[]; null when it cannot be made.
    static char* GetModulePath();
    // The program's directory, built once.
    static const char* GetProgramPath();
    // Every page load reports its page here. The authors' page-access
    // coverage log is not part of this program: it is never switched on,
    // so nothing is counted and no coverage table is written.
    static void LogPageAccess(std::uint32_t /*pageId*/) {}
    static QMCFlag IsWinGEnabled();
    // The device context of a window, and giving it back (1 when released).
    static plat::HDC GetWindowDC(plat::HWND window);
    static QMCFlag ReleaseWindowDC(plat::HWND window, plat::HDC dc);

    // ---- start-up values --------------------------------------------------
    QMCFlag m_PageDataMode = 0;
    std::int32_t m_StartIndex = 1;
    std::int32_t GetStartIndex() const { return m_StartIndex; }
    // The help file the help system is asked about (closed with the main
    // window); empty when the title names none.
    const QMCString& GetHelpFile() const { return m_HelpFile; }
    void SetHelpFile(const char* name) { m_HelpFile = name != nullptr ? name : ""; }

    // ---- title state, library, queue -------------------------------------
    void SetAppState(QMCObject* state);  // takes ownership
    QMCObject* GetAppState() const { return m_AppState; }
    QMCLibrary* GetLibrary() const { return m_Library; }
    // The deferred-action queue (an object of the queue class; null until
    // start-up). The frame deletes it.
    QMCDeferredQueue* GetDeferredQueue() const { return m_DeferredQueue; }
    void SetDeferredQueue(QMCDeferredQueue* queue);  // takes ownership
    // Thin calls on the queue; each does nothing when there is no queue.
    // Adds a non-null action (the action is not run yet).
    void PostDeferredAction(QMCActionBase* action);
    // Asks the queue to post its run message to the main window.
    void ScheduleDeferredActions();
    // Takes a non-null action out of the queue.
    void RemoveDeferredAction(QMCActionBase* action);
    // Runs the queued actions at once.
    void RunDeferredActions();
    // The number of queued actions not yet done; -1 without a queue.
    std::int32_t GetDeferredCount() const;
    // Empties the queue.
    void ClearDeferredActions(QMCFlag flag);
    // The page data (the loader's hook, else the page data file in the
    // program's directory once the template store can read itself); 1 when
    // loaded or when there is nothing to load yet.
    QMCFlag LoadPageData();
    // The page data object (its string block and template store), owned and
    // deleted at shut-down.
    void SetPageData(QMCObject* pageData) { m_PageData = pageData; }
    QMCObject* GetPageData() const { return m_PageData; }
    // The template store's title name; empty before the page data is loaded.
    QMCString GetTitleName() const;

    // ---- palette index table and frame actions ---------------------------
    // Builds the 256-entry palette index table for the current palette
    // (made on first use, rebuilt on each call); 1 on success.
    QMCFlag BuildPaletteTable();
    // The table (null before it was first built).
    const std::uint16_t* GetPaletteIndexTable() const { return m_PaletteIndexTable.get(); }
    // The frame's own script actions (owned), and whether one has the type.
    QMCObList& GetActions() { return m_Actions; }
    QMCFlag HasActionOfType(std::int32_t actionTypeId);

    // ---- timers (the frame's 15 window-timer slots) ----------------------
    // SetTimer with a period of 0 gives 100 ms; KillTimerFor with -1 stops
    // the lowest slot of the object. Virtual so that tests can watch them.
    virtual QMCFlag SetTimer(QMCReceiver* callback, std::int32_t* slotIndex, std::int32_t periodMs);
    QMCFlag KillTimer(std::int32_t slotIndex);
    virtual QMCFlag KillTimerFor(QMCReceiver* callback, std::int32_t slotIndex);
    QMCFlag KillAllTimers();
    void OnTimer(const QMCWindowMessage& message);
    const QMCTimerSlot& GetTimerSlot(std::int32_t index) const { return m_Timers[static_cast<std::size_t>(index)]; }

    // ---- idle handlers and the message hook ------------------------------
    QMCFlag OnIdle(std::int32_t idleCount) override;
    void AddIdleHandler(QMCReceiver* handler);
    void RemoveIdleHandler(QMCReceiver* handler);
    QMCFlag SetMessageHook(QMCReceiver* hook);
    QMCFlag ClearMessageHook(QMCReceiver* hook);
    void ForwardToHook(const QMCWindowMessage& message);
    QMCReceiver* GetMessageHook() const { return m_MessageHook; }

    // ---- world-map panels (not owned) --------------------------------------
    // A panel joins when it is created (once) and leaves when it goes.
    void AddWorldMap(QMCReceiver* panel);
    void RemoveWorldMap(QMCReceiver* panel);
    QMCFlag HasWorldMap(const QMCReceiver* panel) const;
    std::int32_t GetWorldMapCount() const { return m_WorldMaps.GetCount(); }

    // ---- busy state and mouse --------------------------------------------
    void SetBusy();
    void ClearBusy();
    // Clears the busy state of the main frame, when there is one.
    static void ClearBusyOfCurrent();
    QMCFlag IsBusy() const { return m_BusyWord != 0 ? 1 : 0; }
    std::int32_t BeginBusy();
    std::int32_t EndBusy();
    void SetBusyCount(std::int32_t value);
    // Unless busy: the page windows look again at what is under the cursor
    // (cursor shape, roll-overs).
    void RefreshCursor();
    plat::DWORD m_BusyStart = 0;
    plat::DWORD m_BusyEnd = 0;
    std::int32_t m_BusyWord = 0;
    QMCFlag m_MouseDisabled = 0;
    QMCFlag IsMouseDisabled() const { return m_MouseDisabled; }
    void DisableMouse();
    void EnableMouse() { m_MouseDisabled = 0; }
    QMCPoint m_MouseDownPoint;
    QMCPoint GetMouseDownPoint() const { return m_MouseDownPoint; }
    // The page window whose panel holds the mouse capture (pages layer).
    QMCPageWindow* m_CaptureObject = nullptr;
    QMCPageWindow* m_CurrentPage = nullptr;
    QMCPageWindow* m_SavedCurrentPage = nullptr;
    QMCPageWindow* m_ActivePage = nullptr;
    QMCPageWindow* m_SavedActivePage = nullptr;
    void ReleaseCaptureObject();

    // ---- counters and DC slots -------------------------------------------
    std::int32_t GetCounter() const { return static_cast<std::int16_t>(m_Counter1); }
    void SetCounter(std::int32_t value) { m_Counter1 = value; }
    void DecrementCounter() {
        if (m_Counter1 != 0) --m_Counter1;
    }
    std::int32_t GetCounter2() const { return m_Counter2; }
    void SetCounter2(std::int32_t value) { m_Counter2 = value; }
    plat::HDC TakeDCSlot();
    void GiveBackDCSlot();
    std::int32_t EnterClosePages() { return ++m_ClosePagesDepth; }
    std::int32_t LeaveClosePages() { return --m_ClosePagesDepth; }
    QMCFlag IsNarrationOff() const { return m_NarrationOff; }
    void SetNarrationOff() { m_NarrationOff = 1; }
    void ClearNarrationOff() { m_NarrationOff = 0; }
    QMCPoint GetStoredPoint() const { return m_StoredPoint; }
    void SetStoredPoint(const QMCPoint& point) { m_StoredPoint = point; }

    // Print set-up state kept between print jobs (its two handles are freed
    // with GlobalFree at shut-down).
    plat::HGLOBAL m_PrintDevMode = nullptr;
    plat::HGLOBAL m_PrintDevNames = nullptr;

private:
    QMCFlag CreateSplash(std::int32_t screenWidth, std::int32_t screenHeight);
    // The queue as the queue class; null when there is none (or another
    // object stands in for it).
    QMCDeferredQueue* Queue() const { return m_DeferredQueue; }
    QMCFlag OpenLibrary();

    std::unique_ptr<std::uint16_t[]> m_PaletteIndexTable;
    QMCObList m_Actions;
    QMCObject* m_AppState = nullptr;
    QMCDeferredQueue* m_DeferredQueue = nullptr;
    QMCObject* m_PageData = nullptr;
    QMCLibrary* m_Library = nullptr;
    std::array<QMCTimerSlot, kTimerSlotCount> m_Timers;
    QMCObList m_IdleHandlers;
    QMCObList m_WorldMaps;
    QMCReceiver* m_MessageHook = nullptr;
    std::int32_t m_Counter1 = 0;
    std::int32_t m_Counter2 = 0;
    std::int32_t m_DcSlotsUsed = 0;
    std::int32_t m_ClosePagesDepth = 0;
    QMCFlag m_NarrationOff = 0;
    QMCPoint m_StoredPoint;
    QMCString m_HelpFile;
};

// Holds the frame's busy state from construction until End or destruction,
// so that every way out of a busy stretch ends it; nothing without a frame.
class QMCBusyScope {
public:
    QMCBusyScope();
    ~QMCBusyScope() { End(); }
    QMCBusyScope(const QMCBusyScope&) = delete;
    QMCBusyScope& operator=(const QMCBusyScope&) = delete;
    // Ends the busy state now; the destructor then does nothing.
    void End();

private:
    bool m_Held = true;
};

// The title's frame: the same, with its own destructor.
class QMCTitleFrame : public QMCMainFrame {
public:
    QMCTitleFrame() = default;
    ~QMCTitleFrame() override;
};

// The idle-enabled flag (the application-active flag of the main window):
// idle passes run only while it is set.
QMCFlag GetIdleEnabled();
void SetIdleEnabled(QMCFlag enabled);

// Splash and main-window placement: the left (or top) edge that centres
// `size` in `screen` the way start-up does it.
std::int32_t SplashOrigin(std::int32_t screen, std::int32_t size);   // (screen - size) >> 1
std::int32_t WindowOrigin(std::int32_t screen, std::int32_t size);   // centred, 0 when it does not fit

// The main frame's timer slots for the objects of the layers above (its
// SetTimer and KillTimerFor); 0 while there is no frame.
QMCFlag SetFrameTimer(QMCReceiver* callback, std::int32_t* slotIndex, std::int32_t periodMs);
QMCFlag KillFrameTimer(QMCReceiver* callback, std::int32_t slotIndex);
