// A received packet of any length and bytes: picked up by a node, filed by
// the co-ordinator (whose node list names the packet's Node ID), and then
// ranked and sent on by the co-ordinator's -IBBSOUT over the database the
// filing left.

#include <cstdint>
#include <string>

#include "core/address.h"
#include "fuzz_site.h"

namespace {

std::string PacketPath() { return "IN\\TM" + core::DeriveNodeId(fuzz::kNodeAddress) + ".001"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string packet = fuzz::Input(data, size, 4096);

  fuzz::Site node(false);
  node.Furnish();
  node.host.files.Put(PacketPath(), packet);
  node.Run("-IBBSIN");
  node.CheckPaths();
  node.CheckLog();

  fuzz::Site hub(true);
  hub.Furnish();
  hub.host.files.Put(PacketPath(), packet);
  hub.Run("-IBBSIN");
  hub.Run("-IBBSOUT");
  hub.CheckPaths();
  hub.CheckLog();
  return 0;
}
