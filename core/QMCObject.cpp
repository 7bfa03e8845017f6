#include "core/QMCObject.h"

QMCObject::~QMCObject() = default;

QMCReceiver::~QMCReceiver() = default;

void QMCReceiver::OnWatchStart(QMCWatch*, std::intptr_t) {}

void QMCReceiver::OnWatchEnd(QMCWatch*, std::intptr_t) {}

QMCFlag QMCReceiver::OnReceiverCall(std::int32_t) { return 0; }

void QMCReceiver::HandleMessage(const QMCWindowMessage&) {}

QMCFlag QMCReceiver::OnIdle(std::int32_t) { return 0; }

QMCFlag QMCReceiver::OnSendMessage(const std::int32_t&) { return 1; }

QMCFlag QMCReceiver::OnSendMessageInt(std::int32_t) { return 1; }
