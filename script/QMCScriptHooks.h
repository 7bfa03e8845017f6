// Installs the interpreter into the layers below it: the script table reader
// of the template store, the scope reader of the event targets and the
// Command action class. Calling it again is harmless. What the interpreter
// needs of the stage above it is in QMCScriptServices.h.
#pragma once

void InstallScriptEngine();

class QMCEventScriptService;
// The event road's service over the scripts (app/QMCEventScriptService.h):
// the current template store's handlers, the suppression flags and the
// targets' script scopes.
QMCEventScriptService& GetScriptEvents();
