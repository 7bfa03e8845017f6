// The movie side every movie shares: the session that starts and ends the
// movie toolbox, the page windows that show movies (each subclassed so that
// the movie controllers see its messages), and the movie object, which owns
// one movie and its controller and knows where on its window it is shown.
#pragma once

#include "app/QMCWatch.h"

#include <cstdint>

#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/movie/movies.h"
#include "platform/win_types.h"

class QMCWatch;

// One window that shows movies.
class QMCMovieWindow : public QMCObject {
public:
    explicit QMCMovieWindow(plat::HWND window);
    QMCMovieWindow(const QMCMovieWindow&) = delete;
    QMCMovieWindow& operator=(const QMCMovieWindow&) = delete;
    // Ends the port association and gives the window its own procedure back
    // when it still exists and still has the movie procedure.
    ~QMCMovieWindow() override;

    plat::HWND m_Window = nullptr;
    plat::CGrafPtr m_Port = nullptr;
    plat::LONG_PTR m_PreviousProc = 0;
    std::int16_t m_Users = 1;
};

// The movie-window list (owns its records) and the attached-movie list (owns nothing).
QMCObList& GetMovieWindowList();
QMCObList& GetAttachedMovieList();
QMCMovieWindow* FindMovieWindow(plat::HWND window);
// An existing record gets one more user; otherwise a new record is made,
// the window subclassed and the record appended.
QMCMovieWindow* AcquireMovieWindow(plat::HWND window);
void ReleaseMovieWindow(QMCMovieWindow* record);
// Removes the first record whose window no longer exists (at most one).
void PruneMovieWindows();
// The procedure every movie window gets.
plat::LRESULT MovieWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// Starts the movie toolbox for the title's life; the title runs without
// movies when it cannot (message 2804).
class QMCQuickTimeSession : public QMCReceiver {
public:
    enum : std::int32_t { kMsgNoMovies = 2804 };
    QMCQuickTimeSession();
    QMCQuickTimeSession(const QMCQuickTimeSession&) = delete;
    QMCQuickTimeSession& operator=(const QMCQuickTimeSession&) = delete;
    ~QMCQuickTimeSession() override;
    // The end of an on_finish event: one dead window record goes.
    void OnWatchEnd(QMCWatch* watch, std::intptr_t value) override;
    QMCFlag IsStarted() const { return m_Started; }
    // Files its watch on the end of on_finish events unless it holds one
    // (the registries may have dropped it since).
    void WatchFinishes();

private:
    QMCFlag m_Started = 0;
    QMCWatchHolder m_FinishWatch;
};

class QMCMovie : public QMCObject {
public:
    // Longest path a movie file can have (one length byte).
    static constexpr std::size_t kMaxPathLength = 255;

    QMCMovie() = default;
    QMCMovie(const QMCMovie&) = delete;
    QMCMovie& operator=(const QMCMovie&) = delete;
    ~QMCMovie() override;

    // 1 when a movie was made.
    virtual QMCFlag Open(const QMCString& name);
    // Controller-action handlers: non-zero when this movie handled the action.
    virtual std::uint8_t OnKeyAction(plat::MovieController controller, void* params);        // 6
    virtual std::uint8_t OnPlayAction(plat::MovieController controller, void* params);       // 8
    virtual std::uint8_t OnMouseDownAction(plat::MovieController controller, void* params);  // 5
    virtual std::uint8_t OnMovieClickAction(plat::MovieController controller, void* params); // 45
    virtual std::uint8_t OnActivateAction(plat::MovieController controller, void* params);   // 3
    virtual std::uint8_t OnDeactivateAction(plat::MovieController controller, void* params); // 4

    plat::Movie OpenFile(const QMCString& path);
    plat::OSErr CreateController();
    void SetClip(const QMCRect& rect);
    QMCRect GetClip() const { return m_ClipRect; }
    plat::OSErr SetRect(const QMCRect& rect);
    plat::OSErr MoveTo(const QMCPoint& point);
    void Attach(plat::HWND window);
    // Clips the movie to its clip rectangle kept inside its movie rectangle
    // (attached only). The clip is the movie's own, not the window's: movies
    // that share a window do not clip one another away.
    void ClipToMovie();
    void Detach();
    void Close();

    plat::Movie GetMovie() const { return m_Movie; }
    plat::MovieController GetController() const { return m_Controller; }
    QMCFlag IsAttached() const { return m_Attached; }
    void SetEventRouting(QMCFlag routing) { m_EventRouting = routing; }
    QMCFlag GetEventRouting() const { return m_EventRouting; }
    QMCMovieWindow* GetWindow() const { return m_WindowRecord; }
    const QMCRect& GetMovieRect() const { return m_MovieRect; }
    const QMCRect& GetNaturalRect() const { return m_NaturalRect; }

protected:
    static bool ActionFilter(plat::MovieController controller, std::int16_t action, void* params, void* refCon);
    void PositionController();
    // Gives the controller the rectangle as the movie's clip.
    void GiveMovieClip(const QMCRect& rect);

    plat::Movie m_Movie = nullptr;
    plat::MovieController m_Controller = nullptr;
    QMCRect m_NaturalRect;
    QMCRect m_ClipRect;
    QMCRect m_MovieRect;
    QMCFlag m_Attached = 0;
    QMCFlag m_EventRouting = 0;
    QMCFlag m_ClipSet = 0;
    QMCMovieWindow* m_WindowRecord = nullptr;
    QMCString m_FileName;
};
