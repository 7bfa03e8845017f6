// Sprites: the record, start and stop, the run state and the properties;
// the redraw link and the sprite lists.
#include "stage/QMCSprite.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "core/QMCErrorReport.h"
#include "core/QMCMemoryGuard.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "script/QMCFactories.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCClipRect.h"
#include "stage/QMCPage.h"
#include "stage/QMCPanel.h"
#include "stage/QMCSpritePanel.h"
#include "stage/QMCSpriteShared.h"

using plat::debug::Channel;

namespace {

// Property ids of the sprite.
enum : std::int32_t {
    // The ids form blocks that NameStringOf and GetPropertyInfo test as ranges (FrameCount to
    // StartLoops, Pathed to Throw, FirstEvent to LastEvent). Renumbering or inserting an id inside
    // a block shifts the name and type of every id after it in that block.
    kPropStartFrame = 35,
    kPropFrameCount = 36,
    kPropFrameRate = 37,
    kPropPathType = 38,
    kPropLinkType = 39,
    kPropAtEnd = 40,
    kPropAtBoundary = 41,
    kPropWhenHit = 42,
    kPropRight = 43,
    kPropSpeedX = 44,
    kPropSpeedY = 45,
    kPropLoops = 46,
    kPropStartFrameRate = 47,
    kPropStartPathType = 48,
    kPropStartLinkType = 49,
    kPropStartAtEnd = 50,
    kPropStartAtBoundary = 51,
    kPropStartWhenHit = 52,
    kPropStartZOrder = 53,
    kPropStartSpeedX = 54,
    kPropStartSpeedY = 55,
    kPropStartLoops = 56,
    kPropPosition = 57,
    kPropLoadFrames = 58,
    kPropRunning = 59,
    kPropMouseInteractive = 60,
    kPropCurrentFrame = 61,
    kPropBoundary = 62,
    kPropClipTo = 63,
    kPropPoints = 64,
    kPropPathed = 65,
    kPropDraggable = 66,
    kPropLinked = 67,
    kPropFramed = 68,
    kPropIdler = 69,
    kPropThrow = 70,
    kPropForward = 72,
    kPropCaptured = 73,
    kPropActive = 74,
    kPropEnabled = 75,
    kPropRunningTime = 76,
    // Ids 77 to 89 inclusive, thirteen in all, are event properties. GetPropertyInfo gives each of
    // them the call type, and each name string is 10361 plus its offset from 77.
    kPropFirstEvent = 77,
    kPropLastEvent = 89,
    kPropStartPosition = 98,
    kPropBottom = 101,
    kPropHotPoint = 105,
    kPropFileType = 107,
    kPropMsPerFrame = 108,
};

// Counts a record may give: more frames, points or scripts than this are
// refused as hostile.
constexpr std::int32_t kMaxFrames = 10000;

// Name string ids of the properties that are not 1299 + id.
std::int32_t NameStringOf(std::int32_t id) {
    // The explicit cases are checked before the ranges below and win over them. Right (43) lies
    // inside the FrameCount..StartLoops range, which would give it 10327 + 7 = 10334, but the case
    // gives 10384. Running gives 0 as its name id.
    switch (id) {
        case kPropStartFrame: return 10380;
        case kPropRight: return 10384;
        case kPropPosition: return 10348;
        case kPropLoadFrames: return 10349;
        case kPropRunning: return 0;
        case kPropMouseInteractive: return 10381;
        case kPropCurrentFrame: return 10374;
        case kPropBoundary: return 10350;
        case kPropClipTo: return 10351;
        case kPropPoints: return 10352;
        case kPropForward: return 10360;
        case kPropCaptured: return 10375;
        case kPropActive: return 10376;
        case kPropEnabled: return 10377;
        case kPropRunningTime: return 10378;
        case kPropStartPosition: return 10386;
        case kPropBottom: return 10385;
        case kPropHotPoint: return 10389;
        case kPropFileType: return 10391;
        case kPropMsPerFrame: return 10392;
        default: break;
    }
    // For example, SpeedX (44) gives 10327 + (44 - 36) = 10335, and StartLoops (56), the end of
    // the range, gives 10347.
    if (id >= kPropFrameCount && id <= kPropStartLoops) return 10327 + (id - kPropFrameCount);
    // Pathed (65) gives 10353 and Throw (70) gives 10358; any id in between takes the slot at its
    // offset.
    if (id >= kPropPathed && id <= kPropThrow) return 10353 + (id - kPropPathed);
    // FirstEvent (77) gives 10361 and LastEvent (89) gives 10373.
    if (id >= kPropFirstEvent && id <= kPropLastEvent) return 10361 + (id - kPropFirstEvent);
    // An id named in no case and no range falls back to the common base plus the id.
    return kPropNameBase + id;
}

// Writes "x, y", which ParsePoint reads back, so a point property that is read can be set again
// unchanged. Two 32-bit values with signs need at most 25 bytes here.
QMCString PointText(const QMCPoint& p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d, %d", p.x, p.y);
    return QMCString(buffer);
}

// Writes the fields in left, top, right, bottom order, which is the order ParseRect passes them to
// QMCRect.
QMCString RectText(const QMCRect& r) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d, %d, %d, %d", r.left, r.top, r.right, r.bottom);
    return QMCString(buffer);
}

// Reads up to `count` integers separated by commas, semicolons or blanks;
// the number read.
std::int32_t ParseNumbers(const char* text, std::int32_t* out, std::int32_t count) {
    // n counts the numbers stored, and the loop stops at the end of the text or once `count`
    // numbers are in. A null text yields 0.
    std::int32_t n = 0;
    const char* p = text;
    while (p != nullptr && *p != '\0' && n < count) {
        while (*p == ' ' || *p == ',' || *p == ';' || *p == '\t' || *p == '(' || *p == ')') ++p;
        if (*p == '\0') break;
        char* end = nullptr;
        // strtol takes an optional sign, so "-5,7" yields -5 and 7.
        const long v = std::strtol(p, &end, 10);
        // A character that starts no number stops the whole parse. For "3, x, 4", the parser reads
        // 3, skips ", ", fails at 'x' and returns 1.
        if (end == p) break;
        out[n++] = static_cast<std::int32_t>(v);
        p = end;
    }
    return n;
}

bool ParsePoint(const QMCString& text, QMCPoint& point) {
    std::int32_t v[2] = {};
    // At most two numbers are read, so "1, 2, 3" still succeeds as (1, 2). On failure `point` is
    // left as it was.
    if (ParseNumbers(text.GetData(), v, 2) != 2) return false;
    point = QMCPoint(v[0], v[1]);
    return true;
}

bool ParseRect(const QMCString& text, QMCRect& rect) {
    std::int32_t v[4] = {};
    // Exactly four numbers are needed. Extra text after the fourth is ignored, and on failure
    // `rect` is untouched.
    if (ParseNumbers(text.GetData(), v, 4) != 4) return false;
    rect = QMCRect(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// QMCSpriteRedrawLink and QMCSpriteObList

void QMCSpriteRedrawLink::ReportRects(QMCSprite*, std::int32_t flags, const QMCRect* oldRect, const QMCRect* newRect) {
    // With no panel, nothing is marked dirty.
    if (m_Panel == nullptr) return;
    // kReportBoth marks both rectangles. The old one is added before the new one, and a null
    // rectangle is skipped even when its flag is set.
    if ((flags & (kReportOld | kReportBoth)) != 0 && oldRect != nullptr) m_Panel->AddDirtyRect(*oldRect);
    if ((flags & (kReportNew | kReportBoth)) != 0 && newRect != nullptr) m_Panel->AddDirtyRect(*newRect);
}

// Walks the linked list from its head and returns the first sprite with the id, so with duplicate
// ids the earlier one wins. It returns null when no list is attached.
QMCSprite* QMCSpriteRedrawLink::FindSprite(std::int32_t id) {
    if (m_List == nullptr) return nullptr;
    for (QMCSprite* s = m_List->GetHead(); s != nullptr; s = m_List->GetNext(s)) {
        if (s->GetId() == id) return s;
    }
    return nullptr;
}

// AddTail here accepts only sprites, and the static casts on the way out rely on the list holding
// nothing else.
QMCSprite* QMCSpriteObList::GetHead() { return static_cast<QMCSprite*>(QMCObList::GetHead()); }
QMCSprite* QMCSpriteObList::GetNext(QMCSprite* s) { return static_cast<QMCSprite*>(QMCObList::GetNext(s)); }
QMCSprite* QMCSpriteObList::GetAt(std::int32_t i) const { return static_cast<QMCSprite*>(QMCObList::GetAt(i)); }
QMCFlag QMCSpriteObList::AddTail(QMCSprite* s) { return QMCObList::AddTail(s); }
QMCFlag QMCSpriteObList::Remove(QMCSprite* s) { return QMCObList::Remove(s); }

// ---------------------------------------------------------------------------
// QMCSprite: construction and the record

QMCSprite::QMCSprite() { m_Cursor = "Arrow"; }

QMCSprite::~QMCSprite() {
    // Frames go with their vector; the panel's capture must not outlive us,
    // nor the shared sprites' note of a lent one.
    if (m_Panel != nullptr && m_Panel->GetCaptureObject() == this) m_Panel->ClearCaptureObject();
    if (m_Lent) WithdrawSharedSprite(this);
    m_CurrentBitmap = nullptr;
}

// Checks the type id against the sprite type, and a null object gives 0.
QMCFlag IsSpriteObject(QMCDisplayObject* object) {
    return object != nullptr && object->GetTypeId() == g_Obj_Sprite ? 1 : 0;
}

QMCFlag QMCSprite::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    // The common record comes first. Everything below reads the sprite's own fields that follow
    // it, in this fixed order.
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int32_t frames = 0;
    if (archive.ReadInt32(frames).Fail() != 0) return 0;
    // Each frame costs a picture; a count no title has is refused.
    if (frames < 0 || frames > kMaxFrames) {
        return plat::debug::Fail(Channel::PageData, "sprite %d: frame count %d refused", m_Id, frames);
    }
    std::uint16_t length = 0;
    // Checking the length against the bytes left refuses a name running past the record before
    // anything is allocated for it.
    if (archive.ReadUInt16(length).Fail() != 0 || length > archive.Remaining()) {
        return plat::debug::Fail(Channel::PageData, "sprite %d: file name cut short", m_Id);
    }
    std::vector<char> name(length);
    if (length > 0) archive.Read(name.data(), length);
    // The name is built from its byte count, so it needs no terminator in the archive, and a zero
    // length gives an empty name.
    m_File = QMCString(QMCBaseString(name.data(), length));
    // These chained reads are not tested one by one; the next test is the one on hasGrid below.
    archive.ReadInt16(m_LoadFirst).ReadInt16(m_LoadLast);
    archive.ReadPoint(m_StartPosition);
    archive.ReadRect(m_ClipTo).ReadRect(m_SpareRect).ReadRect(m_Boundary);
    archive.ReadInt32(m_StartFrame).ReadInt32(m_MsPerFrame).ReadInt32(m_Options).ReadInt32(m_FileType);
    archive.ReadInt32(m_PathType).ReadInt32(m_LinkType).ReadInt32(m_AtEnd).ReadInt32(m_AtBoundary);
    archive.ReadInt32(m_WhenHit).ReadInt32(m_RunState).ReadInt32(m_Anchor);
    archive.ReadInt32(m_SpeedX).ReadInt32(m_SpeedY).ReadInt32(m_Loops).ReadInt32(m_Placement);
    archive.ReadPoint(m_HotPoint);
    std::int16_t hasGrid = 0;
    if (archive.ReadInt16(hasGrid).Fail() != 0) {
        return plat::debug::Fail(Channel::PageData, "sprite %d: record cut short", m_Id);
    }
    // A start frame outside the frames is kept as read (its property gives
    // it back); the frame shown is brought inside them wherever it is set.
    if (m_StartFrame < 0 || m_StartFrame >= frames) {
        PW_DEBUG(PageData, "sprite %d: start frame %d of %d, shown as the nearest frame", m_Id, m_StartFrame, frames);
    }
    // Every frame starts with its loaded flag at 0.
    m_FrameCount = frames;
    m_FrameLoaded.assign(static_cast<std::size_t>(frames), 0);
    m_X = m_StartPosition.x;
    m_Y = m_StartPosition.y;
    // The shown frame is clamped while m_StartFrame keeps the value read. With start frame 7 of 5
    // frames, the current frame becomes 4; with 0 frames it becomes 0.
    m_CurrentFrame = m_StartFrame;
    KeepCurrentFrameInRange();
    // A rate of 0 stays 0, and Start then sets no frame time. A non-zero rate below the floor is
    // raised to kMinFrameMs.
    if (m_MsPerFrame != 0 && m_MsPerFrame < kMinFrameMs) m_MsPerFrame = kMinFrameMs;
    // These start copies are what ResetToStart restores at the end of each run. They are taken
    // after the clamp above, so the start rate is the clamped one.
    m_StartMsPerFrame = m_MsPerFrame;
    m_StartOptions = m_Options;
    m_StartRunState = m_RunState;
    m_StartSpeedX = m_SpeedX;
    m_StartSpeedY = m_SpeedY;
    m_StartLoops = m_Loops;
    m_StartPathType = m_PathType;
    m_StartLinkType = m_LinkType;
    m_StartAtEnd = m_AtEnd;
    m_StartAtBoundary = m_AtBoundary;
    m_StartWhenHit = m_WhenHit;
    m_Visible = (m_RunState & kSpriteVisible) != 0 ? 1 : 0;
    // A Draggable sprite keeps the mouse whatever its record's style says:
    // without OwnCapture a release away from the sprite (held back at its
    // boundary while the mouse went on) never reaches it, and it stays
    // Captured with the button up, its release scripts and throw lost.
    if ((m_Options & kSpriteDraggable) != 0) SetStyleFlags(kStyleOwnCapture);
    // Any earlier region is dropped first, so a record without a grid leaves only the rectangular
    // boundary.
    m_PolyBoundary.reset();
    if (hasGrid != 0) {
        std::unique_ptr<QMCCellGrid> grid(new (std::nothrow) QMCCellGrid());
        if (grid == nullptr) return plat::debug::Fail(Channel::PageData, "sprite %d: no memory for its region", m_Id);
        if (archive.ReadGrid(*grid).Fail() != 0) {
            return plat::debug::Fail(Channel::PageData, "sprite %d: boundary region cut short", m_Id);
        }
        // A grid with no cells is discarded. The hot point test in SetStringProperty then falls
        // back to m_Boundary, because it checks m_PolyBoundary first.
        if (grid->m_CellCount != 0) m_PolyBoundary = std::move(grid);
    }
    std::int32_t points = 0;
    // A count that could not fit in the bytes left, at four bytes a point, is refused before any
    // point is read.
    if (archive.ReadInt32(points).Fail() != 0 || points < 0 ||
        static_cast<std::uint32_t>(points) > archive.Remaining() / 4) {
        return plat::debug::Fail(Channel::PageData, "sprite %d: point count %d refused", m_Id, points);
    }
    // The path is cleared, so reading a record again replaces the points instead of adding to
    // them.
    m_Points.RemoveAll();
    for (std::int32_t i = 0; i < points; ++i) {
        QMCPoint p;
        // A failure here returns 0 with the points read so far left in the list.
        if (archive.ReadPoint(p).Fail() != 0 || m_Points.AddPoint(p) == 0) return 0;
    }
    std::int32_t scripts = 0;
    // The count is bounded by the bytes left, as if each script took at least one byte.
    if (archive.ReadInt32(scripts).Fail() != 0 || scripts < 0 ||
        static_cast<std::uint32_t>(scripts) > archive.Remaining()) {
        return plat::debug::Fail(Channel::PageData, "sprite %d: script count %d refused", m_Id, scripts);
    }
    for (std::int32_t i = 0; i < scripts; ++i) {
        // The unique_ptr frees the script if reading it fails or if the list refuses it. It is
        // released only after Add succeeds, when the list holds it.
        std::unique_ptr<QMCScript> script(new (std::nothrow) QMCScript());
        if (script == nullptr || script->Read(archive, this) == 0) {
            return plat::debug::Fail(Channel::PageData, "sprite %d: script %d unreadable", m_Id, i);
        }
        if (m_Scripts.Add(script.get()) == 0) return 0;
        (void)script.release();
    }
    // The z order comes from the common record and is kept as the StartZOrder property.
    m_StartZOrder = m_ZOrder;
    return 1;
}

// ---------------------------------------------------------------------------
// Start, stop and the run state

QMCFlag QMCSprite::Start(std::uint32_t now) {
    // A sprite without Enabled is not started and returns 0, leaving its state as it was.
    if ((m_RunState & kSpriteEnabled) == 0) return 0;
    m_RunState &= ~kSpriteEnded;
    m_X = m_StartPosition.x;
    m_Y = m_StartPosition.y;
    // For path type 2 the position is offset by the point whose index is the current frame. From
    // start (10, 20) with frame 2's point (5, -3), the sprite starts at (15, 17). If there is no
    // such point, no offset is added.
    if (m_PathType == 2) {
        if (const QMCObject* o = m_Points.GetAt(m_CurrentFrame)) {
            const auto* p = static_cast<const QMCPoint*>(o);
            m_X += p->x;
            m_Y += p->y;
        }
    }
    m_LoopCount = 1;
    m_PathOrigin = m_StartPosition;
    PlaceRect();
    m_Visible = (m_RunState & kSpriteVisible) != 0 ? 1 : 0;
    m_RunState |= kSpriteRunning;
    m_StartTime = now;
    // Each time-event script has its ran flag cleared, so it can fire again in this run.
    for (QMCScript* s = m_Scripts.GetHead(); s != nullptr; s = m_Scripts.GetNext(s)) {
        if (s->m_EventCode == kSpriteEvtTime) s->m_Flags &= ~kScriptTimerRan;
    }
    // Times are unsigned, so the sum wraps with the tick counter instead of overflowing as a
    // signed value.
    if (m_MsPerFrame != 0) m_NextFrameTime = now + static_cast<std::uint32_t>(m_MsPerFrame);
    // Only a pathed sprite with path type 1 gets step times. Both move stamps start at `now`.
    if ((m_Options & kSpritePathed) != 0 && m_PathType == 1) {
        m_LastMoveX = now;
        m_LastMoveY = now;
        m_NextStepTime = now + static_cast<std::uint32_t>(GetPathInterval());
    }
    // The start event is raised after position, run state and times are set, so its scripts see
    // the sprite as running.
    RaiseEvent(kSpriteEvtStart);
    RepaintSelf();
    return 1;
}

void QMCSprite::Stop() {
    // The stop event runs before EndRun, so its scripts still see the run's values, not the start
    // copies.
    ++m_StopCount;
    RaiseEvent(kSpriteEvtStop);
    m_Visible = (m_RunState & kSpriteVisible) != 0 ? 1 : 0;
    RepaintSelf();
    EndRun();
}

// The run state comes back from its start copy, Enabled with it: a sprite
// started by a script is no longer enabled once its run is over, so setting
// Enabled starts it again.
void QMCSprite::EndRun() {
    // ResetToStart overwrites m_RunState with its start copy. That is why the Running and Ended
    // bits are set only after it.
    ResetToStart();
    m_RunState &= ~kSpriteRunning;
    m_RunState |= kSpriteEnded;
}

void QMCSprite::ResetToStart() {
    // Every value changed during a run comes back from its start copy. The move stamps return to
    // 0, as SetOption sets them when Pathed is turned on.
    m_MsPerFrame = m_StartMsPerFrame;
    m_Options = m_StartOptions;
    m_RunState = m_StartRunState;
    m_SpeedX = m_StartSpeedX;
    m_SpeedY = m_StartSpeedY;
    m_Loops = m_StartLoops;
    m_PathType = m_StartPathType;
    m_LinkType = m_StartLinkType;
    m_AtEnd = m_StartAtEnd;
    m_AtBoundary = m_StartAtBoundary;
    m_WhenHit = m_StartWhenHit;
    m_X = m_StartPosition.x;
    m_Y = m_StartPosition.y;
    m_PathOrigin = m_StartPosition;
    m_LastMoveX = 0;
    m_LastMoveY = 0;
    // The frame is clamped before UpdateFrame, so UpdateFrame sees a frame inside the count
    // whenever there is at least one frame.
    m_CurrentFrame = m_StartFrame;
    KeepCurrentFrameInRange();
    UpdateFrame();
}

void QMCSprite::KeepCurrentFrameInRange() {
    // The upper clamp runs first so that a sprite with no frames ends at 0, not -1.
    if (m_CurrentFrame >= m_FrameCount) m_CurrentFrame = m_FrameCount - 1;
    if (m_CurrentFrame < 0) m_CurrentFrame = 0;
}

void QMCSprite::Disable() {
    // Enabled is cleared before Stop so that the stop event's scripts read it as off.
    if ((m_RunState & kSpriteRunning) != 0) {
        m_RunState &= ~kSpriteEnabled;
        Stop();
    }
    // Stop's reset may have brought Enabled back from the start copy, so it is cleared again here.
    // A sprite that was not running only loses the bit.
    m_RunState &= ~kSpriteEnabled;
}

QMCFlag QMCSprite::SetRunState(std::int32_t bits, QMCFlag on) {
    const std::int32_t before = m_RunState;
    if (on != 0) m_RunState |= bits;
    else m_RunState &= ~bits;
    // Only bits that actually flipped act. Setting Visible on a sprite already visible gives
    // changed = 0, so there is no repaint, start or capture.
    const std::int32_t changed = before ^ m_RunState;
    if ((changed & kSpriteVisible) != 0) {
        m_Visible = (m_RunState & kSpriteVisible) != 0 ? 1 : 0;
        RepaintSelf();
    }
    if ((changed & kSpriteEnabled) != 0) {
        if (on != 0) {
            // Start is given the current tick. It succeeds because Enabled has just been set.
            Start(plat::GetTickCount());
        } else {
            Stop();
            // The start copy may have brought Enabled back: left set, the
            // bit cleared would read set, and setting it would change
            // nothing and never start the sprite again.
            m_RunState &= ~kSpriteEnabled;
        }
    }
    // On capture, the grab offset is the cursor minus the sprite position. A cursor at (50, 40)
    // over a sprite at (30, 30) keeps (20, 10).
    if ((changed & kSpriteCaptured) != 0 && m_Panel != nullptr) {
        if (on != 0) {
            m_Panel->SetCaptureObject(this);
            QMCPoint cursor;
            m_Panel->GetMousePoint(cursor);
            m_GrabOffset = QMCPoint(cursor.x - m_X, cursor.y - m_Y);
        } else if (m_Panel->GetCaptureObject() == this) {
            m_Panel->ClearCaptureObject();
        }
    }
    return 1;
}

QMCFlag QMCSprite::SetOption(std::int32_t bit, QMCFlag on) {
    if (on != 0) m_Options |= bit;
    else m_Options &= ~bit;
    // Turning Pathed on zeroes both move stamps. Turning it off leaves them.
    if ((bit & kSpritePathed) != 0 && on != 0) {
        m_LastMoveX = 0;
        m_LastMoveY = 0;
    }
    // OwnCapture follows Draggable both ways, so turning Draggable off clears OwnCapture even when
    // the record's style had set it.
    if ((bit & kSpriteDraggable) != 0) {
        if (on != 0) SetStyleFlags(kStyleOwnCapture);
        else ClearStyleFlags(kStyleOwnCapture);
    }
    return 1;
}

QMCFlag QMCSprite::RaiseEvent(std::int32_t code, std::int32_t argument, QMCSprite* other) {
    // The result is 1 whatever the scripts do.
    m_Scripts.Dispatch(code, this, argument, other);
    return 1;
}

void QMCSprite::SetPanel(QMCPanel* panel) {
    SetTypeAndPanel(QMCObjectTypeId(KwObj::Sprite), panel);
    // Each frame takes the same panel with the bitmap type. A null panel detaches the frames along
    // with the sprite, as DetachSharedSprites does.
    for (auto& frame : m_Frames) frame->SetTypeAndPanel(QMCObjectTypeId(KwObj::Bitmap), panel);
}

QMCSprite* QMCSprite::FindLinkedSprite(std::int32_t id) {
    // Linked sprites are found only through the redraw link's list. Without a link the result is
    // null.
    return m_RedrawLink != nullptr ? m_RedrawLink->FindSprite(id) : nullptr;
}

void QMCSprite::SetStartPosition(const QMCPoint& point) {
    m_StartPosition = point;
    // An enabled sprite keeps its place and takes the new start only on its next Start or EndRun.
    // Otherwise it moves there at once.
    if ((m_RunState & kSpriteEnabled) != 0) return;
    m_X = point.x;
    m_Y = point.y;
    m_PathOrigin = point;
    PlaceRect();
}

QMCFlag QMCSprite::SetBoundary(const QMCRect& rect) {
    QMCRect r = rect;
    // The panel's rectangle is taken to local coordinates, origin 0. For a 200×100 panel, (150,
    // 50, 300, 80) becomes (150, 50, 200, 80).
    const QMCRect panel = GetPanelRect();
    const QMCRect local(0, 0, panel.Width(), panel.Height());
    // An empty panel rectangle means no clipping.
    if (!local.IsEmpty()) r.IntersectWith(local);
    // A rectangle wholly outside the panel comes out empty and the old boundary stays, yet the
    // call still returns 1.
    if (r.IsEmpty() == 0) m_Boundary = r;
    return 1;
}

QMCFlag QMCSprite::SetClipTo(const QMCRect& rect) {
    QMCRect r = rect;
    const QMCRect panel = GetPanelRect();
    const QMCRect local(0, 0, panel.Width(), panel.Height());
    if (!local.IsEmpty()) r.IntersectWith(local);
    // As with the boundary, an empty result keeps the old clip rectangle.
    if (r.IsEmpty() == 0) m_ClipTo = r;
    return 1;
}

// ---------------------------------------------------------------------------
// Edges

void QMCSprite::MoveEdgeTo(std::int32_t id, std::int32_t value) {
    // Bit 1 of m_Anchor makes m_X the left edge; when it is clear, m_X is the right edge. Bit 2
    // plays the same role for m_Y and the top. With width 40 and bit 1 clear, setting Left to 10
    // gives x = 50.
    const std::int32_t w = m_Rect.Width();
    const std::int32_t h = m_Rect.Height();
    std::int32_t x = m_X;
    std::int32_t y = m_Y;
    switch (id) {
        case kPropLeft: x = (m_Anchor & 1) != 0 ? value : value + w; break;
        case kPropRight: x = (m_Anchor & 1) != 0 ? value - w : value; break;
        case kPropTop: y = (m_Anchor & 2) != 0 ? value : value + h; break;
        // Every id other than Left, Right and Top is taken as Bottom.
        default: y = (m_Anchor & 2) != 0 ? value - h : value; break;
    }
    // An edge already at the value causes no SetPosition and so no repaint.
    if (x == m_X && y == m_Y) return;
    SetPosition(x, y, 1);
}

// ---------------------------------------------------------------------------
// Properties

std::int32_t QMCSprite::GetPropertyInfo(std::int32_t id, std::int32_t& nameStringId) {
    // Ids outside File..MsPerFrame are wholly the base's.
    if (id < kPropFile || id > kPropMsPerFrame) return QMCDisplayObject::GetPropertyInfo(id, nameStringId);
    // The name id is set before the type is known. An id that falls to the base at the end passes
    // the same reference on, and the base may set it again.
    nameStringId = NameStringOf(id);
    switch (id) {
        case kPropFile:
        case kPropPosition:
        case kPropLoadFrames:
        case kPropBoundary:
        case kPropClipTo:
        case kPropPoints:
        case kPropStartPosition:
        case kPropHotPoint: return kPropTypeString;
        case kPropOnClick: return kPropTypeCall;
        case kPropTransparent:
        case kPropVisible:
        case kPropRunning:
        case kPropMouseInteractive:
        case kPropPathed:
        case kPropDraggable:
        case kPropLinked:
        case kPropFramed:
        case kPropIdler:
        case kPropThrow:
        case kPropForward:
        case kPropCaptured:
        case kPropActive:
        case kPropEnabled: return kPropTypeLogical;
        default: break;
    }
    if (id >= kPropFirstEvent && id <= kPropLastEvent) return kPropTypeCall;
    // This range includes Right (43) and the speed and loop ids, so all of them are numeric.
    if ((id >= kPropStartFrame && id <= kPropStartLoops) || id == kPropCurrentFrame || id == kPropRunningTime ||
        id == kPropBottom || id == kPropFileType || id == kPropMsPerFrame) {
        return kPropTypeNumber;
    }
    return QMCDisplayObject::GetPropertyInfo(id, nameStringId);
}

std::int32_t QMCSprite::GetNumberProperty(std::int32_t id, std::int32_t& value) {
    switch (id) {
        // Frames are counted from 1 outside and from 0 inside.
        case kPropStartFrame: value = m_StartFrame + 1; return kPropOk;
        case kPropFrameCount: value = m_FrameCount; return kPropOk;
        // The rate is whole frames per second: 40 ms gives 25, 300 ms gives 3, and 0 ms gives 0.
        case kPropFrameRate: value = m_MsPerFrame != 0 ? 1000 / m_MsPerFrame : 0; return kPropOk;
        case kPropPathType: value = m_PathType; return kPropOk;
        case kPropLinkType: value = m_LinkType; return kPropOk;
        case kPropAtEnd: value = m_AtEnd; return kPropOk;
        case kPropAtBoundary: value = m_AtBoundary; return kPropOk;
        case kPropWhenHit: value = m_WhenHit; return kPropOk;
        case kPropRight: value = m_Rect.right; return kPropOk;
        case kPropBottom: value = m_Rect.bottom; return kPropOk;
        case kPropSpeedX: value = m_SpeedX; return kPropOk;
        case kPropSpeedY: value = m_SpeedY; return kPropOk;
        case kPropLoops: value = m_Loops; return kPropOk;
        case kPropStartFrameRate: value = m_StartMsPerFrame != 0 ? 1000 / m_StartMsPerFrame : 0; return kPropOk;
        case kPropStartPathType: value = m_StartPathType; return kPropOk;
        case kPropStartLinkType: value = m_StartLinkType; return kPropOk;
        case kPropStartAtEnd: value = m_StartAtEnd; return kPropOk;
        case kPropStartAtBoundary: value = m_StartAtBoundary; return kPropOk;
        case kPropStartWhenHit: value = m_StartWhenHit; return kPropOk;
        case kPropStartZOrder: value = m_StartZOrder; return kPropOk;
        case kPropStartSpeedX: value = m_StartSpeedX; return kPropOk;
        case kPropStartSpeedY: value = m_StartSpeedY; return kPropOk;
        case kPropStartLoops: value = m_StartLoops; return kPropOk;
        case kPropCurrentFrame: value = GetFrame(); return kPropOk;
        // The unsigned subtraction stays right across a wrap of the tick counter.
        case kPropRunningTime: value = static_cast<std::int32_t>(plat::GetTickCount() - m_StartTime); return kPropOk;
        case kPropFileType: value = m_FileType; return kPropOk;
        case kPropMsPerFrame: value = m_MsPerFrame; return kPropOk;
        default: return QMCDisplayObject::GetNumberProperty(id, value);
    }
}

std::int32_t QMCSprite::SetNumberProperty(std::int32_t id, std::int32_t value) {
    switch (id) {
        case kPropLeft:
        case kPropTop:
        case kPropRight:
        case kPropBottom: MoveEdgeTo(id, value); return kPropOk;
        case kPropStartFrame:
            // A start frame must lie within 1 to the frame count, so a sprite with no frames
            // refuses every value.
            if (value < 1 || value > m_FrameCount) return kPropInvalidParameter;
            m_StartFrame = value - 1;
            return kPropOk;
        case kPropFrameCount:
            // Setting the same count returns at once without building the frames again.
            if (value == m_FrameCount) return kPropOk;
            if (value < 0 || value > kMaxFrames) return kPropInvalidParameter;
            m_FrameCount = value;
            // The new count is kept even when Create fails, and the failure is reported as an
            // invalid parameter.
            return Create() != 0 ? kPropOk : kPropInvalidParameter;
        case kPropFrameRate: return SetFrameRate(value) != 0 ? kPropOk : kPropInvalidParameter;
        case kPropPathType: m_PathType = value; return kPropOk;
        case kPropLinkType: m_LinkType = value; return kPropOk;
        case kPropAtEnd: m_AtEnd = value; return kPropOk;
        case kPropAtBoundary: m_AtBoundary = value; return kPropOk;
        case kPropWhenHit: m_WhenHit = value; return kPropOk;
        case kPropSpeedX: m_SpeedX = value; return kPropOk;
        case kPropSpeedY: m_SpeedY = value; return kPropOk;
        case kPropLoops: m_Loops = value; return kPropOk;
        case kPropStartFrameRate:
            if (value < 0) return kPropInvalidParameter;
            // Frames per second are capped at kMaxFramesPerSecond and turned into whole
            // milliseconds. For example, 20 gives 50 ms, and 30 gives 33 ms, which reads back as
            // 30.
            m_StartMsPerFrame = value == 0 ? 0 : 1000 / (value > kMaxFramesPerSecond ? kMaxFramesPerSecond : value);
            return kPropOk;
        case kPropStartPathType: m_StartPathType = value; return kPropOk;
        case kPropStartLinkType: m_StartLinkType = value; return kPropOk;
        case kPropStartAtEnd: m_StartAtEnd = value; return kPropOk;
        case kPropStartAtBoundary: m_StartAtBoundary = value; return kPropOk;
        case kPropStartWhenHit: m_StartWhenHit = value; return kPropOk;
        case kPropStartZOrder: m_StartZOrder = value; return kPropOk;
        case kPropStartSpeedX: m_StartSpeedX = value; return kPropOk;
        case kPropStartSpeedY: m_StartSpeedY = value; return kPropOk;
        case kPropStartLoops: m_StartLoops = value; return kPropOk;
        case kPropCurrentFrame: return SetFrame(value) != 0 ? kPropOk : kPropInvalidParameter;
        case kPropRunningTime:
        case kPropFileType: return kPropReadOnly;
        // Here 0 is raised to the floor too, while ReadDefinition keeps a 0 rate as 0.
        case kPropMsPerFrame: m_MsPerFrame = value < kMinFrameMs ? kMinFrameMs : value; return kPropOk;
        default: return QMCDisplayObject::SetNumberProperty(id, value);
    }
}

std::int32_t QMCSprite::GetLogicalProperty(std::int32_t id, QMCFlag& value) {
    // Options and run state are separate bit sets. Each property reads its bit from one or the
    // other, as the two helpers show.
    auto option = [&](std::int32_t bit) {
        value = (m_Options & bit) != 0 ? 1 : 0;
        return kPropOk;
    };
    auto run = [&](std::int32_t bit) {
        value = (m_RunState & bit) != 0 ? 1 : 0;
        return kPropOk;
    };
    switch (id) {
        case kPropTransparent: return option(kSpriteTransparent);
        case kPropVisible: return run(kSpriteVisible);
        case kPropRunning: return run(kSpriteRunning);
        case kPropMouseInteractive: return option(kSpriteMouseInteractive);
        case kPropPathed: return option(kSpritePathed);
        case kPropDraggable: return option(kSpriteDraggable);
        case kPropLinked: return option(kSpriteLinked);
        case kPropFramed: return option(kSpriteFramed);
        case kPropIdler: return option(kSpriteIdler);
        case kPropThrow: return option(kSpriteThrow);
        case kPropForward: return run(kSpriteForward);
        case kPropCaptured: return run(kSpriteCaptured);
        case kPropActive: return run(kSpriteActive);
        case kPropEnabled: return run(kSpriteEnabled);
        default: return QMCDisplayObject::GetLogicalProperty(id, value);
    }
}

std::int32_t QMCSprite::SetLogicalProperty(std::int32_t id, QMCFlag value) {
    // Only exactly 1 counts as on, so a value of 2 turns the property off.
    const QMCFlag on = value == 1 ? 1 : 0;
    switch (id) {
        case kPropTransparent:
            SetOption(kSpriteTransparent, on);
            RepaintSelf();
            return kPropOk;
        case kPropVisible:
            SetRunState(kSpriteVisible, on);
            // m_Visible is set even when the bit did not change, because SetRunState updates it
            // only on a change.
            m_Visible = on;
            return kPropOk;
        // Running only flips the bit; it is Enabled that starts or stops the sprite.
        case kPropRunning: SetRunState(kSpriteRunning, on); return kPropOk;
        case kPropMouseInteractive: SetOption(kSpriteMouseInteractive, on); return kPropOk;
        case kPropPathed: SetOption(kSpritePathed, on); return kPropOk;
        case kPropDraggable: SetOption(kSpriteDraggable, on); return kPropOk;
        case kPropLinked: SetOption(kSpriteLinked, on); return kPropOk;
        case kPropFramed: SetOption(kSpriteFramed, on); return kPropOk;
        case kPropIdler: SetOption(kSpriteIdler, on); return kPropOk;
        case kPropThrow: SetOption(kSpriteThrow, on); return kPropOk;
        case kPropForward: SetRunState(kSpriteForward, on); return kPropOk;
        case kPropCaptured: SetRunState(kSpriteCaptured, on); return kPropOk;
        case kPropActive:
            SetRunState(kSpriteActive, on);
            RepaintSelf();
            return kPropOk;
        case kPropEnabled:
            // Enabled goes through SetRunState, which starts the sprite when the bit turns on and
            // stops it when it turns off.
            SetRunState(kSpriteEnabled, on);
            RepaintSelf();
            return kPropOk;
        default: return QMCDisplayObject::SetLogicalProperty(id, value);
    }
}

std::int32_t QMCSprite::GetStringProperty(std::int32_t id, QMCString& value) {
    switch (id) {
        case kPropFile: value = m_File; return kPropOk;
        case kPropPosition: value = PointText(QMCPoint(m_X, m_Y)); return kPropOk;
        case kPropLoadFrames: value = PointText(QMCPoint(m_LoadFirst, m_LoadLast)); return kPropOk;
        case kPropBoundary: value = RectText(m_Boundary); return kPropOk;
        case kPropClipTo: value = RectText(m_ClipTo); return kPropOk;
        case kPropStartPosition: value = PointText(m_StartPosition); return kPropOk;
        case kPropHotPoint: value = PointText(m_HotPoint); return kPropOk;
        // Points are joined with "; ", the separator that SetStringProperty splits on, so the text
        // can be set back.
        case kPropPoints: {
            QMCString text;
            bool first = true;
            for (QMCObject* o = m_Points.GetHead(); o != nullptr; o = m_Points.GetNext(static_cast<QMCPoint*>(o))) {
                if (!first) text.Append("; ");
                text.Append(PointText(*static_cast<QMCPoint*>(o)));
                first = false;
            }
            value = text;
            return kPropOk;
        }
        default: return QMCDisplayObject::GetStringProperty(id, value);
    }
}

std::int32_t QMCSprite::SetStringProperty(std::int32_t id, const QMCString& value) {
    QMCPoint p;
    QMCRect r;
    switch (id) {
        // The file name cannot be changed by this call at all.
        case kPropFile: return kPropReadOnlyInRunMode;
        case kPropPosition:
            if (!ParsePoint(value, p)) return kPropInvalidParameter;
            MoveTo(p);
            return kPropOk;
        case kPropLoadFrames:
            if (!ParsePoint(value, p)) return kPropInvalidParameter;
            m_LoadFirst = p.x;
            m_LoadLast = p.y;
            return kPropOk;
        case kPropBoundary:
            if (!ParseRect(value, r)) return kPropInvalidParameter;
            // Unlike SetBoundary and SetClipTo, these two take the rectangle as parsed, without
            // clipping it to the panel.
            m_Boundary = r;
            return kPropOk;
        case kPropClipTo:
            if (!ParseRect(value, r)) return kPropInvalidParameter;
            m_ClipTo = r;
            return kPropOk;
        case kPropStartPosition:
            if (!ParsePoint(value, p)) return kPropInvalidParameter;
            // Unlike SetStartPosition, this only stores the start and never moves the sprite.
            m_StartPosition = p;
            return kPropOk;
        case kPropHotPoint: {
            if (!ParsePoint(value, p)) return kPropInvalidParameter;
            // With a region, the hot point must lie inside it. Without one, it must lie inside the
            // boundary rectangle.
            const bool inside = m_PolyBoundary != nullptr ? m_PolyBoundary->Contains(p) != 0
                                                           : m_Boundary.PtInRect(p) != 0;
            if (!inside) return kPropInvalidParameter;
            m_HotPoint = p;
            return kPropOk;
        }
        case kPropPoints: {
            // The points parsed are appended to the path, which keeps its
            // earlier points; a count other than the frames' is reported
            // but the points stay.
            QMCPointList parsed;
            const char* text = value.GetData();
            std::int32_t parsedCount = 0;
            // The text is split at each ';'. An item with fewer than two numbers is skipped, and
            // one with more gives its first two. "1,2; 3; 4,5" yields two points.
            while (text != nullptr && *text != '\0') {
                std::int32_t v[2] = {};
                const char* end = text;
                while (*end != '\0' && *end != ';') ++end;
                const std::string item(text, static_cast<std::size_t>(end - text));
                if (ParseNumbers(item.c_str(), v, 2) == 2) {
                    if (parsed.AddPoint(QMCPoint(v[0], v[1])) == 0) return kPropNoMemory;
                    ++parsedCount;
                }
                text = *end == ';' ? end + 1 : end;
            }
            // Points reach the path only after the whole text is parsed. An allocation failure
            // here leaves the points already appended.
            for (QMCObject* o = parsed.GetHead(); o != nullptr; o = parsed.GetNext(static_cast<QMCPoint*>(o))) {
                if (m_Points.AddPoint(*static_cast<QMCPoint*>(o)) == 0) return kPropNoMemory;
            }
            return parsedCount == m_FrameCount ? kPropOk : kPropInvalidParameter;
        }
        default: return QMCDisplayObject::SetStringProperty(id, value);
    }
}

// ---------------------------------------------------------------------------
// The shared sprite list

QMCSpriteList::QMCSpriteList() {
    // The lent list only refers to sprites owned elsewhere, while m_Sprites owns its sprites and
    // deletes them.
    m_Lent.SetOwnsObjects(0);
    m_Sprites.SetOwnsObjects(1);
}

QMCSpriteList::~QMCSpriteList() {
    // Clearing each lent sprite's flag first keeps its destructor from withdrawing itself from a
    // list that is going away.
    for (QMCSprite* s = m_Lent.GetHead(); s != nullptr; s = m_Lent.GetNext(s)) s->m_Lent = false;
    m_Lent.RemoveAll();
    m_Sprites.RemoveAll();
}

QMCFlag QMCSpriteList::Lend(QMCSprite* sprite) {
    // Lending a null or already lent sprite returns 1 and adds nothing, so no sprite is listed
    // twice.
    if (sprite == nullptr || m_Lent.FindNode(sprite) != nullptr) return 1;
    if (m_Lent.AddTail(sprite) == 0) return 0;
    sprite->m_Lent = true;
    return 1;
}

QMCSprite* QMCSpriteList::Find(std::int32_t id, const QMCPanel* panel, bool& lent) {
    // Lent sprites are searched only when a panel is given, and they must match both the id and
    // the owner panel. Owned sprites match by id alone. `lent` reports which list gave the result.
    lent = true;
    if (panel != nullptr) {
        for (QMCSprite* s = m_Lent.GetHead(); s != nullptr; s = m_Lent.GetNext(s)) {
            if (s->GetId() == id && s->GetOwnerPanel() == panel) return s;
        }
    }
    lent = false;
    for (QMCSprite* s = m_Sprites.GetHead(); s != nullptr; s = m_Sprites.GetNext(s)) {
        if (s->GetId() == id) return s;
    }
    return nullptr;
}

QMCFlag QMCSpriteList::Load(QMCArchive& archive) {
    QMCBaseString name;
    if (ReadTableString(archive, name).Fail() != 0) return 0;
    m_Name = name;
    std::int32_t count = 0;
    // Each sprite is counted as at least two bytes, so a count that could not fit in what is left
    // is refused.
    if (archive.ReadInt32(count).Fail() != 0 || count < 0 ||
        static_cast<std::uint32_t>(count) > archive.Remaining() / 2) {
        return plat::debug::Fail(Channel::PageData, "sprite list: count %d refused", count);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int16_t type = 0;
        if (archive.ReadObjectTypeId(type).Fail() != 0) return 0;
        std::unique_ptr<QMCSprite> sprite(new (std::nothrow) QMCSprite());
        // Each sprite is read with no panel and the sprite type. Any failure ends the load,
        // keeping the sprites already read.
        if (sprite == nullptr || sprite->ReadDefinition(archive, nullptr, QMCObjectTypeId(KwObj::Sprite)) == 0) {
            return plat::debug::Fail(Channel::PageData, "sprite list: sprite %d unreadable", i);
        }
        if (m_Sprites.AddTail(sprite.get()) == 0) return 0;
        (void)sprite.release();
    }
    return 1;
}

QMCSprite* QMCSpriteList::FindSprite(std::int32_t id, QMCPanel* panel) {
    bool lent = false;
    QMCSprite* found = Find(id, panel, lent);
    // Without a panel, the sprite is returned without building its frames.
    if (found == nullptr || panel == nullptr) return found;
    // The list's own frames are found as if they belonged to a page of the
    // list's name; a lent sprite's are its own page's.
    QMCPage* page = lent ? nullptr : panel->GetPageObject();
    QMCBaseString saved;
    if (page != nullptr) {
        saved = page->GetName();
        page->SetName(m_Name);
    }
    // The page's name is put back whether Create succeeds or fails.
    const QMCFlag created = found->Create();
    if (page != nullptr) page->SetName(saved);
    if (created == 0) {
        PW_DEBUG(Graphics, "sprite list: sprite %d has no frames", id);
        return nullptr;
    }
    return found;
}

QMCFlag QMCSpriteList::Launch(std::int32_t id, QMCDisplayObject* target, const QMCPoint& offset) {
    bool lent = false;
    // The sprite is looked up with the target's owner panel, so a sprite lent to that panel wins
    // over an owned one with the same id.
    QMCSprite* sprite = target != nullptr ? Find(id, target->GetOwnerPanel(), lent) : nullptr;
    if (sprite == nullptr) {
        PW_DEBUG(Pages, "sprite list: no sprite %d to place", id);
        return 0;
    }
    const QMCRect r = target->GetRect();
    sprite->SetPanel(target->GetOwnerPanel());
    // By default the sprite goes at the target's top left plus the offset. The placement bits
    // override one axis each: 1 puts it just left of the target and 2 at its right edge, while 4
    // puts it just above and 8 at its bottom edge.
    QMCPoint p(r.left + offset.x, r.top + offset.y);
    const std::int32_t placement = sprite->GetPlacement();
    const QMCRect own = sprite->GetRect();
    // For a target (100, 50, 180, 90) and a sprite 30 wide, placement 1 gives x = 70.
    if ((placement & 1) != 0) p.x = static_cast<std::int16_t>(r.left - own.Width());
    else if ((placement & 2) != 0) p.x = r.right;
    if ((placement & 4) != 0) p.y = static_cast<std::int16_t>(r.top - own.Height());
    else if ((placement & 8) != 0) p.y = r.bottom;
    // The start position moves the sprite only if it is not enabled. Clip and boundary both become
    // the target's rectangle, clipped to the panel.
    sprite->SetStartPosition(p);
    sprite->SetClipTo(r);
    sprite->SetBoundary(r);
    return 1;
}

namespace {
std::unique_ptr<QMCSpriteList>& SharedSpritesSlot() {
    // Sprites still alive at exit release their pictures into the image
    // cache: making the cache first makes it outlive this list.
    GetImageCache();
    // The list is created only by GetSharedSprites, so the other helpers here may find it empty.
    static std::unique_ptr<QMCSpriteList> list;
    return list;
}
}  // namespace

QMCSpriteList& GetSharedSprites() {
    std::unique_ptr<QMCSpriteList>& slot = SharedSpritesSlot();
    // The list is made on first use. After ResetSharedSprites, the next call makes a fresh, empty
    // one.
    if (slot == nullptr) slot = std::make_unique<QMCSpriteList>();
    return *slot;
}

void ResetSharedSprites() { SharedSpritesSlot().reset(); }

void WithdrawSharedSprite(QMCSprite* sprite) {
    // With no list alive this does nothing and creates none.
    if (QMCSpriteList* list = SharedSpritesSlot().get()) list->Withdraw(sprite);
}

QMCFlag IsSharedSprite(QMCSprite* sprite) {
    QMCSpriteList* list = SharedSpritesSlot().get();
    // Only owned sprites count, so a lent sprite gives 0.
    return list != nullptr && sprite != nullptr && list->GetSprites().FindNode(sprite) != nullptr ? 1 : 0;
}

void DetachSharedSprites(QMCPanel* panel) {
    QMCSpriteList* list = SharedSpritesSlot().get();
    if (list == nullptr || panel == nullptr) return;
    QMCSpriteObList& sprites = list->GetSprites();
    // Only owned sprites on this panel lose their panel and their redraw link. Lent sprites are
    // left alone.
    for (QMCSprite* s = sprites.GetHead(); s != nullptr; s = sprites.GetNext(s)) {
        if (s->GetOwnerPanel() != panel) continue;
        s->SetPanel(nullptr);
        s->SetRedrawLink(nullptr);
    }
}

void RegisterSpriteObjects() {
    // Each factory returns null when memory runs out, not throwing.
    RegisterDisplayObjectClass(KwObj::Sprite, []() -> QMCDisplayObject* { return new (std::nothrow) QMCSprite(); });
    RegisterDisplayObjectClass(KwObj::ClipRect, []() -> QMCDisplayObject* { return new (std::nothrow) QMCClipRect(); });
}
