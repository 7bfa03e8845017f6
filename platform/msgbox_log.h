// The message box log: when PW_MSGBOX_LOG names a file, every box shown is
// appended to it, one line each: style (0x....), answer, caption and text,
// separated by tabs, with line breaks, tabs and backslashes written as \n,
// \r, \t and \\. Header only, so that programs and libraries without the
// rest of the platform layer write the same lines.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat {

// A box's caption or text on one line: line breaks, tabs and backslashes
// written as \n, \r, \t and \\.
inline std::string EscapeMessageBoxText(const std::string& t) {
    std::string out;
    for (char c : t) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// Appends one box; false only when the log is named but cannot be opened.
inline bool AppendMessageBoxLog(unsigned style, int answer, const std::string& caption, const std::string& text) {
    const char* path = std::getenv("PW_MSGBOX_LOG");
    if (!path || !path[0]) return true;
    FILE* f = std::fopen(path, "a");
    if (!f) return false;
    std::fprintf(f, "0x%04x\t%d\t%s\t%s\n", style, answer, EscapeMessageBoxText(caption).c_str(),
                 EscapeMessageBoxText(text).c_str());
    std::fclose(f);
    return true;
}

}  // namespace plat
