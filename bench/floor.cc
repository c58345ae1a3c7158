// The file-system floor of the co-ordinator's two packet commands: the bare
// POSIX reads, writes, creates and deletes that a league cycle's files
// require, with no checks, no log kept open, no case-insensitive lookup and
// no helper program. It leaves the same files, byte for byte (clock fields
// aside), as TLM-IBBS does, so its time is what TLM-IBBS is measured
// against.
//
//   bench-floor in    like "TLM-IBBS -IBBSIN",  run in the module directory
//   bench-floor out   like "TLM-IBBS -IBBSOUT", run in the module directory
//
// in:  read TLM-IBBS.CFG and TLM-NODE.DAT once; list the inbound directory
//      and take each TM file's age (the packets are filed oldest first); per
//      member's packet: read its 888 bytes once, write the send flag
//      TOLM.PLK, append the 25-byte BBS index record, write the ten score
//      records at the slot's place in TLM-IBBS.DAT and the status record in
//      TLM-IBBS.PKS, delete the packet; the log lines go out in one write.
// out: read TLM-IBBS.CFG, TOLM.IBT and TLM-IBBS.IDX once; file the own
//      scores in the own slot; read TLM-IBBS.DAT once and rank the top ten;
//      update TLM-IBBS.GHS; list the netmail directory once for the next
//      free message number; per member: PACKET.CTL rewritten, one 888-byte
//      packet in the data directory, one message in the netmail directory;
//      then TOP-IBBS.DAT, the send flag deleted, the log in one write.
//
// The league's paths are absolute and '/'-separated. Any failing call
// prints the call and exits with 2.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/version.h"

namespace {

constexpr size_t kRecord = 74;
constexpr size_t kNodeRecord = 47;
constexpr size_t kConfiguration = 516;
constexpr size_t kIndexRecord = 25;
constexpr size_t kSlot = 10 * kRecord;
constexpr size_t kPacket = 12 * kRecord;

[[noreturn]] void Die(const char* what, const std::string& argument) {
  std::fprintf(stderr, "bench-floor: %s %s: %s\n", what, argument.c_str(),
               std::strerror(errno));
  std::exit(2);
}

std::string Slurp(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Die("open", path);
  struct stat st;
  if (fstat(fd, &st) < 0) Die("fstat", path);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) Die("read", path);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
  if (write(fd, bytes.data(), bytes.size()) !=
      static_cast<ssize_t>(bytes.size()))
    Die("write", what);
}

void WriteAt(int fd, std::string_view bytes, off_t offset,
             const std::string& what) {
  if (pwrite(fd, bytes.data(), bytes.size(), offset) !=
      static_cast<ssize_t>(bytes.size()))
    Die("pwrite", what);
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string Fixed(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(width, text.size())));
  out.resize(width, ' ');
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(c));
  return text;
}

int16_t Int16(std::string_view bytes, size_t offset) {
  int16_t v;
  std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}

int32_t Int32(std::string_view bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

void PutInt16(std::string& bytes, size_t offset, int v) {
  const int16_t x = static_cast<int16_t>(v);
  std::memcpy(bytes.data() + offset, &x, 2);
}

// "TM" and the Node ID, trimmed and zero-filled to six characters.
std::string PacketPrefix(std::string_view id_field) {
  size_t a = 0, b = id_field.size();
  while (a < b && id_field[a] == ' ') ++a;
  while (b > a && id_field[b - 1] == ' ') --b;
  std::string id(id_field.substr(a, b - a));
  return "TM" + std::string(6 - std::min<size_t>(6, id.size()), '0') + id;
}

struct Configuration {
  std::string raw;
  std::string game, data, netmail, inbound, logs, own_address, bbs_name;
  int16_t zone = 0, net = 0, node = 0;
};

Configuration LoadConfiguration() {
  Configuration c;
  c.raw = Slurp("TLM-IBBS.CFG");
  c.raw.resize(kConfiguration, '\0');
  const std::string_view raw(c.raw);
  c.own_address = TrimRight(raw.substr(0, 35));
  c.game = TrimRight(raw.substr(70, 60));
  c.data = TrimRight(raw.substr(190, 60));
  c.netmail = TrimRight(raw.substr(250, 60));
  c.inbound = TrimRight(raw.substr(310, 60));
  c.logs = TrimRight(raw.substr(370, 60));
  c.bbs_name = TrimRight(raw.substr(475, 34));
  c.zone = Int16(raw, 434);
  c.net = Int16(raw, 436);
  c.node = Int16(raw, 438);
  return c;
}

// The activity log's lines, gathered and written once at the end.
class Log {
 public:
  Log() {
    const time_t now = time(nullptr);
    localtime_r(&now, &now_);
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &now_);
    date_ = text;
    std::strftime(text, sizeof text, "%H:%M:%S", &now_);
    time_ = text;
  }
  const std::string& date() const { return date_; }
  const std::string& time_text() const { return time_; }
  int month() const { return now_.tm_mon; }

  void Line(std::string_view status) {
    text_ += '>' + date_ + ' ' + time_ + " TS" + core::kVersionDigits + ' ';
    text_ += status;
    text_ += "\r\n";
  }

  void Flush(const std::string& directory) {
    const std::string path = directory + "/TLM-IBBS.LOG";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) Die("open", path);
    struct stat st;
    if (fstat(fd, &st) < 0) Die("fstat", path);
    if (st.st_size < 2) {
      text_.insert(0, std::string(" << TLM_IBBS v") + core::kVersion +
                          " Log Created on " + date_ + " at " + time_ +
                          " >>\r\n\r\n");
    }
    WriteAll(fd, text_, path);
    close(fd);
  }

 private:
  struct tm now_ {};
  std::string date_, time_, text_;
};

void FloorIn() {
  const Configuration c = LoadConfiguration();
  Log log;
  log.Line("Starting IBBS in CO-ORDINATOR INBOUND Mode");

  const std::string nodes = Slurp("TLM-NODE.DAT");
  std::unordered_set<std::string> members;
  for (size_t r = 0; r + kNodeRecord <= nodes.size(); r += kNodeRecord) {
    const std::string_view id = std::string_view(nodes).substr(r + 41, 6);
    if (id == std::string_view(c.raw).substr(510, 6) && c.raw[509] == 0)
      continue;  // the co-ordinator's own entry
    members.insert(PacketPrefix(id));
  }

  // The packets, oldest first (the order they are filed in).
  struct Listed {
    struct timespec modified;
    std::string name, upper;
  };
  std::vector<Listed> listed;
  DIR* dir = opendir(c.inbound.c_str());
  if (dir == nullptr) Die("opendir", c.inbound);
  const int dir_fd = dirfd(dir);
  while (const struct dirent* e = readdir(dir)) {
    std::string upper = Upper(e->d_name);
    if (upper.size() < 8 || upper.compare(0, 2, "TM") != 0) continue;
    struct stat st;
    if (fstatat(dir_fd, e->d_name, &st, 0) < 0) Die("stat", e->d_name);
    listed.push_back({st.st_mtim, e->d_name, std::move(upper)});
  }
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    if (a.modified.tv_sec != b.modified.tv_sec)
      return a.modified.tv_sec < b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec)
      return a.modified.tv_nsec < b.modified.tv_nsec;
    return a.upper < b.upper;
  });

  const std::string flag = c.game + "/TOLM.PLK";
  const int index = open("TLM-IBBS.IDX", O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int database = open("TLM-IBBS.DAT", O_WRONLY | O_CREAT, 0644);
  const int table = open("TLM-IBBS.PKS", O_WRONLY | O_CREAT, 0644);
  if (index < 0 || database < 0 || table < 0) Die("open", "database files");
  struct stat st;
  if (fstat(index, &st) < 0) Die("fstat", "TLM-IBBS.IDX");
  // The league's names are new: each takes the next slot.
  off_t slot = st.st_size / static_cast<off_t>(kIndexRecord);
  if (fstat(table, &st) < 0) Die("fstat", "TLM-IBBS.PKS");
  // Its Node IDs are new: each status record is appended.
  off_t status_number = st.st_size / static_cast<off_t>(kRecord);

  std::string packet(kPacket, '\0');
  for (const Listed& entry : listed) {
    if (members.count(entry.upper.substr(0, 8)) == 0) continue;
    log.Line("Scanning File: " + Upper(c.inbound + "\\" + entry.upper));
    const int fd = openat(dir_fd, entry.name.c_str(), O_RDONLY);
    if (fd < 0) Die("open", entry.name);
    const ssize_t got = read(fd, packet.data(), kPacket);
    if (got < 0) Die("read", entry.name);
    close(fd);
    if (got < 2) {  // an empty packet is only deleted
      if (unlinkat(dir_fd, entry.name.c_str(), 0) < 0)
        Die("unlink", entry.name);
      continue;
    }
    std::fill(packet.begin() + got, packet.end(), '\0');

    // A record file: written over, not emptied.
    const int f = open(flag.c_str(), O_WRONLY | O_CREAT, 0644);
    if (f < 0) Die("open", flag);
    WriteAll(f, "TOLM.PLK  ", flag);
    close(f);

    WriteAll(index, Upper(packet.substr(10, kIndexRecord)), "TLM-IBBS.IDX");
    WriteAt(database, std::string_view(packet).substr(0, kSlot),
            slot * static_cast<off_t>(kSlot), "TLM-IBBS.DAT");
    WriteAt(table, std::string_view(packet).substr(11 * kRecord, kRecord),
            status_number * static_cast<off_t>(kRecord), "TLM-IBBS.PKS");
    ++slot;
    ++status_number;
    if (unlinkat(dir_fd, entry.name.c_str(), 0) < 0) Die("unlink", entry.name);
  }
  closedir(dir);
  close(index);
  close(database);
  close(table);
  log.Flush(c.logs);
}

// One place of the top ten.
struct Entry {
  int32_t score = 0;
  std::string_view record;  // the score record as found
};

// A candidate never passes an equal score.
void Insert(Entry (&top)[10], std::string_view record) {
  Entry candidate{Int32(record, 70), record};
  if (candidate.score <= top[9].score) return;
  for (Entry& place : top) {
    if (candidate.score > place.score) std::swap(candidate, place);
  }
}

// A place as a record: texts trimmed and padded again; an empty place is
// blanks and score 0.
std::string PlaceRecord(const Entry& e) {
  if (e.score == 0) return std::string(70, ' ') + std::string(4, '\0');
  std::string out(e.record.substr(0, 10));
  out += Fixed(TrimRight(e.record.substr(10, 25)), 25);
  out += Fixed(TrimRight(e.record.substr(35, 35)), 35);
  out += e.record.substr(70, 4);
  return out;
}

int VersionDigit(std::string_view version, size_t position) {
  const char d = version[position - 1];
  return d >= '0' && d <= '9' ? d - '0' : 0;
}

void FloorOut() {
  const Configuration c = LoadConfiguration();
  Log log;
  log.Line("Starting TLM-IBBS in CO-ORDINATOR OUTBOUND Mode");

  const std::string flag = c.game + "/TOLM.PLK";
  struct stat st;
  if (stat(flag.c_str(), &st) < 0 || st.st_size < 2) {  // nothing to send
    log.Flush(c.logs);
    return;
  }

  // The own export, under the own name, goes into the own slot.
  std::string own = Slurp(c.game + "/TOLM.IBT");
  const size_t own_records = std::min<size_t>(own.size() / kRecord, 10);
  own.resize(own_records * kRecord);
  const std::string version =
      own_records > 0 ? own.substr((own_records - 1) * kRecord + 10, 25)
                      : std::string(25, ' ');
  for (size_t j = 0; j < own_records; ++j)
    own.replace(j * kRecord + 10, 25, Fixed(c.bbs_name, 25));

  const std::string key = Fixed(Upper(c.bbs_name), kIndexRecord);
  const std::string index = Slurp("TLM-IBBS.IDX");
  size_t own_slot = 0;  // counted from 0
  while (own_slot < index.size() / kIndexRecord &&
         index.compare(own_slot * kIndexRecord, kIndexRecord, key) != 0)
    ++own_slot;
  if (own_slot == index.size() / kIndexRecord) {
    const int fd = open("TLM-IBBS.IDX", O_WRONLY | O_APPEND);
    if (fd < 0) Die("open", "TLM-IBBS.IDX");
    WriteAll(fd, key, "TLM-IBBS.IDX");
    close(fd);
  }

  const int database = open("TLM-IBBS.DAT", O_RDWR | O_CREAT, 0644);
  if (database < 0) Die("open", "TLM-IBBS.DAT");
  if (own_records > 0)
    WriteAt(database, own, static_cast<off_t>(own_slot * kSlot),
            "TLM-IBBS.DAT");
  if (fstat(database, &st) < 0) Die("fstat", "TLM-IBBS.DAT");
  std::string scores(static_cast<size_t>(st.st_size), '\0');
  if (pread(database, scores.data(), scores.size(), 0) !=
      static_cast<ssize_t>(scores.size()))
    Die("read", "TLM-IBBS.DAT");
  close(database);
  Entry top[10];
  for (size_t at = 0; at + kRecord <= scores.size(); at += kRecord)
    Insert(top, std::string_view(scores).substr(at, kRecord));
  std::string body;
  for (const Entry& e : top) body += PlaceRecord(e);

  // The all-time high.
  const int ghs = open("TLM-IBBS.GHS", O_RDWR | O_CREAT, 0644);
  if (ghs < 0) Die("open", "TLM-IBBS.GHS");
  std::string high(64, '\0');
  if (pread(ghs, high.data(), 64, 0) < 0) Die("pread", "TLM-IBBS.GHS");
  if (Int32(high, 60) <= top[0].score) high = body.substr(10, 64);
  WriteAt(ghs, high, 0, "TLM-IBBS.GHS");
  close(ghs);
  body += body.substr(0, 10) + high;

  // The next free message number: one more than the highest N.MSG, at
  // least 2 (1.MSG is the mail programs' high-water mark).
  DIR* dir = opendir(c.netmail.c_str());
  if (dir == nullptr) Die("opendir", c.netmail);
  long next = 2;
  while (const struct dirent* e = readdir(dir)) {
    char* end;
    const long v = std::strtol(e->d_name, &end, 10);
    if (end != e->d_name && strcasecmp(end, ".MSG") == 0 && v + 1 > next)
      next = v + 1;
  }
  closedir(dir);

  char real_data[PATH_MAX];
  if (realpath(c.data.c_str(), real_data) == nullptr) Die("realpath", c.data);
  const int data_fd = open(c.data.c_str(), O_RDONLY | O_DIRECTORY);
  const int netmail_fd = open(c.netmail.c_str(), O_RDONLY | O_DIRECTORY);
  if (data_fd < 0 || netmail_fd < 0) Die("open", "data or netmail directory");
  const int counter = open("PACKET.CTL", O_RDWR | O_CREAT, 0644);
  if (counter < 0) Die("open", "PACKET.CTL");
  int16_t sequence = 0;
  if (pread(counter, &sequence, 2, 0) < 0) Die("pread", "PACKET.CTL");

  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                            "May", "Jun", "Jul", "Aug",
                                            "Sep", "Oct", "Nov", "Dec"};
  const std::string header_date = log.date().substr(3, 2) + " " +
                                  kMonths[log.month()] + " " +
                                  log.date().substr(8, 2) + "  ";
  const bool attach = c.raw[430] == 5, direct = c.raw[432] == 5;
  const int attribute = (attach ? 403 : 401) - (direct ? 0 : 128);

  std::string status(kRecord, ' ');
  status.replace(6, 34, c.raw.substr(475, 34));
  PutInt16(status, 41, VersionDigit(version, 7));
  PutInt16(status, 43, VersionDigit(version, 9));
  PutInt16(status, 45, VersionDigit(version, 11));
  PutInt16(status, 47, 3);
  PutInt16(status, 49, 0);
  PutInt16(status, 51, 0);
  status.replace(53, 10, log.date());
  status.replace(63, 8, log.time_text());

  const std::string nodes = Slurp("TLM-NODE.DAT");
  std::string packet = body + status;
  for (size_t r = 0; r + kNodeRecord <= nodes.size(); r += kNodeRecord) {
    const std::string_view node =
        std::string_view(nodes).substr(r, kNodeRecord);
    const int16_t zone = Int16(node, 0), net = Int16(node, 2),
                  number = Int16(node, 4);
    if (zone == c.zone && net == c.net && number == c.node) continue;

    sequence = static_cast<int16_t>(
        sequence < 1 || sequence == 999 ? 1 : sequence + 1);
    if (pwrite(counter, &sequence, 2, 0) != 2) Die("pwrite", "PACKET.CTL");
    char extension[8];
    std::snprintf(extension, sizeof extension, ".%03d", sequence);
    const std::string name = PacketPrefix(node.substr(41, 6)) + extension;
    packet.replace(11 * kRecord, 6, node.substr(41, 6));
    int fd = openat(data_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) Die("create", name);
    WriteAll(fd, packet, name);
    close(fd);

    const std::string destination = std::to_string(zone) + ":" +
                                    std::to_string(net) + "/" +
                                    std::to_string(number);
    const std::string message_name = std::to_string(next++) + ".msg";
    const std::string subject = std::string(real_data) + "/" + name;
    std::string message(190, '\0');
    message.replace(0, 8, "TLM-IBBS");
    message.replace(36, 10, "Tolm Slots");
    message.replace(72, std::min<size_t>(subject.size(), 71), subject);
    message.replace(144, 11, header_date);
    message.replace(155, 8, log.time_text());
    PutInt16(message, 164, 1);
    PutInt16(message, 166, number);
    PutInt16(message, 168, c.node);
    PutInt16(message, 172, c.net);
    PutInt16(message, 174, net);
    PutInt16(message, 176, zone);
    PutInt16(message, 178, c.zone);
    PutInt16(message, 186, attribute);
    message += "\x01IBBS: " + destination + " " + c.own_address + "\n\r";
    message += "\x01INTL " + destination + " " + c.own_address + "\n\r";
    message += direct ? "\x01"
                        "FLAGS KFS DIR\n\r"
                      : "\x01"
                        "FLAGS KFS\n\r";
    message +=
        std::string("\x01TID: TLM-IBBS ") + core::kVersionDigits + "\n\r";
    message += '\0';
    fd = openat(netmail_fd, message_name.c_str(), O_WRONLY | O_CREAT | O_EXCL,
                0644);
    if (fd < 0) Die("create", message_name);
    WriteAll(fd, message, message_name);
    close(fd);
    log.Line("File: " + name + ", attached to " + message_name + " for " +
             destination);
  }
  close(counter);
  close(data_fd);
  close(netmail_fd);

  const std::string top_path = c.game + "/TOP-IBBS.DAT";
  const int fd = open(top_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Die("open", top_path);
  WriteAll(fd, body, top_path);
  close(fd);
  if (unlink(flag.c_str()) < 0) Die("unlink", flag);
  log.Flush(c.logs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc == 2 ? argv[1] : "";
  if (command == "in") {
    FloorIn();
  } else if (command == "out") {
    FloorOut();
  } else {
    std::fprintf(stderr,
                 "usage: bench-floor in|out (in the module directory)\n");
    return 2;
  }
  return 0;
}
