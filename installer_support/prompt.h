// The library's texts and its one question to the user.
#pragma once

#include <cstddef>
#include <string>

namespace trvnet {

// The string table (Czech, UTF-8): 1 the prompt to insert the disc ("%s" the
// disc's name), 2 the caption of the question.
constexpr unsigned kInsertDiscPrompt = 1;
constexpr unsigned kCaption = 2;
// Copies string `id` into `buffer` (at most size - 1 bytes, never ending in
// the middle of a character); answers its length, 0 for no such string.
std::size_t LoadString(unsigned id, char* buffer, std::size_t size);

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutText(const std::string& text, std::size_t limit);

enum class Answer { Ok, Cancel };

// Asks an OK / Cancel question. In order: the scripted answers of
// PW_MSGBOX_ANSWERS (names or numbers, "ok,cancel"; with the script used up
// the answer is Cancel), zenity when there is a display, the terminal, and
// otherwise Cancel. Every question is appended to the file PW_MSGBOX_LOG
// names, one line: style, answer, caption and text separated by tabs.
Answer AskOkCancel(const std::string& text, const std::string& caption);

}  // namespace trvnet
