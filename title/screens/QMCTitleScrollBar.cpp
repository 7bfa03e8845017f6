/*
 * Reads two sound names after the stage scroll bar's record and plays them from the press and
 * release handlers, only when the base handler returns non-zero for the event.
 */
#include "title/screens/QMCTitleScrollBar.h"

#include "core/QMCArchive.h"
#include "platform/debug.h"
#include "title/screens/QMCObjectSound.h"

QMCTitleScrollBar::QMCTitleScrollBar() = default;

QMCTitleScrollBar::~QMCTitleScrollBar() = default;

QMCFlag QMCTitleScrollBar::ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) {
    if (QMCScrollBar::ReadDefinition(archive, panel, typeId) == 0) return 0;
    QMCString press;
    QMCString release;
    archive.ReadString(press).ReadString(release);
    // A short read fails the whole definition and leaves the earlier names in place.
    if (archive.Fail() != 0) {
        PW_DEBUG(PageData, "scroll bar %d: its sound names are cut short", GetId());
        return 0;
    }
    m_PressName = press;
    m_ReleaseName = release;
    // The old actions are dropped so the next Play makes one for the new name rather than reusing
    // one made for an old name.
    m_PressSound.reset();
    m_ReleaseSound.reset();
    return 1;
}

void QMCTitleScrollBar::Play(const QMCString& name, std::unique_ptr<QMCPlayWaveAction>& sound) {
    // An empty name plays nothing and makes no action.
    if (name.IsEmpty() != 0) return;
    if (PlayObjectSoundNow(sound, name, 0, this, 1) == 0)
        PW_DEBUG(Media, "scroll bar %d: sound %s did not play", GetId(), name.CStr());
}

QMCFlag QMCTitleScrollBar::OnMouseDown(const QMCPoint& point) {
    const QMCFlag result = QMCScrollBar::OnMouseDown(point);
    if (result != 0) Play(m_PressName, m_PressSound);
    return result;
}

QMCFlag QMCTitleScrollBar::OnClick(const QMCPoint& point, std::int32_t flags) {
    const QMCFlag result = QMCScrollBar::OnClick(point, flags);
    if (result != 0) Play(m_ReleaseName, m_ReleaseSound);
    return result;
}
