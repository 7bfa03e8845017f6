// Modal resource dialogs of the framework (the data path choosers, the CD
// error dialog, the about box). They run through the platform's modal
// dialog call; tests put a scripted runner in its place.
#pragma once

#include "platform/win_types.h"

// A dialog procedure (the answer is pointer-sized).
using QMCDialogProc = plat::LRESULT (*)(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);

// Runs the dialog of the template modally and answers its result (-1 when
// it could not open).
using QMCDialogRunner = plat::LRESULT (*)(plat::HINSTANCE instance, int templateId, plat::HWND owner,
                                          QMCDialogProc proc, plat::LPARAM param);

// The platform's modal dialog call: the runner in place unless a test put
// another.
plat::LRESULT RunPlatformDialog(plat::HINSTANCE instance, int templateId, plat::HWND owner, QMCDialogProc proc,
                                plat::LPARAM param);

// Test seam: puts the runner in place (null: no dialog can open, as on a
// platform without dialogs) and answers the one it replaced.
QMCDialogRunner SetDialogRunner(QMCDialogRunner runner);

// Runs a resource dialog of the program's module; -1 when no dialog can
// open (DialogRunnerMissing then answers 1).
plat::LRESULT RunDialog(int templateId, plat::HWND owner, QMCDialogProc proc, plat::LPARAM param);
// Whether the last RunDialog found no dialog runner (a chooser that cannot
// open must not be offered again).
bool DialogRunnerMissing();
// Ends a dialog that RunDialog opened.
void EndRunDialog(plat::HWND dialog, plat::LRESULT result);
