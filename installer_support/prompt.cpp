/*
 * Asks the user an OK or Cancel question for the installer library and records every answer in the
 * message box log. It tries three sources in turn: a scripted answer from PW_MSGBOX_ANSWERS, then
 * a zenity question box, then the terminal. The script's position is kept for the whole process
 * and moves on by one answer per question. The file also holds the library's string table, whose
 * texts are cut to the caller's buffer without splitting a UTF-8 character.
 */
#include "installer_support/prompt.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer_support/diagnostics.h"
#include "platform/msgbox_log.h"

extern char** environ;

namespace trvnet {

namespace {

constexpr unsigned kStyle = 0x41;  // information icon, OK and Cancel
constexpr int kIdOk = 1, kIdCancel = 2;

// The scripted answers: the text of PW_MSGBOX_ANSWERS and how far it is used.
struct Script {
    std::string text;
    std::size_t next = 0;
};

// A function-local static, so the script's position survives from one question to the next.
Script& ScriptState() {
    static Script script;
    return script;
}

// The next scripted answer; false when no script is set. A changed script
// starts again from its first answer.
bool ScriptedAnswer(Answer* answer) {
    const char* env = std::getenv("PW_MSGBOX_ANSWERS");
    if (!env) return false;
    Script& s = ScriptState();
    // A changed variable replaces the remembered text, so the next answer comes from the new
    // script's start.
    if (s.text != env) {
        s.text = env;
        s.next = 0;
    }
    // Runs of commas and spaces separate the answers. For example, "ok, cancel,1" answers OK,
    // Cancel and OK. After that the word is empty, so every further question gets Cancel.
    std::string word;
    while (s.next < s.text.size() && (s.text[s.next] == ',' || s.text[s.next] == ' ')) ++s.next;
    while (s.next < s.text.size() && s.text[s.next] != ',' && s.text[s.next] != ' ') word += s.text[s.next++];
    // Only "ok" (in any case) or "1" means OK; an unknown word is taken as Cancel.
    const bool ok = strcasecmp(word.c_str(), "ok") == 0 || word == "1";
    if (!ok) PW_DEBUG(Installer, "scripted answer \"%s\": Cancel", word.c_str());
    *answer = ok ? Answer::Ok : Answer::Cancel;
    return true;
}

// zenity's question box: 0 OK, 1 Cancel, -1 not shown.
int AskWithZenity(const std::string& text, const std::string& caption) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With neither an X nor a Wayland display set, zenity is not started at all.
    if (!(x && x[0]) && !(wayland && wayland[0])) return -1;
    const std::string title = "--title=" + caption, body = "--text=" + text;
    std::vector<const char*> argv = {"zenity",        "--question",        "--no-markup",      "--icon-name=dialog-information",
                                     title.c_str(),   body.c_str(),        "--ok-label=OK",    "--cancel-label=Storno",
                                     nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH for zenity; a spawn failure sends the question on to the
    // terminal.
    if (posix_spawnp(&pid, "zenity", nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) {
        PW_DEBUG(Installer, "zenity cannot be started");
        return -1;
    }
    int status = 0;
    // A wait cut short by a signal is retried; any other error counts as no answer.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // Only exit codes 0 and 1 are answers; a kill or a higher code falls back to the terminal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        PW_DEBUG(Installer, "zenity ended without an answer (status %d)", status);
        return -1;
    }
    return WEXITSTATUS(status);
}

// The terminal: 0 OK, 1 Cancel, -1 no terminal.
int AskOnTerminal(const std::string& text, const std::string& caption) {
    // O_NOCTTY keeps the open from making /dev/tty the controlling terminal; with no terminal
    // there is no one to ask.
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    const std::string question = caption + ": " + text + "\n[Enter = OK, s = Storno] ";
    if (write(fd, question.data(), question.size()) < 0) {
        close(fd);
        return -1;
    }
    std::string line;
    char c = 0;
    ssize_t n = 0;
    while ((n = read(fd, &c, 1)) == 1 && c != '\n') line += c;
    close(fd);
    // A read error, or end of input before anything was typed, answers Cancel instead of falling
    // back further.
    if (n < 0 || (n == 0 && line.empty())) return 1;  // end of input: Cancel
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    // A bare Enter, "ok" in any case or a lower-case "o" means OK; the trailing spaces and CR were
    // stripped first.
    return (line.empty() || strcasecmp(line.c_str(), "ok") == 0 || line == "o") ? 0 : 1;
}

}  // namespace

// When the byte at `limit` is a UTF-8 continuation byte, the cut moves back to that character's
// lead byte. For example, "aé" is 3 bytes; with limit 2, text[2] is a continuation byte, so n
// becomes 1 and "a" is returned.
std::string CutText(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // a continuation byte
    return text.substr(0, n);
}

// Returns the bytes written, without the terminator. A null buffer or a zero size writes nothing;
// an id of 0 or past the table writes an empty string. Cutting to size-1 leaves room for the
// terminator.
std::size_t LoadString(unsigned id, char* buffer, std::size_t size) {
    static const char* const table[] = {
        nullptr,
        "Vložte prosím CD-ROM \"%s\" do mechaniky.",
        "TRV Net",
    };
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (id == 0 || id >= std::size(table)) return 0;
    const std::string text = CutText(table[id], size - 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return text.size();
}

// Cancel is the default when no source can answer. Every answer, scripted ones too, is logged, and
// a failed log write leaves the answer unchanged.
Answer AskOkCancel(const std::string& text, const std::string& caption) {
    Answer answer = Answer::Cancel;
    if (!ScriptedAnswer(&answer)) {
        int chosen = AskWithZenity(text, caption);
        if (chosen < 0) chosen = AskOnTerminal(text, caption);
        if (chosen < 0) PW_DEBUG(Installer, "nobody can be asked \"%s\": Cancel", text.c_str());
        answer = chosen == 0 ? Answer::Ok : Answer::Cancel;
    }
    if (!plat::AppendMessageBoxLog(kStyle, answer == Answer::Ok ? kIdOk : kIdCancel, caption, text))
        PW_DEBUG(Installer, "cannot append to the message box log");
    return answer;
}

}  // namespace trvnet
