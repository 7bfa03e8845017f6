/*
 * Defines the out-of-line destructors and the default virtual bodies of the root classes.
 * SetReceiverEndHandler stores one process-wide hook, which each QMCReceiver destructor calls with
 * the dying receiver.
 */
#include "core/QMCObject.h"

#include "core/QMCReceiverEnd.h"

QMCObject::~QMCObject() = default;

namespace {
QMCReceiverEndHandler g_ReceiverEnd = nullptr;
}  // namespace

void SetReceiverEndHandler(QMCReceiverEndHandler handler) { g_ReceiverEnd = handler; }

QMCReceiver::~QMCReceiver() {
    // Derived parts are already destroyed here, so only the pointer's identity is meaningful to
    // the hook.
    if (g_ReceiverEnd != nullptr) g_ReceiverEnd(this);
}

void QMCReceiver::OnWatchStart(QMCWatch*, std::intptr_t) {}

void QMCReceiver::OnWatchEnd(QMCWatch*, std::intptr_t) {}

QMCFlag QMCReceiver::OnReceiverCall(std::int32_t) { return 0; }

void QMCReceiver::HandleMessage(const QMCWindowMessage&) {}

QMCFlag QMCReceiver::OnIdle(std::int32_t) { return 0; }

QMCFlag QMCReceiver::OnSendMessage(const std::int32_t&) { return 1; }

QMCFlag QMCReceiver::OnSendMessageInt(std::int32_t) { return 1; }
