/*
 * Runs the world-map panel. When it opens, it reads its page's links to set up to four edges, each
 * with a neighbour page, an enabled flag and a cell-grid zone taken from the title state. Moving
 * the mouse over the bare map shows that edge's direction cursor. Clicking an edge plays the
 * shared direction sound, switches the mouse off and goes to the neighbour page with a slide, or
 * to a recorded return page. The panel also records when a wave last ended, when it last drew and
 * when it was last clicked; after a wave ends and all three have been quiet for long enough, an
 * idle pass posts a page-open request. The constructor and the destructor both switch the mouse
 * back on, and the frame knows the panel from Create until it is destroyed.
 */
#include "title/screens/QMCWorldMap.h"

#include <memory>
#include <new>

#include "app/QMCMainFrame.h"
#include "app/QMCWatch.h"
#include "core/QMCArchive.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "script/QMCScriptTypeIds.h"
#include "stage/QMCBasePage.h"
#include "stage/QMCCellGrid.h"
#include "stage/QMCDisplayObject.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCPage.h"
#include "stage/QMCPageWindow.h"
#include "stage/QMCTransition.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCDragger.h"
#include "title/screens/QMCLocator.h"
#include "title/screens/QMCPlaces.h"
#include "title/screens/QMCTitlePage.h"

using plat::debug::Channel;

namespace {

// The direction sounds, shared by every map panel (the last definition
// read sets them).
std::array<QMCString, QMCWorldMap::kEdgeCount>& SharedSounds() {
    // One static array serves every map, and each ReadDefinition overwrites it.
    static std::array<QMCString, QMCWorldMap::kEdgeCount> sounds;
    return sounds;
}

// Indexed by edge, like m_Neighbours, m_Enabled and m_Zones.
constexpr const char* kCursors[QMCWorldMap::kEdgeCount] = {"Up", "Down", "Left", "Right"};
// The slide of each edge's scroll.
constexpr std::int32_t kEffects[QMCWorldMap::kEdgeCount] = {kEffectSlideUp, kEffectSlideDown, kEffectSlideLeft,
                                                            kEffectSlideRight};

// A neighbour the page data lacks is no scroll: the mouse, switched off
// until the next map opens, would stay off.
bool PageExists(std::uint32_t pageId) {
    // The page is loaded into a throwaway page object only to test that it can be read, and
    // unique_ptr deletes it. A null page object also counts as missing.
    std::unique_ptr<QMCPage> probe(NewPageObject());
    if (probe != nullptr && probe->Load(pageId) != 0) return true;
    PW_DEBUG(Pages, "world map: neighbour page %u cannot be read; the edge does not scroll", pageId);
    return false;
}

bool IsPlacesPage(QMCPageWindow* window) {
    return window != nullptr && window->GetPage() != nullptr &&
           window->GetPage()->GetPageType() == QMCPageTypeId(KwPage::PLACES_PAGE);
}

}  // namespace

QMCWorldMap::QMCWorldMap() {
    for (QMCPlayNavSoundAction& sound : m_Sounds) sound.SetUseOwnerPath(0);
    // Whenever a map is built, places mode is switched off and the mouse is switched back on,
    // undoing a scroll made from an earlier map.
    if (QMCTitleState* state = QMCTitleState::Get()) state->SetPlacesMode(0);
    QMCMainFrame* frame = QMCMainFrame::Get();
    if (frame != nullptr) frame->EnableMouse();
    // All three times start now, so the first idle request waits for full quiet periods.
    m_LastWaveEnd = m_LastDraw = m_LastClick = plat::timeGetTime();
    // The end of each PLAYWAVE reaches OnWatchEnd, which arms the idle request.
    m_WaveWatch = AddActionEndWatch(g_Act_PLAYWAVE.GetValue(), 0, 0);
    if (m_WaveWatch == nullptr) PW_DEBUG(Pages, "world map: no watch on the waves");
}

QMCWorldMap::~QMCWorldMap() {
    if (m_WaveWatch != nullptr) RemoveWatch(m_WaveWatch);
    // The page is closing: the frame forgets the panel, and a scroll that
    // found no map at its target does not leave the mouse off for good.
    if (QMCMainFrame* frame = QMCMainFrame::Get()) {
        frame->RemoveWorldMap(this);
        frame->EnableMouse();
    }
}

// ---- definition and creation ------------------------------------------------------

QMCFlag QMCWorldMap::ReadDefinition(QMCArchive& archive, QMCPage* page) {
    if (QMCDisplay::ReadDefinition(archive, page) == 0) return 0;
    std::array<QMCString, kEdgeCount>& sounds = SharedSounds();
    // The record holds the names in the order up, down, right, left, and each one goes into its
    // own edge's slot rather than the next free slot.
    for (std::int32_t edge : {kUp, kDown, kRight, kLeft}) archive.ReadString(sounds[static_cast<std::size_t>(edge)]);
    if (archive.Fail() != 0) return plat::debug::Fail(Channel::PageData, "world map %d: sound names cut short", GetId());
    return 1;
}

QMCFlag QMCWorldMap::Create() {
    // The map is added to the frame before the base Create, so even when Create fails it stays
    // registered until the destructor removes it.
    if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->AddWorldMap(this);
    if (QMCDisplay::Create() == 0) return 0;
    // Each direction sound must set up: a map whose sound cannot be had is
    // not made, and its page does not open.
    for (std::int32_t edge = 0; edge < kEdgeCount; ++edge) {
        const QMCString& name = SoundName(edge);
        // m_Sounds is indexed like the edges, and this map is set as the owner of each sound
        // action.
        if (m_Sounds[static_cast<std::size_t>(edge)].SetupWave(name, -1, -1, 1, 1, 1, this) == 0) {
            return plat::debug::Fail(Channel::Media, "world map %d: direction sound %s not set up", GetId(),
                                     name.CStr());
        }
    }
    return 1;
}

const QMCString& QMCWorldMap::SoundName(std::int32_t edge) {
    static const QMCString none;
    // An edge outside 0 to 3 gets an empty name instead of an out-of-range read.
    return edge >= 0 && edge < kEdgeCount ? SharedSounds()[static_cast<std::size_t>(edge)] : none;
}

const char* QMCWorldMap::CursorOf(std::int32_t edge) {
    // EdgeAt's -1, meaning no edge, shows "Arrow".
    return edge >= 0 && edge < kEdgeCount ? kCursors[edge] : "Arrow";
}

// ---- edges ------------------------------------------------------------------------

QMCFlag QMCWorldMap::OnOpen() {
    m_LastDraw = plat::timeGetTime();
    // Links are read again on each open, so a reopened map follows its page's current links.
    ApplyLinks(QMCTitlePage::LinksOf(m_PageWindow));
    return QMCDisplay::OnOpen();
}

void QMCWorldMap::ApplyLinks(const QMCPageLinks* links) {
    m_HasLinks = links != nullptr;
    const QMCTitleState* state = QMCTitleState::Get();
    for (std::int32_t edge = 0; edge < kEdgeCount; ++edge) {
        // Every edge is cleared first, so a page without links has no zones and never scrolls.
        m_Neighbours[edge] = 0;
        m_Enabled[edge] = 0;
        m_Zones[static_cast<std::size_t>(edge)] = nullptr;
    }
    if (links == nullptr) return;
    const std::uint32_t neighbours[kEdgeCount] = {links->up, links->down, links->left, links->right};
    const std::int16_t enabled[kEdgeCount] = {links->upEnabled, links->downEnabled, links->leftEnabled,
                                              links->rightEnabled};
    for (std::int32_t edge = 0; edge < kEdgeCount; ++edge) {
        m_Neighbours[edge] = neighbours[edge];
        m_Enabled[edge] = enabled[edge];
        // Only enabled edges get a zone, and only when a title state exists. EdgeAt and TargetOf
        // treat a null zone as no edge.
        if (enabled[edge] != 0 && state != nullptr) m_Zones[static_cast<std::size_t>(edge)] = state->GetGrid(edge);
    }
}

std::int32_t QMCWorldMap::EdgeAt(const QMCPoint& contentPoint) const {
    for (std::int32_t edge = 0; edge < kEdgeCount; ++edge) {
        const QMCCellGrid* zone = m_Zones[static_cast<std::size_t>(edge)];
        // When zones overlap, the first edge in index order that contains the point wins.
        if (zone != nullptr && zone->Contains(contentPoint) != 0) return edge;
    }
    return -1;
}

bool QMCWorldMap::TargetOf(std::int32_t edge, std::uint32_t& page, std::int32_t& effect) const {
    page = 0;
    effect = 0;
    // An edge without a zone fails, with the page and effect left at 0.
    if (edge < 0 || edge >= kEdgeCount || m_Zones[static_cast<std::size_t>(edge)] == nullptr) return false;
    page = m_Neighbours[edge];
    effect = kEffects[edge];
    // A map page that scrolls only up (or only down) leads back to the
    // section the last scroll came from.
    if (edge == kUp || edge == kDown) {
        const std::int32_t other = edge == kUp ? kDown : kUp;
        const bool alone = m_Enabled[edge] != 0 && m_Enabled[other] == 0 && m_Enabled[kLeft] == 0 &&
                           m_Enabled[kRight] == 0;
        const QMCTitleState* state = QMCTitleState::Get();
        if (alone && state != nullptr && state->GetWorldMapReturn() != 0) {
            const std::uint32_t current = m_PageWindow != nullptr ? m_PageWindow->GetPageId() : 0;
            // For example, with only up enabled, the return flag set, the recorded map page at 12
            // and this page at 40, the scroll goes to 12 instead of the link. When the recorded
            // page is this page, the link is kept.
            if (state->GetWorldMapPage() != current) page = state->GetWorldMapPage();
        }
    }
    // With effects suppressed the scroll still happens, only without the slide.
    if (QMCFramePages::AreEffectsSuppressed() != 0) effect = 0;
    return true;
}

bool QMCWorldMap::EdgesAnswerAt(const QMCPoint& point) {
    // A pop-up standing over the map leaves its edges working: they still
    // show their directions and scroll.
    if (m_PageWindow == nullptr || QMCFramePages::GetFirstPage() != m_PageWindow) return false;
    QMCDisplayObject* object = FindObjectAt(ToContent(point));
    // Inside the front map, a spot with no object or with a Bitmap object counts as bare map and
    // answers as an edge.
    return object == nullptr || object->GetTypeId() == g_Obj_Bitmap;
}

QMCFlag QMCWorldMap::OnMouseMove(QMCPoint& point) {
    if (!EdgesAnswerAt(point)) return QMCDisplay::OnMouseMove(point);
    // Leaving an object for the bare map ends its roll-over.
    if (m_RollOverObject != nullptr) ResetRollOver();
    SetCursorByName(CursorOf(EdgeAt(ToContent(point))));
    return 1;
}

QMCFlag QMCWorldMap::OnClick(QMCPoint& point) {
    m_LastClick = plat::timeGetTime();
    QMCPageWindow* front = QMCFramePages::GetFirstPage();
    // When the front page is itself a places page, the map handles the click like any panel and no
    // edge scrolls.
    if (IsPlacesPage(front)) return QMCDisplay::OnClick(point);
    // With a places page open above the map, the click is passed on to the
    // map's own objects (no edge scroll), the places page told so while it
    // runs.
    QMCPageList& pages = QMCFramePages::GetPageList();
    // The search starts after the front page and stops at the first places page found, which
    // receives this click.
    for (QMCPageWindow* w = front != nullptr ? pages.GetNext(front) : nullptr; w != nullptr; w = pages.GetNext(w)) {
        if (!IsPlacesPage(w)) continue;
        auto* places = dynamic_cast<QMCPlacesPage*>(w);
        // If that page is not a QMCPlacesPage, the click still goes to the map's objects, just
        // without the pass-through mark.
        if (places != nullptr) places->SetPassThrough(1);
        const QMCFlag clicked = QMCDisplay::OnClick(point);
        // The click may have closed the places page.
        if (places != nullptr && QMCFramePages::IsValidPage(places) != 0) places->SetPassThrough(0);
        return clicked;
    }
    if (!EdgesAnswerAt(point)) return QMCDisplay::OnClick(point);
    const std::int32_t edge = EdgeAt(ToContent(point));
    std::uint32_t target = 0;
    std::int32_t effect = 0;
    // An unreadable target does no scroll, and the click falls through to the media check below.
    if (TargetOf(edge, target, effect) && PageExists(target)) {
        StopAllMedia(0);
        QMCTitleState* state = QMCTitleState::Get();
        if (state != nullptr) state->SetPlacesMode(0);
        QMCMainFrame* frame = QMCMainFrame::Get();
        // The mouse stays off until a map is constructed or destroyed.
        if (frame != nullptr) frame->DisableMouse();
        QMCPlayNavSoundAction& source = m_Sounds[static_cast<std::size_t>(edge)];
        if (source.GetPlayer() != nullptr) {
            QMCPlayNavSoundAction sound;
            // A copy of the prepared sound is triggered, so the edge's own action is left as it
            // was for later scrolls.
            sound.CopyFrom(source);
            sound.Trigger();
        }
        // EdgesAnswerAt has already ruled out a null page window. Its id is taken before GoToPage
        // changes pages.
        const std::uint32_t left = m_PageWindow->GetPageId();
        QMCFramePages::GoToPage(target, effect);
        if (state != nullptr) state->SetWorldMapReturn(left);
    }
    // When no media is playing, the click ends here and any capture is released. Otherwise it also
    // goes to the base click.
    if (IsAnyMediaPlaying() == 0) {
        if (m_CaptureObject != nullptr) {
            if (QMCMainFrame* frame = QMCMainFrame::Get()) frame->ReleaseCaptureObject();
        }
        return 1;
    }
    return QMCDisplay::OnClick(point);
}

// ---- drawing, waves and idle time --------------------------------------------------

QMCFlag QMCWorldMap::Draw(QMCCanvas* canvas, const QMCRect* rect, QMCFlag useSlate) {
    // Every draw counts as activity and pushes the idle request back.
    m_LastDraw = plat::timeGetTime();
    return QMCDisplay::Draw(canvas, rect, useSlate);
}

void QMCWorldMap::OnWatchEnd(QMCWatch* watch, std::intptr_t value) {
    if (watch != nullptr && watch == m_WaveWatch) {
        // A wave end arms the idle request and restarts the wave quiet period, without passing the
        // watch to the base.
        m_IdlePending = 1;
        m_LastWaveEnd = plat::timeGetTime();
        return;
    }
    QMCDisplay::OnWatchEnd(watch, value);
}

QMCFlag QMCWorldMap::OnIdle(std::int32_t count) {
    const QMCFlag more = QMCDisplay::OnIdle(count);
    // CheckIdle's result is ignored; the base's answer about more idle work is what gets returned.
    CheckIdle();
    return more;
}

QMCFlag QMCWorldMap::CheckIdle() {
    if (m_IdlePending == 0 || m_PageWindow == nullptr) return 0;
    if (QMCFramePages::GetCurrentPage() != m_PageWindow) return 0;
    // Unsigned differences stay right when the clock wraps.
    const plat::DWORD now = plat::timeGetTime();
    // For example, with m_LastWaveEnd at 0xFFFFFF00 and now at 0x100, the difference is 0x200 (512
    // ms), even though the clock wrapped.
    if (static_cast<plat::DWORD>(now - m_LastWaveEnd) < kWaveQuietMs) return 0;
    if (static_cast<plat::DWORD>(now - m_LastDraw) < kInputQuietMs) return 0;
    if (static_cast<plat::DWORD>(now - m_LastClick) < kInputQuietMs) return 0;
    // A map with child pages open posts nothing and stays armed.
    if (m_PageWindow->GetChildList().IsEmpty() == 0) return 0;
    // The flag is cleared before posting, so one wave end leads to at most one request, even when
    // the post fails.
    m_IdlePending = 0;
    if (PostPageOpen(*m_PageWindow) == 0) return plat::debug::Fail(Channel::Pages, "world map %d: idle request not posted", GetId());
    return 1;
}

// ---- registration -------------------------------------------------------------------

void RegisterWorldMapClasses() {
    // These factories also cover the locator panel, the locator hotspot, the dragger and GoTo, and
    // each returns null instead of throwing when allocation fails.
    RegisterPanelClass(KwPanel::WorldMap, []() -> QMCPanel* { return new (std::nothrow) QMCWorldMap; });
    RegisterPanelClass(KwPanel::Locator, []() -> QMCPanel* { return new (std::nothrow) QMCLocatorPanel; });
    RegisterDisplayObjectClass(KwObj::LocatorHotspot,
                               []() -> QMCDisplayObject* { return new (std::nothrow) QMCLocatorHotspot; });
    RegisterDisplayObjectClass(KwObj::Dragger, []() -> QMCDisplayObject* { return new (std::nothrow) QMCDragger; });
    RegisterActionClass(KwAct::GoTo, MakeActionClass<QMCGoToAction>());
}
