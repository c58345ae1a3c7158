#include "kit/mail/binkd/binkd_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

constexpr char kBinkd[] =
    "log /bbs/log/binkd.log\n"
    "node 1:234/7@fidonet 127.0.0.1:24702 s3cret-one\n"
    "node 1:234/8@fidonet -nr host.example.org:24554 other-pw\n"
    "node 1:234/9@fidonet 127.0.0.1:24709 -\n";

TEST(BinkdSettingsTest, NodeLinesAreReadWithFlagsAndRemovedWhole) {
  const std::vector<NodeLine> nodes = ReadNodes(kBinkd);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].address, "1:234/7");
  EXPECT_EQ(nodes[0].password, "s3cret-one");
  EXPECT_EQ(nodes[1].host, "host.example.org:24554");
  EXPECT_EQ(nodes[1].password, "other-pw");
  const std::string without = WithoutNode(kBinkd, "1:234/8");
  EXPECT_EQ(without.find("1:234/8"), std::string::npos);
  EXPECT_EQ(ReadNodes(without).size(), 2u);
  EXPECT_EQ(WithNode(without, "1:234/8", "h:1", "pw"),
            std::string(without) + "node 1:234/8@fidonet h:1 pw\n");
}

TEST(BinkdSettingsTest, NodeLinesAreReadAsBinkdReadsTheirOptions) {
  struct Case {
    const char* words;  // after "node 1:2/3@fidonet "
    const char* host;
    const char* password;
  };
  for (const Case& c : {
           Case{"h:1 -md", "h:1", ""},
           Case{"-md h:1 pw", "h:1", "pw"},
           Case{"h:1 -pipe cmd pw -nr", "h:1", "pw"},
           // Unknown to binkd, which refuses the file: read as the kit
           // writes a line, so the password stays one.
           Case{"-x.example:24554 link-secret", "-x.example:24554",
                "link-secret"},
           Case{"-:2 link-secret", "-:2", "link-secret"},
       }) {
    const std::vector<NodeLine> nodes =
        ReadNodes(std::string("node 1:2/3@fidonet ") + c.words + "\n");
    ASSERT_EQ(nodes.size(), 1u) << c.words;
    EXPECT_EQ(nodes[0].host, c.host) << c.words;
    EXPECT_EQ(nodes[0].password, c.password) << c.words;
  }
}

}  // namespace
}  // namespace kit
