#ifndef TOOLS_DIRLIST_H_
#define TOOLS_DIRLIST_H_

#include <ostream>
#include <string>
#include <vector>

// The DIRLIST program, which TLM-IBBS runs to look into a directory: the
// work of exchange/dirlist.h on the host's files. The arguments are the
// words after the program name.
int DirlistMain(const std::vector<std::string>& args, std::ostream& err);

#endif  // TOOLS_DIRLIST_H_
