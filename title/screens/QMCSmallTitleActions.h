// Small title actions: SendMessageInt and SendMessageEx hand a number or a
// message to a display object of an open page (by page, panel and object
// id); SetAmbientVolume sets the volume of the sound output.
#pragma once

#include <cstdint>

#include "script/QMCAction.h"

class QMCDisplayObject;

class QMCSendMessageIntAction : public QMCAction {
public:
    QMCSendMessageIntAction();
    // Page id, panel id, object id and value (32-bit each).
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // The object's answer to OnSendMessageInt; 0 when the page is not open
    // or the panel or object is not there.
    QMCFlag Execute() override;
    void SetTarget(std::uint32_t page, std::int32_t panel, std::int32_t object, std::int32_t value);
    void CopyFrom(const QMCSendMessageIntAction& source);

protected:
    // The display object the ids name; null (with a debug line) when any
    // step is missing.
    QMCDisplayObject* FindTarget() const;

    std::int32_t m_Object = 0;
    std::int32_t m_Panel = 0;
    std::uint32_t m_Page = 0;
    std::int32_t m_Value = 0;
};

// The same target; the value goes to OnSendMessage, at once when the
// action is triggered (not through the deferred queue), so the object has
// it before the handler's later actions run.
class QMCSendMessageExAction : public QMCSendMessageIntAction {
public:
    QMCSendMessageExAction();
    QMCFlag Execute() override;
    QMCFlag Trigger() override;
};

class QMCSetAmbientVolumeAction : public QMCAction {
public:
    QMCSetAmbientVolumeAction();
    // The first and second volume (32-bit each).
    QMCFlag ReadParameters(QMCArchive& archive, QMCEventTarget* owner) override;
    // Left = first, right = second (low 16 bits each) where the output sets
    // its channels apart; otherwise the mean of the two. Always 1; nothing
    // happens without a sound output.
    QMCFlag Execute() override;
    void SetVolumes(std::int32_t first, std::int32_t second);
    void CopyFrom(const QMCSetAmbientVolumeAction& source);
    // The single volume for an output without separate channels.
    static std::uint16_t SingleVolume(std::int32_t first, std::int32_t second);

private:
    std::int32_t m_First = 0;
    std::int32_t m_Second = 0;
};

// Registers SendMessageInt, SendMessageEx and SetAmbientVolume.
void RegisterSmallTitleActions();
