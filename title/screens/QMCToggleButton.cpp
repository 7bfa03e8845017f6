/*
 * Implements the ToggleButton keyword object on top of the collage button. The definition read
 * fills the messages and mode and replaces the shared click sound name; Create builds the picture
 * rectangle from the up image and makes the click sound; the mouse handlers share Check before
 * changing m_ToggleState, redrawing and firing script events. A press and its click are tied
 * through g_MouseDown, which lets OnMouseDown run the click itself when one came while its
 * on_clickdown handlers ran. OnSendMessage lets other objects set the state and the enabled flag.
 */
#include "title/screens/QMCToggleButton.h"

#include "app/QMCMainFrame.h"
#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "script/QMCAction.h"
#include "script/QMCScriptScope.h"
#include "script/QMCScriptTypeIds.h"
#include "script/QMCScriptVariable.h"
#include "stage/QMCFramePages.h"
#include "stage/QMCListDataSource.h"
#include "stage/QMCPanel.h"
#include "title/data/QMCOptionState.h"
#include "title/data/QMCTitleState.h"
#include "title/screens/QMCObjectSound.h"

namespace {

constexpr const char* kArrowCursor = "Arrow";

QMCString& SharedClickSound() {
    static QMCString name;
    return name;
}

// Set by a press and cleared by the click that ends it; a click that comes
// while the press's own handlers run is taken up when they are done.
QMCFlag g_MouseDown = 0;

}  // namespace

// Each new button clears the shared press flag, so a press left pending elsewhere does not swallow
// this button's first click.
QMCToggleButton::QMCToggleButton() { g_MouseDown = 0; }

QMCToggleButton::~QMCToggleButton() = default;

const QMCString& QMCToggleButton::GetSharedClickSound() { return SharedClickSound(); }

QMCOptionState* QMCToggleButton::Options() {
    QMCTitleState* state = QMCTitleState::Get();
    return state != nullptr ? &state->GetOptionState() : nullptr;
}

QMCFlag QMCToggleButton::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCCollageButton::ReadDefinition(archive, panel, typeId) == 0) return 0;
    std::int16_t mode = 0;
    QMCString sound;
    archive.ReadUInt32(m_UpMessage).ReadUInt32(m_DownMessage).ReadUInt32(m_EnableMessage);
    archive.ReadUInt32(m_DisableMessage).ReadUInt32(m_JourneyMessage).ReadInt16(mode).ReadString(sound);
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "toggle button %d: its record is cut short", GetId());
        return 0;
    }
    m_Mode = mode;
    // Every read overwrites the one name all buttons share, an empty name included.
    SharedClickSound() = sound;
    return 1;
}

QMCFlag QMCToggleButton::Create() {
    SetLogicalProperty(kPropAlwaysActive, 1);
    if (QMCCollageButton::Create() == 0) return 0;
    // The up image's size from the object's top left, e.g. left 40, top 30 with a 64x32 image
    // gives (40, 30, 104, 62); both images are drawn within it.
    m_PictureRect = QMCRect(m_Rect.left, m_Rect.top, m_Rect.left + BitmapWidth(m_UpImage),
                            m_Rect.top + BitmapHeight(m_UpImage));
    m_ClickSound.reset();
    // No sound named: the button is silent.
    if (SharedClickSound().IsEmpty() != 0) return 1;
    m_ClickSound = MakeObjectSound(SharedClickSound(), 1, this, 0);
    // A named sound that cannot be made fails Create.
    if (m_ClickSound == nullptr) {
        PW_DEBUG(Pages, "toggle button %d: click sound %s not set up", GetId(), SharedClickSound().CStr());
        return 0;
    }
    return 1;
}

QMCToggleButton::Refusal QMCToggleButton::Check(const QMCPoint& point) {
    // Only the frame's last page counts as the top page; on any other page, or while disabled, the
    // button is refused as off.
    if (GetPageCloseIfClicked() == 0 || m_Panel == nullptr || m_Panel->GetPage() == nullptr ||
        m_Panel->GetPage() != QMCFramePages::GetLastPage()) {
        return Refusal::kOff;
    }
    // A button whose up image is not loaded yet creates itself on first use.
    if (m_UpImage.IsNull()) Create();
    if (IsTransparentHit(point) != 0) return Refusal::kTransparent;
    return Refusal::kNone;
}

void QMCToggleButton::Redraw() {
    QMCCanvas* canvas = GetCanvas();
    if (canvas == nullptr) return;
    Draw(canvas, &m_PictureRect);
    ReleaseCanvas(canvas);
}

QMCFlag QMCToggleButton::OnMouseDown(const QMCPoint& point) {
    if (Check(point) != Refusal::kNone) return 1;
    // A disabled or latched button ignores the press but still reports it handled.
    if (TestStateFlags(kStateDisabled) != 0 || m_ToggleState == kLatched) return 1;
    // An option toggle is drawn from its option value, so its state is not set to pressed.
    if (m_Mode != kOptionToggle) m_ToggleState = kPressed;
    g_MouseDown = 1;
    StopAllMedia(0);
    Redraw();
    if (m_ClickSound != nullptr) m_ClickSound->Trigger();
    FireEvent(static_cast<std::int16_t>(g_Evt_on_clickdown.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
    // Still 1: no click came during the handlers, and the flag is cleared. 0: a click came,
    // cleared the flag and returned early, so it is run here with flags 0.
    if (g_MouseDown == 1) {
        g_MouseDown = 0;
    } else {
        OnClick(point, 0);
    }
    return 1;
}

QMCFlag QMCToggleButton::OnClick(const QMCPoint& point, std::int32_t) {
    // A click while the press's handlers still run only clears the flag; OnMouseDown then calls
    // back here.
    if (g_MouseDown == 1) {
        g_MouseDown = 0;
        return 1;
    }
    if (Check(point) != Refusal::kNone) {
        // A refused click puts the busy state and the cursor back to the arrow.
        QMCMainFrame::ClearBusyOfCurrent();
        SetCursorByName(kArrowCursor);
        return 1;
    }
    ClearStateFlags(kStateSelected);
    // A release outside the button rectangle does nothing more than clear the selected flag.
    if (TestStateFlags(kStateDisabled) != 0 || m_ToggleState == kLatched || m_Rect.PtInRect(point) == 0) return 1;
    if (m_Mode == kOptionToggle) {
        m_ToggleState = kUp;
        if (QMCOptionState* options = Options()) {
            options->FlipToggle(GetId());
        } else {
            PW_DEBUG(Pages, "toggle button %d: no option toggles to flip", GetId());
        }
    } else {
        // A latch stays down until the up message; a momentary button springs back to up.
        m_ToggleState = m_Mode == kLatch ? kLatched : kUp;
    }
    Redraw();
    // A latch button plays no sound on release; the other modes play the click sound at press and
    // again here.
    if (m_Mode != kLatch && m_ClickSound != nullptr) m_ClickSound->Trigger();
    QMCCollage* collage = GetGroup() != nullptr ? GetGroup()->GetCollage() : nullptr;
    // With a collage that has a data source, the collage's selected index is chosen in it before
    // on_click fires.
    if (collage != nullptr && collage->GetDataSource() != nullptr) {
        collage->GetDataSource()->Choose(collage->GetSelectedIndex(), 0);
    }
    FireEvent(static_cast<std::int16_t>(g_Evt_on_click.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
    return 1;
}

QMCFlag QMCToggleButton::OnMouseMove(const QMCPoint& point) {
    const Refusal refusal = Check(point);
    if (refusal == Refusal::kTransparent) SetCursorByName(kArrowCursor);
    if (refusal != Refusal::kNone) return 1;
    const bool active = TestStateFlags(kStateDisabled) == 0 && m_ToggleState != kLatched;
    if (active && HasCapture() != 0) {
        // While captured the picture follows the mouse: pressed inside the rectangle, up outside
        // it.
        m_ToggleState = m_Rect.PtInRect(point) != 0 ? kPressed : kUp;
        Redraw();
    }
    SetCursorByName(active ? m_Cursor.GetData() : kArrowCursor);
    return 1;
}

QMCFlag QMCToggleButton::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (GetPageCloseIfClicked() == 0) return 1;
    // kUp draws the up image, kPressed and kLatched the down image; an option toggle draws the up
    // image when its toggle is non-zero or there is no option state.
    bool first = m_ToggleState == kUp;
    if (m_Mode == kOptionToggle) {
        QMCOptionState* options = Options();
        first = options == nullptr || options->GetToggle(GetId()) != 0;
    }
    QMCRect area = m_PictureRect;
    if (clip != nullptr) area.IntersectWith(*clip);
    // Nothing is drawn outside the picture rectangle.
    if (area.IsEmpty() != 0) return 1;
    return DrawDibSection(canvas, &area, first ? m_UpImage : m_DownImage, m_ButtonTransparent);
}

QMCFlag QMCToggleButton::OnSendMessage(const std::int32_t& message) {
    const auto value = static_cast<std::uint32_t>(message);
    // Compared in this order: if two message fields hold the same value only the first acts, and a
    // message matching none is ignored but still reports 1.
    if (value == m_UpMessage) {
        m_ToggleState = kUp;
        Redraw();
    } else if (value == m_DownMessage) {
        // The down message latches the button whatever its mode.
        m_ToggleState = kLatched;
        Redraw();
    } else if (value == m_EnableMessage) {
        SetPageCloseIfClicked(1);
    } else if (value == m_DisableMessage) {
        SetPageCloseIfClicked(0);
    } else if (value == m_JourneyMessage) {
        QMCTitleState* state = QMCTitleState::Get();
        QMCScriptVariable* count =
            state != nullptr ? GetScopeRegistry().FindVariable(state->GetJourneyCountVarId(), -1, -1) : nullptr;
        // Enabled only when the journey count variable exists and holds at least 19; with 18, or
        // no variable, the button is disabled.
        SetPageCloseIfClicked(count != nullptr && count->GetNumber() >= kJourneysToEnable ? 1 : 0);
        // Redrawn through the panel, since Draw paints nothing while the button is disabled.
        RedrawThroughPanel(GetRect(), 1);
    }
    return 1;
}
