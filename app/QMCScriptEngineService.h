// What the framework needs of the script engine above it: the script type
// ids and their tables, the events of the main frame and stopping every
// media player. The script engine implements it (GetScriptEngine in
// script/); the program registers it (core/QMCService.h).
#pragma once

#include "core/QMCObject.h"
#include "core/QMCService.h"

class QMCScriptEngineService {
public:
    static constexpr const char* kServiceName = "script engine";
    virtual ~QMCScriptEngineService() = default;

    // Numbers the script type ids (start-up), and frees their tables (the
    // end of the title).
    virtual void AssignTypeIds() = 0;
    virtual void FreeTypeTables() = 0;
    // Fires an event of the main frame by its name ("on_close",
    // "on_activateapp", "on_deactivateapp"); an unknown name does nothing.
    virtual void FireFrameEvent(const char* eventName) = 0;
    // Empties the deferred queue and the message hook, stops every playing
    // player and rewinds as the flag says.
    virtual void StopAllMedia(QMCFlag rewind) = 0;
    // Deletes the list of open media players and the players left in it
    // (the end of the title, once the frame and its page data are gone).
    virtual void DestroyMediaPlayers() = 0;
};

inline QMCScriptEngineService& ScriptEngine() { return QMCService<QMCScriptEngineService>::Get(); }
