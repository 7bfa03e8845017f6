// QMCSpritePanel (keyword SpritePanel): a script panel that animates the
// sprites among its display objects. It steps them from the main frame's
// idle loop (and from a timer of its own, so that they move while the
// program waits), lets them collide, keeps the rectangles their changes
// report and repaints only those, and launches idle animations from its
// ClipRects after a quiet spell. Before a mouse event it publishes the
// mouse point to the scripts (the first global variable).
//
// The panel's sprite list does not own its sprites: the panel's object
// list owns those read with the panel, the shared sprite list those
// launched as idle animations.
#pragma once

#include <cstdint>
#include <vector>

#include "app/QMCActionBase.h"
#include "core/QMCGeometry.h"
#include "stage/QMCClipRect.h"
#include "stage/QMCScriptPanel.h"
#include "stage/QMCSprite.h"

// Bits of the animation state.
enum : std::int32_t {
    kAnimIdleClock = 1,
    kAnimBusy = 2,
    kAnimIdlePlaying = 4,
};

class QMCSpritePanel : public QMCScriptPanel {
public:
    QMCSpritePanel();
    ~QMCSpritePanel() override;

    void HandleMessage(const QMCWindowMessage& message) override;
    QMCFlag OnIdle(std::int32_t count) override;
    QMCFlag Create() override;
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPage* page) override;
    QMCFlag OnMouseDown(QMCPoint& point) override;
    QMCFlag OnClick(QMCPoint& point) override;
    QMCFlag OnMouseMove(QMCPoint& point) override;
    QMCFlag OnOpen() override;
    // Repaints the dirty rectangles; 0 only when there is no canvas.
    virtual QMCFlag RepaintDirty();

    // A non-empty rectangle (content coordinates) joins the dirty list.
    void AddDirtyRect(const QMCRect& rect);
    void MergeDirtyRects();
    // One animation tick; whether a sprite moved.
    QMCFlag Tick();
    void SortObjects();
    QMCFlag Prepare();
    void StopAnimation();
    void DisableSprites();
    QMCFlag IsAnimating() const { return (m_AnimState & (kAnimBusy | kAnimIdlePlaying)) != 0 ? 1 : 0; }
    void PublishMousePoint(const QMCPoint& point);
    QMCSpriteRedrawLink* GetRedrawLink() { return m_Sprites.GetLink(); }
    void SetLocalRect(const QMCRect& rect) { m_LocalRect = rect; }

    QMCSpriteObList& GetSprites() { return m_Sprites; }
    QMCClipRectChooser& GetClipRects() { return m_ClipRects; }
    const std::vector<QMCRect>& GetDirtyRects() const { return m_DirtyRects; }
    std::int32_t GetAnimState() const { return m_AnimState; }
    std::int32_t GetTimerSlot() const { return m_TimerSlot; }

protected:
    // Takes the object out of the object list without deleting it; 0 when
    // the list did not hold it.
    QMCFlag Unlist(QMCDisplayObject* object);
    // Lends the panel's idle animations to the shared sprites; the panel
    // keeps them.
    void ShareIdlers(const std::vector<QMCSprite*>& idlers);
    // Whether the message is a tick of the panel's own timer.
    bool IsOwnTimerMessage(plat::UINT message, std::uint64_t wParam) const;
    // A tick of this panel's timer or of any sprite panel's main-frame timer.
    bool IsSpritePanelTick(plat::UINT message, std::uint64_t wParam) const;

    std::int32_t m_AnimState = 0;
    std::uint32_t m_IdleSince = 0;
    std::int32_t m_TimerSlot = -1;
    QMCRect m_LocalRect;
    QMCSpriteObList m_Sprites;
    QMCClipRectChooser m_ClipRects;
    std::vector<QMCRect> m_DirtyRects;
    bool m_Registered = false;
};

// The DeferUpdate action: sets its owner's display panel's update-deferral
// flag to its value and asks the panel to repaint its sprites (nothing
// while the flag is set).
class QMCDeferUpdateAction : public QMCAction {
public:
    QMCDeferUpdateAction();
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
    void CopyFrom(const QMCDeferUpdateAction& source);
    QMCFlag Setup(std::int16_t value, QMCEventTarget* owner);
    std::int16_t GetValue() const { return m_Value; }

private:
    std::int16_t m_Value = 0;
};

// Registers the sprite panel, the sprite objects and DeferUpdate.
void InstallSpritePanels();
