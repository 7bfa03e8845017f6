// The dialog template reader.
#include "platform/dialog_template.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/wm.h"

namespace plat {

namespace {

// quoted separates text written in quotes from bare words. A quoted "10" is never taken as a
// number, and a quoted "caption" is never taken as a keyword.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits on whitespace. A '#' outside quotes ends the line, while inside quotes it is kept. The
// escapes \n, \t and \r map to control characters, and any other escaped character stands for
// itself (\" and \\). Fails only on a quote left open.
bool Tokenise(const std::string& line, std::vector<Token>* out, std::string* why) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    d = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                }
                t.text += d;
            }
            if (!closed) {
                *why = "unterminated text";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t.text += line[i++];
        }
        out->push_back(t);
    }
    return true;
}

// Accepts a bare token of at most six characters that strtol reads whole, from -9999 to 99999.
// "12px" fails because end stops at 'p', and "+5" is accepted as 5.
bool Number(const Token& t, int* v) {
    if (t.quoted || t.text.empty() || t.text.size() > 6) return false;
    char* end = nullptr;
    const long n = std::strtol(t.text.c_str(), &end, 10);
    if (end == nullptr || *end != 0 || n < -9999 || n > 99999) return false;
    *v = static_cast<int>(n);
    return true;
}

// The keyword test is case-insensitive, so "dialog" and "Dialog" both match.
bool Is(const Token& t, const char* word) { return !t.quoted && strcasecmp(t.text.c_str(), word) == 0; }

}  // namespace

// Works line by line, with lineNo counting from 1 for the error text. A '\r' before '\n' is
// whitespace to Tokenise. A last line without '\n' is still read. The template is built in dlg and
// moved into out only on success, so out is untouched on failure.
bool ParseDialogTemplate(const char* text, std::size_t size, DialogTemplate* out, std::string* error) {
    DialogTemplate dlg;
    bool haveDialog = false;
    std::size_t start = 0;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    if (text == nullptr) return fail("no template");
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        const std::string line(text + start, end - start);
        start = end + 1;
        ++lineNo;
        std::vector<Token> tok;
        std::string why;
        if (!Tokenise(line, &tok, &why)) return fail(why);
        if (tok.empty()) continue;
        // DIALOG must be the first non-empty line and may appear only once; the check at the
        // "controls before" test rejects any control that precedes it.
        if (Is(tok[0], "DIALOG")) {
            if (haveDialog) return fail("second DIALOG line");
            std::size_t k = 1;
            std::vector<int> nums;
            int v = 0;
            // Numbers are taken greedily until the first token that is not a number. `DIALOG 200
            // 100 "Open" caption` gives {200, 100}, then the caption and the style word. Three
            // numbers fail the count check.
            while (k < tok.size() && Number(tok[k], &v)) {
                nums.push_back(v);
                ++k;
            }
            if (nums.size() != 2 && nums.size() != 4) return fail("DIALOG needs width height [x y]");
            dlg.width = nums[0];
            dlg.height = nums[1];
            // The client size must be 1..640 by 1..480. Position values are not range-checked
            // beyond what Number allows.
            if (dlg.width <= 0 || dlg.height <= 0 || dlg.width > 640 || dlg.height > 480) return fail("bad dialog size");
            if (nums.size() == 4) {
                dlg.x = nums[2];
                dlg.y = nums[3];
                dlg.hasPosition = true;
            }
            dlg.style = WS_POPUP;
            for (; k < tok.size(); ++k) {
                // With several quoted tokens, the last one becomes the caption.
                if (tok[k].quoted) dlg.caption = tok[k].text;
                else if (Is(tok[k], "caption")) dlg.style |= WS_CAPTION;
                else if (Is(tok[k], "sysmenu")) dlg.style |= WS_SYSMENU;
                else if (Is(tok[k], "modalframe")) dlg.style |= DS_MODALFRAME;
                else if (Is(tok[k], "center")) dlg.style |= DS_CENTER;
                else return fail("unknown dialog style " + tok[k].text);
            }
            haveDialog = true;
            continue;
        }
        if (!haveDialog) return fail("controls before the DIALOG line");
        DialogItemTemplate item;
        const std::string kind = tok[0].text;
        // ICON builds a Static control and is told apart later by its keyword.
        if (Is(tok[0], "STATIC") || Is(tok[0], "ICON")) item.className = "Static";
        else if (Is(tok[0], "BUTTON")) item.className = "Button";
        else if (Is(tok[0], "EDIT")) item.className = "Edit";
        else if (Is(tok[0], "LISTBOX")) item.className = "ListBox";
        else if (Is(tok[0], "COMBOBOX")) item.className = "ComboBox";
        else return fail("unknown control " + kind);
        int n[5];
        // Needs the keyword plus five numbers, which is at least six tokens.
        if (tok.size() < 6) return fail(kind + " needs id x y width height");
        for (int j = 0; j < 5; ++j) {
            const Token& number = tok[static_cast<std::size_t>(j) + 1];
            if (!Number(number, &n[j])) return fail(kind + ": bad number " + number.text);
        }
        // Only width and height are checked; x and y may be negative.
        if (n[3] < 0 || n[4] < 0) return fail(kind + ": negative size");
        item.id = n[0];
        // Width and height become right and bottom: x=10, y=20, width=50, height=14 gives {10, 20,
        // 60, 34}.
        item.rect = RECT{n[1], n[2], n[1] + n[3], n[2] + n[4]};
        item.style = WS_CHILD | WS_VISIBLE;
        std::size_t k = 6;
        if (Is(tok[0], "ICON")) {
            int icon = 0;
            if (k >= tok.size() || !Number(tok[k], &icon)) return fail("ICON needs an icon id");
            item.style |= SS_ICON;
            // The icon id becomes the text "#<id>"; icon 101 gives "#101".
            item.text = "#" + std::to_string(icon);
            ++k;
        } else if (Is(tok[0], "STATIC") || Is(tok[0], "BUTTON") || Is(tok[0], "EDIT")) {
            // The text is optional. For LISTBOX and COMBOBOX, a quoted token is not taken here, so
            // it falls through to the options and fails as an unknown option.
            if (k < tok.size() && tok[k].quoted) item.text = tok[k++].text;
        }
        if (Is(tok[0], "BUTTON") || Is(tok[0], "EDIT") || Is(tok[0], "LISTBOX") || Is(tok[0], "COMBOBOX")) {
            item.style |= WS_TABSTOP;
        }
        if (Is(tok[0], "COMBOBOX")) item.style |= CBS_DROPDOWNLIST | CBS_HASSTRINGS;
        if (Is(tok[0], "LISTBOX")) item.style |= LBS_HASSTRINGS;
        // Each option is accepted only for the classes named in its test. "default" on a STATIC,
        // or "sort" on an EDIT, fails as unknown.
        for (; k < tok.size(); ++k) {
            const Token& t = tok[k];
            if (Is(t, "hidden")) item.style &= ~WS_VISIBLE;
            else if (Is(t, "default") && item.className == "Button") item.style |= BS_DEFPUSHBUTTON;
            else if (Is(t, "center") && item.className == "Static") item.style |= SS_CENTER;
            else if (Is(t, "right") && item.className == "Static") item.style |= SS_RIGHT;
            else if (Is(t, "noprefix") && item.className == "Static") item.style |= 0x80;
            else if (Is(t, "ownerdraw") && item.className == "ListBox") item.style |= LBS_OWNERDRAWFIXED;
            else if (Is(t, "ownerdraw") && item.className == "ComboBox") item.style |= CBS_OWNERDRAWFIXED;
            else if (Is(t, "notify") && item.className == "ListBox") item.style |= LBS_NOTIFY;
            else if (Is(t, "sort") && item.className == "ListBox") item.style |= LBS_SORT;
            else if (Is(t, "sort") && item.className == "ComboBox") item.style |= CBS_SORT;
            else return fail(kind + ": unknown option " + t.text);
        }
        // Checked before the push, so the 201st control fails.
        if (dlg.items.size() >= 200) return fail("too many controls");
        dlg.items.push_back(item);
    }
    // A text that is empty or holds only comments fails here with the last line number.
    if (!haveDialog) return fail("no DIALOG line");
    *out = std::move(dlg);
    return true;
}

bool LoadDialogTemplate(LPCSTR name, DialogTemplate* out, std::string* error) {
    HRSRC r = FindResourceA(GetModuleHandleA(nullptr), name, RT_DIALOG);
    if (r == nullptr) {
        if (error != nullptr) *error = "no such dialog";
        return false;
    }
    // A null result from LockResource reaches ParseDialogTemplate as a null text, which fails with
    // "no template".
    const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, r)));
    return ParseDialogTemplate(data, SizeofResource(nullptr, r), out, error);
}

}  // namespace plat
