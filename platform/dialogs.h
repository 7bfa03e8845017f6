// Dialog boxes and their controls.
//
// A dialog template is a resource of type RT_DIALOG written in the program's
// own text form (resources/dialogs/*.dlg, see platform/dialog_template.h).
// DialogBoxParamA runs a modal loop until EndDialog; CreateDialogParamA
// makes a modeless dialog. Controls are the classes "Static", "Button",
// "Edit", "ListBox" and "ComboBox" with the messages below; owner-drawn list
// and combo boxes send WM_DRAWITEM to their dialog.
//
// Headless answers: a test (or a replay) queues scripted actions; when a
// modal dialog's loop starts, the actions queued for it run in order
// (selecting list items, setting text, pressing buttons). A modal dialog
// that gets no action and has nothing else to wait for ends as if Cancel
// (IDCANCEL) were pressed, so an unscripted dialog never waits for ever.
// A run of the whole program is scripted from the environment, read at the
// first modal dialog: PW_DIALOG_ACTIONS="select:1100:2@#1107;press:1", items
// separated by ';', each "press:ID", "select:ID:INDEX", "pick:ID:PREFIX" or
// "text:ID:TEXT", optionally "@TEMPLATE" ("#1010" or a name) for one dialog.
// PW_DIALOG_LOG names a file every modal dialog is appended to when it
// ends, one line each: its template and its result, separated by a tab. A
// headless run of the program also writes it to standard error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/windows.h"

namespace plat {

using INT_PTR = std::intptr_t;
using DLGPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_CENTER = 0x0800;

// Control styles.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_HASSTRINGS = 0x40;
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// WM_CTLCOLOR of the old form (wParam the DC, lParam: low word the control,
// high word its type), sent to a dialog procedure as well as the newer ones.
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_SCROLLBAR = 5;
constexpr WORD CTLCOLOR_STATIC = 6;

// Button notifications and messages.
constexpr WORD BN_CLICKED = 0;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
// Static control messages.
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
// Edit notifications and messages.
constexpr WORD EN_CHANGE = 0x0300;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;

// List boxes.
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_DIR = 0x018D;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// LB_DIR / CB_DIR attributes.
constexpr UINT DDL_READWRITE = 0x0000;
constexpr UINT DDL_READONLY = 0x0001;
constexpr UINT DDL_HIDDEN = 0x0002;
constexpr UINT DDL_SYSTEM = 0x0004;
constexpr UINT DDL_DIRECTORY = 0x0010;
constexpr UINT DDL_ARCHIVE = 0x0020;
constexpr UINT DDL_DRIVES = 0x4000;
constexpr UINT DDL_EXCLUSIVE = 0x8000;

// Combo boxes.
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_DIR = 0x0145;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// Owner drawing.
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x1;
constexpr UINT ODS_DISABLED = 0x4;
constexpr UINT ODS_FOCUS = 0x10;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;       // -1 (as UINT) for an empty list
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    std::uintptr_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};

// Modal: answers what EndDialog gave, or -1 when the template is missing
// or the dialog could not be made. The owner is disabled while it runs.
// `initParam` reaches WM_INITDIALOG as lParam.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParamA(instance, templateName, owner, proc, 0);
}
// Modeless: answers the dialog window (null on failure).
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
// Ends a modal dialog with `result` (the dialog is destroyed when its loop
// ends); for a modeless one only marks it ended.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Handles keyboard messages for the dialog (Tab, Enter, Escape) and any
// message for its windows; TRUE when the message was used.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferMax);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Whether the window is a dialog made by the calls above.
bool IsDialogWindow(HWND hwnd);

// ---- scripted answers (headless runs and tests) ----
struct DialogAction {
    enum Kind {
        Press,        // a button (or any control: WM_COMMAND BN_CLICKED of its id)
        SelectIndex,  // list or combo box `control`: select item `index` and notify
        SelectText,   // list or combo box: select the first item that starts with `text` (ignoring case) and notify
        SetText,      // the text of control `control` (edit, static)
        Call,         // run `call` with the dialog
    } kind = Press;
    int control = 0;
    int index = 0;
    std::string text;
    std::function<void(HWND)> call;
    // The dialog it is for: empty for the next modal dialog whatever its
    // template, else the template name ("#1010" or a text name).
    std::string templateName;
};
void PushDialogAction(const DialogAction& action);
// Shorthands: press a button; select an item of a list or combo box.
void PushDialogPress(int control, const std::string& templateName = "");
void PushDialogSelect(int control, int index, const std::string& templateName = "");
void PushDialogSelectText(int control, const std::string& text, const std::string& templateName = "");
void PushDialogSetText(int control, const std::string& text, const std::string& templateName = "");
void PushDialogCall(std::function<void(HWND)> call, const std::string& templateName = "");
void ClearDialogActions();
std::size_t PendingDialogActions();
// The dialogs shown so far (template names, "#id" for numbers), oldest first.
const std::vector<std::string>& GetDialogLog();
void ClearDialogLog();
// Called with every modal dialog once it is shown and before its scripted
// actions run (tests take screenshots here). Null removes it.
void SetDialogShownHook(std::function<void(HWND)> hook);
// A headless run without a feeder that cancels this many modal dialogs in a
// row for want of an answer ends with exit code 3 (default 1000): a prompt
// loop that is never answered would otherwise run for ever.
void SetUnansweredDialogLimit(int limit);

}  // namespace plat
