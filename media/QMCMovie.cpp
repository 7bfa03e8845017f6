/*
 * Lets movies play inside program windows and drives them there. Each window that shows a movie
 * gets a record in an owning list; the record swaps in MovieWindowProc as the window procedure and
 * holds the window's graphics port. While any movie is attached, that procedure turns every window
 * message into an event and hands it to each attached movie's controller. The session starts the
 * movie toolbox once and, after each on_finish event ends, prunes records whose windows are gone.
 * A QMCMovie must be opened before Attach, which makes its controller on first use; Detach and
 * Close undo this in reverse order.
 */
#include "media/QMCMovie.h"

#include <cstring>
#include <vector>

#include "app/QMCWatch.h"
#include "core/QMCErrorReport.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "script/QMCScriptTypeIds.h"

using namespace plat;

// ---- movie windows -------------------------------------------------------------------

QMCObList& GetMovieWindowList() {
    // The list is allocated once and never deleted, so it stays usable for any code that runs
    // while other statics are destroyed.
    static QMCObList* list = new QMCObList();  // owns its records
    return *list;
}

QMCObList& GetAttachedMovieList() {
    // This list does not own its movies; each movie adds itself in Attach and removes itself in
    // Detach.
    static QMCObList* list = [] {
        auto* l = new QMCObList();
        l->SetOwnsObjects(0);
        return l;
    }();
    return *list;
}

QMCMovieWindow::QMCMovieWindow(HWND window) : m_Window(window) {
    CreatePortAssociation(window, nullptr, 0);
    // When the window already runs MovieWindowProc, the procedure is left alone; the saved value
    // then equals ours, and the destructor will not restore it.
    m_PreviousProc = GetWindowLongA(window, GWL_WNDPROC);
    const auto ours = reinterpret_cast<LONG_PTR>(&MovieWindowProc);
    if (m_PreviousProc != ours) SetWindowLongA(window, GWL_WNDPROC, ours);
    m_Port = GetNativeWindowPort(window);
}

QMCMovieWindow::~QMCMovieWindow() {
    if (m_Port != nullptr) DestroyPortAssociation(m_Port);
    // The old procedure comes back only while the window exists, still runs ours, and a different
    // procedure was saved, so a procedure set later by other code stays in place.
    if (m_Window != nullptr && IsWindow(m_Window) &&
        GetWindowLongA(m_Window, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&MovieWindowProc) &&
        m_PreviousProc != 0 && m_PreviousProc != reinterpret_cast<LONG_PTR>(&MovieWindowProc)) {
        SetWindowLongA(m_Window, GWL_WNDPROC, m_PreviousProc);
    }
}

QMCMovieWindow* FindMovieWindow(HWND window) {
    QMCObList& list = GetMovieWindowList();
    for (QMCObject* o = list.GetHead(); o != nullptr; o = list.GetNext(o)) {
        auto* record = static_cast<QMCMovieWindow*>(o);
        if (record->m_Window == window) return record;
    }
    return nullptr;
}

// An existing record for the window only gains a user; a new record that the list refuses is
// deleted at once, and the caller gets null.
QMCMovieWindow* AcquireMovieWindow(HWND window) {
    if (QMCMovieWindow* record = FindMovieWindow(window)) {
        ++record->m_Users;
        return record;
    }
    auto* record = new QMCMovieWindow(window);
    if (!GetMovieWindowList().AddTail(record)) {
        PW_DEBUG(Media, "movie window: no room in the window list");
        delete record;
        return nullptr;
    }
    return record;
}

void ReleaseMovieWindow(QMCMovieWindow* record) {
    // Only the user count drops here; the record stays in the list until PruneMovieWindows finds
    // its window destroyed.
    if (record != nullptr) --record->m_Users;
}

// Stops after the first dead window it removes, so the walk never steps on from a removed node;
// other dead windows wait for later calls.
void PruneMovieWindows() {
    QMCObList& list = GetMovieWindowList();
    for (QMCObject* o = list.GetHead(); o != nullptr; o = list.GetNext(o)) {
        auto* record = static_cast<QMCMovieWindow*>(o);
        if (!IsWindow(record->m_Window)) {
            // The window is gone: nothing to give its procedure back to.
            record->m_Window = nullptr;
            list.Remove(record);
            return;
        }
    }
}

LRESULT MovieWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window without a record falls through to DefWindowProcA after the movies have seen the
    // event.
    QMCMovieWindow* record = FindMovieWindow(hwnd);
    const auto previous = record != nullptr ? reinterpret_cast<WNDPROC>(record->m_PreviousProc) : nullptr;
    QMCObList& attached = GetAttachedMovieList();
    if (!attached.IsEmpty()) {
        EventRecord event;
        // The event is converted once and shared by every attached movie.
        WinEventToMacEvent(hwnd, message, wParam, lParam, &event);
        // A controller may detach its movie while it handles the event: walk a copy.
        std::vector<QMCMovie*> movies;
        for (QMCObject* o = attached.GetHead(); o != nullptr; o = attached.GetNext(o)) {
            movies.push_back(static_cast<QMCMovie*>(o));
        }
        for (QMCMovie* movie : movies) {
            // Any attached movie with routing on and a controller gets the event, whichever window
            // it is in; the FindNode check skips movies that an earlier controller detached during
            // this walk.
            if (attached.FindNode(movie) != nullptr && movie->GetEventRouting() && movie->GetController() != nullptr) {
                MCIsPlayerEvent(movie->GetController(), &event);
            }
        }
    }
    if (previous == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

// ---- session ----------------------------------------------------------------------------------

QMCQuickTimeSession::QMCQuickTimeSession() {
    // m_Started is set only when both calls succeed, and the destructor shuts the toolbox down
    // only then.
    if (InitializeQTML(kInitializeQTMLUseGDIFlag) == noErr && EnterMovies() == noErr) {
        m_Started = 1;
        return;
    }
    PW_DEBUG(Media, "movies: the movie toolbox did not start");
    // Said once, in a box the user sees: the title runs on, and each movie
    // then fails to open.
    StoredMessageBox(kMsgNoMovies, plat::MB_ICONQUESTION);
}

QMCQuickTimeSession::~QMCQuickTimeSession() {
    if (m_Started) {
        ExitMovies();
        TerminateQTML();
    }
}

void QMCQuickTimeSession::WatchFinishes() {
    // The watch is added once; later calls find it in the set and return.
    if (m_FinishWatch.IsEmpty() == 0) return;
    QMCWatch* watch = AddEventEndWatch(g_Evt_on_finish.GetValue(), 0, 0);
    if (watch == nullptr) {
        PW_DEBUG(Media, "movies: no watch on the end of on_finish");
        return;
    }
    m_FinishWatch.Add(watch);
}

void QMCQuickTimeSession::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    if (watch == nullptr || value == 0) return;
    // Only the end of the on_finish event prunes, and each end removes at most one dead window
    // record.
    if (watch->IsEventWatch() && watch->GetId() == g_Evt_on_finish.GetValue()) PruneMovieWindows();
}

// ---- movie -------------------------------------------------------------------------------------

QMCMovie::~QMCMovie() { Close(); }

// The file name is kept even when the open fails; on success all three rectangles start from the
// movie's natural box.
QMCFlag QMCMovie::Open(const QMCString& name) {
    m_FileName = name;
    m_Movie = OpenFile(name);
    if (m_Movie == nullptr) return 0;
    plat::Rect box;
    GetMovieBox(m_Movie, &box);
    m_NaturalRect = QMCRect(box.left, box.top, box.right, box.bottom);
    m_ClipRect = m_NaturalRect;
    m_MovieRect = m_NaturalRect;
    return 1;
}

std::uint8_t QMCMovie::OnKeyAction(MovieController, void*) { return 0; }
std::uint8_t QMCMovie::OnPlayAction(MovieController, void*) { return 0; }
std::uint8_t QMCMovie::OnMouseDownAction(MovieController, void*) { return 0; }
std::uint8_t QMCMovie::OnMovieClickAction(MovieController, void*) { return 0; }
std::uint8_t QMCMovie::OnActivateAction(MovieController, void*) { return 0; }
std::uint8_t QMCMovie::OnDeactivateAction(MovieController, void*) { return 0; }

Movie QMCMovie::OpenFile(const QMCString& path) {
    const auto length = static_cast<std::size_t>(path.GetLength());
    // The path goes into a string with one length byte, so anything longer than kMaxPathLength is
    // refused rather than cut.
    if (length > kMaxPathLength) {
        // The file reference (FSSpec) holds one length byte: a longer path would be cut.
        PW_DEBUG(Media, "movie: path of %zu characters is too long: %s", length, path.CStr());
        return nullptr;
    }
    // Builds a length-prefixed string: byte 0 holds the count, the characters follow, and the
    // zeroed buffer leaves the rest empty.
    unsigned char pascal[256] = {};
    pascal[0] = static_cast<unsigned char>(length);
    std::memcpy(pascal + 1, path.CStr(), length);
    FSSpec spec;
    if (FSMakeFSSpec(0, 0, pascal, &spec) != noErr) {
        PW_DEBUG(Media, "movie: %s not found", path.CStr());
        return nullptr;
    }
    std::int16_t file = 0;
    if (OpenMovieFile(&spec, &file, fsRdPerm) != noErr) {
        PW_DEBUG(Media, "movie: %s did not open", path.CStr());
        return nullptr;
    }
    Movie movie = nullptr;
    std::int16_t resId = 0;
    if (NewMovieFromFile(&movie, file, &resId, nullptr, newMovieActive, nullptr) != noErr) {
        PW_DEBUG(Media, "movie: %s holds no movie (%d)", path.CStr(), GetMoviesError());
        movie = nullptr;
    }
    // The file is closed on both paths; the movie already made from it is returned to the caller.
    CloseMovieFile(file);
    return movie;
}

// refCon is the QMCMovie given in CreateController; a false answer lets the controller do its own
// handling, which is what every base handler here asks for.
bool QMCMovie::ActionFilter(MovieController controller, std::int16_t action, void* params, void* refCon) {
    auto* movie = static_cast<QMCMovie*>(refCon);
    if (movie == nullptr) return false;
    switch (action) {
        case mcActionKey: return movie->OnKeyAction(controller, params) != 0;
        case mcActionPlay: return movie->OnPlayAction(controller, params) != 0;
        case mcActionMouseDown: return movie->OnMouseDownAction(controller, params) != 0;
        case mcActionMovieClick: return movie->OnMovieClickAction(controller, params) != 0;
        case mcActionActivate: return movie->OnActivateAction(controller, params) != 0;
        case mcActionDeactivate: return movie->OnDeactivateAction(controller, params) != 0;
        default: return false;
    }
}

// Toolbox rectangles are ordered top, left, bottom, right while QMCRect takes left, top, right,
// bottom; each edge is narrowed to 16 bits.
static plat::Rect ToolboxRect(const QMCRect& r) {
    return plat::Rect{static_cast<std::int16_t>(r.top), static_cast<std::int16_t>(r.left),
                      static_cast<std::int16_t>(r.bottom), static_cast<std::int16_t>(r.right)};
}

OSErr QMCMovie::CreateController() {
    // The controller is made once and kept across later Attach calls.
    if (m_Controller != nullptr) return noErr;
    const plat::Rect rect = ToolboxRect(m_MovieRect);
    // Created hidden, pinned top-left and scaled to fit the movie rectangle.
    m_Controller = NewMovieController(m_Movie, &rect, mcTopLeftMovie | mcScaleMovieToFit | mcNotVisible);
    const OSErr error = GetMoviesError();
    // controllerHasFixedHeight still yields a usable controller, so the action filter is installed
    // for it too.
    if (error == noErr || error == controllerHasFixedHeight) {
        MCSetActionFilterWithRefCon(m_Controller, &QMCMovie::ActionFilter, this);
    } else {
        PW_DEBUG(Media, "movie: no controller (%d)", error);
    }
    return error;
}

void QMCMovie::SetClip(const QMCRect& rect) {
    m_ClipRect = rect;
    // m_ClipSet stops SetRect from overwriting the clip; before Attach the clip is only stored and
    // is given to the controller when the movie attaches.
    m_ClipSet = 1;
    if (!m_Attached) return;
    GiveMovieClip(rect);
}

void QMCMovie::GiveMovieClip(const QMCRect& rect) {
    // A fresh region is built and disposed on every call, since the rectangle is passed straight
    // through.
    RgnHandle region = NewRgn();
    const plat::Rect r = ToolboxRect(rect);
    RectRgn(region, &r);
    MCSetClip(m_Controller, nullptr, region);
    DisposeRgn(region);
}

void QMCMovie::PositionController() {
    const plat::Rect r = ToolboxRect(m_MovieRect);
    MCPositionController(m_Controller, &r, nullptr, mcPositionDontInvalidate | mcScaleMovieToFit);
}

OSErr QMCMovie::SetRect(const QMCRect& rect) {
    m_MovieRect = rect;
    if (!m_ClipSet) m_ClipRect = m_MovieRect;
    if (!m_Attached) return noErr;
    PositionController();
    return GetMoviesError();
}

OSErr QMCMovie::MoveTo(const QMCPoint& point) {
    // Keeps the size: a rectangle of 10,20 to 330,260 moved to 100,50 becomes 100,50 to 420,290.
    const std::int32_t w = m_MovieRect.right - m_MovieRect.left;
    const std::int32_t h = m_MovieRect.bottom - m_MovieRect.top;
    return SetRect(QMCRect(point.x, point.y, point.x + w, point.y + h));
}

void QMCMovie::Attach(HWND window) {
    // Attaching to the same window again does nothing; a different window detaches from the old
    // one first.
    if (m_Attached) {
        if (m_WindowRecord != nullptr && m_WindowRecord->m_Window == window) return;
        Detach();
    }
    QMCMovieWindow* record = AcquireMovieWindow(window);
    // When no window record can be had, the movie stays unattached and nothing else changes.
    if (record == nullptr) return;
    GetAttachedMovieList().AddTail(this);
    m_Attached = 1;
    m_WindowRecord = record;
    // The movie draws to the window's port before the controller is made, then the controller gets
    // that port, the stored clip and the movie rectangle.
    SetMovieGWorld(m_Movie, record->m_Port, nullptr);
    CreateController();
    MCSetControllerPort(m_Controller, record->m_Port);
    GiveMovieClip(m_ClipRect);
    PositionController();
}

void QMCMovie::ClipToMovie() {
    if (!m_Attached) return;
    // Only the clip given to the controller is narrowed to the movie rectangle; m_ClipRect keeps
    // its stored value.
    QMCRect clip = m_ClipRect;
    clip.IntersectWith(m_MovieRect);
    GiveMovieClip(clip);
}

void QMCMovie::Detach() {
    if (!m_Attached) return;
    // The controller leaves the port and is hidden before the window record loses a user.
    MCSetControllerPort(m_Controller, nullptr);
    MCSetVisible(m_Controller, false);
    ReleaseMovieWindow(m_WindowRecord);
    m_WindowRecord = nullptr;
    GetAttachedMovieList().Remove(this);
    m_Attached = 0;
}

void QMCMovie::Close() {
    // Detach runs first so the controller is taken off the window before it is disposed.
    Detach();
    if (m_Controller != nullptr) DisposeMovieController(m_Controller);
    m_Controller = nullptr;
    if (m_Movie != nullptr) DisposeMovie(m_Movie);
    m_Movie = nullptr;
    m_NaturalRect = QMCRect();
    m_ClipRect = QMCRect();
    m_MovieRect = QMCRect();
}
