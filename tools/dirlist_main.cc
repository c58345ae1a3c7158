#include <unistd.h>

#include <string>
#include <vector>

#include "dirlist.h"
#include "program_info.h"

// TLM-IBBS starts this program twice in a sending, so it is kept free of
// streams: its only output, a failure's message, goes to standard error
// with plain writes.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (std::optional<int> code =
          AnswerInfoRequest(args, "DIRLIST", kDirlistUsage))
    return *code;
  std::string notes;
  const int code = DirlistMain(args, notes);
  WriteAll(STDERR_FILENO, notes);
  return code;
}
