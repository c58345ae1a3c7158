/*
 * Reads keys and whole lines from the user, bringing the screen up to date before it waits.
 * PromptedInput prints the question, ReadLine collects and echoes a line key by key, and
 * ParseReply turns that line into a reply or refuses it, which starts the question again.
 */
#include "core/keyboard.h"

namespace core {

std::string WaitKey(platform::Platform& host) {
  host.console.Flush();
  return host.keys.Wait();
}

void Pause(platform::Platform& host, int seconds) {
  host.console.Flush();
  host.keys.Pause(seconds);
}

std::string ReadLine(platform::Platform& host) {
  std::string line;
  for (;;) {
    std::string key = WaitKey(host);
    if (key.size() != 1) continue;  // extended keys
    unsigned char c = static_cast<unsigned char>(key[0]);
    // Enter and backspace are tested before the length limit below, so a line of 255 bytes can
    // still be ended or shortened.
    if (c == 13 || c == 10) break;
    if (c == 8 || c == 127) {
      if (!line.empty()) {
        line.pop_back();
        host.console.Backspace();
      }
      continue;
    }
    if (c < 32 || line.size() >= kLongestReply) continue;
    line += key;
    host.console.Print(key);
  }
  host.console.PrintLine();
  return line;
}

std::optional<std::string> ParseReply(std::string_view line) {
  size_t i = 0;
  while (i < line.size() &&
         (line[i] == ' ' || line[i] == '\t' || line[i] == '\n'))
    ++i;
  std::string reply;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    // A quote left open takes the rest of the line, trailing blanks included.
    if (close == std::string_view::npos) {
      reply = std::string(line.substr(i + 1));
      i = line.size();
    } else {
      reply = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
    }
  } else {
    size_t comma = line.find(',', i);
    size_t end = comma == std::string_view::npos ? line.size() : comma;
    reply = std::string(line.substr(i, end - i));
    while (!reply.empty() && reply.back() == ' ') reply.pop_back();
    i = end;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  // For a,b the reply is a and i stands on the comma, so the line is refused.
  if (i < line.size()) return std::nullopt;
  return reply;
}

std::string PromptedInput(platform::Platform& host) {
  for (;;) {
    host.console.Print("? ");
    std::optional<std::string> reply = ParseReply(ReadLine(host));
    if (reply) return *reply;
    // ReadLine has already moved to a new row, so this leaves an empty one above the message.
    host.console.PrintLine();
    host.console.PrintLine("Redo from start");
    host.console.PrintLine();
  }
}

}  // namespace core
