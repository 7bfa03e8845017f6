// Puts the window classes, cursors, version reader and dialogs into the
// framework's service hooks.
#include "app/QMCAppHooks.h"
#include "app/QMCCursorTable.h"
#include "app/QMCDataPathDialog.h"
#include "app/QMCVersionReader.h"
#include "app/QMCWindowClass.h"
#include "core/QMCCoreHooks.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wm.h"

namespace {

void AttachWindowObject(plat::HWND hwnd, plat::LPARAM createRecord) { QMCWindowObject::AttachOnCreate(hwnd, createRecord); }

// Answers 0 when the window carries no object in word 0. Otherwise DeleteOnDestroy sets the
// object's already-destroyed flag before deleting it, so its destructor does not destroy the
// window a second time.
QMCFlag DestroyWindowObject(plat::HWND hwnd) {
    if (QMCWindowObject::FromWindow(hwnd) == nullptr) return 0;
    QMCWindowObject::DeleteOnDestroy(hwnd);
    return 1;
}

plat::LRESULT RunDialogBox(plat::HINSTANCE instance, int templateId, plat::HWND owner, QMCDialogProc proc, plat::LPARAM param) {
    // The template id is passed through MAKEINTRESOURCEA, so only its low 16 bits reach the dialog
    // call; larger ids are cut by the cast.
    return plat::DialogBoxParamA(instance, plat::MAKEINTRESOURCEA(static_cast<plat::WORD>(templateId)), owner, proc, param);
}

void EndDialogBox(plat::HWND dialog, plat::LRESULT result) { plat::EndDialog(dialog, result); }

// Constructing the reader and dropping it at the end of the statement is the whole of this hook.
void ReadVersionInfo() { QMCVersionReader reader; }

QMCCursorTable& Cursors() {
    QMCCursorTable& table = GetNamedCursorTable();
    // Loads the named cursors on first use, so both cursor hooks work whichever is called first; a
    // table still empty after loading is loaded again on the next call.
    if (table.GetCount() == 0) LoadNamedCursors(table);
    return table;
}

void ShowBusyCursor() { Cursors().ShowBusy(); }
void RefreshCursor() { Cursors().Restore(); }

void ExtendSystemMenu(plat::HWND main) {
    // FALSE asks for the window's own copy of the system menu, which can be changed.
    const plat::HMENU menu = plat::GetSystemMenu(main, plat::FALSE);
    if (menu == nullptr) return;
    const plat::HINSTANCE instance = plat::GetModuleHandleA(nullptr);
    char text[64];
    plat::AppendMenuA(menu, plat::MF_SEPARATOR, 0, nullptr);
    // A string that cannot be loaded leaves the item with empty text instead of uninitialised
    // bytes.
    if (plat::LoadStringA(instance, 3017, text, sizeof text) == 0) text[0] = 0;
    plat::AppendMenuA(menu, plat::MF_STRING, 1909, text);
    plat::AppendMenuA(menu, plat::MF_SEPARATOR, 0, nullptr);
    if (plat::LoadStringA(instance, 3012, text, sizeof text) == 0) text[0] = 0;
    plat::AppendMenuA(menu, plat::MF_STRING, 1904, text);
}

// RegisterTitleWindowClasses answers 1 without registering anything when prevInstance is set, and
// answers 0 after unregistering all classes when a registration fails.
QMCFlag RegisterClasses(plat::HINSTANCE instance, plat::HINSTANCE prevInstance) {
    QMCStartupInfo startup(instance, prevInstance, nullptr);
    return RegisterTitleWindowClasses(startup);
}

}  // namespace

QMCCursorTable& GetNamedCursorTable() {
    // The table is never deleted, so it stays valid during static destruction.
    static QMCCursorTable* table = new QMCCursorTable();
    return *table;
}

// Must run before the framework calls any of these hooks; hook fields not set here keep whatever
// they held before.
void InstallWindowManagerHooks() {
    QMCAppHooks& hooks = GetAppHooks();
    hooks.attachWindowObject = AttachWindowObject;
    hooks.destroyWindowObject = DestroyWindowObject;
    hooks.dialogBoxParam = RunDialogBox;
    hooks.endDialog = EndDialogBox;
    hooks.dataPathDialogProc = DataPathDialogProc;
    hooks.aboutDialogProc = AboutDialogProc;
    hooks.readVersionInfo = ReadVersionInfo;
    hooks.showBusyCursor = ShowBusyCursor;
    hooks.refreshCursor = RefreshCursor;
    hooks.extendSystemMenu = ExtendSystemMenu;
    hooks.registerWindowClasses = RegisterClasses;
}
