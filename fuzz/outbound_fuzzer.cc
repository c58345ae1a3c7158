// Outbound names of any bytes, as crashmail, binkd or anything else may
// leave them in a BBS's outbound folders. Mail queued for a node under the
// name its address gives reads back as waiting for that node, and every
// entry the queue's reader takes for a node's mail is named exactly as
// that node's mail would be (so one node's mail is never counted for
// another).
//
// Input: two bytes of the BBS's own zone, six of a node's zone, net and
// node, one of the entry's kind; then lines "FOLDER/NAME" of an outbound
// as listed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_site.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/outbound/outbound_queue.h"

namespace {

int Part(const std::string& text, size_t at, int modulo) {
  const unsigned value = static_cast<unsigned char>(text[at]) |
                         static_cast<unsigned char>(text[at + 1]) << 8;
  return static_cast<int>(value % static_cast<unsigned>(modulo));
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A node's mail, queued under the names its address gives, reads back as
// waiting for it.
void QueuedMailReadsBack(int own_zone, const kit::Fido& node, char kind) {
  static const char* const kEntries[] = {"clo", "dlo", "flo", "hlo", "ilo",
                                         "cut", "dut", "out", "hut", "iut"};
  const std::string ext = kEntries[static_cast<unsigned char>(kind) % 10];
  kit::QueueFile file{kit::OutboundStem(node.net, node.node) + "." + ext, 5,
                      ext.back() == 'o' ? "^/b/fido/attach/TM1.001\n" : ""};
  const kit::QueueFolder folder{kit::OutboundFolderName(node.zone, own_zone),
                                {file}};
  const kit::Queue queue = kit::ReadQueue({folder}, own_zone);
  const kit::Waiting* waiting = queue.For(node.Text());
  fuzz::Expect(waiting != nullptr && queue.waiting.size() == 1,
               "mail queued for " + node.Text() + " as " + folder.name + "/" +
                   file.name + " does not read back under it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Input(data, size);
  if (text.size() < 9) return 0;
  const int own_zone = 1 + Part(text, 0, kit::kHighestZone);
  const kit::Fido node{1 + Part(text, 2, kit::kHighestZone),
                       Part(text, 4, 32768), Part(text, 6, 32768), 0};
  QueuedMailReadsBack(own_zone, node, text[8]);

  // The listed outbound: "FOLDER/NAME" lines, flow files naming one file.
  std::vector<kit::QueueFolder> folders;
  size_t at = 9;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string folder = line.substr(0, slash);
    const std::string name = line.substr(slash + 1);
    if (folders.empty() || folders.back().name != folder)
      folders.push_back({folder, {}});
    folders.back().files.push_back({name, 0, "^/b/fido/attach/x\n"});
  }
  const kit::Queue queue = kit::ReadQueue(folders, own_zone);
  for (const kit::Waiting& waiting : queue.waiting) {
    // An entry named past the highest net or node the kit serves names
    // no member; what matters is that no member's mail is miscounted.
    const std::optional<kit::Fido> address = kit::ParseFido(waiting.address);
    if (!address) continue;
    for (const std::string& file : waiting.files) {
      const std::string folder = file.substr(0, file.find('/'));
      // The own zone's mail lies in outbound/; another folder that names
      // the own zone is not the mail programs' and is not judged here.
      if (folder != "outbound" && address->zone == own_zone) continue;
      const std::string expected =
          kit::OutboundFolderName(address->zone, own_zone) + "/" +
          kit::OutboundStem(address->net, address->node) + ".";
      fuzz::Expect(Lower(file).rfind(expected, 0) == 0,
                   file + " counted as mail for " + waiting.address);
    }
  }
  return 0;
}
