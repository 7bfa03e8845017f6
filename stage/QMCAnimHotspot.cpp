#include "stage/QMCAnimHotspot.h"

#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCMediaPlayerBase.h"
#include "app/QMCMediaService.h"
#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCBasePage.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCPanel.h"

namespace {

const char* const kAnimHotspotCursor = "hand";

}  // namespace

QMCAnimHotspot::QMCAnimHotspot() { m_Cursor = kAnimHotspotCursor; }

QMCAnimHotspot::~QMCAnimHotspot() {
    // m_Hooked is read before Unhook clears it, so the busy cursor is ended only for a hotspot
    // that was playing.
    const QMCFlag playing = m_Hooked;
    Unhook();
    if (playing != 0) EndBusyUnlessPlaying();
    // The actions name their owner, so the stand-in goes last.
    m_StopAction.reset();
    m_PlayAction.reset();
    m_Proxy.reset();
}

QMCFlag QMCAnimHotspot::Reset() {
    if (QMCDisplayObject::Reset() == 0) return 0;
    // After the base reset, a later click stops all other media before playing.
    SetStyleFlags(kStyleResetResources);
    return 1;
}

QMCFlag QMCAnimHotspot::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCBaseString name;
    ReadTableString(archive, name);
    std::int32_t spare = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int32_t target = 0;
    std::int16_t transparent = 0;
    std::int16_t busy = 0;
    std::int32_t messageId = 0;
    // The record's order after the name is a 32-bit spare value, the 16-bit play position x and y,
    // a 32-bit target, 16-bit transparent and busy flags, then a 32-bit message id.
    archive.ReadInt32(spare).ReadInt16(x).ReadInt16(y).ReadInt32(target);
    archive.ReadInt16(transparent).ReadInt16(busy).ReadInt32(messageId);
    // Nothing is stored unless the whole record was read.
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "animated hotspot %d: its record is cut short", static_cast<int>(m_Id));
        return 0;
    }
    m_AnimName = name;
    m_SpareValue = spare;
    m_PlayPos = QMCPoint(x, y);
    // The stored position stays as read, so OffsetFixed can recompute the play position from it.
    m_StoredPlayPos = m_PlayPos;
    m_Target = target;
    m_AnimTransparent = transparent != 0 ? 1 : 0;
    m_Busy = busy != 0 ? 1 : 0;
    m_MessageId = messageId;
    // On-demand hotspots load when clicked or opened instead.
    if (TestStyleFlags(kStyleLoadOnDemand) != 0) return 1;
    const QMCFlag loaded = Load();
    // Loading at definition time starts nothing: the busy cursor goes again.
    EndBusyUnlessPlaying();
    return loaded;
}

QMCFlag QMCAnimHotspot::Load() {
    // Once loaded, the hotspot is not reloaded; m_NotLoaded is cleared only after both actions
    // exist.
    if (m_NotLoaded == 0) return 1;
    // An empty name is the set-up's to judge, like any name that cannot be
    // opened.
    if (!ChooseOwner()) return 0;
    std::int32_t length = 0;
    std::unique_ptr<QMCActionBase> action =
        Media().OpenHotspotAnimation(m_AnimName, GetAnimationOwner(), static_cast<std::int16_t>(m_PlayPos.x),
                                     static_cast<std::int16_t>(m_PlayPos.y), IsTransparent(), length);
    if (!action) {
        PW_DEBUG(Media, "animated hotspot %d: the animation %s did not open", static_cast<int>(m_Id),
                 m_AnimName.CStr());
        m_Proxy.reset();
        return 0;
    }
    std::unique_ptr<QMCActionBase> stop =
        Media().MakeAnimationStop(m_AnimName, this, action->GetPlayer() != nullptr ? 1 : 0);
    if (!stop) {
        PW_DEBUG(Media, "animated hotspot %d: no stop action for %s", static_cast<int>(m_Id), m_AnimName.CStr());
        action.reset();
        m_Proxy.reset();
        return 0;
    }
    m_PlayAction = std::move(action);
    m_StopAction = std::move(stop);
    m_FrameCount = length;
    m_NotLoaded = 0;
    // Each caller of Load ends the busy cursor again when nothing is hooked.
    SetBusy();
    return 1;
}

bool QMCAnimHotspot::ChooseOwner() {
    m_Proxy.reset();
    m_Owner = this;
    QMCPage* page = m_Panel != nullptr ? m_Panel->GetPageObject() : nullptr;
    // Only a child page without kStylePlayInChild routes the animation to a panel of its parent
    // page.
    if (page == nullptr || page->GetPageType() != QMCPageTypeId(KwPage::CHILD_PAGE) ||
        TestStyleFlags(kStylePlayInChild) != 0) {
        return true;
    }
    QMCPageWindow* window = m_Panel->GetPage();
    QMCPageWindow* parent = nullptr;
    if (auto* child = dynamic_cast<QMCChildPage*>(window)) parent = child->GetParentPageWindow();
    // The parent is asked of the child page first, then of the window as a fallback.
    if (parent == nullptr && window != nullptr) parent = window->GetParentPage();
    // m_Target names the panel on the parent page.
    QMCPanel* target = parent != nullptr ? parent->FindPanelById(m_Target) : nullptr;
    if (target == nullptr) {
        PW_DEBUG(Media, "animated hotspot %d: no panel %d on the parent page to play in", static_cast<int>(m_Id),
                 static_cast<int>(m_Target));
        // A page that is being read is in no window yet, so it has no parent
        // page: loaded with its definition, the hotspot cannot be had, though
        // nothing in its record is wrong.
        if (window == nullptr) page->NoteDeclined();
        return false;
    }
    m_Proxy.reset(new (std::nothrow) QMCDisplayObject());
    if (m_Proxy == nullptr) return false;
    m_Proxy->SetTypeAndPanel(g_Obj_NULL_OBJ, target);
    QMCFramePages::AddStandIn(m_Proxy.get());
    m_Owner = m_Proxy.get();
    return true;
}

void QMCAnimHotspot::StandInDeleter::operator()(QMCDisplayObject* object) const {
    QMCFramePages::RemoveStandIn(object);
    delete object;
}

void QMCAnimHotspot::SetBusy() {
    if (m_Busy == 0) return;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->SetBusy();
}

void QMCAnimHotspot::EndBusyUnlessPlaying() {
    // While the hotspot is hooked an animation plays, so the busy cursor stays until HandleMessage
    // unhooks it.
    if (m_Busy == 0 || m_Hooked != 0) return;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearBusy();
}

void QMCAnimHotspot::Hook() {
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame == nullptr) {
        PW_DEBUG(App, "animated hotspot %d: no main frame to forward its messages", static_cast<int>(m_Id));
        return;
    }
    frame->SetMessageHook(this);
    // m_Hooked is set only when the frame took the hook, so Unhook and the busy cursor follow what
    // actually happened.
    m_Hooked = 1;
}

void QMCAnimHotspot::Unhook() {
    if (m_Hooked == 0) return;
    // Cleared before the frame call, so a second Unhook does nothing.
    m_Hooked = 0;
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ClearMessageHook(this);
}

QMCFlag QMCAnimHotspot::OnClick(const QMCPoint& point, std::int32_t flags) {
    // A hotspot aimed at kIdleLoopTarget does not play on a click; it only fires its on_click
    // event.
    if (m_Target == kIdleLoopTarget) {
        if (TestStyleFlags(kStyleResetResources) != 0) StopAllMedia(0);
        FireEvent(static_cast<std::int16_t>(g_Evt_on_click.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
        return 1;
    }
    const QMCFlag stopped = TestStyleFlags(kStyleResetResources) != 0 ? StopAllMedia(0) : 0;
    SetBusy();
    // A click with flags, or one that stopped other media, ends here unless kStyleAlwaysActive is
    // set.
    if (flags != 0 || stopped != 0) {
        if (TestStyleFlags(kStyleLoadOnDemand) != 0 && Player() != nullptr) Player()->Stop();
        if (TestStyleFlags(kStyleAlwaysActive) == 0) {
            EndBusyUnlessPlaying();
            return 1;
        }
    }
    if (TestStyleFlags(kStyleLoadOnDemand) != 0 && Load() == 0) {
        EndBusyUnlessPlaying();
        return 0;
    }
    QMCMediaPlayerBase* player = Player();
    // Play starts only when the player is idle and the point lies in the hotspot's rectangle. An
    // unfinished animation is rewound first.
    if (player != nullptr && player->IsPlaying() == 0 && m_Rect.PtInRect(point) != 0) {
        if (player->IsStopped() == 0) player->Seek(0);
        if (m_PlayAction->Execute() != 0) {
            Hook();
        } else {
            PW_DEBUG(Media, "animated hotspot %d: the animation did not start", static_cast<int>(m_Id));
            if (TestStyleFlags(kStyleAutoRewind) != 0) player->Seek(0);
            if (TestStyleFlags(kStyleLoadOnDemand) != 0) player->Stop();
        }
    }
    // SetBusy followed by EndBusyUnlessPlaying leaves the busy cursor on only when the animation
    // is now hooked.
    SetBusy();
    EndBusyUnlessPlaying();
    return 1;
}

QMCFlag QMCAnimHotspot::OnOpen() {
    // Only auto-play hotspots start when their page opens.
    if (TestStyleFlags(kStyleAutoPlay) == 0) return 1;
    if (TestStyleFlags(kStyleLoadOnDemand) != 0 && Load() == 0) {
        EndBusyUnlessPlaying();
        return 0;
    }
    if (m_PlayAction != nullptr && m_PlayAction->Execute() != 0) Hook();
    EndBusyUnlessPlaying();
    return 1;
}

void QMCAnimHotspot::HandleMessage(const QMCWindowMessage& message) {
    QMCMediaPlayerBase* player = Player();
    if (player == nullptr) return;
    SetBusy();
    m_PlayAction->HandleMediaMessage(message);
    // Only the end of the animation is acted on.
    if (player->IsAtEnd() == 0) return;
    // An idle-loop hotspot rewinds and plays again, staying hooked; only if that fails does it
    // finish like any other.
    if (m_Target == kIdleLoopTarget) {
        player->Seek(0);
        if (m_PlayAction->Execute() != 0) return;
    }
    Unhook();
    if (TestStyleFlags(kStyleAutoRewind) != 0) player->Seek(0);
    if (TestStyleFlags(kStyleLoadOnDemand) != 0) player->Stop();
    EndBusyUnlessPlaying();
    // on_finish fires after the hook is removed and the busy cursor has been ended.
    FireEvent(static_cast<std::int16_t>(g_Evt_on_finish.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
}

QMCFlag QMCAnimHotspot::OnSendMessage(const std::int32_t& message) {
    // A matching script message acts as a click at the rectangle's top-left corner with no flags.
    if (message == m_MessageId) OnClick(QMCPoint(m_Rect.left, m_Rect.top), 0);
    return 1;
}

QMCFlag QMCAnimHotspot::OnMediaEnd() {
    QMCMediaPlayerBase* player = Player();
    // For on-demand hotspots the player is stopped at the end of the media, and its result is
    // returned.
    if (TestStyleFlags(kStyleLoadOnDemand) != 0 && player != nullptr) return player->Stop();
    return 1;
}

void QMCAnimHotspot::OffsetFixed(const QMCPoint& point) {
    if (TestStyleFlags(kStyleFixedPosition) == 0) return;
    QMCDisplayObject::OffsetFixed(point);
    // Computed from the stored position, not the current one, so repeated offsets do not add up:
    // stored (10, 20) with offset (5, 5) gives (15, 25) each time.
    m_PlayPos = QMCPoint(m_StoredPlayPos.x + point.x, m_StoredPlayPos.y + point.y);
}

void RegisterAnimHotspot() {
    // The factory returns null when memory runs out.
    RegisterDisplayObjectClass(KwObj::AnimHotspot,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCAnimHotspot(); });
}
