// Sprite frames: naming, loading and stepping them, and drawing the frame
// shown.
#include "stage/QMCSprite.h"

#include <cstdio>
#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "core/QMCErrorReport.h"
#include "core/QMCMemoryGuard.h"
#include "platform/debug.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCSpritePanel.h"
#include "stage/QMCSpriteShared.h"

using plat::debug::Channel;

// ---------------------------------------------------------------------------
// Frames

void QMCSprite::FrameName(std::int32_t index, QMCString& name) const {
    // The name is the file with the 1-based index in four digits, wrapping at 10000, behind ~ for
    // file type 1 or @ for 2; e.g. type 1, file run, index 4 gives ~run0005.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", (index + 1) % 10000);
    name = m_FileType == 1 ? QMCString("~") : m_FileType == 2 ? QMCString("@") : QMCString();
    name.Append(m_File);
    name.Append(digits);
}

QMCBitmap* QMCSprite::FrameBitmap(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_Frames.size()) return nullptr;
    return m_Frames[static_cast<std::size_t>(index)].get();
}

QMCFlag QMCSprite::Create() {
    // Frames loaded by an earlier build are unloaded before the vectors are replaced.
    Destroy();
    // The pictures and their loaded flags are rebuilt together for the
    // current count, so no index passes either.
    m_Frames.clear();
    m_FrameLoaded.assign(static_cast<std::size_t>(m_FrameCount), 0);
    m_CurrentBitmap = nullptr;
    for (std::int32_t i = 0; i < m_FrameCount; ++i) {
        std::unique_ptr<QMCBitmap> frame(new (std::nothrow) QMCBitmap());
        // On failure both vectors are emptied together so their lengths still match; the result is
        // Fail's.
        if (frame == nullptr) {
            m_Frames.clear();
            m_FrameLoaded.clear();
            return plat::debug::Fail(Channel::Graphics, "sprite %d: no memory for frame %d", m_Id, i);
        }
        frame->SetTypeAndPanel(QMCObjectTypeId(KwObj::Bitmap), m_Panel);
        m_Frames.push_back(std::move(frame));
    }
    KeepCurrentFrameInRange();
    // The load range is 1-based; the defaults 0 and -1 clamp in LoadFrames to every frame.
    if (m_FrameCount > 0 && LoadFrames(m_LoadFirst, m_LoadLast) == 0) return 0;
    // Point-path positions are offsets from m_PathOrigin, which begins at the start position.
    m_PathOrigin = m_StartPosition;
    if (m_FrameCount > 0 && m_FrameLoaded[static_cast<std::size_t>(m_CurrentFrame)] != 0) UpdateFrame();
    const QMCRect panel = GetPanelRect();
    const QMCRect local(0, 0, panel.Width(), panel.Height());
    // An empty clip or boundary defaults to the whole panel in panel-local coordinates.
    if (m_ClipTo.IsEmpty()) m_ClipTo = local;
    if (m_Boundary.IsEmpty()) m_Boundary = local;
    return 1;
}

QMCFlag QMCSprite::Destroy() {
    // 0 and -1 clamp to every frame.
    UnloadFrames(0, -1);
    return 1;
}

QMCFlag QMCSprite::LoadOne(std::int32_t index) {
    QMCBitmap* frame = FrameBitmap(index);
    if (frame == nullptr) return 0;
    QMCString name;
    FrameName(index, name);
    // The loaded flag is set only once the picture's source has been read.
    if (frame->SetSource(name, 0) == 0) return 0;
    m_FrameLoaded[static_cast<std::size_t>(index)] = 1;
    return 1;
}

QMCFlag QMCSprite::LoadFrames(std::int32_t first, std::int32_t last) {
    const std::int32_t count = static_cast<std::int32_t>(m_Frames.size());
    if (count == 0) return 1;
    // The 1-based inclusive range becomes indexes, and a last of 0 or less, or past the end, means
    // the last frame; e.g. LoadFrames(3, 0) on 10 frames loads indexes 2..9.
    first -= 1;
    last -= 1;
    if (first < 0) first = 0;
    if (last < 0 || last >= count) last = count - 1;
    std::unique_ptr<QMCBusyScope> busy;
    // Idle animations load without the busy scope; other sprites hold one for the whole loop.
    if (IsIdler() == 0) busy = std::make_unique<QMCBusyScope>();
    bool retried = false;
    for (std::int32_t i = first; i <= last; ++i) {
        if (m_FrameLoaded[static_cast<std::size_t>(i)] != 0) continue;
        if (LoadOne(i) != 0) continue;
        if (!retried) {
            // Make room: frames outside the range go, then the frame again.
            retried = true;
            // One retry per call: frames before and after the range are unloaded (1-based, so
            // 1..first and last+2..count are its neighbours) and the failing frame is tried again.
            if (first > 0) UnloadFrames(1, first);
            if (last + 2 <= count) UnloadFrames(last + 2, count);
            if (LoadOne(i) != 0) continue;
        }
        QMCString name;
        FrameName(i, name);
        PW_DEBUG(Graphics, "sprite %d: frame %s does not load", m_Id, name.GetData());
        // Frames loaded earlier in this loop stay loaded; the message carries the frame name and
        // free memory.
        OhNoItsAnError(kMsgBitmapLoadFailed, name.GetData(), FreeMemoryKilobytes());
        return 0;
    }
    return 1;
}

void QMCSprite::UnloadFrames(std::int32_t first, std::int32_t last) {
    const std::int32_t count = static_cast<std::int32_t>(m_Frames.size());
    // Same clamping as LoadFrames; frames not loaded are skipped, so Destroy runs only on loaded
    // pictures.
    first -= 1;
    last -= 1;
    if (first < 0) first = 0;
    if (last < 0 || last >= count) last = count - 1;
    for (std::int32_t i = first; i <= last; ++i) {
        if (m_FrameLoaded[static_cast<std::size_t>(i)] == 0) continue;
        m_Frames[static_cast<std::size_t>(i)]->Destroy();
        m_FrameLoaded[static_cast<std::size_t>(i)] = 0;
    }
}

void QMCSprite::UpdateFrame() {
    // A current frame outside the list leaves no picture and an empty rectangle.
    if (m_CurrentFrame < 0 || m_CurrentFrame >= static_cast<std::int32_t>(m_Frames.size())) {
        m_CurrentBitmap = nullptr;
        PlaceRect();
        return;
    }
    // A frame not yet loaded is loaded on demand; if that fails the picture is null and the
    // rectangle goes empty.
    if (m_FrameLoaded[static_cast<std::size_t>(m_CurrentFrame)] == 0) LoadFrames(m_CurrentFrame + 1, m_CurrentFrame + 1);
    m_CurrentBitmap = m_FrameLoaded[static_cast<std::size_t>(m_CurrentFrame)] != 0 ? FrameBitmap(m_CurrentFrame) : nullptr;
    if (m_PathType == 2) {
        // Only a point the list holds: a short list leaves the position.
        if (const QMCObject* o = m_Points.GetAt(m_CurrentFrame)) {
            const auto* p = static_cast<const QMCPoint*>(o);
            m_X = m_PathOrigin.x + p->x;
            m_Y = m_PathOrigin.y + p->y;
        }
        // Looping on the last frame moves the origin for the next pass: by an extra point after
        // the frame points, else to the current position; e.g. 3 frames, points
        // (0,0),(10,0),(20,0),(30,0), origin (0,0) becomes (30,0).
        if (m_AtEnd == 1 && m_CurrentFrame == m_FrameCount - 1) {
            if (m_Points.GetCount() == m_FrameCount + 1) {
                const auto* extra = static_cast<const QMCPoint*>(m_Points.GetAt(m_FrameCount));
                m_PathOrigin = QMCPoint(m_PathOrigin.x + extra->x, m_PathOrigin.y + extra->y);
            } else {
                m_PathOrigin = QMCPoint(m_X, m_Y);
            }
        }
    }
    PlaceRect();
}

void QMCSprite::PlaceRect() {
    if (m_CurrentBitmap == nullptr) {
        m_Rect.SetEmpty();
        return;
    }
    const QMCRect picture = m_CurrentBitmap->GetRect();
    const std::int32_t w = picture.Width();
    const std::int32_t h = picture.Height();
    // Anchor bit 1 makes m_X the left edge, else the right; bit 2 makes m_Y the top, else the
    // bottom; e.g. anchor 0, point (100,50), a 20x10 picture gives 80,40,100,50.
    const std::int32_t left = (m_Anchor & 1) != 0 ? m_X : m_X - w;
    const std::int32_t top = (m_Anchor & 2) != 0 ? m_Y : m_Y - h;
    m_Rect = QMCRect(left, top, left + w, top + h);
}

void QMCSprite::Report(std::int32_t flags, const QMCRect* oldRect, const QMCRect* newRect) {
    if (m_RedrawLink != nullptr) m_RedrawLink->ReportRects(this, flags, oldRect, newRect);
}

void QMCSprite::RepaintSelf() {
    const QMCRect r = m_Rect;
    Report(kReportNew, nullptr, &r);
}

void QMCSprite::RepaintPanelNow() {
    if (m_RedrawLink != nullptr && m_RedrawLink->GetPanel() != nullptr) m_RedrawLink->GetPanel()->RepaintDirty();
}

void QMCSprite::ShowFrame() {
    // An inactive sprite neither changes picture nor raises frame events.
    if ((m_RunState & kSpriteActive) == 0) return;
    const QMCRect before = m_Rect;
    UpdateFrame();
    const QMCRect after = m_Rect;
    // A moved or resized rectangle reports both old and new areas; otherwise only the new one.
    if (!(before == after)) {
        Report(kReportBoth, &before, &after);
    } else {
        Report(kReportNew, nullptr, &after);
    }
    const bool last = m_CurrentFrame == m_FrameCount - 1;
    bool waits = false;
    // When a Frame script names this 1-based frame, or this is the last frame and a LastFrame
    // script exists, the dirty areas are painted before the events run.
    for (QMCScript* s = m_Scripts.GetHead(); s != nullptr && !waits; s = m_Scripts.GetNext(s)) {
        if (s->m_EventCode == kSpriteEvtFrame && s->m_Parameter == GetFrame()) waits = true;
    }
    if (waits || (last && m_Scripts.HasScript(kSpriteEvtLastFrame) != 0)) RepaintPanelNow();
    RaiseEvent(kSpriteEvtFrame);
    // The last frame raises Frame, then LastFrame.
    if (last) RaiseEvent(kSpriteEvtLastFrame);
}

QMCFlag QMCSprite::SetFrame(std::int32_t frame) {
    std::int32_t index = frame - 1;
    // When looping, frame 0 from the first frame wraps to the last, and one past the last wraps to
    // the first; e.g. with 5 frames at index 4, SetFrame(6) shows frame 1.
    if (m_AtEnd == 1) {
        if (frame == 0 && m_CurrentFrame == 0) index = m_FrameCount - 1;
        else if (frame == m_CurrentFrame + 2 && m_CurrentFrame == m_FrameCount - 1) index = 0;
    }
    // Any other frame outside 1..count is refused and the frame stays.
    if (index < 0 || index >= m_FrameCount) return 0;
    m_CurrentFrame = index;
    ShowFrame();
    return 1;
}

QMCFlag QMCSprite::SetFrameRate(std::int32_t fps) {
    if (fps < 0) return 0;
    // 0 fps stops frame stepping, since NextFrame does nothing at 0 ms per frame.
    if (fps == 0) {
        m_MsPerFrame = 0;
        return 1;
    }
    if (fps > kMaxFramesPerSecond) fps = kMaxFramesPerSecond;
    // Integer division, e.g. 30 fps gives 33 ms; the cap bounds ms per frame from below.
    m_MsPerFrame = 1000 / fps;
    return 1;
}

QMCFlag QMCSprite::CountLoop() {
    // m_Loops counts remaining passes: reaching 0 ends the run with 0, otherwise the pass count
    // rises and NewPass fires; a value of 0 or less only goes further down and never reaches 0.
    --m_Loops;
    if (m_Loops == 0) return 0;
    ++m_LoopCount;
    RaiseEvent(kSpriteEvtNewPass);
    return 1;
}

QMCFlag QMCSprite::NextFrame() {
    // Nothing to step counts as success; only framing on with no frames fails.
    if ((m_RunState & kSpriteActive) == 0 || (m_Options & kSpriteFramed) == 0 || m_MsPerFrame == 0) return 1;
    if (m_FrameCount == 0) return 0;
    const std::int32_t last = m_FrameCount - 1;
    if ((m_RunState & kSpriteForward) != 0) {
        if (m_CurrentFrame < last) {
            ++m_CurrentFrame;
            ShowFrame();
            return 1;
        }
        // At the end going forward: 1 wraps to the first frame, 2 turns back counting a pass
        // without showing a frame, 3 stops framing on the last frame, and any other ends with 0.
        switch (m_AtEnd) {
            case 1:
                if (CountLoop() == 0) return 0;
                m_CurrentFrame = 0;
                ShowFrame();
                return 1;
            case 2: m_RunState &= ~kSpriteForward; return CountLoop();
            case 3: m_Options &= ~kSpriteFramed; return 1;
            default: return 0;
        }
    }
    if (m_CurrentFrame > 0) {
        --m_CurrentFrame;
        ShowFrame();
        return 1;
    }
    // The backward end mirrors these cases, except that 3 also resets to frame 0 without showing
    // it.
    switch (m_AtEnd) {
        case 1:
            if (CountLoop() == 0) return 0;
            m_CurrentFrame = last;
            ShowFrame();
            return 1;
        case 2: m_RunState |= kSpriteForward; return CountLoop();
        case 3:
            m_CurrentFrame = 0;
            m_Options &= ~kSpriteFramed;
            return 1;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Hit testing and drawing

QMCFlag QMCSprite::HitTest(const QMCPoint& point) {
    // Only enabled, active, mouse-interactive sprites with a picture can be hit.
    if (!HasRunState(kSpriteEnabled | kSpriteActive) || (m_Options & kSpriteMouseInteractive) == 0) return 0;
    // Without a picture there is nothing to hit.
    if (m_CurrentBitmap == nullptr) return 0;
    const QMCFlag r = QMCDisplayObject::HitTest(point);
    // A captured sprite takes the base result directly; otherwise a transparent sprite also misses
    // on transparent pixels.
    if ((m_RunState & kSpriteCaptured) != 0) return r;
    if (r == 0 || IsTransparent() == 0) return r;
    return IsTransparentAt(m_CurrentBitmap->GetImage(), point) != 0 ? 0 : 1;
}

QMCFlag QMCSprite::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (!HasRunState(kSpriteEnabled | kSpriteRunning | kSpriteVisible) || m_Visible == 0) return 1;
    // An ended sprite is drawn only when At End is 3.
    if ((m_RunState & kSpriteEnded) != 0 && m_AtEnd != 3) return 1;
    if (m_CurrentBitmap == nullptr) {
        // A missing picture is fetched once; if there is still none, there is nothing to draw.
        UpdateFrame();
        if (m_CurrentBitmap == nullptr) return 1;
    }
    // Drawing is limited to the given clip (or the whole rectangle), then to the clip rectangle
    // when set, then to the sprite's rectangle.
    QMCRect r = clip != nullptr ? *clip : m_Rect;
    if (m_ClipTo.IsEmpty() == 0) r.IntersectWith(m_ClipTo);
    r.IntersectWith(m_Rect);
    if (r.IsEmpty() != 0) return 1;
    return DrawDibSection(canvas, &r, m_CurrentBitmap->GetImage(), IsTransparent());
}
