#ifndef TOOLS_DIRLIST_H_
#define TOOLS_DIRLIST_H_

#include <string>
#include <vector>

// The DIRLIST program, which TLM-IBBS runs to look into a directory: the
// work of exchange/scan_answers.h on the host's files. The arguments are the
// words after the program name; a failure's message is added to `notes`.
int DirlistMain(const std::vector<std::string>& args, std::string& notes);

// The usage text of --help.
extern const char kDirlistUsage[];

#endif  // TOOLS_DIRLIST_H_
