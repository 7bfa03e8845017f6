// QMCAnimHotspot: a clickable area that plays an animation when it is
// clicked (or by itself when its panel opens, with AutoPlay) and fires
// on_finish when the animation reaches its end. With the target -2 it is an
// idle loop: the animation repeats and a click only fires on_click. The
// animation comes from the media service; while it plays the main frame
// forwards its messages here. On a child page the animation plays in the
// parent page's panel whose id is the target (unless PlayInChild is set),
// owned there by a stand-in object.
//
// Stored after the common fields: animation name (32-bit string index),
// a kept value (32), play position x, y (16 each), target (32),
// transparent (16), busy cursor (16), message id (32).
#pragma once

#include <cstdint>
#include <memory>

#include "app/QMCActionBase.h"
#include "core/QMCString.h"
#include "stage/QMCDisplayObject.h"

class QMCAnimHotspot : public QMCDisplayObject {
public:
    static constexpr std::int32_t kIdleLoopTarget = -2;

    QMCAnimHotspot();
    ~QMCAnimHotspot() override;

    void HandleMessage(const QMCWindowMessage& message) override;
    QMCFlag OnSendMessage(const std::int32_t& message) override;
    QMCFlag OnMediaEnd() override;
    QMCFlag Create() override { return 1; }
    QMCFlag ReadDefinition(QMCArchive& archive, QMCPanel* panel, QMCObjectTypeId typeId) override;
    QMCFlag Reset() override;
    QMCFlag OnMouseDown(const QMCPoint&) override { return 1; }
    QMCFlag OnClick(const QMCPoint& point, std::int32_t flags) override;
    QMCFlag OnOpen() override;
    void OffsetFixed(const QMCPoint& point) override;
    QMCFlag IsTransparent() override { return m_AnimTransparent; }
    void SetTransparent() override { m_AnimTransparent = 1; }
    void ClearTransparent() override { m_AnimTransparent = 0; }

    // Opens the animation once; 1 when it is (or already was) open.
    QMCFlag Load();

    std::int32_t GetFrameCount() const { return m_FrameCount; }
    std::int32_t GetTarget() const { return m_Target; }
    const QMCString& GetAnimName() const { return m_AnimName; }
    QMCPoint GetPlayPos() const { return m_PlayPos; }
    QMCFlag IsLoaded() const { return m_NotLoaded == 0 ? 1 : 0; }
    QMCFlag IsPlaying() const { return m_Hooked; }
    QMCActionBase* GetPlayAction() const { return m_PlayAction.get(); }
    QMCActionBase* GetStopAction() const { return m_StopAction.get(); }
    // The object that owns the animation: the stand-in on the parent page's
    // panel, else the hotspot itself (null before Load).
    QMCEventTarget* GetAnimationOwner() const { return m_Proxy != nullptr ? m_Proxy.get() : m_Owner; }

private:
    QMCMediaPlayerBase* Player() const { return m_PlayAction != nullptr ? m_PlayAction->GetPlayer() : nullptr; }
    void SetBusy();
    // The busy cursor goes unless the animation plays on.
    void EndBusyUnlessPlaying();
    void Hook();
    void Unhook();
    // Where the animation plays: the hotspot, or (on a child page) a stand-in
    // on the parent page's target panel; false when that panel is missing.
    bool ChooseOwner();

    std::int32_t m_MessageId = 0;
    std::int32_t m_FrameCount = 0;
    std::int32_t m_SpareValue = 0;
    // The stand-in is registered with the open pages while it lives.
    struct StandInDeleter {
        void operator()(QMCDisplayObject* object) const;
    };
    std::unique_ptr<QMCDisplayObject, StandInDeleter> m_Proxy;
    std::unique_ptr<QMCActionBase> m_PlayAction;
    std::unique_ptr<QMCActionBase> m_StopAction;
    QMCEventTarget* m_Owner = nullptr;
    QMCString m_AnimName;
    QMCFlag m_NotLoaded = 1;
    QMCFlag m_AnimTransparent = 0;
    std::int32_t m_Target = 0;
    QMCPoint m_PlayPos;
    QMCPoint m_StoredPlayPos;
    QMCFlag m_Busy = 0;
    QMCFlag m_Hooked = 0;  // the main frame forwards its messages here
};

void RegisterAnimHotspot();
