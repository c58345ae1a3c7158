#include "setup/nodelist_compiler.h"

#include <cstdint>
#include <string>

#include "core/address.h"
#include "core/configuration.h"
#include "core/failure.h"
#include "core/keyboard.h"
#include "core/node_record.h"
#include "core/record_file.h"
#include "core/text.h"

namespace setup {

namespace {

// Clash lines fit between the count on row 8 and the closing prompt.
constexpr size_t kClashLinesShown = 10;

// The list directory is ibbs_path as configured. A record read from a
// missing or empty TLM-IBBS.CFG holds NUL bytes there, which name no
// directory at all: the list then counts as not found.
bool UsableDirectory(const std::string& directory) {
  return directory.find('\0') == std::string::npos;
}

// The length of the list when it is there and passes the empty-file test,
// else 0. A list of one byte is removed, as the compiler has always done
// with what it opened.
uint64_t ListLength(platform::Files& files, const std::string& path) {
  if (!files.Exists(path)) return 0;
  core::ByteFile list(files, path);
  const uint64_t length = list.Length();
  list.Close();
  if (length >= core::kPresentLength) return length;
  files.Remove(path);
  return 0;
}

// The number of the list's first line that is too long to be read whole,
// or 0. Only a list longer than such a line is read for it, so the node
// file is not touched for a list that cannot be compiled as written.
uint64_t FirstLongLine(platform::Files& files, const std::string& path,
                       uint64_t length) {
  if (length <= core::kLongestTextLine) return 0;
  core::TextFile list(files, path);
  while (!list.AtEnd()) {
    list.ReadLine();
    if (list.line_cut()) return list.lines_read();
  }
  return 0;
}

std::string LongLineText(const std::string& list_path, uint64_t line) {
  return "Line " + std::to_string(line) + " of " + list_path +
         " is longer than " + std::to_string(core::kLongestTextLine) +
         " characters";
}

// Shown whole up to the screen's right edge: a longer line from the list
// would wrap over the rows below and scroll the screen away.
constexpr size_t kFieldShown = 80 - 15 + 1;

void ShowField(platform::Console& console, int row, const std::string& value) {
  console.Locate(row, 15);
  console.Print(std::string(40, ' '));
  console.Locate(row, 15);
  console.SetColour(15);
  console.Print(value.substr(0, kFieldShown));
}

void ShowClashes(platform::Console& console,
                 const std::vector<NodeIdClash>& clashes) {
  if (clashes.empty()) return;
  console.SetColour(12);
  console.PrintLine();
  for (size_t i = 0; i < clashes.size() && i < kClashLinesShown; ++i) {
    const NodeIdClash& c = clashes[i];
    console.PrintLine("Warning: entries " + std::to_string(c.first) + " and " +
                      std::to_string(c.second) + " share Node ID " + c.node_id);
  }
  if (clashes.size() > kClashLinesShown) {
    console.PrintLine("... and " +
                      std::to_string(clashes.size() - kClashLinesShown) +
                      " more");
  }
}

// Writes one node record per pair of lines; gives the Node IDs as stored.
std::vector<std::string> Compile(core::Run& run, const std::string& list_path,
                                 const std::string& node_path) {
  platform::Console& console = run.console();
  core::TextFile list(run.files(), list_path);
  run.SetStage(core::Stage::kCompileNodeList);
  core::RecordFile nodes(run.files(), node_path, core::kNodeRecordLength);
  std::vector<std::string> node_ids;
  uint64_t r = 1;
  while (!list.AtEnd()) {
    const std::string address_line = list.ReadLine();
    const bool address_cut = list.line_cut();
    const std::string name_line = list.ReadLine();
    // The list changed after it was looked at: a cut line is no entry.
    if (address_cut || list.line_cut()) {
      throw core::Failure(
          LongLineText(list_path, list.lines_read() - (address_cut ? 1 : 0)));
    }
    ShowField(console, 4, core::TrimRight(address_line));
    ShowField(console, 5, core::TrimRight(name_line));
    ShowField(console, 6, core::DeriveNodeId(address_line));
    const core::NodeRecord record = CompileEntry({address_line, name_line});
    nodes.Write(r, record.ToBytes());
    node_ids.push_back(core::TrimRight(record.node_id));
    ++r;
  }
  return node_ids;
}

}  // namespace

core::NodeRecord CompileEntry(const NodeListEntry& entry) {
  const core::Address parsed =
      core::ParseAddress(core::TrimRight(entry.address));
  core::NodeRecord record;
  record.zone = core::ToInt16(parsed.zone);
  record.net = core::ToInt16(parsed.net);
  record.node = core::ToInt16(parsed.node);
  record.bbs_name = core::Fixed(core::TrimRight(entry.bbs_name), 35);
  record.node_id = core::Fixed(core::DeriveNodeId(entry.address), 6);
  return record;
}

std::vector<NodeListEntry> ReadNodeList(platform::Files& files,
                                        const std::string& path) {
  std::vector<NodeListEntry> entries;
  core::TextFile list(files, path);
  while (!list.AtEnd()) {
    NodeListEntry entry;
    entry.address = list.ReadLine();
    if (list.line_cut())
      throw core::Failure(LongLineText(path, list.lines_read()));
    entry.bbs_name = list.ReadLine();
    if (list.line_cut())
      throw core::Failure(LongLineText(path, list.lines_read()));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string NodeListText(const std::vector<NodeListEntry>& entries) {
  std::string text;
  for (const NodeListEntry& entry : entries)
    text += entry.address + "\r\n" + entry.bbs_name + "\r\n";
  return text;
}

std::vector<NodeIdClash> FindNodeIdClashes(
    const std::vector<std::string>& node_ids) {
  std::vector<NodeIdClash> clashes;
  for (size_t i = 0; i < node_ids.size(); ++i) {
    for (size_t j = i + 1; j < node_ids.size(); ++j) {
      if (node_ids[i] == node_ids[j]) {
        clashes.push_back(
            {static_cast<int>(i + 1), static_cast<int>(j + 1), node_ids[i]});
      }
    }
  }
  return clashes;
}

void CompileNodelist(core::Run& run) {
  platform::Console& console = run.console();
  console.Clear();
  console.SetColour(10);
  console.Locate(2, 1);

  const core::Configuration config = core::ReadConfiguration(run.files());
  const std::string directory = core::TrimRight(config.ibbs_path);
  const std::string list_path = directory + "\\" + kNodeListFile;
  const std::string node_path = directory + "\\" + core::kNodeFile;

  if (!UsableDirectory(directory)) {
    console.PrintLine("File Not Found");
    console.PrintLine(
        "No IBBS Path is set in TLM-IBBS.CFG (Configure TLM-IBBS)");
  } else if (const uint64_t length = ListLength(run.files(), list_path);
             length == 0) {
    // The sysop sees where the list was looked for.
    console.PrintLine("File Not Found");
    console.PrintLine("Looked for " + list_path);
  } else if (const uint64_t line =
                 FirstLongLine(run.files(), list_path, length)) {
    console.PrintLine(LongLineText(list_path, line));
    console.PrintLine("Nothing was compiled; " + std::string(core::kNodeFile) +
                      " is as it was");
  } else {
    console.PrintLine("Compiling Nodelist.... Please Wait");
    console.SetColour(14);
    console.Locate(4, 2);
    console.Print("Processing : ");
    console.Locate(5, 2);
    console.Print("BBS Name   : ");
    console.Locate(6, 2);
    console.Print("Node ID    : ");

    run.SetStage(core::Stage::kOpenNodeFiles);
    {
      // A file of up to 2 bytes is simply written over.
      core::RecordFile old_nodes(run.files(), node_path,
                                 core::kNodeRecordLength);
      const bool remove = old_nodes.Length() > 2;
      old_nodes.Close();
      if (remove) run.files().Remove(node_path);
    }

    const std::vector<std::string> node_ids =
        Compile(run, list_path, node_path);
    console.Locate(8, 1);
    console.SetColour(11);
    console.PrintLine(core::NumberText(static_cast<int64_t>(node_ids.size())) +
                      " Entries Processed");
    ShowClashes(console, FindNodeIdClashes(node_ids));
  }
  console.SetColour(14);
  console.PrintLine();
  console.Print("Press Any Key to Continue");
  core::WaitKey(run.platform);
}

}  // namespace setup
