// QMCSprite (keyword Sprite): an animated picture on a sprite panel. It
// shows one of a series of frame pictures, advances its frames on a clock,
// moves along a velocity path or a per-frame point path, reacts to its
// boundary (report, bounce, stop at the edge, stop, wrap), can be dragged
// and thrown, collides with the other sprites of its panel and runs its own
// event scripts (QMCScriptList) when these things happen.
//
// The sprite reports every rectangle that needs repainting through its
// redraw link to its sprite panel, which merges them and repaints them once
// per tick (QMCSpritePanel.h).
//
// Stored definition, after the display object's (big-endian): frame count
// (32), file (16-bit length and bytes), load range (2 x 16), start position
// (2 x 16), clip rectangle, spare rectangle, boundary (4 x 16 each), start
// frame, ms per frame, options, file type, path type, link type, at end, at
// boundary, when hit, run state, anchor, speed x, speed y, loops, placement
// (32 each), hot point (2 x 16), poly-boundary flag (16) and cell grid,
// point count (32) and points (2 x 16 each), script count (32) and scripts.
//
// Frames, positions and ticks follow GetTickCount milliseconds; nothing is
// shorter than 25 ms (frames at most 40 per second, path steps at least
// 25 ms apart).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QMCGeometry.h"
#include "core/QMCObList.h"
#include "core/QMCString.h"
#include "script/QMCScript.h"
#include "stage/QMCDisplayObject.h"

class QMCBitmap;
class QMCCellGrid;
class QMCSprite;
class QMCSpriteObList;
class QMCSpritePanel;

// Option bits (m_Options).
enum : std::int32_t {
    kSpriteTransparent = 1,
    kSpritePathed = 2,
    kSpriteLinked = 4,
    kSpriteFramed = 8,
    kSpriteDraggable = 16,
    kSpriteIdler = 32,
    kSpriteThrow = 64,
    kSpriteMouseInteractive = 128,
};

// Run-state bits (m_RunState).
enum : std::int32_t {
    kSpriteEnabled = 1,
    kSpriteActive = 2,
    kSpriteRunning = 4,
    kSpriteEnded = 8,
    kSpriteVisible = 16,
    kSpriteCaptured = 32,
    kSpriteForward = 64,
};

// Sides of a rectangle, as the boundary and collision events report them.
enum : std::int32_t {
    kSideLeft = 1,
    kSideTop = 2,
    kSideRight = 4,
    kSideBottom = 8,
};

// Event codes of the sprite's scripts.
enum : std::int32_t {
    kSpriteEvtRollOn = 2,
    kSpriteEvtRollOff = 3,
    kSpriteEvtButtonDown = 4,
    kSpriteEvtButtonUp = 5,
    kSpriteEvtMouseMove = 6,
    kSpriteEvtEnterRegion = 7,
    kSpriteEvtExitRegion = 8,
    kSpriteEvtFrame = 9,
    kSpriteEvtTime = 10,
    kSpriteEvtCollision = 11,
    kSpriteEvtLastFrame = 13,
    kSpriteEvtStart = 14,
    kSpriteEvtBoundary = 15,
    kSpriteEvtNewPass = 16,
    kSpriteEvtStop = 17,
};

// Flags of a rectangle report: the old rectangle, both, the new one.
enum : std::int32_t {
    kReportOld = 1,
    kReportBoth = 2,
    kReportNew = 4,
};

// How a sprite reports rectangles to its panel and finds its siblings.
class QMCSpriteRedrawLink : public QMCReceiver {
public:
    // Passes the rectangles the flags name to the panel's dirty list.
    void ReportRects(QMCSprite* sprite, std::int32_t flags, const QMCRect* oldRect, const QMCRect* newRect);
    // The first sprite of the list with the display-object id; null when none.
    QMCSprite* FindSprite(std::int32_t id);
    void SetPanel(QMCSpritePanel* panel) { m_Panel = panel; }
    QMCSpritePanel* GetPanel() const { return m_Panel; }
    void SetList(QMCSpriteObList* list) { m_List = list; }

private:
    QMCSpriteObList* m_List = nullptr;   // not owned
    QMCSpritePanel* m_Panel = nullptr;   // not owned
};

// A list of sprites carrying a redraw link to itself. Whether it owns its
// sprites is the owner's choice.
class QMCSpriteObList : public QMCObList {
public:
    QMCSpriteObList() { m_Link.SetList(this); }
    QMCSpriteObList(const QMCSpriteObList&) = delete;
    QMCSpriteObList& operator=(const QMCSpriteObList&) = delete;

    QMCSprite* GetHead();
    QMCSprite* GetNext(QMCSprite* s);
    QMCSprite* GetAt(std::int32_t i) const;
    QMCFlag AddTail(QMCSprite* s);
    QMCFlag Remove(QMCSprite* s);
    QMCSpriteRedrawLink* GetLink() { return &m_Link; }

private:
    QMCSpriteRedrawLink m_Link;
};

class QMCSprite : public QMCDisplayObject {
public:
    QMCSprite();
    ~QMCSprite() override;

    // ---- display-object slots ------------------------------------------
    std::int32_t GetNumberProperty(std::int32_t id, std::int32_t& value) override;
    std::int32_t SetNumberProperty(std::int32_t id, std::int32_t value) override;
    std::int32_t GetLogicalProperty(std::int32_t id, QMCFlag& value) override;
    std::int32_t SetLogicalProperty(std::int32_t id, QMCFlag value) override;
    std::int32_t GetStringProperty(std::int32_t id, QMCString& value) override;
    std::int32_t SetStringProperty(std::int32_t id, const QMCString& value) override;
    std::int32_t GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) override;
    // Builds the frame list and loads the load range; 0 when a frame
    // cannot be had (message 1094 shown).
    QMCFlag Create() override;
    // Unloads every loaded frame; 1.
    QMCFlag Destroy() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag HitTest(const QMCPoint& point) override;
    QMCFlag Draw(QMCCanvas* canvas, const QMCRect* clip) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnMouseMove(const QMCPoint& point) override;
    QMCFlag OnRollOn() override;
    QMCFlag OnRollOff() override;
    QMCFlag IsTransparent() override { return (m_Options & kSpriteTransparent) != 0 ? 1 : 0; }

    // ---- collisions ----------------------------------------------------
    // 0 for this sprite itself or when When Hit is 1; else whether both have
    // the same Z order and their rectangles overlap (edges included).
    virtual QMCFlag CanCollide(QMCSprite* other);
    // Bounces both sprites off each other and raises the collision event.
    virtual QMCFlag OnCollision(QMCSprite* other);

    // ---- running -------------------------------------------------------
    QMCFlag Start(std::uint32_t now);
    void Stop();
    // How many times Stop has run: the panel tells by it whether a step
    // stopped the sprite itself (leaving its boundary with action 4).
    std::uint32_t GetStopCount() const { return m_StopCount; }
    void ResetToStart();
    // Back to the start state, ended, keeping the current Enabled.
    void EndRun();
    // One tick: frames, the velocity path, the time event. Whether
    // anything changed.
    QMCFlag Step(std::uint32_t now);
    QMCFlag NextFrame();
    void ShowFrame();
    QMCFlag SetFrame(std::int32_t frame);  // 1-based
    std::int32_t GetFrame() const { return m_CurrentFrame + 1; }
    void SetPosition(std::int32_t x, std::int32_t y, QMCFlag runEvents);
    void MoveTo(const QMCPoint& point) { SetPosition(point.x, point.y, 1); }
    void SetStartPosition(const QMCPoint& point);
    QMCFlag SetBoundary(const QMCRect& rect);
    QMCFlag SetClipTo(const QMCRect& rect);
    QMCFlag LoadFrames(std::int32_t first, std::int32_t last);   // 1-based, inclusive
    void UnloadFrames(std::int32_t first, std::int32_t last);    // 1-based, inclusive
    QMCFlag SetFrameRate(std::int32_t fps);
    void SetSpeedX(std::int32_t v) { m_SpeedX = v; }
    void SetSpeedY(std::int32_t v) { m_SpeedY = v; }
    void GetSpeed(std::int32_t& x, std::int32_t& y) const {
        x = m_SpeedX;
        y = m_SpeedY;
    }
    void SetPathType(std::int32_t v) { m_PathType = v; }
    QMCFlag SetOption(std::int32_t bit, QMCFlag on);
    QMCFlag SetRunState(std::int32_t bits, QMCFlag on);
    // Sets Enabled without starting.
    void Enable() { m_RunState |= kSpriteEnabled; }
    // Stops a running sprite, then clears Enabled.
    void Disable();
    QMCFlag RaiseEvent(std::int32_t code, std::int32_t argument = 0, QMCSprite* other = nullptr);
    void SetRedrawLink(QMCSpriteRedrawLink* link) { m_RedrawLink = link; }
    // Joins a panel (null: none), with its frames.
    void SetPanel(QMCPanel* panel);
    QMCSpriteRedrawLink* GetRedrawLink() const { return m_RedrawLink; }
    QMCSprite* FindLinkedSprite(std::int32_t id);
    std::int32_t GetPlacement() const { return m_Placement; }
    QMCFlag IsIdler() const { return (m_Options & kSpriteIdler) != 0 ? 1 : 0; }
    std::int32_t GetLoopCount() const { return m_LoopCount; }
    std::uint32_t GetStartTime() const { return m_StartTime; }
    QMCScriptList& GetScripts() { return m_Scripts; }
    const QMCPoint& GetGrabOffset() const { return m_GrabOffset; }
    const QMCPoint& GetHotPoint() const { return m_HotPoint; }
    std::int32_t GetPathInterval() const;
    // Keeps a drag point inside the boundary (or the poly boundary).
    void ConstrainDrag(QMCPoint& point);

    // State read by the panel, the script service and tests.
    std::int32_t GetRunState() const { return m_RunState; }
    std::int32_t GetOptions() const { return m_Options; }
    QMCFlag HasRunState(std::int32_t bits) const { return (m_RunState & bits) == bits ? 1 : 0; }
    QMCPoint GetPosition() const { return QMCPoint(m_X, m_Y); }
    std::int32_t GetFrameCount() const { return m_FrameCount; }
    const QMCRect& GetBoundary() const { return m_Boundary; }
    const QMCRect& GetClipTo() const { return m_ClipTo; }
    const QMCPoint& GetLastDragPoint() const { return m_LastDragPoint; }
    const QMCPointList& GetPoints() const { return m_Points; }
    std::int32_t GetMsPerFrame() const { return m_MsPerFrame; }
    // Whether the 1-based frame's picture is loaded; 0 for no such frame.
    QMCFlag IsFrameLoaded(std::int32_t frame) const {
        return frame >= 1 && frame <= static_cast<std::int32_t>(m_FrameLoaded.size()) &&
                       m_FrameLoaded[static_cast<std::size_t>(frame - 1)] != 0
                   ? 1
                   : 0;
    }

protected:
    void UpdateFrame();
    // Brings the frame shown inside 0..frames - 1 (0 without frames).
    void KeepCurrentFrameInRange();
    void PlaceRect();
    QMCFlag CountLoop();
    void Report(std::int32_t flags, const QMCRect* oldRect, const QMCRect* newRect);
    void RepaintSelf();
    void RepaintPanelNow();
    QMCFlag IsLive() const { return HasRunState(kSpriteEnabled | kSpriteRunning | kSpriteActive); }
    QMCBitmap* FrameBitmap(std::int32_t index) const;
    // Loads one 0-based frame; 0 when it cannot be read.
    QMCFlag LoadOne(std::int32_t index);
    void FrameName(std::int32_t index, QMCString& name) const;
    void MoveEdgeTo(std::int32_t id, std::int32_t value);
    void ClampInto(std::int32_t& nx, std::int32_t& ny, std::int32_t width, std::int32_t height) const;

    std::int32_t m_FrameCount = 0;
    QMCString m_File;
    QMCPoint m_StartPosition;
    QMCRect m_Boundary;
    QMCRect m_ClipTo;
    QMCRect m_SpareRect;
    std::int16_t m_LoadFirst = 0;
    std::int16_t m_LoadLast = -1;
    // One picture and one loaded flag per frame, always of the same length.
    std::vector<std::unique_ptr<QMCBitmap>> m_Frames;
    std::vector<std::uint8_t> m_FrameLoaded;
    QMCBitmap* m_CurrentBitmap = nullptr;
    std::int32_t m_X = 0;
    std::int32_t m_Y = 0;
    QMCPointList m_Points;
    std::int32_t m_StartFrame = 0;
    std::int32_t m_MsPerFrame = 0;
    std::int32_t m_Options = kSpriteMouseInteractive;
    std::int32_t m_FileType = 0;
    std::int32_t m_PathType = 0;
    std::int32_t m_LinkType = 0;
    std::int32_t m_AtEnd = 4;
    std::int32_t m_AtBoundary = 1;
    std::int32_t m_WhenHit = 2;
    std::int32_t m_RunState = kSpriteActive | kSpriteVisible | kSpriteForward;
    std::int32_t m_Anchor = 3;
    std::int32_t m_SpeedX = 0;
    std::int32_t m_SpeedY = 0;
    std::int32_t m_Loops = 1;
    std::int32_t m_Placement = 0;
    QMCPoint m_HotPoint{-1, -1};
    QMCScriptList m_Scripts;
    std::int32_t m_StartMsPerFrame = 0;
    std::int32_t m_StartOptions = kSpriteMouseInteractive;
    std::int32_t m_StartRunState = kSpriteActive | kSpriteVisible | kSpriteForward;
    std::int32_t m_StartSpeedX = 0;
    std::int32_t m_StartSpeedY = 0;
    std::int32_t m_StartZOrder = 0;
    std::int32_t m_StartLoops = 1;
    std::int32_t m_StartPathType = 0;
    std::int32_t m_StartLinkType = 0;
    std::int32_t m_StartAtEnd = 4;
    std::int32_t m_StartAtBoundary = 1;
    std::int32_t m_StartWhenHit = 2;
    std::unique_ptr<QMCCellGrid> m_PolyBoundary;
    std::int32_t m_CurrentFrame = 0;
    std::uint32_t m_StartTime = 0;
    std::uint32_t m_LastMoveX = 0;
    std::uint32_t m_LastMoveY = 0;
    std::uint32_t m_NextStepTime = 0;
    std::uint32_t m_NextFrameTime = 0;
    QMCPoint m_LastDragPoint;
    QMCPoint m_PrevMousePoint;
    std::int32_t m_HitSides = 0;
    QMCPoint m_GrabOffset;
    QMCPoint m_PathOrigin;
    std::int32_t m_LoopCount = 1;
    QMCSpriteRedrawLink* m_RedrawLink = nullptr;  // not owned
    std::uint32_t m_StopCount = 0;
    bool m_Lent = false;  // listed, not owned, by the shared sprites

    friend class QMCSpriteList;
};

// Whether the display object is a sprite (by its type id).
QMCFlag IsSpriteObject(QMCDisplayObject* object);

// A named list of sprites that the application keeps for every page: the
// ClipRect objects take their members from it and place them beside
// themselves.
class QMCSpriteList : public QMCObject {
public:
    QMCSpriteList();
    ~QMCSpriteList() override;

    // The name (a string index), a count and that many (16-bit type id,
    // sprite record); 0 when a sprite fails (the ones read before stay).
    QMCFlag Load(QMCArchive& archive);
    // The sprite with the id: one the panel lent, else one of the list's
    // own. With a panel its frames are made (null when they cannot be).
    QMCSprite* FindSprite(std::int32_t id, QMCPanel* panel);
    // Places the sprite with the id beside the target object (one that the
    // target's panel lent, else one of the list's own); 0 when none.
    QMCFlag Launch(std::int32_t id, QMCDisplayObject* target, const QMCPoint& offset);
    // Takes a sprite over (the list owns it).
    QMCFlag Add(QMCSprite* sprite) { return m_Sprites.AddTail(sprite); }
    // Lists a panel's own idle animation without taking it: the panel keeps
    // it among its objects, and only that panel's ClipRects find it here.
    QMCFlag Lend(QMCSprite* sprite);
    // Forgets a lent sprite (it is going).
    void Withdraw(QMCSprite* sprite) { m_Lent.Remove(sprite); }
    QMCSpriteObList& GetSprites() { return m_Sprites; }
    QMCSpriteObList& GetLentSprites() { return m_Lent; }
    const QMCString& GetName() const { return m_Name; }
    void SetName(const QMCString& name) { m_Name = name; }

private:
    // The lent sprite of the panel with the id, else the list's own.
    QMCSprite* Find(std::int32_t id, const QMCPanel* panel, bool& lent);

    QMCString m_Name;
    QMCSpriteObList m_Lent;     // not owning: the panels' own idle animations
    QMCSpriteObList m_Sprites;  // owning
};

// The application's one shared sprite list (made empty on first use,
// destroyed at exit).
QMCSpriteList& GetSharedSprites();
// Empties it (the sprites go with it).
void ResetSharedSprites();
// A lent sprite leaves the shared list (it is going).
void WithdrawSharedSprite(QMCSprite* sprite);
// Whether the shared list holds (and owns) the sprite.
QMCFlag IsSharedSprite(QMCSprite* sprite);
// The shared sprites placed on the panel forget it (it is going).
void DetachSharedSprites(QMCPanel* panel);

// Registers the Sprite and ClipRect classes with the object factory.
void RegisterSpriteObjects();

class QMCSpriteService;
// The stage's sprite service (QMCSpriteService.cpp).
QMCSpriteService& GetStageSprites();
