#include "kit/mail/outbound/outbound_queue.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "kit/mail/mail_settings.h"

namespace kit {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of hex digits, -1 when one is not.
int Hex(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

OutboundName ParseOutboundName(std::string_view name) {
  OutboundName entry;
  if (name.size() != 12 || name[8] != '.') return entry;
  entry.net = Hex(name.substr(0, 4));
  entry.node = Hex(name.substr(4, 4));
  if (entry.net < 0 || entry.node < 0) return entry;
  const std::string ext = Lower(name.substr(9));
  static const std::set<std::string> flows = {"clo", "dlo", "flo", "hlo",
                                              "ilo"};
  static const std::set<std::string> packets = {"cut", "dut", "out", "hut",
                                                "iut"};
  if (flows.count(ext)) entry.kind = OutboundKind::kFlow;
  if (packets.count(ext)) entry.kind = OutboundKind::kPacket;
  if (ext == "bsy" || ext == "csy") entry.kind = OutboundKind::kBusy;
  entry.hold = ext == "hlo" || ext == "hut";
  return entry;
}

namespace {

std::string Address(int zone, const OutboundName& entry) {
  return Fido{zone, entry.net, entry.node, 0}.Text();
}

}  // namespace

int OutboundZone(std::string_view folder, int own_zone) {
  if (folder == "outbound") return own_zone;
  if (folder.size() == 12 && folder.substr(0, 9) == "outbound.") {
    const int zone = Hex(folder.substr(9));
    if (zone > 0) return zone;
  }
  return -1;
}

bool NeedsContents(std::string_view name) {
  const OutboundKind kind = ParseOutboundName(name).kind;
  return kind == OutboundKind::kFlow || kind == OutboundKind::kBusy;
}

Queue ReadQueue(const std::vector<QueueFolder>& folders, int own_zone) {
  Queue queue;
  std::map<std::string, Waiting> waiting;
  for (const QueueFolder& folder : folders) {
    const int zone = OutboundZone(folder.name, own_zone);
    if (zone < 0) continue;
    for (const QueueFile& file : folder.files) {
      const OutboundName entry = ParseOutboundName(file.name);
      const std::string address = Address(zone, entry);
      const std::string shown = folder.name + "/" + file.name;
      if (entry.kind == OutboundKind::kBusy) {
        queue.busy.push_back(
            {address, shown, BusyFlagPid(file.contents), file.age});
        continue;
      }
      if (entry.kind == OutboundKind::kFlow) {
        const std::vector<std::string> targets = FlowTargets(file.contents);
        queue.named.insert(queue.named.end(), targets.begin(), targets.end());
        // A flow file with nothing left to send is not mail waiting.
        if (targets.empty()) continue;
      } else if (entry.kind != OutboundKind::kPacket) {
        continue;
      }
      Waiting& w = waiting[address];
      w.address = address;
      w.files.push_back(shown);
      w.hold_only = w.hold_only && entry.hold;
      w.oldest = std::max(w.oldest, file.age);
    }
  }
  for (auto& [address, w] : waiting) {
    std::sort(w.files.begin(), w.files.end());
    queue.waiting.push_back(std::move(w));
  }
  return queue;
}

std::vector<std::string> FlowTargets(std::string_view contents) {
  std::vector<std::string> targets;
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents =
        end == contents.npos ? std::string_view() : contents.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (line.empty() || line[0] == '~' || line[0] == '!') continue;
    if (line[0] == '^' || line[0] == '-' || line[0] == '#' || line[0] == '@')
      line.remove_prefix(1);
    if (!line.empty()) targets.emplace_back(line);
  }
  return targets;
}

bool IsNetmailPacket(std::string_view name) {
  return ParseOutboundName(name).kind == OutboundKind::kPacket;
}

bool WholeNetmailPacket(std::string_view bytes) {
  constexpr size_t kHeader = 58;
  return bytes.size() >= kHeader + 2 &&
         bytes.substr(bytes.size() - 2) == std::string_view("\0\0", 2);
}

long BusyFlagPid(std::string_view contents) {
  const size_t start = contents.find_first_not_of(" \t");
  if (start == contents.npos) return 0;
  long pid = 0;
  size_t i = start;
  for (; i < contents.size() && contents[i] >= '0' && contents[i] <= '9'; ++i) {
    if (pid > 100000000) return 0;
    pid = pid * 10 + (contents[i] - '0');
  }
  if (i < contents.size() && contents[i] != '\n' && contents[i] != '\r' &&
      contents[i] != ' ')
    return 0;
  return pid;
}

std::string OutboundStem(int net, int node) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "%04x%04x", net & 0xffff, node & 0xffff);
  return stem;
}

std::string OutboundFolderName(int zone, int own_zone) {
  if (zone == own_zone) return "outbound";
  char name[16];
  // Three hex digits, as crashmail and binkd name it; the kit serves no
  // zone past 0xfff (kHighestZone).
  std::snprintf(name, sizeof name, "outbound.%03x", zone & 0xffff);
  return name;
}

}  // namespace kit
