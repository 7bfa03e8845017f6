/*
 * Routes every modal resource dialog through one replaceable function pointer, which starts as the
 * platform call. RunDialog records on each call whether a runner was missing, so that
 * DialogRunnerMissing can report it afterwards.
 */
#include "app/QMCDialogRunner.h"

#include "app/QMCMainFrame.h"
#include "platform/debug.h"
#include "platform/dialogs.h"
#include "platform/resources.h"

namespace {

QMCDialogRunner g_Runner = RunPlatformDialog;
bool g_RunnerMissing = false;

}  // namespace

plat::LRESULT RunPlatformDialog(plat::HINSTANCE instance, int templateId, plat::HWND owner, QMCDialogProc proc,
                                plat::LPARAM param) {
    return plat::DialogBoxParamA(instance, plat::MAKEINTRESOURCEA(static_cast<plat::WORD>(templateId)), owner, proc,
                                 param);
}

QMCDialogRunner SetDialogRunner(QMCDialogRunner runner) {
    const QMCDialogRunner previous = g_Runner;
    g_Runner = runner;
    return previous;
}

plat::LRESULT RunDialog(int templateId, plat::HWND owner, QMCDialogProc proc, plat::LPARAM param) {
    // The missing flag is recomputed on every call, so a later call with a runner in place sets it
    // back to false.
    g_RunnerMissing = g_Runner == nullptr;
    if (g_RunnerMissing) {
        PW_DEBUG(App, "dialog %d: no dialog can open", templateId);
        return -1;
    }
    // The runner receives the main frame's instance handle.
    return g_Runner(QMCMainFrame::GetInstance(), templateId, owner, proc, param);
}

bool DialogRunnerMissing() { return g_RunnerMissing; }

void EndRunDialog(plat::HWND dialog, plat::LRESULT result) { plat::EndDialog(dialog, result); }
