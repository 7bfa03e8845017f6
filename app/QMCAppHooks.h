// Services the application framework uses from the layers built on top of
// it (script engine, graphics, pages, media, title data). Each layer puts
// its functions here from its installation step, which the program calls
// before WinMain; a null entry means the service is not there yet, and the
// framework goes on without it (a start-up step that needs it does nothing).
#pragma once

#include <cstdint>

#include "core/QMCObject.h"
#include "core/QMCString.h"
#include "platform/win_types.h"

class QMCKeyMessage;
class QMCMainFrame;

// A dialog procedure (the answer is pointer-sized).
using QMCDialogProc = plat::LRESULT (*)(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);

struct QMCAppHooks {
    // The deferred-action queue object the main frame keeps (owned by it).
    QMCObject* (*createDeferredQueue)() = nullptr;
    // Cursors: the wait cursor, and the cursor catching up after busy work.
    void (*showBusyCursor)() = nullptr;
    void (*refreshCursor)() = nullptr;
    // Version information: reads the program's version block (product
    // name, file version, legal notice, translation).
    void (*readVersionInfo)() = nullptr;
    // Adds the printer set-up and about items to the main window's system menu.
    void (*extendSystemMenu)(plat::HWND main) = nullptr;
    // Script engine: numbers the script type ids; frees their tables.
    void (*assignScriptTypeIds)() = nullptr;
    void (*freeScriptTypeTables)() = nullptr;
    // Media: opens the sound output; 1 on success (shows its own messages).
    QMCFlag (*initSound)() = nullptr;
    // Title data: makes the per-user title state (owned by the main frame,
    // deleted through its virtual destructor) and lets it create its actions.
    QMCObject* (*createTitleState)() = nullptr;
    QMCFlag (*createStateActions)(QMCObject* state) = nullptr;
    // Media: stops every media player (rewind flag).
    void (*stopAllMedia)(QMCFlag rewind) = nullptr;
    // Pages: the directory name of the current page's page object.
    QMCString (*getCurrentPageDirectory)() = nullptr;

    // Menu commands: 1901 print, 1902 and 1909 printer set-up, 1903 copy.
    void (*menuCommand)(std::int32_t id) = nullptr;
    // The deferred-action queue's run, for WM_USER (lParam checked first).
    void (*runDeferredQueue)(void* queue) = nullptr;
    void (*clearDeferredQueue)(void* queue) = nullptr;

    // Window objects of the window-class registry: attach the object of a
    // new window (WM_CREATE, lParam the creation record); destroy a window's
    // object (WM_DESTROY), answering 1 when there was one (its destruction
    // sends the closing notice itself).
    void (*attachWindowObject)(plat::HWND hwnd, plat::LPARAM createRecord) = nullptr;
    QMCFlag (*destroyWindowObject)(plat::HWND hwnd) = nullptr;
    // The caret of the focused edit box gains or loses the focus; forgets a window.
    void (*caretFocus)(plat::HWND hwnd, QMCFlag gained) = nullptr;
    void (*caretForget)(plat::HWND hwnd) = nullptr;
    // Events on the main frame: on_close, on_activateapp, on_deactivateapp.
    void (*fireFrameEvent)(const char* eventName) = nullptr;

    // Dialogs: the modal dialog call (null: the platform has none yet, and a
    // dialog cannot open: answers -1), and the procedures of dialogs that
    // other files of the framework build.
    plat::LRESULT (*dialogBoxParam)(plat::HINSTANCE instance, int templateId, plat::HWND owner, QMCDialogProc proc,
                                    plat::LPARAM param) = nullptr;
    void (*endDialog)(plat::HWND dialog, plat::LRESULT result) = nullptr;
    QMCDialogProc dataPathDialogProc = nullptr;  // dialogs 1010 and 1107
    QMCDialogProc aboutDialogProc = nullptr;     // dialog 3011
    // Window classes and the main window (until the window-class registry
    // answers them directly).
    QMCFlag (*registerWindowClasses)(plat::HINSTANCE instance, plat::HINSTANCE prevInstance) = nullptr;
};

QMCAppHooks& GetAppHooks();

// Runs a resource dialog through the hook; -1 when no dialog can open.
plat::LRESULT RunDialog(int templateId, plat::HWND owner, QMCDialogProc proc, plat::LPARAM param);
// Ends a dialog through the hook.
void EndDialogHook(plat::HWND dialog, plat::LRESULT result);
