#ifndef CORE_KEYBOARD_H_
#define CORE_KEYBOARD_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace core {

// Brings the screen up to date and sleeps until a key arrives.
std::string WaitKey(platform::Platform& host);
// Waits up to `seconds` or until a key is pressed (the key stays unread).
void Pause(platform::Platform& host, int seconds);

// The longest line the line editor takes.
inline constexpr size_t kLongestReply = 255;

// The line editor: echoes printable bytes at the cursor, backspace (8 or
// 127) takes the last one back, Enter (13, or 10 from a pipe) ends the
// line and moves the cursor to the start of the next row. Other control
// bytes and extended keys are ignored.
std::string ReadLine(platform::Platform& host);

// The reply of one line of prompted input: after leading blanks, tabs and
// line feeds, a double-quoted text (commas and blanks kept) or the text up
// to the first comma with trailing blanks removed. Anything left after
// the reply but blanks refuses the line (nullopt).
std::optional<std::string> ParseReply(std::string_view line);

// Prompted input at the cursor: "? ", a line, and on a refused line
// "Redo from start" and the question again on the new row.
std::string PromptedInput(platform::Platform& host);

}  // namespace core

#endif  // CORE_KEYBOARD_H_
