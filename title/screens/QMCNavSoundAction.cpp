/*
 * Gives PlayNavSound its own type id and the wave category, and enters the class in the action
 * factory.
 */
#include "title/screens/QMCNavSoundAction.h"

#include "script/QMCFactories.h"

QMCPlayNavSoundAction::QMCPlayNavSoundAction() {
    SetTypeId(g_Act_PlayNavSound);
    SetCategory(g_Cat_Wave);
}

void RegisterNavSoundAction() {
    RegisterActionClass(KwAct::PlayNavSound, MakeActionClass<QMCPlayNavSoundAction>());
}
