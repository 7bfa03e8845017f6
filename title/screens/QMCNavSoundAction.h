// PlayNavSound: a PLAYWAVE action of a type of its own, so that the
// navigation sounds (page turns, map scrolls, switches) can be silenced as a
// class by disabling the type while every other wave still plays.
#pragma once

#include "media/QMCWaveActions.h"

class QMCPlayNavSoundAction : public QMCPlayWaveAction {
public:
    QMCPlayNavSoundAction();
};

// Registers PlayNavSound with the action factory.
void RegisterNavSoundAction();
