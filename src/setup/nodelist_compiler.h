#ifndef SETUP_NODELIST_COMPILER_H_
#define SETUP_NODELIST_COMPILER_H_

#include <string>
#include <vector>

#include "core/node_record.h"
#include "core/run.h"
#include "platform/files.h"

namespace setup {

// The node list the sysop writes, in the ibbs_path directory.
inline constexpr char kNodeListFile[] = "TLM-NODE.LST";

// Turns TLM-NODE.LST (pairs of lines: network address, BBS name) in the
// ibbs_path directory into TLM-NODE.DAT beside it, one node record per pair
// with its Node ID, showing each entry as it goes. Sets ERROR:036 while the
// old node file is removed and ERROR:037 while compiling; an odd line count
// or a malformed address throws Failure, leaving the records before it.
// A list with a line longer than core::kLongestTextLine is refused on the
// screen, naming the line, before the node file is touched. Returns to the
// setup menu after a key.
void CompileNodelist(core::Run& run);

// One entry of TLM-NODE.LST: its address line and its BBS name line.
struct NodeListEntry {
  std::string address;
  std::string bbs_name;
};
// The node record the compiler makes of an entry: the address trimmed and
// parsed, the name trimmed, the Node ID derived from the address line. An
// address that does not parse or fit its fields throws Failure.
core::NodeRecord CompileEntry(const NodeListEntry& entry);
// The entries of a node list as the compiler reads them (an odd line count
// or a line longer than the compiler takes throws Failure).
std::vector<NodeListEntry> ReadNodeList(platform::Files& files,
                                        const std::string& path);
// A node list's text: each line ended by CR LF.
std::string NodeListText(const std::vector<NodeListEntry>& entries);

// Two entries (numbered from 1) whose Node IDs are the same text.
struct NodeIdClash {
  int first;
  int second;
  std::string node_id;
};

// Every pair of entries that share a Node ID, in entry order. Packets are
// named by Node ID, so such members cannot be told apart.
std::vector<NodeIdClash> FindNodeIdClashes(
    const std::vector<std::string>& node_ids);

}  // namespace setup

#endif  // SETUP_NODELIST_COMPILER_H_
