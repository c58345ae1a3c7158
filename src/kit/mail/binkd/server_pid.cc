#include "kit/mail/binkd/server_pid.h"

#include "kit/bbs/file_ops.h"

namespace kit {

long ServerPid(Bbs& bbs) {
  Context& context = bbs.context();
  const std::optional<std::string> text =
      ReadIfPresent(context, bbs.Path(kServerPidFile));
  if (!text) return 0;
  long pid = 0;
  for (char c : *text) {
    if (c < '0' || c > '9' || pid > 100000000) break;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0 || !context.folders.ProcessAlive(pid)) return 0;
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  if (!context.folders.Status(exe)) return 0;
  std::string program = context.folders.ReadLink(exe);
  program = program.substr(program.rfind('/') + 1);
  return program.rfind("binkd", 0) == 0 ? pid : 0;
}

}  // namespace kit
