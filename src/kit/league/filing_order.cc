#include "kit/league/filing_order.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/text.h"
#include "exchange/packet_name.h"
#include "exchange/sequence_counter.h"

namespace kit {

namespace {

struct Numbered {
  int number = 0;  // the sequence
  int repeat = 0;  // binkd's postfix, 0 for none
  std::string name;
};

// The number of digits at the start of `text`, nullopt when there are none
// or too many for a sequence.
std::optional<int> Digits(std::string_view text, size_t& used) {
  used = 0;
  int value = 0;
  while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
    if (used == 5) return std::nullopt;
    value = value * 10 + (text[used] - '0');
    ++used;
  }
  if (used == 0) return std::nullopt;
  return value;
}

std::optional<Numbered> Parse(const std::string& name) {
  if (!exchange::ListsPacket(name)) return std::nullopt;
  const exchange::PacketNameParts parts = exchange::ParsePacketName(name);
  size_t used = 0;
  const std::optional<int> number = Digits(parts.sequence, used);
  if (!number) return std::nullopt;
  int repeat = 0;
  std::string_view rest = std::string_view(parts.sequence).substr(used);
  if (!rest.empty()) {
    if (rest[0] != '.') return std::nullopt;
    const std::optional<int> postfix = Digits(rest.substr(1), used);
    if (!postfix || used + 1 != rest.size()) return std::nullopt;
    repeat = *postfix;
  }
  return Numbered{*number, repeat, name};
}

bool Before(const Numbered& a, const Numbered& b) {
  if (a.number != b.number) return a.number < b.number;
  return a.repeat < b.repeat;
}

// Sorts by number, then turns the circle so that it starts behind the
// widest gap. Numbers outside 1 to 999 (a counter past the wrap, which
// never wraps) make a plain ascending order.
void Order(std::vector<Numbered>& packets) {
  std::sort(packets.begin(), packets.end(), Before);
  if (packets.size() < 2) return;
  for (const Numbered& p : packets) {
    if (p.number < 1 || p.number > exchange::kLastSequence) return;
  }
  size_t start = 0;
  int widest =
      packets.front().number + exchange::kLastSequence - packets.back().number;
  for (size_t i = 1; i < packets.size(); ++i) {
    const int gap = packets[i].number - packets[i - 1].number;
    if (gap > widest) {
      widest = gap;
      start = i;
    }
  }
  std::rotate(packets.begin(), packets.begin() + start, packets.end());
}

}  // namespace

std::vector<std::string> NumberedOrder(std::vector<std::string> names) {
  std::vector<Numbered> packets;
  std::vector<std::string> others;
  for (std::string& name : names) {
    if (std::optional<Numbered> p = Parse(name)) {
      packets.push_back(*p);
    } else {
      others.push_back(std::move(name));
    }
  }
  Order(packets);
  std::vector<std::string> ordered;
  for (Numbered& p : packets) ordered.push_back(std::move(p.name));
  ordered.insert(ordered.end(), others.begin(), others.end());
  return ordered;
}

std::vector<std::string> ArrivalOrder(
    const std::vector<std::string>& names,
    const std::vector<std::string>& received) {
  // Each name as binkd received it (its postfix gone), with its files.
  std::map<std::string, std::vector<Numbered>> by_name;
  std::vector<std::string> unknown;
  for (const std::string& name : names) {
    std::optional<Numbered> p = Parse(name);
    if (!p) {
      unknown.push_back(name);
      continue;
    }
    const size_t dot = p->repeat == 0 ? name.size() : name.rfind('.');
    by_name[name.substr(0, dot)].push_back(*p);
  }
  std::vector<std::pair<size_t, std::string>> arrived;  // log position
  for (auto& [name, files] : by_name) {
    std::sort(files.begin(), files.end(), Before);
    std::vector<size_t> positions;
    for (size_t i = 0; i < received.size(); ++i) {
      if (received[i] == name) positions.push_back(i);
    }
    // The files present are the last arrivals of the name; any beyond what
    // the log holds came before it.
    const size_t logged = std::min(files.size(), positions.size());
    const size_t first = files.size() - logged;
    for (size_t i = 0; i < first; ++i) unknown.push_back(files[i].name);
    for (size_t i = first; i < files.size(); ++i)
      arrived.emplace_back(positions[positions.size() - logged + i - first],
                           files[i].name);
  }
  std::sort(arrived.begin(), arrived.end());
  std::vector<std::string> ordered = NumberedOrder(std::move(unknown));
  for (auto& [position, name] : arrived) ordered.push_back(std::move(name));
  return ordered;
}

std::vector<Restamp> FilingTimes(
    const std::vector<platform::ListedFile>& listed) {
  // Senders by the owner part of the name, whatever its letter case.
  std::map<std::string, std::vector<const platform::ListedFile*>> senders;
  for (const platform::ListedFile& file : listed) {
    if (Parse(file.name))
      senders[core::Upper(exchange::ParsePacketName(file.name).owner())]
          .push_back(&file);
  }
  std::vector<Restamp> restamps;
  for (auto& [owner, files] : senders) {
    if (files.size() < 2) continue;
    std::vector<Numbered> packets;
    std::vector<platform::FileTime> times;
    std::map<std::string, platform::FileTime> had;
    for (const platform::ListedFile* file : files) {
      packets.push_back(*Parse(file->name));
      times.push_back(file->modified);
      had[file->name] = file->modified;
    }
    Order(packets);
    std::sort(times.begin(), times.end());
    // Strictly later each: DIRLIST breaks a tie by name, which is not
    // the numbered order across the wrap.
    for (size_t i = 1; i < times.size(); ++i) {
      if (times[i] <= times[i - 1])
        times[i] = {times[i - 1].seconds + 1, times[i - 1].nanoseconds};
    }
    for (size_t i = 0; i < packets.size(); ++i) {
      if (had[packets[i].name] != times[i])
        restamps.push_back({packets[i].name, times[i]});
    }
  }
  return restamps;
}

}  // namespace kit
