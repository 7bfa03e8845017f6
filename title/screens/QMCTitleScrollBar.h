// QMCTitleScrollBar: the title's ScrollBar, the stage's bitmap scroll bar
// with two sounds: the first plays when a press on the bar is taken, the
// second when the press ends. Each plays at once (not queued) through an
// object sound owned by the bar.
//
// Stored after the scroll bar's record: the press sound and the release
// sound names (16-bit length and bytes each; empty for none).
#pragma once

#include <memory>

#include "core/QMCString.h"
#include "media/QMCWaveActions.h"
#include "stage/QMCScrollBar.h"

class QMCTitleScrollBar : public QMCScrollBar {
public:
    QMCTitleScrollBar();
    ~QMCTitleScrollBar() override;
    QMCTitleScrollBar(const QMCTitleScrollBar&) = delete;
    QMCTitleScrollBar& operator=(const QMCTitleScrollBar&) = delete;

    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag OnMouseDown(const QMCPoint& point) override;
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;

    const QMCString& GetPressSound() const { return m_PressName; }
    const QMCString& GetReleaseSound() const { return m_ReleaseName; }

private:
    // Plays the name through the slot's action, made on first use.
    void Play(const QMCString& name, std::unique_ptr<QMCPlayWaveAction>& sound);

    QMCString m_PressName;
    QMCString m_ReleaseName;
    std::unique_ptr<QMCPlayWaveAction> m_PressSound;
    std::unique_ptr<QMCPlayWaveAction> m_ReleaseSound;
};
