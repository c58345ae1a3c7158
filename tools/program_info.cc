/*
 * Answers the two information requests and writes the text straight to a file descriptor. A
 * request counts only as the sole argument; with any other command line the result is empty and
 * the caller goes on.
 */
#include "program_info.h"

#include <unistd.h>

#include <cerrno>

#include "core/version.h"

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + core::kVersion + "\n";
}

std::optional<std::string> InfoAnswer(const std::vector<std::string>& args,
                                      std::string_view program,
                                      std::string_view usage) {
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "--help") return std::string(usage);
  if (args[0] == "--version") return VersionLine(program);
  return std::nullopt;
}

std::optional<int> AnswerInfoRequest(const std::vector<std::string>& args,
                                     std::string_view program,
                                     std::string_view usage) {
  const std::optional<std::string> answer = InfoAnswer(args, program, usage);
  if (!answer) return std::nullopt;
  return WriteAll(STDOUT_FILENO, *answer) ? 0 : 1;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    // A call interrupted by a signal before it wrote anything is repeated. A short write is no
    // failure either: the written part is dropped and the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
