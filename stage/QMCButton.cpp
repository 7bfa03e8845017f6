/*
 * Button display object: ReadDefinition takes three picture names and two flags from the archive,
 * and Prepare loads the pictures on first need through Create. Draw, then the mouse handlers,
 * choose which picture shows. A press paints the down picture. Moves while the mouse is captured
 * swap between the down and up pictures. A click paints the up picture again and fires on_click
 * only when released inside the bounds. The file also registers the stage's display-object
 * factories.
 */
#include "stage/QMCButton.h"

#include <new>

#include "app/QMCPageData.h"
#include "core/QMCArchive.h"
#include "script/QMCAction.h"
#include "script/QMCFactories.h"
#include "stage/QMCBitmap.h"
#include "stage/QMCCollage.h"
#include "stage/QMCEditBox.h"
#include "stage/QMCPanel.h"
#include "stage/QMCScrollClient.h"

namespace {

// Cursor shown over the see-through pixels of a transparent button and over a disabled button.
const char* const kArrowCursor = "Arrow";

// Constants of the class kept for the toggle buttons built on it.
const QMCString& ToggleButtonName() {
    static const QMCString name("togglebutton");
    return name;
}
const QMCString& DisabledBitmapName() {
    static const QMCString name("disabledbitmap");
    return name;
}

}  // namespace

// OnMouseMove shows this cursor over an enabled button.
QMCButton::QMCButton() { m_Cursor = "Hand"; }

QMCButton::~QMCButton() { QMCButton::Destroy(); }

// The style flag makes every later press stop all media before painting the down picture.
QMCFlag QMCButton::Reset() {
    if (QMCDisplayObject::Reset() == 0) return 0;
    SetStyleFlags(kStyleResetResources);
    return 1;
}

// Fields are read into locals and stored only after the archive's fail check, so a truncated
// definition leaves the button's previous names and flags untouched.
QMCFlag QMCButton::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCDisplayObject::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCBaseString up;
    QMCBaseString down;
    QMCBaseString disabled;
    ReadTableString(archive, up);
    ReadTableString(archive, down);
    ReadTableString(archive, disabled);
    std::int16_t startDisabled = 0;
    std::int16_t transparent = 0;
    archive.ReadInt16(startDisabled).ReadInt16(transparent);
    if (archive.Fail() != 0) return 0;
    m_UpName = up;
    m_DownName = down;
    m_DisabledName = disabled;
    m_StartDisabled = startDisabled;
    m_ButtonTransparent = transparent;
    return 1;
}

QMCFlag QMCButton::Create() {
    Destroy();
    // With no up or down name, Create succeeds without pictures; the up picture stays null, so
    // Prepare calls Create again on every draw and mouse event.
    if (m_UpName.IsEmpty() != 0 || m_DownName.IsEmpty() != 0) return 1;
    if (LoadBitmap(m_UpImage, m_UpName) == 0) return 0;
    if (LoadBitmap(m_DownImage, m_DownName) == 0) return 0;
    // The disabled picture is optional; a name that fails to load still fails the whole Create.
    if (m_DisabledName.IsEmpty() == 0 && LoadBitmap(m_DisabledImage, m_DisabledName) == 0) return 0;
    // Only the exact value 1 starts disabled; Disable(0) sets the state without asking the panel
    // to redraw.
    if (m_StartDisabled == 1) Disable(0);
    return 1;
}

QMCFlag QMCButton::Destroy() {
    m_UpImage.Delete();
    m_DownImage.Delete();
    m_DisabledImage.Delete();
    return 1;
}

void QMCButton::Disable(QMCFlag redraw) {
    SetStateFlags(kStateDisabled);
    if (redraw != 0) RedrawThroughPanel(GetRect(), 1);
}

void QMCButton::Enable(QMCFlag redraw) {
    ClearStateFlags(kStateDisabled);
    if (redraw != 0) RedrawThroughPanel(GetRect(), 1);
}

// Returning 0 for an invisible button makes every caller return 1 at once, so hidden buttons
// neither draw nor react. The result of Create is ignored; the pictures may still be null
// afterwards.
QMCFlag QMCButton::Prepare() {
    if (m_Visible == 0) return 0;
    if (m_UpImage.IsNull()) Create();
    return 1;
}

QMCFlag QMCButton::DrawPicture(const QMCDibSection& picture) {
    const QMCRect bounds = GetRect();
    return DrawDibSection(nullptr, &bounds, picture, m_ButtonTransparent);
}

// The test always uses the up picture, even while the down or disabled picture is showing.
QMCFlag QMCButton::IsTransparentHit(const QMCPoint& point) {
    return (m_ButtonTransparent == 1 && IsTransparentAt(m_UpImage, point) == 1) ? 1 : 0;
}

QMCFlag QMCButton::Draw(QMCCanvas* canvas, const QMCRect* clip) {
    if (Prepare() == 0) return 1;
    // A disabled button without a loaded disabled picture keeps drawing its up picture.
    const QMCDibSection& picture =
        (TestStateFlags(kStateDisabled) != 0 && !m_DisabledImage.IsNull()) ? m_DisabledImage : m_UpImage;
    return DrawDibSection(canvas, clip, picture, m_ButtonTransparent);
}

QMCFlag QMCButton::OnMouseDown(const QMCPoint& point) {
    if (Prepare() == 0) return 1;
    // Transparent pixels are checked before the disabled state, so they pass the press through in
    // both states.
    if (IsTransparentHit(point) != 0) return 1;
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    if (TestStyleFlags(kStyleResetResources) != 0) StopAllMedia(0);
    DrawPicture(m_DownImage);
    return 1;
}

QMCFlag QMCButton::OnMouseMove(const QMCPoint& point) {
    if (Prepare() == 0) return 1;
    if (IsTransparentHit(point) != 0) {
        SetCursorByName(kArrowCursor);
        return 1;
    }
    const QMCFlag disabled = TestStateFlags(kStateDisabled);
    // While the mouse is captured after a press, the button shows the down picture inside its
    // bounds and the up picture outside, tracking the drag.
    if (HasCapture() != 0 && disabled == 0) DrawPicture(m_Rect.PtInRect(point) != 0 ? m_DownImage : m_UpImage);
    SetCursorByName(disabled != 0 ? kArrowCursor : m_Cursor.GetData());
    return 1;
}

QMCFlag QMCButton::OnClick(const QMCPoint& point, std::int32_t) {
    if (Prepare() == 0) return 1;
    if (IsTransparentHit(point) != 0) return 1;
    // Selected is cleared even for a disabled button, before the disabled check.
    ClearStateFlags(kStateSelected);
    if (TestStateFlags(kStateDisabled) != 0) return 1;
    // A failed repaint returns 0 and skips the event.
    if (DrawPicture(m_UpImage) == 0) return 0;
    // Releasing outside the bounds cancels the click: the button is repainted but no event fires.
    if (m_Rect.PtInRect(point) != 0) {
        FireEvent(static_cast<std::int16_t>(g_Evt_on_click.GetValue()), static_cast<std::int16_t>(m_TypeId.GetValue()));
    }
    return 1;
}

// ---------------------------------------------------------------------------

void RegisterStageDisplayObjects() {
    (void)ToggleButtonName();
    (void)DisabledBitmapName();
    // With nothrow allocation, a factory returns null rather than throwing when memory runs out.
    RegisterDisplayObjectClass(KwObj::Bitmap, []() -> QMCDisplayObject* { return new (std::nothrow) QMCBitmap(); });
    RegisterDisplayObjectClass(KwObj::Button, []() -> QMCDisplayObject* { return new (std::nothrow) QMCButton(); });
    RegisterListDisplayObjects();
    RegisterScrollDisplayObjects();
    RegisterTextDisplayObjects();
}
