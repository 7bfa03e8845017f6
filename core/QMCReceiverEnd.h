// Told of every receiver as it ends, before its members go: the watch
// registries install a handler that drops the watches filed for it, so no
// watch calls a receiver that is gone.
#pragma once

class QMCReceiver;

using QMCReceiverEndHandler = void (*)(const QMCReceiver* receiver);
void SetReceiverEndHandler(QMCReceiverEndHandler handler);
