#ifndef TOOLS_PROGRAM_INFO_H_
#define TOOLS_PROGRAM_INFO_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What every program of the package answers to --help and --version. Each
// main() asks before it builds its host, so neither request touches a file,
// the terminal or the run lock.

// "PROGRAM 3.0.0" and a line end, as --version prints it.
std::string VersionLine(std::string_view program);

// The answer to --help or --version as the only argument: the usage text,
// or the line "PROGRAM 3.0.0". Otherwise nothing: the program goes on.
std::optional<std::string> InfoAnswer(const std::vector<std::string>& args,
                                      std::string_view program,
                                      std::string_view usage);

// InfoAnswer written to standard output, with the exit code: 0, or 1 when
// it could not be written whole. Otherwise nothing.
std::optional<int> AnswerInfoRequest(const std::vector<std::string>& args,
                                     std::string_view program,
                                     std::string_view usage);

// Writes all of `text` to the file descriptor, without streams (DIRLIST is
// kept free of them). False when it could not be written whole.
bool WriteAll(int fd, std::string_view text);

#endif  // TOOLS_PROGRAM_INFO_H_
