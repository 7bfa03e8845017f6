// Dialog boxes: creation from templates, the modal loop with its scripted
// answers, keyboard handling and the dialog's default procedure.
#include "platform/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <strings.h>
#include <vector>

#include "platform/backend.h"
#include "platform/codepages.h"
#include "platform/dialog_template.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/platform_internal.h"
#include "platform/resources.h"
#include "platform/signal_quit.h"
#include "platform/messages.h"
#include "platform/window_record.h"
#include "platform/wm.h"
#include "platform/wm_internal.h"

namespace plat {

namespace detail {
// The class is registered by EnsureDialogClass under this name.
const char* const kDialogClassName = "PwDialog";
void ResetControls();  // controls.cpp
}  // namespace detail

namespace {

// One record per dialog window, keyed by HWND in Dialogs::states. CreateDialogCore adds it and
// ObserveDestroy erases it. EndDialog sets ended and result, which the modal loop reads. defId
// starts as IDOK and is replaced by the template's default button or by DM_SETDEFID.
struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    std::string templateName;
    int defId = IDOK;
};

// Process-wide state shared by every function in this file; detail::ResetDialogs returns it to its
// defaults.
struct Dialogs {
    bool environmentRead = false;
    int unansweredInARow = 0;  // dialogs cancelled for want of an answer
    int unansweredLimit = 1000;
    std::map<HWND, DialogState> states;
    std::deque<DialogAction> actions;
    std::vector<std::string> log;
    std::function<void(HWND)> shownHook;
    bool observing = false;
    int modalLoops = 0;  // modal dialogs whose loop runs
};

// Allocated once and never deleted, so it stays usable while static objects are being destroyed.
Dialogs& D() {
    static Dialogs* d = new Dialogs();
    return *d;
}

DialogState* StateOf(HWND hwnd) {
    auto it = D().states.find(hwnd);
    return it != D().states.end() ? &it->second : nullptr;
}

// A numeric resource is named through ResourceNumberName, and a null name gives "".
std::string NameOf(LPCSTR name) {
    if (name == nullptr) return "";
    if (IS_INTRESOURCE(name)) return ResourceNumberName(reinterpret_cast<std::uintptr_t>(name));
    return name;
}

// Once the state is erased, StateOf returns null, and the modal loop takes that as an ended
// dialog.
void ObserveDestroy(HWND hwnd) { D().states.erase(hwnd); }

// What a reader of a headless run needs of an ended dialog: its caption
// and the texts of its static controls, in their order; empty when it has
// none.
std::string DialogText(HWND dialog) {
    // Texts longer than the buffer are cut off by GetWindowTextA.
    char buffer[1024];
    // The controls from the last made to the first: the texts are read in
    // the template's order.
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    std::string texts;
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
        if (GetClassNameA(*control, buffer, sizeof buffer) <= 0 || strcasecmp(buffer, "Static") != 0) continue;
        if (GetWindowTextA(*control, buffer, sizeof buffer) <= 0) continue;
        // As the user sees it: an '&' that underlines is no character.
        const std::string shown = (GetWindowLongA(*control, GWL_STYLE) & SS_NOPREFIX) == 0 ? detail::StripPrefix(buffer) : buffer;
        texts += (texts.empty() ? "" : "\n    ") + detail::ReadableText(AnsiToUtf8(shown));
    }
    std::string caption;
    if (GetWindowTextA(dialog, buffer, sizeof buffer) > 0) {
        // Appended in steps: a quote + string + quote expression draws a
        // false overlap warning from the release build's compiler.
        caption = '"';
        caption += detail::ReadableText(AnsiToUtf8(std::string(buffer)));
        caption += '"';
    }
    // Caption "Save" with a static "Name?" gives "\"Save\": Name?". When only one of the two
    // exists, that one is returned alone.
    if (caption.empty() || texts.empty()) return caption + texts;
    return caption + ": " + texts;
}

// A nonzero answer to WM_INITDIALOG or any WM_CTLCOLOR* message is passed on as is (the focus
// flag, or a brush). Any other nonzero answer becomes TRUE. A zero answer, or no procedure, falls
// through to DefDlgProcA.
LRESULT DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* st = StateOf(hwnd);
    if (st != nullptr && st->proc != nullptr) {
        const DLGPROC proc = st->proc;
        const LRESULT r = proc(hwnd, message, wParam, lParam);
        if (r != 0) {
            switch (message) {
                case WM_CTLCOLOR:
                case WM_CTLCOLORMSGBOX:
                case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                case WM_CTLCOLORSCROLLBAR:
                case WM_CTLCOLORSTATIC:
                case WM_INITDIALOG: return r;
                default: return TRUE;
            }
        }
    }
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

// The class is registered only when GetClassInfoA does not find it, and the destroy observer is
// added only once, guarded by D().observing.
void EnsureDialogClass() {
    detail::EnsureControlClasses();
    WNDCLASSA wc;
    if (!GetClassInfoA(nullptr, detail::kDialogClassName, &wc)) {
        wc = WNDCLASSA{};
        wc.style = CS_SAVEBITS | CS_DBLCLKS;
        wc.lpfnWndProc = DialogWndProc;
        wc.cbWndExtra = 12;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = detail::kDialogClassName;
        RegisterClassA(&wc);
    }
    if (!D().observing) {
        D().observing = true;
        AddWindowDestroyObserver(ObserveDestroy);
    }
}

// The tab-stop controls in creation order.
std::vector<HWND> TabStops(HWND dialog) {
    // Hidden and disabled controls are left out, so Tab and the initial focus skip them.
    std::vector<HWND> out;
    WindowRecord* w = FindWindowRecord(dialog);
    if (w == nullptr) return out;
    // Children are kept topmost first; creation order is the reverse.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowRecord* c = FindWindowRecord(*it);
        if (c != nullptr && (c->style & WS_TABSTOP) != 0 && (c->style & WS_VISIBLE) != 0 && (c->style & WS_DISABLED) == 0) {
            out.push_back(*it);
        }
    }
    return out;
}

// Returns null when the template does not load, or when the dialog is destroyed while its controls
// are made or during WM_INITDIALOG. The state is recorded before the controls are created, so
// DialogWndProc already routes their messages to proc.
HWND CreateDialogCore(LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam, bool modal) {
    EnsureDialogClass();
    DialogTemplate t;
    std::string error;
    if (!LoadDialogTemplate(templateName, &t, &error)) {
        std::fprintf(stderr, "pw32: dialog %s: %s\n", NameOf(templateName).c_str(), error.c_str());
        return nullptr;
    }
    // The dialog's own painting never covers its controls.
    const HWND dlg = CreateWindowExA(0, detail::kDialogClassName, t.caption.c_str(), t.style | WS_CLIPCHILDREN, 0, 0,
                                     t.width, t.height,
                                     owner, nullptr, nullptr, nullptr);
    if (dlg == nullptr) return nullptr;
    // The template gives the client size: add the frame, then place it.
    WindowRecord* w = FindWindowRecord(dlg);
    const int width = t.width + w->frame.left + w->frame.right;
    const int height = t.height + w->frame.top + w->frame.bottom;
    // The dialog is centred on the screen unless the template gives x and y without DS_CENTER. In
    // that case the point is taken in the owner's client coordinates when there is an owner, and
    // in screen coordinates otherwise.
    int x = (kScreenWidth - width) / 2;
    int y = (kScreenHeight - height) / 2;
    if (t.hasPosition && (t.style & DS_CENTER) == 0) {
        POINT o{t.x, t.y};
        if (owner != nullptr) ClientToScreen(owner, &o);
        x = o.x;
        y = o.y;
    }
    SetWindowPos(dlg, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    DialogState& st = D().states[dlg];
    st.proc = proc;
    st.modal = modal;
    st.templateName = NameOf(templateName);
    for (const auto& item : t.items) {
        DWORD style = item.style;
        if (item.className == "Edit" || item.className == "ListBox" || item.className == "ComboBox") style |= WS_BORDER;
        // The low four style bits hold the button type. When several buttons are marked default,
        // the last in the template sets defId.
        if ((style & 0xF) == BS_DEFPUSHBUTTON && item.className == "Button") st.defId = item.id;
        // A combo's template height includes its drop-down list; the box is one line.
        int height = item.rect.bottom - item.rect.top;
        // A template height of 100 for a combo gives a 22-pixel box.
        if (item.className == "ComboBox") height = std::min(height, 22);
        CreateWindowExA(0, item.className.c_str(), item.text.c_str(), style, item.rect.left, item.rect.top,
                        item.rect.right - item.rect.left, height, dlg,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), nullptr, nullptr);
        // Creating a control can run dialog code that destroys the dialog; the function stops as
        // soon as that happens.
        if (!IsWindow(dlg)) return nullptr;
    }
    const auto stops = TabStops(dlg);
    const HWND first = stops.empty() ? nullptr : stops.front();
    // wParam carries the first tab stop. A nonzero answer, or having no procedure, means that
    // control gets the focus.
    const LRESULT focus = proc != nullptr ? proc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) : TRUE;
    if (!IsWindow(dlg)) return nullptr;
    ShowWindow(dlg, SW_SHOW);
    if (focus != 0 && first != nullptr && IsWindow(first)) SetFocus(first);
    UpdateWindow(dlg);
    // The controls are painted after the dialog, so they appear over its background.
    for (HWND c = GetWindow(dlg, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) UpdateWindow(c);
    return dlg;
}

// PW_DIALOG_ACTIONS="select:1100:2@#1107;press:1" (see dialogs.h): the
// whole-program runs' script, read at the first modal dialog.
void ReadEnvironmentScript() {
    if (D().environmentRead) return;
    D().environmentRead = true;
    const char* script = std::getenv("PW_DIALOG_ACTIONS");
    if (script == nullptr) return;
    std::string all = script;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string item = all.substr(start, end - start);
        start = end + 1;
        DialogAction a;
        const std::size_t at = item.rfind('@');
        if (at != std::string::npos) {
            a.templateName = item.substr(at + 1);
            item = item.substr(0, at);
        }
        const std::size_t c1 = item.find(':');
        if (c1 == std::string::npos) continue;
        const std::string verb = item.substr(0, c1);
        const std::size_t c2 = item.find(':', c1 + 1);
        a.control = std::atoi(item.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1).c_str());
        const std::string rest = c2 == std::string::npos ? std::string() : item.substr(c2 + 1);
        if (verb == "press") {
            a.kind = DialogAction::Press;
        } else if (verb == "select") {
            a.kind = DialogAction::SelectIndex;
            a.index = std::atoi(rest.c_str());
        } else if (verb == "pick") {
            a.kind = DialogAction::SelectText;
            a.text = rest;
        } else if (verb == "text") {
            a.kind = DialogAction::SetText;
            a.text = rest;
        } else {
            std::fprintf(stderr, "pw32: PW_DIALOG_ACTIONS: unknown action \"%s\"\n", verb.c_str());
            continue;
        }
        D().actions.push_back(a);
    }
}

// An action with no template name matches any dialog; otherwise names are compared
// case-insensitively.
bool MatchesTemplate(const DialogAction& a, const std::string& name) {
    return a.templateName.empty() || strcasecmp(a.templateName.c_str(), name.c_str()) == 0;
}

// Sets the selection and then sends the notifications a user's choice would. For a combo,
// CBN_SELENDOK follows CBN_SELCHANGE only if the control still exists. The id sits in the low word
// of wParam and the notification code in the high word.
void Select(HWND dialog, HWND ctl, int index) {
    char cls[32] = {};
    GetClassNameA(ctl, cls, sizeof cls);
    const bool combo = strcasecmp(cls, "ComboBox") == 0;
    SendMessageA(ctl, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    const WPARAM id = static_cast<WPARAM>(static_cast<WORD>(GetDlgCtrlID(ctl)));
    if (combo) {
        SendMessageA(dialog, WM_COMMAND, id | (static_cast<WPARAM>(CBN_SELCHANGE) << 16), reinterpret_cast<LPARAM>(ctl));
        if (IsWindow(ctl)) {
            SendMessageA(dialog, WM_COMMAND, id | (static_cast<WPARAM>(CBN_SELENDOK) << 16), reinterpret_cast<LPARAM>(ctl));
        }
    } else {
        SendMessageA(dialog, WM_COMMAND, id | (static_cast<WPARAM>(LBN_SELCHANGE) << 16), reinterpret_cast<LPARAM>(ctl));
    }
}

void RunAction(HWND dialog, const DialogAction& a) {
    const HWND ctl = GetDlgItem(dialog, a.control);
    switch (a.kind) {
        case DialogAction::Press:
            // A disabled control is not pressed. A missing control still sends WM_COMMAND with a
            // null lParam, so ids with no control behind them can be answered.
            if (ctl != nullptr && !IsWindowEnabled(ctl)) break;
            SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(a.control)), reinterpret_cast<LPARAM>(ctl));
            break;
        case DialogAction::SelectIndex:
            if (ctl != nullptr) Select(dialog, ctl, a.index);
            break;
        case DialogAction::SelectText: {
            if (ctl == nullptr) break;
            char cls[32] = {};
            GetClassNameA(ctl, cls, sizeof cls);
            const bool combo = strcasecmp(cls, "ComboBox") == 0;
            // A start index of -1 searches from the first item; when nothing matches, the
            // selection is left as it was.
            const LRESULT i = SendMessageA(ctl, combo ? CB_FINDSTRING : LB_FINDSTRING, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(a.text.c_str()));
            if (i >= 0) Select(dialog, ctl, static_cast<int>(i));
            break;
        }
        case DialogAction::SetText:
            if (ctl != nullptr) SetWindowTextA(ctl, a.text.c_str());
            break;
        case DialogAction::Call:
            if (a.call) a.call(dialog);
            break;
    }
}

// Dispatches what waits now (after a scripted action).
void DispatchWaiting(HWND dialog) {
    MSG m;
    for (int n = 0; n < 10000 && IsWindow(dialog); ++n) {
        DialogState* st = StateOf(dialog);
        if (st == nullptr || st->ended) return;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) || m.message == WM_QUIT) return;
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        if (!IsDialogMessageA(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

}  // namespace

// Disables the owner only if it was enabled, and re-enables it afterwards. Each turn of the loop
// checks, in order: whether the dialog ended, the quit signal, a scripted action, a queued
// message, a headless run with no answer, and otherwise waits. Returns -1 when creation fails, and
// otherwise the EndDialog result, or IDCANCEL if the state is gone.
INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    const HWND dlg = CreateDialogCore(templateName, owner, proc, initParam, true);
    if (dlg == nullptr) {
        if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
        return -1;
    }
    const std::string name = NameOf(templateName);
    D().log.push_back(name);
    ReadEnvironmentScript();
    // The hook runs after the environment script is queued, so actions it pushes come after the
    // script's.
    if (D().shownHook) D().shownHook(dlg);
    bool quit = false;
    int quitCode = 0;
    ++D().modalLoops;
    while (IsWindow(dlg)) {
        DialogState* st = StateOf(dlg);
        if (st == nullptr || st->ended) break;
        // The program closes on a signal: the dialog ends as cancelled.
        if (QuitSignal() != 0) {
            EndDialog(dlg, IDCANCEL);
            break;
        }
        auto& actions = D().actions;
        // Only the front of the queue is checked. If it names another template, later actions are
        // not searched, and the dialog goes on with its messages.
        if (!actions.empty() && MatchesTemplate(actions.front(), name)) {
            const DialogAction a = actions.front();
            actions.pop_front();
            D().unansweredInARow = 0;
            RunAction(dlg, a);
            DispatchWaiting(dlg);
            continue;
        }
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is removed from the queue here, so it is posted again with its code after
            // the dialog is destroyed, for the outer loop to see.
            if (m.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(m.wParam);
                EndDialog(dlg, IDCANCEL);
                break;
            }
            if (!IsDialogMessageA(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            continue;
        }
        // The counter is reset only when a scripted action runs, so dialogs cancelled one after
        // another add up across dialogs. With the default limit of 1000, the thousandth cancel in
        // a row calls ReportFatal.
        if (IsHeadless() && !headless::CanAnswer()) {
            // Nothing more can happen (no input, or the replay has run its
            // last command): the dialog is cancelled, and ended as cancelled
            // when it ignores a cancel, as a dialog that only its own buttons
            // end does. A program
            // that keeps asking (a prompt loop without an answer) would never
            // end: the run fails clearly instead.
            if (++D().unansweredInARow >= D().unansweredLimit) {
                detail::ReportFatal("headless run stalled: dialog " + name + " was cancelled " +
                                    std::to_string(D().unansweredLimit) +
                                    " times in a row for want of an answer (PW_DIALOG_ACTIONS)");
            }
            // First sends a cancel command that the procedure may handle. If that did not end the
            // dialog, EndDialog forces IDCANCEL.
            SendMessageA(dlg, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
            st = StateOf(dlg);
            if (st != nullptr && !st->ended) EndDialog(dlg, IDCANCEL);
            break;
        }
        if (!WaitMessage()) {
            EndDialog(dlg, IDCANCEL);
            break;
        }
    }
    --D().modalLoops;
    DialogState* st = StateOf(dlg);
    const INT_PTR result = st != nullptr ? st->result : IDCANCEL;
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    // Activation goes back to the owner only when the dialog is still the active window.
    if (owner != nullptr && IsWindow(owner) && GetActiveWindow() == dlg) SetActiveWindow(owner);
    // Read before DestroyWindow, while the controls still exist.
    const std::string text = IsWindow(dlg) ? DialogText(dlg) : std::string();
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (quit) PostQuitMessage(quitCode);
    // PW_DIALOG_LOG: every modal dialog, a line each: template and result;
    // a headless run of the program also writes it to standard error, with
    // its text.
    ReportOnStandardError("dialog " + name + " ended with " + std::to_string(static_cast<long>(result)) +
                          (text.empty() ? "" : ": " + text));
    if (const char* path = std::getenv("PW_DIALOG_LOG")) {
        if (std::FILE* f = std::fopen(path, "a")) {
            // Appends a tab-separated line, such as "#1107\t1".
            std::fprintf(f, "%s\t%ld\n", name.c_str(), static_cast<long>(result));
            std::fclose(f);
        }
    }
    return result;
}

// Runs no loop of its own: the caller feeds messages through IsDialogMessageA. EndDialog only
// hides a modeless dialog, so the caller must destroy it.
HWND CreateDialogParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
    const HWND dlg = CreateDialogCore(templateName, owner, proc, initParam, false);
    if (dlg != nullptr) D().log.push_back(NameOf(templateName));
    return dlg;
}

// Only marks the dialog; the modal loop notices on its next turn and destroys the window. Answers
// FALSE for a window with no dialog state.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* st = StateOf(dialog);
    if (st == nullptr) return FALSE;
    st->ended = true;
    st->result = result;
    if (!st->modal) ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

bool IsDialogWindow(HWND hwnd) { return StateOf(hwnd) != nullptr; }

// Messages for windows outside the dialog answer FALSE, so the caller dispatches them. Every other
// message is handled or dispatched here and answers TRUE, so the caller must not dispatch it
// again.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (msg == nullptr || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, 0);
        // A control that wants every key (a combo with its list dropped
        // down) takes Enter and Escape itself.
        const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
        // When the control wants every key, the switch value 0 matches no case, and the key is
        // dispatched to the control.
        switch (wantsAll ? 0u : msg->wParam) {
            case VK_RETURN: {
                const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                // The default id is used only when the answer's high word carries the marker
                // DefDlgProcA puts there; any other answer falls back to IDOK.
                const WORD id = HIWORD(static_cast<std::uintptr_t>(def)) == 0x534B ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
                const HWND button = GetDlgItem(dialog, id);
                // A missing button still gets its command sent; a disabled one gets nothing, but
                // the key is still taken.
                if (button == nullptr || IsWindowEnabled(button)) {
                    SendMessageA(dialog, WM_COMMAND, id, reinterpret_cast<LPARAM>(button));
                }
                return TRUE;
            }
            case VK_ESCAPE:
                SendMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return TRUE;
            case VK_TAB: {
                const auto stops = TabStops(dialog);
                if (stops.empty()) return TRUE;
                const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
                auto it = std::find(stops.begin(), stops.end(), GetFocus());
                std::size_t i = it == stops.end() ? 0 : static_cast<std::size_t>(it - stops.begin());
                // When the focus is on no tab stop, the first stop gets it. With three stops and
                // the focus on index 0, Shift+Tab gives (0 + 3 - 1) % 3 = 2.
                i = it == stops.end() ? 0 : back ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
                SetFocus(stops[i]);
                return TRUE;
            }
            default:
                // Up and Down are swallowed unless the control asks for arrow keys.
                if ((msg->wParam == VK_UP || msg->wParam == VK_DOWN) && (code & DLGC_WANTARROWS) == 0) return TRUE;
                break;
        }
    }
    // Drops the characters produced by Enter, Escape and Tab, whose WM_KEYDOWN was already handled
    // above.
    if (msg->message == WM_CHAR && (msg->wParam == '\r' || msg->wParam == 27 || msg->wParam == '\t')) return TRUE;
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* st = StateOf(dialog);
    switch (message) {
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            // The procedure may return a brush for CTLCOLOR_DLG; a zero answer falls back to the
            // button-face brush.
            LRESULT brush = SendMessageA(dialog, WM_CTLCOLOR, wParam,
                                         MAKELPARAM(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(dialog)), CTLCOLOR_DLG));
            RECT r;
            GetClientRect(dialog, &r);
            FillRect(dc, &r, brush != 0 ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_CTLCOLOR: return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(dialog, &ps);  // erases with the dialog's colour
            EndPaint(dialog, &ps);
            return 0;
        }
        case WM_CLOSE:
            // Closing goes through the same cancel command as the Cancel button, so the procedure
            // decides whether the dialog ends.
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return 0;
        // The marker in the high word is what IsDialogMessageA checks. Without state, the answer
        // is 0, and Enter then uses IDOK.
        case DM_GETDEFID: return st != nullptr ? MAKELPARAM(static_cast<WORD>(st->defId), 0x534B) : 0;
        case DM_SETDEFID:
            if (st != nullptr) st->defId = static_cast<int>(wParam);
            return TRUE;
        case WM_INITDIALOG: return TRUE;
        case WM_COMMAND:
        case WM_DRAWITEM:
        // A command the procedure ignores does nothing, so the dialog never ends by itself.
        case WM_MEASUREITEM: return 0;
        default: return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    const HWND c = GetDlgItem(dialog, id);
    return c != nullptr ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferMax) {
    // The buffer is emptied first, so a missing control leaves "" and returns 0.
    if (buffer != nullptr && bufferMax > 0) buffer[0] = 0;
    const HWND c = GetDlgItem(dialog, id);
    return c != nullptr ? static_cast<UINT>(GetWindowTextA(c, buffer, bufferMax)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    // A signed value is reinterpreted as int, so UINT 4294967295 prints as "-1".
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[32];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Only a whole decimal text is accepted: "12" gives 12, while "12a" or "" gives 0 with
    // *translated FALSE. Negative values are rejected when isSigned is false.
    const bool ok = end != text && *end == 0 && (isSigned || v >= 0);
    if (translated != nullptr) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND c = GetDlgItem(dialog, id);
    return c != nullptr ? SendMessageA(c, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    // True only when the control exists and BM_SETCHECK answers 0.
    return SendDlgItemMessageA(dialog, id, BM_SETCHECK, check, 0) == 0 && GetDlgItem(dialog, id) != nullptr;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// ---- scripting ----

void PushDialogAction(const DialogAction& action) { D().actions.push_back(action); }

namespace {

// A scripted answer of the given kind for a control of the named template.
DialogAction ScriptedAction(DialogAction::Kind kind, int control, const std::string& templateName) {
    DialogAction a;
    a.kind = kind;
    a.control = control;
    a.templateName = templateName;
    return a;
}

}  // namespace

void PushDialogPress(int control, const std::string& templateName) {
    PushDialogAction(ScriptedAction(DialogAction::Press, control, templateName));
}

void PushDialogSelect(int control, int index, const std::string& templateName) {
    DialogAction a = ScriptedAction(DialogAction::SelectIndex, control, templateName);
    a.index = index;
    PushDialogAction(a);
}

void PushDialogSelectText(int control, const std::string& text, const std::string& templateName) {
    DialogAction a = ScriptedAction(DialogAction::SelectText, control, templateName);
    a.text = text;
    PushDialogAction(a);
}

void PushDialogSetText(int control, const std::string& text, const std::string& templateName) {
    DialogAction a = ScriptedAction(DialogAction::SetText, control, templateName);
    a.text = text;
    PushDialogAction(a);
}

void PushDialogCall(std::function<void(HWND)> call, const std::string& templateName) {
    DialogAction a;
    a.kind = DialogAction::Call;
    a.call = std::move(call);
    a.templateName = templateName;
    PushDialogAction(a);
}

void ClearDialogActions() { D().actions.clear(); }
std::size_t PendingDialogActions() { return D().actions.size(); }
const std::vector<std::string>& GetDialogLog() { return D().log; }
void ClearDialogLog() { D().log.clear(); }
void SetDialogShownHook(std::function<void(HWND)> hook) { D().shownHook = std::move(hook); }
// Values below 1 become 1, so the first unanswered dialog already calls ReportFatal.
void SetUnansweredDialogLimit(int limit) { D().unansweredLimit = limit > 0 ? limit : 1; }

namespace detail {

// Counts nested modal loops, so it is true while any DialogBoxParamA is still running.
bool ModalDialogOpen() { return D().modalLoops > 0; }

// Joined with "; " in the map's order of HWND keys, which may differ from the order the dialogs
// were opened in.
std::string OpenModalDialogs() {
    std::string out;
    for (const auto& [hwnd, st] : D().states) {
        if (!st.modal || st.ended || !IsWindow(hwnd)) continue;
        const std::string text = DialogText(hwnd);
        out += (out.empty() ? "" : "; ") + ("dialog " + st.templateName) + (text.empty() ? "" : ": " + text);
    }
    return out;
}

// The observing flag and the registered class are kept. environmentRead is cleared, so
// PW_DIALOG_ACTIONS is read again at the next modal dialog.
void ResetDialogs() {
    D().environmentRead = false;
    D().unansweredInARow = 0;
    D().unansweredLimit = 1000;
    D().states.clear();
    D().actions.clear();
    D().log.clear();
    D().shownHook = nullptr;
    D().modalLoops = 0;
    ResetControls();
}

}  // namespace detail
}  // namespace plat
