// Movies: the movie toolbox and movie controller calls the title's movie
// object makes, answered by a video library behind this header. A movie is
// opened from a file, has a box, a duration and a time scale (the video
// track's), plays at a rate on the one clock (platform/clock.h), and draws the
// frame of its current time into the window of its graphics port, each pixel
// reduced to the nearest colour of the screen's palette (the drawing layer's
// rule). Its sound track plays through the wave output.
//
// Values a call answers through a parameter are always passed by address:
// MCDoAction's parameter points at the value the action takes or fills.
// Unknown or null handles are answered with an error, never followed.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace plat {

using OSErr = std::int16_t;
using OSType = std::uint32_t;
using TimeValue = std::int32_t;
using TimeScale = std::int32_t;
using Fixed = std::int32_t;  // 16.16
using ComponentResult = std::int32_t;

constexpr Fixed fixed1 = 0x10000;

constexpr OSErr noErr = 0;
constexpr OSErr fnfErr = -43;            // no such file
constexpr OSErr paramErr = -50;          // a null or unknown handle, a bad argument
constexpr OSErr memFullErr = -108;
constexpr OSErr invalidMovie = -2010;    // the file holds no playable movie
constexpr OSErr movieToolboxUninitialized = -2020;
constexpr OSErr controllerHasFixedHeight = -2026;  // counts as success after making a controller
constexpr OSErr badControllerAction = -9994;

constexpr OSType MakeOSType(char a, char b, char c, char d) {
    return (static_cast<OSType>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(c)) << 8) | static_cast<OSType>(static_cast<unsigned char>(d));
}
constexpr OSType VideoMediaType = MakeOSType('v', 'i', 'd', 'e');
constexpr OSType SoundMediaType = MakeOSType('s', 'o', 'u', 'n');

// A rectangle in the toolbox's order.
struct Rect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};

struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
struct TimeBaseRecord;
struct ControllerRecord;
struct PictureRecord;
struct RegionRecord;
struct GrafPortRecord;
struct GDeviceRecord;
using Movie = MovieRecord*;
using Track = TrackRecord*;
using Media = MediaRecord*;
using TimeBase = TimeBaseRecord*;
using MovieController = ControllerRecord*;
using PicHandle = PictureRecord*;
using RgnHandle = RegionRecord*;
using CGrafPtr = GrafPortRecord*;
using GDHandle = GDeviceRecord*;

struct TimeRecord {
    std::uint32_t valueLo = 0;
    std::uint32_t valueHi = 0;
    TimeScale scale = 0;
    TimeBase base = nullptr;
};

// A file reference: a length-prefixed name (one length byte).
struct FSSpec {
    std::int16_t vRefNum = 0;
    std::int32_t parID = 0;
    unsigned char name[256] = {};
};

// A window message as the controller sees it.
struct EventRecord {
    std::uint16_t what = 0;  // nullEvent, mouseDown, mouseUp, keyDown, updateEvt
    UINT message = 0;        // the window message
    DWORD when = 0;
    POINT where{};           // client coordinates of the window
    std::uint16_t modifiers = 0;
    HWND window = nullptr;
};
constexpr std::uint16_t nullEvent = 0;
constexpr std::uint16_t mouseDown = 1;
constexpr std::uint16_t mouseUp = 2;
constexpr std::uint16_t keyDown = 3;
constexpr std::uint16_t updateEvt = 6;

// ---- media layer and movie toolbox -----------------------------------------

constexpr long kInitializeQTMLUseGDIFlag = 2;
OSErr InitializeQTML(long flags);
void TerminateQTML();
OSErr EnterMovies();
void ExitMovies();
// The error of the last toolbox call (noErr after a call that worked).
OSErr GetMoviesError();

constexpr std::int8_t fsRdPerm = 1;
constexpr std::int16_t newMovieActive = 1;
OSErr FSMakeFSSpec(std::int16_t vRefNum, std::int32_t dirID, const unsigned char* name, FSSpec* spec);
OSErr OpenMovieFile(const FSSpec* spec, std::int16_t* refNum, std::int8_t permission);
OSErr CloseMovieFile(std::int16_t refNum);
OSErr NewMovieFromFile(Movie* movie, std::int16_t refNum, std::int16_t* resId, unsigned char* resName,
                       std::int16_t flags, bool* dataRefWasChanged);
void DisposeMovie(Movie movie);

void GetMovieBox(Movie movie, Rect* box);
// Where the movie draws: the port's window, at the box's place (the box
// moves with the controller's position).
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device);
void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device);
// Draws the frame of the current time again.
OSErr UpdateMovie(Movie movie);
// Moves every playing movie (or the given one) to the clock's time and draws
// the frames that changed; feeds the sound tracks.
void MoviesTask(Movie movie, long maxMilliseconds);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
Fixed GetMoviePreferredRate(Movie movie);
Fixed GetMovieRate(Movie movie);
TimeValue GetMovieDuration(Movie movie);
TimeValue GetMovieTime(Movie movie, TimeRecord* now);
void SetMovieTimeValue(Movie movie, TimeValue value);
TimeScale GetMovieTimeScale(Movie movie);
TimeBase GetMovieTimeBase(Movie movie);
long GetMovieTrackCount(Movie movie);
// Tracks are numbered from 1.
Track GetMovieIndTrack(Movie movie, long index);
Media GetTrackMedia(Track track);
void GetMediaHandlerDescription(Media media, OSType* mediaType, unsigned char* creatorName, OSType* creatorManufacturer);
// The number of video frames (samples of the video track).
long GetMovieFrameCount(Movie movie);

// The movie's frame at a time (clamped to the movie), as a picture.
PicHandle GetMoviePict(Movie movie, TimeValue time);
// Draws the picture into the current graphics world, scaled into the rectangle.
void DrawPicture(PicHandle picture, const Rect* destination);
void KillPicture(PicHandle picture);
// The picture's size and its pixels (top-down rows of 0xRRGGBB).
bool GetPictureSize(PicHandle picture, int* width, int* height);
const std::uint32_t* GetPicturePixels(PicHandle picture);

// ---- windows and graphics ---------------------------------------------------

CGrafPtr CreatePortAssociation(HWND window, void* storage, long flags);
void DestroyPortAssociation(CGrafPtr port);
CGrafPtr GetNativeWindowPort(HWND window);
void WinEventToMacEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, EventRecord* event);

RgnHandle NewRgn();
void RectRgn(RgnHandle region, const Rect* rect);
void DisposeRgn(RgnHandle region);
// The port's clip rectangle (window coordinates): every movie and picture
// drawn through the port stays inside it. Null removes it.
void SetPortClip(CGrafPtr port, const Rect* rect);
// False when the port has no clip.
bool GetPortClip(CGrafPtr port, Rect* rect);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);

// ---- movie controller ---------------------------------------------------------

constexpr long mcTopLeftMovie = 1;
constexpr long mcScaleMovieToFit = 2;
constexpr long mcWithBadge = 4;
constexpr long mcNotVisible = 8;
constexpr long mcPositionDontInvalidate = 1;

// Controller actions (the parameter points at the value named).
enum : std::int16_t {
    mcActionIdle = 1,                  // none
    mcActionDraw = 2,                  // none
    mcActionActivate = 3,              // none
    mcActionDeactivate = 4,            // none
    mcActionMouseDown = 5,             // const EventRecord
    mcActionKey = 6,                   // const EventRecord
    mcActionPlay = 8,                  // Fixed rate; 0 stops
    mcActionGoToTime = 12,             // TimeRecord
    mcActionStep = 18,                 // long frames (negative steps back)
    mcActionSetLooping = 21,           // bool
    mcActionGetLooping = 22,           // bool, filled
    mcActionSetLoopIsPalindrome = 23,  // bool
    mcActionSetSelectionBegin = 29,    // TimeRecord
    mcActionSetSelectionDuration = 30, // TimeRecord
    mcActionSetPlaySelection = 34,     // bool
    mcActionGetPlayRate = 42,          // Fixed, filled
    mcActionMovieClick = 45,           // const EventRecord
};

// The filter sees each action before the controller; true means handled.
using MCActionFilterWithRefCon = bool (*)(MovieController controller, std::int16_t action, void* params,
                                          void* refCon);

MovieController NewMovieController(Movie movie, const Rect* movieRect, long flags);
void DisposeMovieController(MovieController controller);
ComponentResult MCSetActionFilterWithRefCon(MovieController controller, MCActionFilterWithRefCon filter,
                                            void* refCon);
// Offers a window event to the controller: a click in the movie (mouse down,
// then movie click) starts or stops it unless the filter handles it.
ComponentResult MCIsPlayerEvent(MovieController controller, const EventRecord* event);
ComponentResult MCSetClip(MovieController controller, RgnHandle windowClip, RgnHandle movieClip);
ComponentResult MCPositionController(MovieController controller, const Rect* movieRect, const Rect* controllerRect,
                                     long flags);
// Leaving a window: no port, and nothing drawn.
ComponentResult MCSetControllerPort(MovieController controller, CGrafPtr port);
ComponentResult MCSetVisible(MovieController controller, bool visible);
ComponentResult MCDoAction(MovieController controller, std::int16_t action, void* params);

}  // namespace plat
