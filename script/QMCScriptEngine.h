// Installs the interpreter into the layers below it: the Command action
// class. Calling it again is harmless. What the interpreter needs of the
// stage above it is in QMCScriptServices.h.
#pragma once

#include "core/QMCObject.h"

class QMCArchive;

void InstallScriptEngine();

// The global block of the page data: the variables of the two global
// scopes, the procedures of the second and the built-in table. 0 when a
// table is refused. The template store reads it.
QMCFlag ReadGlobalScriptTables(QMCArchive& archive);
// Empties the two global scopes and the built-in table again (the template
// store that read them is going).
void ReleaseGlobalScriptTables();

class QMCEventScriptService;
// The event road's service over the scripts (app/QMCEventScriptService.h):
// the current template store's handlers, the suppression flags and the
// targets' script scopes.
QMCEventScriptService& GetScriptEvents();
