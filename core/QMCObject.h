// The root classes: QMCObject (a virtual destructor and nothing else) and
// QMCReceiver (the run-time traffic layout shared by script objects, actions
// and small helpers: watch notifications, messages, idle calls and messages
// sent by script actions).
//
// Truth values of the library are 16-bit integers, 1 for true and 0 for false.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// A 16-bit truth value or success flag: 1 (or non-zero) true, 0 false.
using QMCFlag = std::int16_t;

// Watch record of the event and action watch registries (application layer).
class QMCWatch;

// The record the main window procedure hands to timer callbacks and to the
// main frame's message hook: the message id, wParam (16-bit) and lParam
// (pointer-sized, so that an object pointer fits in it).
struct QMCWindowMessage {
    plat::UINT message = 0;
    plat::WORD wParam = 0;
    plat::LPARAM lParam = 0;
};

class QMCObject {
public:
    QMCObject() = default;
    // Copying copies nothing; derived copies call these first.
    QMCObject(const QMCObject&) {}
    QMCObject& operator=(const QMCObject&) { return *this; }
    virtual ~QMCObject();
};

class QMCReceiver : public QMCObject {
public:
    QMCReceiver() = default;
    QMCReceiver(const QMCReceiver& other) : QMCObject(other) {}
    QMCReceiver& operator=(const QMCReceiver& other) {
        QMCObject::operator=(other);
        return *this;
    }
    ~QMCReceiver() override;

    // A watch this object registered saw its event or action start / end;
    // `value` is the sender (the event target or the action), pointer-sized.
    virtual void OnWatchStart(QMCWatch* watch, std::intptr_t value);
    virtual void OnWatchEnd(QMCWatch* watch, std::intptr_t value);
    // General-purpose notification with one argument; answers 0 by default.
    virtual QMCFlag OnReceiverCall(std::int32_t argument);
    // A timer or media message forwarded to this object; ignored by default.
    virtual void HandleMessage(const QMCWindowMessage& message);
    // Idle time; answers non-zero while more idle time is wanted (default 0).
    virtual QMCFlag OnIdle(std::int32_t idleCount);
    // A 32-bit message sent by a script action; accepted (1) by default.
    virtual QMCFlag OnSendMessage(const std::int32_t& message);
    // A number sent by a script action; accepted (1) by default.
    virtual QMCFlag OnSendMessageInt(std::int32_t value);

    // The watch registries (defined with them in app/QMCWatch.cpp). The
    // registering operations watch for this receiver and answer the new
    // watch, null when it could not be made or the id is outside the
    // registry; the notifying ones tell every watch of the id's list.
    QMCWatch* AddEventStartWatch(std::int32_t eventId, std::int16_t filter, std::intptr_t valueFilter);
    QMCWatch* AddEventEndWatch(std::int32_t eventId, std::int16_t filter, std::intptr_t valueFilter);
    QMCWatch* AddActionStartWatch(std::int32_t actionTypeId, std::int16_t filter, std::intptr_t valueFilter);
    QMCWatch* AddActionEndWatch(std::int32_t actionTypeId, std::int16_t filter, std::intptr_t valueFilter);
    static void NotifyEventStartWatches(std::int32_t eventId, std::int16_t value, std::intptr_t sender);
    static void NotifyEventEndWatches(std::int32_t eventId, std::int16_t value, std::intptr_t sender);
    static void NotifyActionStartWatches(std::int32_t actionTypeId, std::int16_t value, std::intptr_t sender);
    static void NotifyActionEndWatches(std::int32_t actionTypeId, std::int16_t value, std::intptr_t sender);
};
