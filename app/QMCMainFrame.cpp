/*
 * Implements the main frame's process-wide handles, palette loading, start-up sequence, busy state
 * and DC-slot count. The instance, the main and splash windows, the palettes and the program path
 * live in file-scope globals, so the static accessors work with or without a frame, and Set
 * publishes a frame for Get. Startup runs in a fixed order: queue, palette, title-state actions,
 * main window, splash, library, page data, window sizing and start page; each failing step calls
 * ClearBusy before answering 0. The busy word keeps SetBusy's flag in bit 0 and counts BeginBusy
 * in steps of 2, and the cursor is refreshed only when the word drops to 0.
 */
#include "app/QMCMainFrame.h"

#include <cstring>
#include <new>

#include "app/QMCActionBase.h"
#include "app/QMCCursorTable.h"
#include "app/QMCDeferredQueue.h"
#include "app/QMCPageDataService.h"
#include "app/QMCPageWindowService.h"
#include "app/QMCPaletteService.h"
#include "app/QMCWindowClass.h"
#include "app/QMCPageData.h"
#include "app/QMCResourceBitmap.h"
#include "app/QMCScreenMetrics.h"
#include "app/QMCTitleStartup.h"
#include "app/QMCTitleStateService.h"
#include "core/QMCErrorReport.h"
#include "core/QMCFileHelpers.h"
#include "core/QMCLibrary.h"
#include "core/QMCProfileSettings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/timers.h"
#include "platform/windows.h"

namespace {

// Set fills both pointers; the destructor clears each one only while it still points at the frame
// being destroyed, so a frame set later stays published.
QMCMainFrame* g_Frame = nullptr;        // read by shut-down
QMCMainFrame* g_FrameForUsers = nullptr; // read by the error reporter and the queue
// Filled lazily by GetInstance from the running module unless SetInstance has set it first.
plat::HINSTANCE g_Instance = nullptr;
plat::HWND g_MainWindow = nullptr;
plat::HWND g_SplashWindow = nullptr;
plat::HPALETTE g_Palette = nullptr;
// This may be the same handle as g_Palette, so the destructor deletes it only when it is a
// different object, and never deletes one handle twice.
plat::HPALETTE g_RememberedPalette = nullptr;
// Built on the first GetProgramPath call and freed with delete[] by the destructor.
char* g_ProgramPath = nullptr;
QMCFlag g_WinGEnabled = 1;
QMCFlag g_IdleEnabled = 1;

constexpr const char* kSplashClass = "QMZuvav";

}  // namespace

QMCTimerSlot::~QMCTimerSlot() = default;

QMCFlag GetIdleEnabled() { return g_IdleEnabled; }
void SetIdleEnabled(QMCFlag enabled) { g_IdleEnabled = enabled; }

// The shift keeps a negative result when the bitmap is larger than the screen: a screen of 640 and
// a size of 800 give -80.
std::int32_t SplashOrigin(std::int32_t screen, std::int32_t size) { return (screen - size) >> 1; }

// A screen of 1024 and a size of 640 give 192; a screen of 640 and a size of 800 give 0, so the
// window starts at the edge.
std::int32_t WindowOrigin(std::int32_t screen, std::int32_t size) { return screen > size ? (screen - size) / 2 : 0; }

// ---- construction and shut-down -----------------------------------------

QMCMainFrame::QMCMainFrame() {
    // The idle handlers and world maps belong to other objects, so RemoveAll in the destructor
    // only drops the entries.
    m_IdleHandlers.SetOwnsObjects(0);
    m_WorldMaps.SetOwnsObjects(0);
    g_WinGEnabled = 1;
}

QMCMainFrame::~QMCMainFrame() {
    // The page data and its string block.
    if (m_PageData != nullptr && m_PageData == QMCPageData::GetCurrent()) QMCPageData::SetCurrent(nullptr);
    delete m_PageData;
    m_PageData = nullptr;
    if (m_PrintDevMode != nullptr) plat::GlobalFree(m_PrintDevMode);
    if (m_PrintDevNames != nullptr) plat::GlobalFree(m_PrintDevNames);
    m_PrintDevMode = m_PrintDevNames = nullptr;
    // The current palette, and the remembered one when it is another object.
    if (g_Palette != nullptr) plat::DeleteObject(g_Palette);
    if (g_RememberedPalette != nullptr && g_RememberedPalette != g_Palette) plat::DeleteObject(g_RememberedPalette);
    g_Palette = g_RememberedPalette = nullptr;
    delete m_DeferredQueue;
    m_DeferredQueue = nullptr;
    delete m_AppState;
    m_AppState = nullptr;
    delete[] g_ProgramPath;
    g_ProgramPath = nullptr;
    delete m_Library;
    m_Library = nullptr;
    m_IdleHandlers.RemoveAll();
    m_WorldMaps.RemoveAll();
    if (g_Frame == this) g_Frame = nullptr;
    if (g_FrameForUsers == this) g_FrameForUsers = nullptr;
}

QMCTitleFrame::~QMCTitleFrame() = default;

QMCMainFrame* QMCMainFrame::Get() { return g_FrameForUsers; }

void QMCMainFrame::Set(QMCMainFrame* frame) {
    g_Frame = frame;
    g_FrameForUsers = frame;
}

// ---- process-wide handles -----------------------------------------------

plat::HINSTANCE QMCMainFrame::GetInstance() {
    // The result is cached on the first call.
    if (g_Instance == nullptr) g_Instance = plat::GetModuleHandleA(nullptr);
    return g_Instance;
}

void QMCMainFrame::SetInstance(plat::HINSTANCE instance) { g_Instance = instance; }

plat::HWND QMCMainFrame::GetMainWindow() { return g_MainWindow; }

void QMCMainFrame::SetMainWindow(plat::HWND window) { g_MainWindow = window; }

plat::HPALETTE QMCMainFrame::GetPalette() { return g_Palette; }

plat::HPALETTE QMCMainFrame::SetPalette(plat::HPALETTE palette, QMCFlag remember) {
    plat::HPALETTE previous = g_Palette;
    g_Palette = palette;
    // With remember set, both globals hold the same handle, and the destructor then deletes it
    // once.
    if (remember != 0) g_RememberedPalette = palette;
    return previous;
}

plat::HPALETTE QMCMainFrame::LoadPalette(std::uint16_t id) {
    plat::HMODULE module = GetInstance();
    plat::HRSRC res = plat::FindResourceA(module, plat::MAKEINTRESOURCEA(id), "PALETTE");
    if (res == nullptr) return nullptr;
    plat::HGLOBAL data = plat::LoadResource(module, res);
    const void* locked = plat::LockResource(data);
    const plat::DWORD size = plat::SizeofResource(module, res);
    plat::HPALETTE palette = nullptr;
    // The resource is a LOGPALETTE; its count must fit the resource.
    if (locked != nullptr && size >= 4) {
        const auto* lp = static_cast<const plat::LOGPALETTE*>(locked);
        // The header holds 4 bytes and each entry 4 more, so 256 entries need 4 + 1024 = 1028
        // bytes; a smaller resource gives no palette.
        if (4u + 4u * lp->palNumEntries <= size) palette = plat::CreatePalette(lp);
    }
    plat::FreeResource(data);
    return palette;
}

plat::HWND QMCMainFrame::GetSplashWindow() { return g_SplashWindow; }

void QMCMainFrame::DestroySplashWindow() {
    if (g_SplashWindow != nullptr) {
        plat::DestroyWindow(g_SplashWindow);
        g_SplashWindow = nullptr;
    }
}

char* QMCMainFrame::GetModulePath() {
    // The caller owns the buffer; with nothrow the result is null when the allocation fails.
    char* buffer = new (std::nothrow) char[plat::MAX_PATH];
    if (buffer == nullptr) return nullptr;
    char name[plat::MAX_PATH] = {};
    plat::GetModuleFileNameA(GetInstance(), name, plat::MAX_PATH);
    // Drive and directory: everything up to the last separator.
    const char* last = std::strrchr(name, '\\');
    // For "C:\GAME\PW.EXE", the last backslash is at index 7, so n is 8 and the buffer holds
    // "C:\GAME\"; a name with no backslash gives an empty string.
    const std::size_t n = last != nullptr ? static_cast<std::size_t>(last - name + 1) : 0;
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    return buffer;
}

const char* QMCMainFrame::GetProgramPath() {
    if (g_ProgramPath == nullptr) g_ProgramPath = GetModulePath();
    // When the allocation fails the answer is "", and the pointer stays null, so the next call
    // tries again.
    return g_ProgramPath != nullptr ? g_ProgramPath : "";
}

QMCFlag QMCMainFrame::IsWinGEnabled() { return g_WinGEnabled; }

plat::HDC QMCMainFrame::GetWindowDC(plat::HWND window) { return plat::GetDC(window); }

QMCFlag QMCMainFrame::ReleaseWindowDC(plat::HWND window, plat::HDC dc) {
    // The answer is 1 only when ReleaseDC reports 1.
    return plat::ReleaseDC(window, dc) == 1 ? 1 : 0;
}

// ---- title state, queue --------------------------------------------------

void QMCMainFrame::SetAppState(QMCObject* state) {
    // Passing in the object already held does nothing, so the frame never deletes an object it
    // keeps.
    if (state == m_AppState) return;
    delete m_AppState;
    m_AppState = state;
}

void QMCMainFrame::SetDeferredQueue(QMCDeferredQueue* queue) {
    if (queue == m_DeferredQueue) return;
    delete m_DeferredQueue;
    m_DeferredQueue = queue;
}

void QMCMainFrame::PostDeferredAction(QMCActionBase* action) {
    if (QMCDeferredQueue* queue = Queue(); queue != nullptr && action != nullptr) queue->Enqueue(action);
}

void QMCMainFrame::ScheduleDeferredActions() {
    if (QMCDeferredQueue* queue = Queue()) queue->Schedule();
}

void QMCMainFrame::RemoveDeferredAction(QMCActionBase* action) {
    if (QMCDeferredQueue* queue = Queue(); queue != nullptr && action != nullptr) queue->Remove(action);
}

void QMCMainFrame::RunDeferredActions() {
    if (QMCDeferredQueue* queue = Queue()) queue->Run();
}

std::int32_t QMCMainFrame::GetDeferredCount() const {
    QMCDeferredQueue* queue = Queue();
    // -1 tells a missing queue apart from an empty one, which answers 0 or more.
    return queue != nullptr ? queue->GetPendingCount() : -1;
}

void QMCMainFrame::ClearDeferredActions(QMCFlag) {
    // The queue is always cleared with 0, whatever flag is passed.
    if (QMCDeferredQueue* queue = Queue()) queue->Clear(0);
}

QMCString QMCMainFrame::GetTitleName() const { return PageDataService().GetTitleName(); }

// ---- palette index table and frame actions -------------------------------

QMCFlag QMCMainFrame::BuildPaletteTable() {
    if (m_PaletteIndexTable == nullptr) {
        // A zero-filled table of 256 entries is made once; later calls refill it.
        m_PaletteIndexTable.reset(new (std::nothrow) std::uint16_t[256]());
        if (m_PaletteIndexTable == nullptr) return 0;
    }
    return PaletteService().BuildRemapTable(GetPalette(), 10, 0, 0, m_PaletteIndexTable.get());
}

QMCFlag QMCMainFrame::HasActionOfType(std::int32_t actionTypeId) {
    // A linear walk over the frame's own actions, with each entry treated as an action; the first
    // match answers 1.
    for (QMCObject* o = m_Actions.GetHead(); o != nullptr; o = m_Actions.GetNext(o)) {
        if (static_cast<QMCActionBase*>(o)->GetTypeNumber() == actionTypeId) return 1;
    }
    return 0;
}

// ---- start-up ------------------------------------------------------------

QMCFlag QMCMainFrame::Startup() {
    // 1. The queue, the caption, the busy state.
    SetDeferredQueue(new (std::nothrow) QMCDeferredQueue());
    // The caption is loaded before the main window is created, because it becomes the window title
    // in step 7.
    QMCString caption;
    caption.LoadString(kMsgTitleName);
    m_BusyWord = 0;
    // The busy end time starts at the current tick, so a busy interval can be measured before the
    // first ClearBusy.
    m_BusyEnd = plat::GetTickCount();

    // 2. The application palette: a palette resource, else the colour table
    //    of the bitmap of the same id.
    plat::HPALETTE palette = LoadPalette(kResPalette);
    // The fallbacks run in order: a palette resource, then the service's bitmap palette, then the
    // resource bitmap's colour table, all with the same id.
    if (palette == nullptr) palette = PaletteService().LoadBitmapPalette(kResPalette);
    if (palette == nullptr) palette = QMCResourceBitmap(kResPalette).MakePalette();
    if (palette == nullptr) {
        ErrorBoxOk(kMsgWindowsResources);
        OhNoItsAnError(kMsgPaletteResource);
        ClearBusy();
        return 0;
    }
    // 3. Make it current; pages, capture and flags start clear.
    SetPalette(palette, 1);
    m_CaptureObject = m_CurrentPage = m_SavedCurrentPage = m_ActivePage = m_SavedActivePage = nullptr;
    m_NarrationOff = 0;
    m_MouseDisabled = 0;
    // 4. The wait cursor while starting.
    SetBusy();
    // 6. The title state creates its actions.
    if (m_AppState != nullptr && TitleState().CreateStateActions(*m_AppState) == 0) {
        ClearBusy();
        return 0;
    }
    // 7. The main window, the size of the full screen.
    m_Counter1 = 0;
    const std::int32_t screenWidth = GetScreenMetric(kMetricFullScreenWidth);
    const std::int32_t screenHeight = GetScreenMetric(kMetricFullScreenHeight);
    // The window is first made the size of the whole screen; step 11 resizes it once the page size
    // is known. A failed creation is not checked until step 12.
    SetMainWindow(CreateTitleMainWindow(caption.CStr(), screenWidth, screenHeight));
    // 8. The splash window while the rest loads.
    CreateSplash(screenWidth, screenHeight);
    // 9. The packed library.
    if (GetMungeSetting() != 0 && OpenLibrary() == 0) {
        ClearBusy();
        return 0;
    }
    // 10. The page data (once the template store can read itself).
    if (LoadPageData() == 0) {
        ClearBusy();
        return 0;
    }
    // 11. Size and centre the main window on the page size.
    std::int32_t pageWidth = 0;
    std::int32_t pageHeight = 0;
    if (GetMainWindow() != nullptr && PageDataService().GetPageSize(&pageWidth, &pageHeight)) {
        const std::int32_t width = pageWidth;
        // A 640x480 page with a caption height of 19 gives 640x479; on a 1024x768 screen that is
        // placed at (192, 144).
        const std::int32_t height = pageHeight - 20 + GetScreenMetric(kMetricCaptionHeight);
        // The last argument asks for no repaint while moving.
        plat::MoveWindow(GetMainWindow(), WindowOrigin(screenWidth, width), WindowOrigin(screenHeight, height), width,
                         height, 0);
    }
    // 12. No main window: start-up fails (its creation has said why).
    if (GetMainWindow() == nullptr) {
        ClearBusy();
        return 0;
    }
    // 13-14. The start page.
    if (PageWindows().OpenStartPage(*this) == 0) {
        ClearBusy();
        return 0;
    }
    // 15.
    ClearBusy();
    return 1;
}

QMCFlag QMCMainFrame::CreateSplash(std::int32_t screenWidth, std::int32_t screenHeight) {
    // The handle is cleared first, so a failure leaves no stale splash window behind.
    g_SplashWindow = nullptr;
    const QMCResourceBitmap bitmap(kResSplashBitmap);
    // No splash is shown when the bitmap is missing or the start index is above 1.
    if (!bitmap.IsValid() || m_StartIndex > 1) return 0;
    const auto width = static_cast<std::int16_t>(bitmap.GetWidth());
    const auto height = static_cast<std::int16_t>(bitmap.GetHeight());
    QMCWindowParams params;
    params.m_Title = "";
    // A 1024-pixel screen and a 400-pixel bitmap give a left edge of 312.
    params.m_X = SplashOrigin(screenWidth, width);
    params.m_Y = SplashOrigin(screenHeight, height);
    params.m_Width = width;
    params.m_Height = height;
    params.m_Style = plat::WS_POPUP | plat::WS_VISIBLE;
    params.m_Parent = GetMainWindow();
    g_SplashWindow = CreateRegisteredWindow(kSplashClass, params);
    if (g_SplashWindow == nullptr) return 0;
    plat::HDC dc = plat::GetDC(g_SplashWindow);
    if (dc != nullptr) {
        // The frame palette is selected and realized before drawing so the bitmap shows in its
        // colours; the old palette is put back afterwards.
        plat::HPALETTE old = g_Palette ? plat::SelectPalette(dc, g_Palette, 0) : nullptr;
        if (g_Palette) plat::RealizePalette(dc);
        bitmap.Draw(dc, 0, 0);
        if (old) plat::SelectPalette(dc, old, 1);
        plat::ReleaseDC(g_SplashWindow, dc);
    }
    // The whole client area is marked valid right after the bitmap is drawn.
    plat::ValidateRect(g_SplashWindow, nullptr);
    // The thread blocks for one second while the splash window is shown.
    plat::Sleep(1000);
    return 1;
}

QMCFlag QMCMainFrame::LoadPageData() {
    return PageDataService().LoadInto(*this);
}

QMCFlag QMCMainFrame::OpenLibrary() {
    QMCString name;
    // The built-in name is used when the string resource is missing.
    if (name.LoadString(kStrLibraryName) == 0) name = "pw2.mng";
    QMCString path(GetProgramPath());
    path.Append(name);
    // The program's directory is tried first; otherwise the name is joined to the data path with a
    // backslash.
    if (FileExists(path) == 0) {
        path = ::GetDataPath();
        path.Append("\\");
        path.Append(name);
    }
    m_Library = new (std::nothrow) QMCLibrary(path.CStr());
    // A library that fails to open stays in m_Library, and the destructor deletes it.
    if (m_Library == nullptr || m_Library->IsOpen() == 0) return 0;
    return 1;
}

// ---- busy state ------------------------------------------------------------

void QMCMainFrame::SetBusy() {
    ShowBusyCursor();
    m_BusyStart = plat::GetTickCount();
    // Only bit 0 is set, so repeated SetBusy calls do not nest.
    m_BusyWord |= 1;
}

void QMCMainFrame::ClearBusy() {
    // Only bit 0 is cleared: a word of 3 becomes 2 and stays busy until EndBusy brings it to 0.
    m_BusyWord &= ~1;
    if (m_BusyWord == 0) {
        m_BusyEnd = plat::GetTickCount();
        PageWindows().RefreshCursor();
    }
}

void QMCMainFrame::RefreshCursor() {
    if (m_BusyWord == 0) PageWindows().RefreshCursor();
}

void QMCMainFrame::ClearBusyOfCurrent() {
    if (QMCMainFrame* frame = Get()) frame->ClearBusy();
}

QMCBusyScope::QMCBusyScope() {
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->SetBusy();
}

void QMCBusyScope::End() {
    if (!m_Held) return;
    m_Held = false;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
}

std::int32_t QMCMainFrame::BeginBusy() {
    ShowBusyCursor();
    // The start time is taken only when the frame was idle.
    if (m_BusyWord == 0) m_BusyStart = plat::GetTickCount();
    // Counting in steps of 2 leaves bit 0 for SetBusy; SetBusy followed by BeginBusy gives 3.
    m_BusyWord += 2;
    return m_BusyWord;
}

std::int32_t QMCMainFrame::EndBusy() {
    // Each of the two decrements stops at 0, so a word of 1 goes to 0 and a word of 3 goes to 1.
    if (m_BusyWord != 0) --m_BusyWord;
    if (m_BusyWord != 0) --m_BusyWord;
    if (m_BusyWord == 0) PageWindows().RefreshCursor();
    return m_BusyWord;
}

void QMCMainFrame::SetBusyCount(std::int32_t value) {
    // Going from busy to idle refreshes the cursor; going from idle to busy shows the wait cursor
    // and restarts the busy clock.
    if (m_BusyWord != 0 && value == 0) PageWindows().RefreshCursor();
    if (m_BusyWord == 0 && value != 0) {
        ShowBusyCursor();
        m_BusyStart = plat::GetTickCount();
    }
    m_BusyWord = value;
}

void QMCMainFrame::DisableMouse() {
    m_MouseDisabled = 1;
    ShowBusyCursor();
}

void QMCMainFrame::ReleaseCaptureObject() {
    // The mouse capture is always released, even when no page window holds it.
    plat::ReleaseCapture();
    if (m_CaptureObject != nullptr) {
        PageWindows().ReleaseCapture(m_CaptureObject);
        m_CaptureObject = nullptr;
    }
}

// ---- DC slots ----------------------------------------------------------------

plat::HDC QMCMainFrame::TakeDCSlot() {
    // Only 4 slots exist; a fifth take reports the limit with that count and answers null.
    if (m_DcSlotsUsed >= kDcSlotCount) {
        OhNoItsAnError(kMsgDcLimit, static_cast<int>(kDcSlotCount));
        return nullptr;
    }
    ++m_DcSlotsUsed;
    // The slots hold no DC of their own: the count is what is kept.
    return reinterpret_cast<plat::HDC>(static_cast<std::intptr_t>(m_DcSlotsUsed));
}

void QMCMainFrame::GiveBackDCSlot() {
    // The count never goes below 0.
    if (m_DcSlotsUsed > 0) --m_DcSlotsUsed;
}
