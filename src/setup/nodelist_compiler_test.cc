/*
 * Runs CompileNodelist against the test platform and checks what it leaves behind: the bytes of
 * the node file, the rows and colours on the screen, and the stage, which tells how far the run
 * got. The fixture supplies a default configuration, whose directory is where the list and node
 * file are placed. Refused lists must leave the old node file as it was, while compiled ones must
 * replace it. FindNodeIdClashes is also tested by itself.
 */
#include "setup/nodelist_compiler.h"

#include <gtest/gtest.h>

#include "core/address.h"
#include "core/node_record.h"
#include "core/text.h"
#include "setup/config_editor.h"
#include "test_support/test_platform.h"

namespace setup {
namespace {

const char kList[] = "C:\\TOLM\\IBBS\\TLM-NODE.LST";
const char kNodes[] = "C:\\TOLM\\IBBS\\TLM-NODE.DAT";

// The configuration is stored before each test because the compiler takes its directory from
// there; the paths of kList and kNodes have to agree with it.
class NodelistCompilerTest : public ::testing::Test {
 protected:
  NodelistCompilerTest() {
    host.files.Put("TLM-IBBS.CFG", DefaultConfiguration().ToBytes());
  }
  void PutList(const std::string& lines) { host.files.Put(kList, lines); }
  // Compiles, answering the closing prompt; true when it went back.
  bool Compile() {
    host.keys.Type(" ");
    CompileNodelist(run);
    // The single blank is meant for the closing prompt, so no keys left means that the prompt was
    // reached and answered.
    return host.keys.left() == 0;
  }
  // Records count from 1 and lie end to end: record 3 starts at byte 94 when a record is 47 bytes
  // long. The text passed on runs to the end of the file, beyond the wanted record.
  core::NodeRecord Node(int n) {
    return core::NodeRecord::FromBytes(
        host.files.Get(kNodes).substr((n - 1) * core::kNodeRecordLength));
  }
  std::string Text(int row) { return core::TrimRight(host.Row(row)); }

  test_support::TestPlatform host;
  core::Run run{host.platform};
};

TEST_F(NodelistCompilerTest, CompilesPairsOverAnOldNodeFile) {
  // Ten old records are more than the list will produce. If the file were written over without
  // being removed first, old bytes would remain after the third record.
  host.files.Put(kNodes, std::string(10 * 47, 'o'));
  const std::string long_name(40, 'L');
  // The entries differ on purpose: blanks after the address and name, a blank before the address,
  // and a point number with an overlong name on a last line that has no line end.
  PutList(
      "1:234/5  \r\nFirst BBS   \r\n 1:234/5\r\nSecond BBS\r\n2:250/2.5\r\n" +
      long_name);
  ASSERT_TRUE(Compile());
  // Three records of 47 bytes.
  ASSERT_EQ(host.files.Get(kNodes).size(), 141u);

  // Record 1: zone 1, net 234, node 5, the name trimmed, Node ID 866439.
  const std::string first = host.files.Get(kNodes).substr(0, 47);
  // The numbers are 16-bit with the low byte first, so 234 is EA 00. The length is given because
  // the text holds null bytes, at which a plain literal would end.
  EXPECT_EQ(first.substr(0, 6), std::string("\x01\x00\xEA\x00\x05\x00", 6));
  EXPECT_EQ(first.substr(6, 35), core::Fixed("First BBS", 35));
  EXPECT_EQ(first.substr(41, 6), "866439");
  // A leading blank is part of the address text.
  EXPECT_EQ(Node(2).node_id, core::Fixed(core::DeriveNodeId(" 1:234/5"), 6));
  EXPECT_NE(Node(2).node_id, Node(1).node_id);
  // The point in 2:250/2.5 does not reach the record: node is 2.
  EXPECT_EQ(Node(3).node, 2);
  EXPECT_EQ(Node(3).bbs_name, long_name.substr(0, 35));

  EXPECT_EQ(Text(2), "Compiling Nodelist.... Please Wait");
  EXPECT_EQ(Text(4), " Processing : 2:250/2.5");
  EXPECT_EQ(Text(5), " BBS Name   : " + long_name);  // shown whole
  EXPECT_EQ(Text(6), " Node ID    : " + core::DeriveNodeId("2:250/2.5"));
  EXPECT_EQ(host.console.screen().ColourAt(2, 4), 14);
  EXPECT_EQ(host.console.screen().ColourAt(15, 4), 15);
  EXPECT_EQ(Text(8), " 3 Entries Processed");
  EXPECT_EQ(host.console.screen().ColourAt(2, 8), 11);
  // Without clashes nothing is printed under the count, and the one blank row comes from the
  // closing prompt.
  EXPECT_EQ(Text(9), "");
  EXPECT_EQ(Text(10), "Press Any Key to Continue");
  EXPECT_EQ(host.console.screen().ColourAt(1, 10), 14);
  EXPECT_EQ(run.stage(), "ERROR:037");
}

TEST_F(NodelistCompilerTest, SmallOldNodeFileIsWrittenOver) {
  // Two bytes are too few for the old file to be removed. Record 1 starts at the front and covers
  // them, so the size is still exactly one record.
  host.files.Put(kNodes, "ab");
  PutList("1:1/1\r\nOne\r\n");
  ASSERT_TRUE(Compile());
  EXPECT_EQ(host.files.Get(kNodes).size(), 47u);
  EXPECT_EQ(Text(8), " 1 Entries Processed");
}

TEST_F(NodelistCompilerTest, NoUsableListSaysFileNotFound) {
  struct Case {
    const char* what;
    bool config;
    std::string list;  // "-" for none
  } cases[] = {
      {"no list", true, "-"},
      {"one-byte list", true, "x"},
      {"no configuration", false, "1:1/1\r\nOne\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own platform, so files, keys and screen of one case cannot affect the
    // next.
    test_support::TestPlatform fresh;
    core::Run fresh_run(fresh.platform);
    if (c.config)
      fresh.files.Put("TLM-IBBS.CFG", DefaultConfiguration().ToBytes());
    // The list is stored even when there is no configuration, which shows that the message then
    // comes from the unusable directory and not from a missing list.
    if (c.list != "-") fresh.files.Put(kList, c.list);
    fresh.files.Put(kNodes, "old node file");
    fresh.keys.Type(" ");
    CompileNodelist(fresh_run);
    EXPECT_EQ(core::TrimRight(fresh.Row(2)), "File Not Found");
    EXPECT_EQ(core::TrimRight(fresh.Row(3)),
              c.config ? "Looked for C:\\TOLM\\IBBS\\TLM-NODE.LST"
                       : "No IBBS Path is set in TLM-IBBS.CFG (Configure "
                         "TLM-IBBS)");
    EXPECT_EQ(core::TrimRight(fresh.Row(5)), "Press Any Key to Continue");
    EXPECT_EQ(fresh.files.Get(kNodes), "old node file");
    // The one-byte list is removed by the compiler's length test, while the list in the case
    // without configuration is left alone. The mark for no list is itself one character long, so
    // this comparison covers it too.
    EXPECT_EQ(fresh.files.Has(kList), c.list.size() >= 2);
    // The stage is first set when compiling begins, so an empty one shows that the run turned back
    // before the node file was opened.
    EXPECT_EQ(fresh_run.stage(), "");
  }
}

// A line too long to be read whole is never compiled from what was kept of
// it: the list is refused, naming the line, and the node file stays.
TEST_F(NodelistCompilerTest, ALineTooLongToReadWholeIsRefused) {
  // Longer than the 65536 characters a line may have; the last case takes just that many from it
  // to test the limit from the other side.
  const std::string zeros(70000, '0');
  struct Case {
    const char* what;
    std::string list;
    int line;  // 0: compiled
  } cases[] = {
      {"address", "1:2/" + zeros + "5\r\nBig\r\n", 1},
      {"BBS name of a later entry",
       "1:2/5\r\nOne\r\n1:2/6\r\n" + zeros + "\r\n", 4},
      {"longest line read whole", "1:2/5\r\n" + zeros.substr(0, 65536), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TestPlatform fresh;
    core::Run fresh_run(fresh.platform);
    fresh.files.Put("TLM-IBBS.CFG", DefaultConfiguration().ToBytes());
    fresh.files.Put(kNodes, std::string(470, 'o'));
    fresh.files.Put(kList, c.list);
    fresh.keys.Type(" ");
    CompileNodelist(fresh_run);
    if (c.line == 0) {
      // One record has replaced the ten old ones, so the list was compiled, although the name
      // itself is far longer than its field.
      EXPECT_EQ(fresh.files.Get(kNodes).size(), 47u);
      continue;
    }
    EXPECT_EQ(core::TrimRight(fresh.Row(2)),
              "Line " + std::to_string(c.line) +
                  " of C:\\TOLM\\IBBS\\TLM-NODE.LST is longer than 65536 "
                  "characters");
    EXPECT_EQ(core::TrimRight(fresh.Row(3)),
              "Nothing was compiled; TLM-NODE.DAT is as it was");
    EXPECT_EQ(core::TrimRight(fresh.Row(5)), "Press Any Key to Continue");
    EXPECT_EQ(fresh.files.Get(kNodes), std::string(470, 'o'));
    EXPECT_EQ(fresh_run.stage(), "");
  }
}

TEST_F(NodelistCompilerTest, WarnsOfEntriesSharingANodeId) {
  // The first and third addresses hold the same characters in a different order and get the same
  // Node ID; the second keeps them apart, so the numbers in the warning must be entry numbers.
  PutList("1:234/5\r\nA\r\n2:2/2\r\nB\r\n1:243/5\r\nC\r\n");
  ASSERT_TRUE(Compile());
  // A clash only warns: all three records are still written.
  EXPECT_EQ(host.files.Get(kNodes).size(), 141u);
  EXPECT_EQ(Text(8), " 3 Entries Processed");
  EXPECT_EQ(Text(10), "Warning: entries 1 and 3 share Node ID 866439");
  EXPECT_EQ(Text(11), "");
  EXPECT_EQ(Text(12), "Press Any Key to Continue");
}

TEST_F(NodelistCompilerTest, ManyClashesStayOnOneScreen) {
  // Six orders of the same digits: one Node ID, fifteen pairs.
  std::string list;
  for (const char* address :
       {"1:234/5", "1:243/5", "1:324/5", "1:342/5", "1:423/5", "1:432/5"}) {
    list += std::string(address) + "\r\nBBS\r\n";
  }
  PutList(list);
  ASSERT_TRUE(Compile());
  // The rows add up to 22: the count on 8, a blank, ten warnings on 10 to 19, the rest as a number
  // on 20, a blank and the prompt. All fifteen warnings would need five more rows in place of that
  // one.
  EXPECT_EQ(host.console.screen().scrolls(), 0);
  EXPECT_EQ(Text(2), "Compiling Nodelist.... Please Wait");
  EXPECT_EQ(Text(10), "Warning: entries 1 and 2 share Node ID 866439");
  // Entry 1 makes five pairs and entry 2 four, so the tenth and last one shown is 3 and 4.
  EXPECT_EQ(Text(19), "Warning: entries 3 and 4 share Node ID 866439");
  EXPECT_EQ(Text(20), "... and 5 more");
  EXPECT_EQ(Text(22), "Press Any Key to Continue");
}

TEST(FindNodeIdClashesTest, EveryPairInEntryOrder) {
  // Three equal IDs make three pairs, not two: 1 with 3, 1 with 5, and 3 with 5. The pair 2 and 6
  // comes before the last because pairs are ordered by their first entry.
  const std::vector<NodeIdClash> clashes =
      FindNodeIdClashes({"1", "2", "1", "3", "1", "2"});
  ASSERT_EQ(clashes.size(), 4u);
  EXPECT_EQ(clashes[0].first, 1);
  EXPECT_EQ(clashes[0].second, 3);
  EXPECT_EQ(clashes[1].second, 5);
  EXPECT_EQ(clashes[2].first, 2);
  EXPECT_EQ(clashes[2].second, 6);
  EXPECT_EQ(clashes[2].node_id, "2");
  EXPECT_EQ(clashes[3].first, 3);
}

}  // namespace
}  // namespace setup
