// The sprite panel: idle stepping, collisions, dirty rectangles and idle
// animations; the DeferUpdate action.
#include "stage/QMCSpritePanel.h"

#include <new>

#include "app/QMCApp.h"
#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/messages.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptVariable.h"
#include "stage/QMCDisplayPanel.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"

namespace {

// The step of the panel's own timer: the shortest frame or path step.
constexpr std::int32_t kTickMs = 25;
// A panel without a canvas keeps at most this many rectangles; beyond it
// they are merged into one.
constexpr std::size_t kMaxDirtyRects = 64;

}  // namespace

QMCSpritePanel::QMCSpritePanel() { m_Sprites.SetOwnsObjects(0); }

QMCSpritePanel::~QMCSpritePanel() {
    DisableSprites();
    StopAnimation();
    // Shared sprites outlive the panel: they forget it.
    DetachSharedSprites(this);
    m_Sprites.RemoveAll();
    m_ClipRects.RemoveAll();
}

QMCFlag QMCSpritePanel::Unlist(QMCDisplayObject* object) {
    QMCDisplayObjectList& objects = GetObjectList();
    if (objects.FindNode(object) == nullptr) return 0;
    if (m_CaptureObject == object) m_CaptureObject = nullptr;
    if (m_RollOverObject == object) m_RollOverObject = nullptr;
    if (m_FocusObject == object) m_FocusObject = nullptr;
    const QMCFlag owns = objects.GetOwnsObjects();
    objects.SetOwnsObjects(0);
    objects.Remove(object);
    objects.SetOwnsObjects(owns);
    return 1;
}

// ---- reading and opening ------------------------------------------------------

QMCFlag QMCSpritePanel::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCPanel::ReadDefinition(archive, page) == 0) return 0;
    SortObjects();
    return 1;
}

void QMCSpritePanel::SortObjects() {
    m_Sprites.SetOwnsObjects(0);
    QMCDisplayObject* backdrop = nullptr;
    QMCDisplayObjectList& objects = GetObjectList();
    std::vector<QMCSprite*> idlers;
    for (QMCDisplayObject* o = objects.GetHead(); o != nullptr; o = objects.GetNext(o)) {
        if (o->GetTypeId() == g_Obj_Sprite) {
            auto* sprite = static_cast<QMCSprite*>(o);
            // An idle animation that does not start by itself is also lent
            // to the application's shared sprites, from which the ClipRects
            // launch it.
            if (sprite->IsIdler() != 0 && sprite->TestStyleFlags(kStyleAutoPlay) == 0) idlers.push_back(sprite);
            m_Sprites.AddTail(sprite);
            sprite->SetRedrawLink(GetRedrawLink());
        } else if (o->GetTypeId() == g_Obj_ClipRect) {
            m_ClipRects.AddTail(static_cast<QMCClipRect*>(o));
        } else if (o->GetTypeId() == g_Obj_Bitmap && backdrop == nullptr) {
            backdrop = o;
        }
    }
    // The backdrop goes under everything once the walk is done: its new Z
    // order moves it to the front of the list, and a walk still going would
    // meet the objects before it a second time.
    if (backdrop != nullptr) backdrop->SetNumberProperty(kPropZOrder, -29999);
    ShareIdlers(idlers);
    if (m_Sprites.IsEmpty() == 0 || m_ClipRects.IsEmpty() == 0) GetRedrawLink()->SetPanel(this);
}

void QMCSpritePanel::ShareIdlers(const std::vector<QMCSprite*>& idlers) {
    // The sprites stay the panel's, among its objects where scripts find
    // them by id; another page's idle animation of the same id is another
    // sprite, found by that page's ClipRects.
    QMCSpriteList& shared = GetSharedSprites();
    for (QMCSprite* idler : idlers) {
        if (shared.Lend(idler) == 0) PW_DEBUG(Pages, "sprite panel %d: idle sprite %d not shared", GetId(), idler->GetId());
    }
}

QMCFlag QMCSpritePanel::Create() {
    if (QMCPanel::Create() == 0) return 0;
    const std::uint32_t now = plat::GetTickCount();
    for (QMCSprite* s = m_Sprites.GetHead(); s != nullptr; s = m_Sprites.GetNext(s)) {
        if (s->TestStyleFlags(kStyleAutoPlay) == 0) continue;
        s->Enable();
        s->Start(now);
    }
    m_AnimState = kAnimBusy;
    return 1;
}

QMCFlag QMCSpritePanel::Prepare() {
    m_DirtyRects.clear();
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && !m_Registered) {
        frame->AddIdleHandler(this);
        m_Registered = true;
    }
    m_LocalRect = QMCRect(0, 0, m_Rect.Width(), m_Rect.Height());
    m_IdleSince = plat::GetTickCount();
    // Sprites move while the program waits for input, too.
    if (frame != nullptr && m_TimerSlot == -1 && (m_Sprites.IsEmpty() == 0 || m_ClipRects.IsEmpty() == 0)) {
        if (frame->SetTimer(this, &m_TimerSlot, kTickMs) == 0) {
            PW_DEBUG(Pages, "sprite panel %d: no timer slot", GetId());
            m_TimerSlot = -1;
        }
    }
    if (m_ClipRects.IsEmpty() == 0) m_ClipRects.Reset();
    return 1;
}

QMCFlag QMCSpritePanel::OnOpen() {
    if (Prepare() == 0) return 0;
    return QMCScriptPanel::OnOpen();
}

void QMCSpritePanel::StopAnimation() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr && m_Registered) frame->RemoveIdleHandler(this);
    m_Registered = false;
    m_AnimState = 0;
    if (m_TimerSlot != -1) {
        if (frame != nullptr) frame->KillTimerFor(this, m_TimerSlot);
        m_TimerSlot = -1;
    }
}

void QMCSpritePanel::DisableSprites() {
    // A snapshot: disabling runs scripts, which must not pull the list from
    // under the walk.
    std::vector<QMCSprite*> sprites;
    for (QMCSprite* s = m_Sprites.GetHead(); s != nullptr; s = m_Sprites.GetNext(s)) sprites.push_back(s);
    for (QMCSprite* s : sprites) {
        // A shared idle animation leaves without being deleted here; one the
        // panel read for itself (it starts by itself) goes with the panel.
        if (s->IsIdler() != 0 && IsSharedSprite(s) != 0) Unlist(s);
        s->Disable();
        s->SetRedrawLink(nullptr);
    }
}

// ---- idle and ticks -----------------------------------------------------------------

bool QMCSpritePanel::IsOwnTimerMessage(plat::UINT message, std::uint64_t wParam) const {
    return message == plat::WM_TIMER && m_TimerSlot != -1 && static_cast<std::int16_t>(wParam) == m_TimerSlot;
}

bool QMCSpritePanel::IsSpritePanelTick(plat::UINT message, std::uint64_t wParam) const {
    if (IsOwnTimerMessage(message, wParam)) return true;
    if (message != plat::WM_TIMER) return false;
    const QMCMainFrame* frame = QMCMainFrame::Get();
    const auto slot = static_cast<std::int16_t>(wParam);
    if (frame == nullptr || slot < 0 || slot >= kTimerSlotCount) return false;
    const QMCTimerSlot& timer = frame->GetTimerSlot(slot);
    return timer.m_InUse != 0 && dynamic_cast<const QMCSpritePanel*>(timer.m_Callback) != nullptr;
}

void QMCSpritePanel::HandleMessage(const QMCWindowMessage& message) {
    if (IsOwnTimerMessage(message.message, message.wParam)) OnIdle(1);
}

QMCFlag QMCSpritePanel::OnIdle(std::int32_t count) {
    if (m_Sprites.IsEmpty() != 0 && m_ClipRects.IsEmpty() != 0) return 0;
    if ((m_AnimState & kAnimIdlePlaying) == 0) {
        if (count == 0) {
            // A message came: the idle clock starts again, except after a
            // tick of a sprite panel's timer (this one's or another open
            // panel's), which is no activity: each panel's tick would
            // otherwise keep every other panel's idle animations from ever
            // being due.
            m_AnimState |= kAnimIdleClock;
            const plat::MSG& last = GetAppMessageRecord();
            if (!IsSpritePanelTick(last.message, last.wParam)) m_IdleSince = plat::GetTickCount();
        } else if (m_ClipRects.IsEmpty() == 0) {
            const auto quiet = static_cast<std::int32_t>(plat::GetTickCount() - m_IdleSince);
            if (QMCSprite* sprite = m_ClipRects.GetDue(quiet)) {
                sprite->SetRedrawLink(GetRedrawLink());
                if (m_Sprites.FindNode(sprite) == nullptr) m_Sprites.AddTail(sprite);
                if (GetObjectList().FindNode(sprite) == nullptr) GetObjectList().InsertByZOrder(sprite);
                sprite->Enable();
                if (sprite->Start(plat::GetTickCount()) != 0) m_AnimState |= kAnimIdlePlaying;
            }
        }
    }
    if ((m_AnimState & (kAnimBusy | kAnimIdlePlaying)) != 0) Tick();
    // With the panel's own timer stepping the sprites, the idle loop need
    // not spin for them.
    return m_TimerSlot == -1 || count == 0 ? 1 : 0;
}

QMCFlag QMCSpritePanel::Tick() {
    const std::uint32_t now = plat::GetTickCount();
    QMCFlag moved = 0;
    bool anyEnabled = false;
    // A snapshot of the list: an ending idle animation leaves it mid-walk.
    std::vector<QMCSprite*> sprites;
    for (QMCSprite* s = m_Sprites.GetHead(); s != nullptr; s = m_Sprites.GetNext(s)) sprites.push_back(s);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        QMCSprite* sprite = sprites[i];
        if (sprite == nullptr || sprite->HasRunState(kSpriteEnabled) == 0) continue;
        anyEnabled = true;
        const bool wasRunning = sprite->HasRunState(kSpriteRunning) != 0;
        const std::uint32_t stops = sprite->GetStopCount();
        if (sprite->Step(now) == 0) {
            if (sprite->HasRunState(kSpriteRunning) != 0) continue;
            // Only a run that this step ended is stopped: a sprite whose
            // start copy keeps it enabled stays in the list after its run,
            // and would otherwise be stopped (its Stop scripts run) on every
            // tick. A step that stopped the sprite itself (it left its
            // boundary with action 4) is not followed by a second Stop, which
            // would run its Stop scripts twice.
            if (wasRunning && sprite->GetStopCount() == stops) sprite->Stop();
            // Likewise only an idle animation whose run this step ended
            // ends the chooser's pick: one that stays enabled between runs
            // would otherwise restart the idle clock on every tick.
            if (wasRunning && sprite->IsIdler() != 0) {
                m_IdleSince = plat::GetTickCount();
                // One the shared list owns leaves the panel; the panel's own
                // stays among its objects, which own it.
                if (IsSharedSprite(sprite) != 0) {
                    m_Sprites.Remove(sprite);
                    Unlist(sprite);
                    sprite->SetRedrawLink(nullptr);
                    sprites[i] = nullptr;
                }
                m_ClipRects.EndCurrent();
                m_AnimState &= ~kAnimIdlePlaying;
            }
            continue;
        }
        moved = 1;
        for (std::size_t j = i + 1; j < sprites.size(); ++j) {
            QMCSprite* other = sprites[j];
            if (other == nullptr || other->HasRunState(kSpriteEnabled) == 0) continue;
            if (sprite->CanCollide(other) != 0) sprite->OnCollision(other);
        }
    }
    RepaintDirty();
    if (moved != 0 && m_PageWindow != nullptr) {
        // Roll-on and roll-off follow sprites that moved under a still mouse
        // (a capture object gets the move), and the point is published.
        QMCPoint cursor = QMCFramePages::GetCursorPoint();
        OnMouseMove(cursor);
    }
    if (!anyEnabled) m_AnimState = 0;
    return moved;
}

// ---- dirty rectangles ----------------------------------------------------------------

void QMCSpritePanel::AddDirtyRect(const QMCRect& rect) {
    if (rect.IsEmpty() != 0) return;
    m_DirtyRects.push_back(rect);
    m_AnimState |= kAnimBusy;
    if (m_DirtyRects.size() > kMaxDirtyRects) {
        QMCRect all;
        for (const QMCRect& r : m_DirtyRects) all.Union(r);
        m_DirtyRects.assign(1, all);
    }
}

void QMCSpritePanel::MergeDirtyRects() {
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t a = 0; a < m_DirtyRects.size() && !changed; ++a) {
            for (std::size_t b = a + 1; b < m_DirtyRects.size(); ++b) {
                if (m_DirtyRects[a].Intersects(m_DirtyRects[b]) == 0) continue;
                m_DirtyRects[a].Union(m_DirtyRects[b]);
                m_DirtyRects.erase(m_DirtyRects.begin() + static_cast<std::ptrdiff_t>(b));
                changed = true;
                break;
            }
        }
    }
}

QMCFlag QMCSpritePanel::RepaintDirty() {
    if (m_DirtyRects.empty()) return 1;
    MergeDirtyRects();
    QMCCanvas* canvas = GetCanvas();
    if (canvas == nullptr) {
        PW_DEBUG(Pages, "sprite panel %d: no canvas for %zu dirty rectangles", GetId(), m_DirtyRects.size());
        return 0;
    }
    ReleaseCanvas(canvas);
    const std::vector<QMCRect> rects = std::move(m_DirtyRects);
    m_DirtyRects.clear();
    for (const QMCRect& r : rects) Draw(nullptr, &r, 1);
    return 1;
}

// ---- mouse ---------------------------------------------------------------------------

void QMCSpritePanel::PublishMousePoint(const QMCPoint& point) {
    const std::int32_t inset = m_PageWindow != nullptr ? m_PageWindow->GetTopInset() : 0;
    const QMCPoint page(point.x + m_ScrollPos.x - m_Rect.left, point.y + m_ScrollPos.y - m_Rect.top - inset);
    QMCScriptScope* globals = GetScopeRegistry().GetGlobalScope(0);
    if (globals == nullptr) return;
    QMCScriptVariable* first = globals->GetVariables().GetHead();
    if (first == nullptr) return;
    if (first->StorePoint(page) == 0) PW_DEBUG(Pages, "sprite panel %d: no room for the mouse point", GetId());
}

QMCFlag QMCSpritePanel::OnMouseDown(QMCPoint& point) {
    PublishMousePoint(point);
    if (m_PageWindow != nullptr && m_PageWindow->HasClosableChild() != 0) return 0;
    return QMCPanel::OnMouseDown(point);
}

QMCFlag QMCSpritePanel::OnClick(QMCPoint& point) {
    PublishMousePoint(point);
    return QMCScriptPanel::OnClick(point);
}

QMCFlag QMCSpritePanel::OnMouseMove(QMCPoint& point) {
    PublishMousePoint(point);
    return QMCPanel::OnMouseMove(point);
}

// ---------------------------------------------------------------------------
// DeferUpdate

QMCDeferUpdateAction::QMCDeferUpdateAction() {
    m_TypeId = QMCActionTypeId(KwAct::DeferUpdate);
    m_Category = QMCCategoryId(KwCat::NullCategory);
}

QMCFlag QMCDeferUpdateAction::ReadParameters(QMCArchive& archive, QMCEventTarget* owner) {
    SetOwner(owner);
    return archive.ReadInt16(m_Value).Fail() != 0 ? 0 : 1;
}

QMCFlag QMCDeferUpdateAction::Setup(std::int16_t value, QMCEventTarget* owner) {
    m_Value = value;
    SetOwner(owner);
    return 1;
}

void QMCDeferUpdateAction::CopyFrom(const QMCDeferUpdateAction& source) {
    if (&source == this) return;
    QMCAction::CopyFrom(source);
    m_Value = source.m_Value;
    SetOwner(source.GetOwner());
}

QMCFlag QMCDeferUpdateAction::Execute() {
    QMCEventTarget* owner = GetOwner();
    QMCEventTarget* target = owner != nullptr ? owner->GetPanel() : nullptr;
    // Only a display panel defers its updates; anything else is left alone.
    auto* panel = dynamic_cast<QMCDisplay*>(target);
    if (panel == nullptr) {
        PW_DEBUG(Script, "DeferUpdate: the owner has no display panel");
        return 1;
    }
    panel->SetNoRepaint(m_Value);
    panel->RepaintDirty();
    return 1;
}

QMCFlag QMCDeferUpdateAction::Trigger() {
    auto* copy = new (std::nothrow) QMCDeferUpdateAction();
    if (copy == nullptr) return 0;
    copy->Setup(m_Value, GetOwner());
    return QueueActionCopy(copy, *this);
}

void InstallSpritePanels() {
    RegisterSpriteObjects();
    RegisterPanelClass(KwPanel::SpritePanel, []() -> QMCPanel* { return new (std::nothrow) QMCSpritePanel(); });
    RegisterActionClass(KwAct::DeferUpdate, MakeActionClass<QMCDeferUpdateAction>());
}
