// Key names and the characters keys give.
#include "platform/keys.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace {

// One spelling of a key name and its virtual-key code; several spellings may share one code, as
// BACK and BACKSPACE do.
struct KeyName {
    const char* name;
    UINT vk;
};

// Names are compared after upper-casing and dropping a leading VK_, so entries are upper case
// without the prefix; letters, digits, F1 to F12 and NUMPAD0 to NUMPAD9 are handled before this
// table is searched.
const KeyName kNames[] = {
    {"BACK", VK_BACK},         {"BACKSPACE", VK_BACK},   {"TAB", VK_TAB},           {"CLEAR", VK_CLEAR},
    {"RETURN", VK_RETURN},     {"ENTER", VK_RETURN},     {"SHIFT", VK_SHIFT},       {"CONTROL", VK_CONTROL},
    {"CTRL", VK_CONTROL},      {"MENU", VK_MENU},        {"ALT", VK_MENU},          {"PAUSE", VK_PAUSE},
    {"CAPITAL", VK_CAPITAL},   {"CAPSLOCK", VK_CAPITAL}, {"ESCAPE", VK_ESCAPE},     {"ESC", VK_ESCAPE},
    {"SPACE", VK_SPACE},       {"PRIOR", VK_PRIOR},      {"PAGEUP", VK_PRIOR},      {"NEXT", VK_NEXT},
    {"PAGEDOWN", VK_NEXT},     {"END", VK_END},          {"HOME", VK_HOME},         {"LEFT", VK_LEFT},
    {"UP", VK_UP},             {"RIGHT", VK_RIGHT},      {"DOWN", VK_DOWN},         {"SELECT", VK_SELECT},
    {"PRINT", VK_PRINT},       {"SNAPSHOT", VK_SNAPSHOT}, {"INSERT", VK_INSERT},    {"DELETE", VK_DELETE},
    {"DEL", VK_DELETE},        {"HELP", VK_HELP},        {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD},
    {"SEPARATOR", VK_SEPARATOR}, {"SUBTRACT", VK_SUBTRACT}, {"DECIMAL", VK_DECIMAL}, {"DIVIDE", VK_DIVIDE},
    {"NUMLOCK", VK_NUMLOCK},   {"SCROLL", VK_SCROLL},    {"OEM_1", VK_OEM_1},       {"OEM_PLUS", VK_OEM_PLUS},
    {"OEM_COMMA", VK_OEM_COMMA}, {"OEM_MINUS", VK_OEM_MINUS}, {"OEM_PERIOD", VK_OEM_PERIOD}, {"OEM_2", VK_OEM_2},
    {"OEM_3", VK_OEM_3},       {"OEM_4", VK_OEM_4},      {"OEM_5", VK_OEM_5},       {"OEM_6", VK_OEM_6},
    {"OEM_7", VK_OEM_7},
};

// Keys 0x30.. of the US layout with and without shift, for the OEM keys.
struct OemChars {
    UINT vk;
    char plain;
    char shifted;
};
// The two characters each OEM key types; CharFromKey searches this table only after every other
// case has failed.
const OemChars kOem[] = {
    {VK_OEM_1, ';', ':'},   {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'}, {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},  {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
};

}  // namespace

// Returns 0 for a null, empty or unknown name. Example: "vk_f5" becomes "F5", and 5 gives VK_F1 +
// 4; "a" gives 'A'.
UINT KeyCodeFromName(const char* name) {
    if (name == nullptr) return 0;
    std::string n;
    for (const char* p = name; *p != 0; ++p) n += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // The prefix is stripped only after upper-casing, so "vk_", "Vk_" and "VK_" are all accepted;
    // a bare "VK_" leaves an empty name and returns 0.
    if (n.rfind("VK_", 0) == 0) n.erase(0, 3);
    if (n.empty()) return 0;
    if (n.size() == 1) {
        const char c = n[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<UINT>(c);
    }
    // A one-character name reaching this test has n[1] as the string's terminating null, which
    // isdigit rejects, so lone symbols go on to the table.
    if (n[0] == 'F' && n.size() <= 3 && std::isdigit(static_cast<unsigned char>(n[1]))) {
        const int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12) return VK_F1 + static_cast<UINT>(f - 1);
    }
    if (n.rfind("NUMPAD", 0) == 0 && n.size() == 7 && std::isdigit(static_cast<unsigned char>(n[6]))) {
        return VK_NUMPAD0 + static_cast<UINT>(n[6] - '0');
    }
    for (const auto& k : kNames) {
        if (n == k.name) return k.vk;
    }
    return 0;
}

// Returns the character a key types on a US layout, or 0 when it types none. Control with a letter
// gives its control code: Control+C is 'C' - 'A' + 1 = 3.
UINT CharFromKey(UINT vk, bool shift, bool control, bool capsLock) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return vk - 'A' + 1;
        // Shift and caps lock cancel each other, so with both on a letter comes out lower case.
        const bool upper = shift != capsLock;
        return upper ? vk : vk - 'A' + 'a';
    }
    // Control with any key other than a letter types nothing.
    if (control) return 0;
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: Shift+2 gives kShiftedDigits[2], which is '@'.
        static const char kShiftedDigits[] = ")!@#$%^&*(";
        return shift ? static_cast<UINT>(static_cast<unsigned char>(kShiftedDigits[vk - '0'])) : vk;
    }
    // Numpad digits give the same character whether or not shift is down.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_ESCAPE: return 27;
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        default: break;
    }
    for (const auto& o : kOem) {
        if (o.vk == vk) return static_cast<UINT>(static_cast<unsigned char>(shift ? o.shifted : o.plain));
    }
    return 0;
}

}  // namespace plat
