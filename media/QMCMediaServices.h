// The media layer's side of the framework's media service: the start-up
// sound test, new players made by the player factory from their kind, and
// the animation the modal media wait plays.
#pragma once

#include "app/QMCMediaService.h"

QMCMediaService& GetMediaPlayers();
