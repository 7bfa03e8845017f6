// QMCMediaPlayer: the common base of the players that media actions drive
// (wave sounds, animations, movies). It keeps the media name, the kind, the
// open mode, the actions using it (not owned) and the one playing it now
// (the owner), and tells them when the media ends. ResolveMediaPath turns a
// media name into the file an action's player opens.
#pragma once

#include <cstdint>

#include "app/QMCMediaPlayerBase.h"
#include "core/QMCString.h"

class QMCAction;
class QMCActionList;
class QMCEventTarget;

class QMCMediaPlayer : public QMCMediaPlayerBase {
public:
    QMCMediaPlayer() = default;
    QMCMediaPlayer(const QMCMediaPlayer&) = delete;
    QMCMediaPlayer& operator=(const QMCMediaPlayer&) = delete;
    ~QMCMediaPlayer() override;

    // Stores the name and mode and makes the (non-owning) action list.
    QMCFlag Open(const QMCString& name, std::int32_t mode, QMCActionBase* action) override;
    QMCFlag Load(QMCActionBase* action) override = 0;
    QMCFlag Play(QMCActionBase* action) override;                 // 1
    QMCFlag Stop() override;                                      // 1
    QMCFlag Seek(std::int32_t position) override;                 // 1
    std::int32_t HandlePlayerMessage(const QMCWindowMessage& message, QMCActionBase* action) override = 0;
    QMCFlag StartNotify(QMCReceiver* target) override;            // 0
    QMCFlag StopNotify(QMCReceiver* target) override;             // 0
    virtual std::int32_t GetLength();                             // 0
    virtual std::int32_t GetPosition();                           // 0
    QMCFlag IsPlaying() override;                                 // 0
    virtual QMCFlag IsPaused();                                   // 0
    QMCFlag IsStopped() override;                                 // 0
    QMCFlag IsAtEnd() override;                                   // 0
    QMCFlag IsOpen() override;                                    // 1

    void GetName(QMCString& name) const override { name = m_Name; }
    const QMCString& GetName() const { return m_Name; }
    std::int32_t GetCategory() const override { return m_Category; }
    std::int32_t GetOpenMode() const { return m_OpenMode; }
    QMCAction* GetOwner() const { return m_Owner; }
    void SetOwner(QMCAction* owner) { m_Owner = owner; }

    void AddAction(QMCActionBase* action) override;
    // Removes the action; when it was the owner, the first remaining action
    // (or none) becomes the owner.
    void RemoveAction(QMCActionBase* action) override;
    QMCFlag HasActions() override;
    // The owner's OnMediaEnd, or every action's when there is no owner; 1.
    QMCFlag NotifyMediaEnd();
    // The same walk with OnPlayerEnded (the end of the media, for a monitor).
    QMCFlag NotifyActions() override;

protected:
    // The derived constructor stores the media kind.
    explicit QMCMediaPlayer(std::int32_t category) : m_Category(category) {}

    QMCString m_Name;
    std::int32_t m_Category = 0;
    std::int32_t m_OpenMode = 0;
    QMCActionList* m_Actions = nullptr;
    QMCAction* m_Owner = nullptr;
    std::int32_t m_Extra = 0;
};

// The file of a media name: a leading backslash is under the data
// directory; with `useOwnerPath` and an owner, the owner's data path joined
// directly; else the data directory, a backslash and the name. The extension
// (".wav") follows.
QMCString ResolveMediaFile(const QMCBaseString& name, const char* extension, QMCEventTarget* owner,
                           QMCFlag useOwnerPath);
// The same for the player an action drives; empty without an action.
QMCString ResolveMediaPath(const QMCBaseString& name, const char* extension, QMCAction* action);
