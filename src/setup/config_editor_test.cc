/*
 * Plays typed keys into the configuration editor on a test platform and checks both what the
 * screen shows and which bytes end up in TLM-IBBS.CFG. A run ends in one of two ways: Q or X
 * returns from the editor, or the keys run out while it waits, which leaves the screen as it stood
 * for inspection. Every run loads the file afresh, so only what Q saved passes from one run to the
 * next within a test. Tests that loop over cases put the file back to a known state first where a
 * case must not see the one before.
 */
#include "setup/config_editor.h"

#include <gtest/gtest.h>

#include "core/address.h"
#include "core/failure.h"
#include "core/text.h"
#include "test_support/test_platform.h"

namespace setup {
namespace {

// Holds one test platform and one run, shared by all the editor runs of a test. The file and the
// screen therefore outlive each run, while the editor's working copy does not.
class ConfigEditorTest : public ::testing::Test {
 protected:
  // Starts the editor on the keys; true when it returned (Q or X).
  bool Edit(const std::string& keys) {
    // The keys are queued before the editor starts; it takes them one by one and meets InputEnded
    // when it waits for more than were typed.
    host.keys.Type(keys);
    try {
      EditConfiguration(run);
      return true;
    } catch (const platform::InputEnded&) {
      // The editor was still waiting for a key or an answer, so edits not yet saved by Q are lost
      // and the screen can be read in mid-use.
      return false;
    }
  }
  void PutConfig(const core::Configuration& config) {
    host.files.Put("TLM-IBBS.CFG", config.ToBytes());
  }
  std::string Saved() { return host.files.Get("TLM-IBBS.CFG"); }
  core::Configuration SavedConfig() {
    return core::Configuration::FromBytes(Saved());
  }
  // The text from a column to the end of the row, trailing blanks removed.
  std::string From(int row, int column) {
    // Screen columns count from 1 and string positions from 0.
    return core::TrimRight(host.Row(row).substr(column - 1));
  }
  int Colour(int row, int column) {
    // The screen takes the column first, the other way round from this helper.
    return host.console.screen().ColourAt(column, row);
  }

  // Must stay declared before run, which is built from its platform; members are constructed in
  // the order of their declaration.
  test_support::TestPlatform host;
  core::Run run{host.platform};
};

TEST_F(ConfigEditorTest, NewInstallationShowsDefaultsAndLeavesEmptyFileOnExit) {
  ASSERT_TRUE(Edit("x"));
  EXPECT_EQ(From(1, 1), "TLM-IBBS Configuration Menu.");
  EXPECT_EQ(Colour(1, 1), 7);
  EXPECT_EQ(From(2, 1), "");
  struct Row {
    int row;
    std::string line;
  } rows[] = {
      {3, "(A) Your Network Address: 0:0/0"},
      {4, "(B) Route To Address: 0:0/0"},
      {5, "(C) TOLM Path: C:\\TOLM"},
      {6, "(D) IBBS Path: C:\\TOLM\\IBBS"},
      {7, "(E) Data Path: C:\\TOLM\\IBBS\\DATA"},
      {8, "(F) *.MSG Path: C:\\FD\\NETMAIL"},
      {9, "(G) File Path: C:\\FD\\FILE"},
      {10, "(H) Logs Path: C:\\TOLM\\IBBS\\LOG"},
      {11, "(I) Attach Flag [Toggle]: HOLD"},
      {12, "(J) Direct Flag [Toggle]: NO"},
      {13, "(K) Co Ordinator [Toggle]: NO"},
      {14, "(L) Sysop Name: Full SysOp Name"},
      {15, "(M) BBS Name: BBS Name"},
      {16, "(N) Multi Co-ord [Toggle]: NO"},
      {17, "(Q) Exit & Save"},
      {18, "(X) Exit NO Save"},
      {22, "Option:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(From(row.row, 1), row.line);
  }
  // "(" green, key yellow, ")" green, label light green, value white.
  EXPECT_EQ(Colour(3, 1), 2);
  EXPECT_EQ(Colour(3, 2), 14);
  EXPECT_EQ(Colour(3, 3), 2);
  EXPECT_EQ(Colour(3, 4), 10);
  // The value follows the 3 characters of "(A)" and the 23 of the label, so it starts in column
  // 27.
  EXPECT_EQ(Colour(3, 27), 15);
  EXPECT_EQ(Colour(17, 2), 11);
  EXPECT_EQ(Colour(18, 2), 15);
  EXPECT_EQ(Colour(22, 1), 14);
  // Opening the record already creates the file, so even X leaves an empty one on a new
  // installation.
  EXPECT_TRUE(host.files.Has("TLM-IBBS.CFG"));
  EXPECT_EQ(Saved(), "");
}

TEST_F(ConfigEditorTest, CursorWaitsBehindOptionPrompt) {
  // With no keys at all the editor draws its menu and stops at the first wait, so this is the
  // cursor a sysop finds on starting it.
  EXPECT_FALSE(Edit(""));
  EXPECT_EQ(host.console.screen().row(), 22);
  EXPECT_EQ(host.console.screen().column(), 8);
  EXPECT_EQ(host.console.screen().foreground(), 15);
}

TEST_F(ConfigEditorTest, SavingDefaultsDerivesNodeIdOfZeroAddress) {
  host.files.Put("TLM-IBBS.CFG", "Z");  // one byte counts as absent
  ASSERT_TRUE(Edit("q"));
  const std::string bytes = Saved();
  // The fields lie end to end without gaps: two addresses of 35, six paths of 60, ten bytes of
  // flags and own address from 430, then the names from 440 and 475, one flag at 509 and the Node
  // ID at 510, which makes 516.
  ASSERT_EQ(bytes.size(), 516u);
  EXPECT_EQ(bytes.substr(0, 35), core::Fixed("0:0/0", 35));
  EXPECT_EQ(bytes.substr(130, 60), core::Fixed("C:\\TOLM\\IBBS", 60));
  EXPECT_EQ(bytes.substr(430, 10),
            std::string(10, '\0'));  // flags, reserved, own address
  EXPECT_EQ(bytes.substr(440, 35), core::Fixed("Full SysOp Name", 35));
  EXPECT_EQ(bytes.substr(475, 34), core::Fixed("BBS Name", 34));
  // The multi co-ordinator flag stands apart from the other flags, between the BBS name and the
  // Node ID.
  EXPECT_EQ(bytes[509], '\0');
  EXPECT_EQ(bytes.substr(510, 6), "940239");
}

TEST_F(ConfigEditorTest, SaveDerivesOwnAddressAndNodeId) {
  // The own node expected is 2 for both 1.5 and 2.5, which fits node and point being read as one
  // decimal number and rounded half to even. The Node ID comes from the text itself, cut to the 6
  // characters its field holds.
  struct Row {
    std::string address;
    int16_t zone, net, node;
    std::string node_id;
  } rows[] = {
      {"1:234/56", 1, 234, 56, "821151"},
      {"2:250/1.5", 2, 250, 2, core::DeriveNodeId("2:250/1.5").substr(0, 6)},
      {"2:250/2.5", 2, 250, 2, core::DeriveNodeId("2:250/2.5").substr(0, 6)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    // An empty file counts as a new installation, so each row starts from the defaults and not
    // from the address saved by the row before.
    host.files.Put("TLM-IBBS.CFG", "");
    ASSERT_TRUE(Edit("a" + row.address + "\rq"));
    const core::Configuration saved = SavedConfig();
    EXPECT_EQ(saved.own_zone, row.zone);
    EXPECT_EQ(saved.own_net, row.net);
    EXPECT_EQ(saved.own_node, row.node);
    EXPECT_EQ(core::TrimRight(saved.node_id), row.node_id);
  }
}

TEST_F(ConfigEditorTest, UnknownFlagAndReservedByteSurviveASave) {
  core::Configuration config = DefaultConfiguration();
  config.network_address = "1:234/56";
  config.attach_flag = 7;
  config.reserved = 0x2A;
  PutConfig(config);
  // Four bytes beyond the record, to show that a save rewrites the 516 bytes in place and keeps
  // what follows them: 516 + 4 = 520.
  host.files.Put("TLM-IBBS.CFG", Saved() + "TAIL");
  // Only 0 and 5 swap, so the key leaves a 7 alone, and any byte other than 5 shows the off word.
  ASSERT_FALSE(Edit("i"));
  EXPECT_EQ(From(11, 5), "Attach Flag [Toggle]: HOLD");
  // The working value is the whole field as stored, blanks included.
  EXPECT_EQ(host.Row(3).substr(26, 35), core::Fixed("1:234/56", 35));
  ASSERT_TRUE(Edit("q"));
  const std::string bytes = Saved();
  EXPECT_EQ(bytes.size(), 520u);
  EXPECT_EQ(bytes[430], 7);
  EXPECT_EQ(bytes[431], 0x2A);
  EXPECT_EQ(bytes.substr(510, 6), "821151");
  EXPECT_EQ(bytes.substr(516), "TAIL");
}

TEST_F(ConfigEditorTest, TogglesFollowTheirRules) {
  core::Configuration config = DefaultConfiguration();
  config.coordinator_flag = 5;
  config.multi_coord_flag = 5;
  PutConfig(config);
  struct Step {
    // The steps build on each other: each starts from the record the previous one saved, so their
    // order matters.
    std::string keys;
    std::string attach, direct, coordinator, multi;
  } steps[] = {
      {"", "HOLD", "NO", "YES", "YES"},
      {"k", "HOLD", "NO", "NO", "NO"},   // multi goes off with the co-ordinator
      {"n", "HOLD", "NO", "NO", "NO"},   // ignored while not co-ordinator
      {"K", "HOLD", "NO", "YES", "NO"},  // multi stays off
      {"nij", "CRASH", "YES", "YES", "YES"},
      {"I", "HOLD", "YES", "YES", "YES"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    // Scan codes 75 ("K") and 73 ("I") of cursor keys must not act.
    host.keys.Extended(75).Extended(73).Extended(49);
    // The same keys are played twice from the same record: first without an end, to read the menu
    // they leave, then with q, to save the result for the next step.
    EXPECT_FALSE(Edit(step.keys));
    EXPECT_EQ(From(11, 27), step.attach);
    EXPECT_EQ(From(12, 27), step.direct);
    EXPECT_EQ(From(13, 28), step.coordinator);
    EXPECT_EQ(From(16, 28), step.multi);
    PutConfig(config);
    ASSERT_TRUE(Edit(step.keys + "q"));
    config = SavedConfig();
  }
  EXPECT_EQ(config.attach_flag, 0);
  EXPECT_EQ(config.direct_flag, 5);
  EXPECT_EQ(config.coordinator_flag, 5);
  EXPECT_EQ(config.multi_coord_flag, 5);
}

TEST_F(ConfigEditorTest, CoordinatorShowsUsingNodelistYetEditsRouteTo) {
  core::Configuration config = DefaultConfiguration();
  config.coordinator_flag = 5;
  PutConfig(config);
  // The flag changes only what the menu line shows; the key still prompts for the address and
  // stores it.
  ASSERT_TRUE(Edit("b1:1/1\rq"));
  EXPECT_EQ(From(4, 1), "(B) Route To Address: USING NODELIST");
  EXPECT_EQ(Colour(4, 23), 13);
  EXPECT_EQ(core::TrimRight(SavedConfig().route_to_address), "1:1/1");
}

TEST_F(ConfigEditorTest, PromptsStandAtTheirRowAndAnswerColumn) {
  struct Row {
    char key;
    std::string prompt;
    int answer_column;
  } rows[] = {
      {'A', "Your Network Address (zone:net/node[.point]) : ", 49},
      {'B', "Route to Address (zone:net/node[.point]) : ", 44},
      {'C', "Full Path to TOLM SLOTS [NO \\]:", 33},
      {'D', "Full Path to TLM-IBBS [NO \\]:", 31},
      {'E', "Full Path to IBBS Data Dir [NO \\]:", 36},
      {'F', "Full Path to *.MSG Dir [NO \\]:", 32},
      {'G', "Path to Inbound Files Dir [NO \\]:", 35},
      {'H', "Path to TLM-IBBS Log Files Dir [NO \\]:", 40},
      {'L', "Full Sysop Name : ", 19},
      {'M', "Full BBS Name : ", 17},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    // The key alone opens the prompt and the keys end there, so row 22 is seen while it waits for
    // an answer.
    EXPECT_FALSE(Edit(std::string(1, row.key)));
    const std::string line = host.Row(22);
    EXPECT_EQ(line.substr(0, row.prompt.size()), row.prompt);
    EXPECT_EQ(line.substr(row.answer_column - 1, 2), "? ");
    // Skips the two characters of "? ". The rest must be blank because the editor wipes 70 columns
    // of the row before it prints the prompt.
    EXPECT_EQ(core::TrimRight(line.substr(row.answer_column + 1)),
              "");  // "Option:" gone
    EXPECT_EQ(Colour(22, 1), 10);
    EXPECT_EQ(Colour(22, row.answer_column), 11);
  }
}

TEST_F(ConfigEditorTest, AnswersShownWholeAndSavedCut) {
  // The quotes keep the leading blanks, which count in the Node ID.
  const std::string address = std::string(30, ' ') + "1:234/56";
  const std::string name(40, 'N');
  // Only the path is upper-cased; the names stay as typed. Blanks around an unquoted answer are
  // dropped.
  ASSERT_TRUE(Edit("a\"" + address + "\"\r" + "m" + name + "\r" +
                   "c c:\\games\\tolm \r" + "lJo Sysop\r" + "e   \r" +
                   "f\"\"\rq"));
  // All 38 characters show, although the field holds 35: the working copy is cut only when the
  // record is written.
  EXPECT_EQ(host.Row(3).substr(26, 38), address);
  EXPECT_EQ(From(15, 15), name);
  EXPECT_EQ(From(5, 16), "C:\\GAMES\\TOLM");
  EXPECT_EQ(From(14, 17), "Jo Sysop");
  EXPECT_EQ(From(7, 16), "C:\\TOLM\\IBBS\\DATA");  // blanks keep the value
  EXPECT_EQ(From(8, 17), "C:\\FD\\NETMAIL");       // so does an empty answer

  const std::string bytes = Saved();
  // The stored field ends after "1:234", 30 blanks and 5 characters, so the node is missing from
  // it. The own address and Node ID below are still right because they are derived from the whole
  // text before the cut.
  EXPECT_EQ(bytes.substr(0, 35), address.substr(0, 35));
  EXPECT_EQ(bytes.substr(475, 34), name.substr(0, 34));
  EXPECT_EQ(bytes.substr(70, 60), core::Fixed("C:\\GAMES\\TOLM", 60));
  EXPECT_EQ(bytes.substr(440, 35), core::Fixed("Jo Sysop", 35));
  const core::Configuration saved = SavedConfig();
  EXPECT_EQ(saved.own_zone, 1);
  EXPECT_EQ(saved.own_net, 234);
  EXPECT_EQ(saved.own_node, 56);
  EXPECT_EQ(saved.node_id, core::Fixed(core::DeriveNodeId(address), 6));
  EXPECT_NE(saved.node_id,
            core::Fixed(core::DeriveNodeId(address.substr(0, 35)), 6));
}

TEST_F(ConfigEditorTest, MalformedAddressRefusedWhenTypedAndOldValueKept) {
  const std::string hint =
      "Address refused: type zone:net/node, point optional (1:234/56 or "
      "1:234/56.7)";
  // Each breaks the form in its own way, for example no node, no zone, separators swapped, a net
  // of 70000 that is too large, letters, or a point with no number.
  for (const char* address :
       {"1:234", "234/56", "1/2:3", "1234/56", "1:70000/1", "a:b/c", "1:2/3.",
        "1:2/3/4", "1:2/-4"}) {
    for (char key : {'a', 'b'}) {
      SCOPED_TRACE(std::string(1, key) + " " + address);
      // The q further down saves the defaults, so the file is emptied again for each address and
      // key.
      host.files.Put("TLM-IBBS.CFG", "");
      EXPECT_FALSE(Edit(std::string(1, key) + address + "\r"));
      EXPECT_EQ(From(20, 1), hint);
      EXPECT_EQ(Colour(20, 1), 12);
      EXPECT_EQ(From(3, 1), "(A) Your Network Address: 0:0/0");
      EXPECT_EQ(From(4, 1), "(B) Route To Address: 0:0/0");
      EXPECT_EQ(host.console.screen().row(), 22);
      EXPECT_EQ(host.console.screen().column(), 8);
      // The next key is a menu key again; the save meets the old value.
      ASSERT_TRUE(Edit("q"));
      EXPECT_EQ(Saved().substr(0, 5), "0:0/0");
      EXPECT_EQ(Saved().substr(510, 6), "940239");
    }
  }
  // Blanks around the form, and a point, are taken.
  ASSERT_TRUE(Edit("a\" 2:250/1.5 \"\rq"));
  EXPECT_EQ(SavedConfig().own_node, 2);
}

TEST_F(ConfigEditorTest, AddressFromFileThatCannotBeParsedStopsTheSave) {
  core::Configuration config = DefaultConfiguration();
  // Put straight into the file, since the prompt would refuse an address without a colon.
  config.network_address = "1234/56";
  PutConfig(config);
  const std::string before = Saved();
  // The name is accepted into the working copy, then q is refused and the editor waits on; nothing
  // may have been written by then.
  EXPECT_FALSE(Edit("lJo\rq"));
  EXPECT_EQ(From(20, 1).substr(0, 16), "Address refused:");
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(run.stage(), "");
  // Mended, it saves with the other edit kept.
  ASSERT_TRUE(Edit("lJo\rqa1:234/56\rq"));
  EXPECT_EQ(core::TrimRight(SavedConfig().sysop_name), "Jo");
  EXPECT_EQ(SavedConfig().own_net, 234);
}

// The hint goes with the next prompt, or with the menu drawn again.
TEST_F(ConfigEditorTest, RefusedAddressHintClearedByTheNextPromptOrMenu) {
  const struct {
    const char* keys;  // after the refused address; input ends there
    const char* row_22;
  } cases[] = {
      {"l", "Full Sysop Name :"},  // the next prompt, still waiting
      {"lJo\r", "Option:"},        // its answer, the menu drawn again
      {"i", "Option:"},            // a toggle, the menu drawn again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    host.files.Put("TLM-IBBS.CFG", "");
    // The keys after the refusal go to the same run, because the hint is remembered only while the
    // editor is running.
    EXPECT_FALSE(Edit(std::string("a1:234\r") + c.keys));
    EXPECT_EQ(From(20, 1), "");
    // Compares just the start of the row, since an open prompt is followed by its "? ".
    EXPECT_EQ(From(22, 1).substr(0, std::string(c.row_22).size()), c.row_22);
  }
  // A second refusal shows it again.
  host.files.Put("TLM-IBBS.CFG", "");
  // The b prompt first clears the hint; "1/2" has no colon, so it is refused in turn and the hint
  // returns.
  EXPECT_FALSE(Edit("a1:234\rb1/2\r"));
  EXPECT_EQ(From(20, 1).substr(0, 16), "Address refused:");
}

}  // namespace
}  // namespace setup
