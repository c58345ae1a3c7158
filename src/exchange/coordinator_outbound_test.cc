/*
 * Checks the co-ordinator's outbound flow by the bytes it leaves behind. A test puts the node
 * list, score database, export and send flag into the host's files, runs the flow, then reads back
 * the database, top-ten, packets, messages or log. RunOutbound gives the error marker, which is
 * empty on success, so tests check it before they look at files. A completed run removes the send
 * flag, so a second run in the same test must put it back, and table-driven cases build a new site
 * per row. Two later tests call ReadStandings and TopTen without relying on the flow alone.
 */
#include "exchange/coordinator_outbound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/fields.h"
#include "core/text.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"
#include "exchange/top_ten.h"
#include "test_support/coordinator_fixture.h"

namespace exchange {
namespace {

// Holds the least a run needs to go through: the flag, a one-record export and a node list with
// just the co-ordinator's own address. The exported score is 0, so the own player never takes a
// top-ten place and expected rankings come from PutDatabase alone. It is kept apart from the gtest
// fixture so that one test can build several sites.
class OutboundSite : public test_support::CoordinatorSite {
 public:
  OutboundSite() {
    host.files.Put("GAME\\TOLM.PLK", "TOLM.PLK  ");
    PutExport({test_support::Score("Own Player", 0)});
    PutNodes({"1:234/5"});
  }

  // Slots of other BBSes, in index order, each with its records.
  void PutDatabase(const std::vector<std::vector<std::string>>& slots) {
    // The two files grow in step: index record s + 1 names the BBS whose records fill slot s + 1.
    // Dropping one of the appends would shift scores to another board.
    std::string index, database;
    for (size_t s = 0; s < slots.size(); ++s) {
      index += core::Fixed("BBS " + std::to_string(s + 1), 25);
      std::string slot;
      for (const std::string& record : slots[s]) slot += record;
      // A slot is ten records of 74 bytes. Two given records fill 148 bytes and the remaining 592
      // become NULs, whose score reads as 0; an eleventh record would be cut off.
      slot.resize(740, '\0');  // slot records never written read as NULs
      database += slot;
    }
    host.files.Put("TLM-IBBS.IDX", index);
    host.files.Put("TLM-IBBS.DAT", database);
  }
  // Writes just the records given, with no padding to ten, so a test controls how many the export
  // holds, even more than a slot can take.
  void PutExport(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    host.files.Put("GAME\\TOLM.IBT", bytes);
  }
  std::string RunOutbound() { return RunFlow(CoordinatorOutbound); }
  std::string TopTenFile() const { return Get("GAME\\TOP-IBBS.DAT"); }
  std::vector<int32_t> TopScores() const {
    std::vector<int32_t> scores;
    // Stops at 10 because record 11 would pass for another place: its all-time high starts after
    // ten bytes of game_data, which puts that score at 10 + 60 = 70, the same offset as in a score
    // record.
    for (int n = 1; n <= 10; ++n)
      scores.push_back(test_support::ScoreAt(TopTenFile(), n));
    return scores;
  }
};

// Joins the site to gtest so that test bodies use the helpers, host and config directly. gtest
// builds a new object for each test, so no files carry over between them.
class CoordinatorOutboundTest : public ::testing::Test, public OutboundSite {};

// An entry takes a place only by a higher score, and the one it pushes out is then tried against
// the places below. For 300 A, 300 B, 500: 500 takes place 1, A ties with B at place 2 and ends in
// place 3. A stable sort would give A before B and fail the second case.
TEST_F(CoordinatorOutboundTest, RanksByTheInsertStepsEqualScoresIncluded) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> slots;
    std::vector<std::string> players;  // places 1 to 4
  } cases[] = {
      {"500 first keeps the 300s in database order",
       {{test_support::Score("Five", 500), test_support::Score("ThreeA", 300)},
        {test_support::Score("ThreeB", 300), test_support::Score("One", 100)}},
       {"Five", "ThreeA", "ThreeB", "One"}},
      // 500 displaces the first 300, which moves down and cannot pass the
      // second 300 of equal score.
      {"300 300 500 puts the second 300 first",
       {{test_support::Score("ThreeA", 300),
         test_support::Score("ThreeB", 300)},
        {test_support::Score("Five", 500), test_support::Score("One", 100)}},
       {"Five", "ThreeB", "ThreeA", "One"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row's run has removed its flag and filed its own slot, so a reused site would
    // send nothing.
    OutboundSite fresh;
    fresh.PutDatabase(c.slots);
    ASSERT_EQ(fresh.RunOutbound(), "");
    std::string top = fresh.TopTenFile();
    // Eleven records of 74 bytes: ten places and the record with the all-time high.
    ASSERT_EQ(top.size(), 814u);
    for (int place = 1; place <= 4; ++place) {
      EXPECT_EQ(test_support::PlayerAt(top, place), c.players[place - 1])
          << "place " << place;
    }
    // Unfilled places are blank records with a zero score.
    EXPECT_EQ(top.substr(4 * 74, 74),
              std::string(70, ' ') + std::string(4, '\0'));
  }
}

// Covers both limits of the ranking: which scores may enter, and which fall out once ten places
// are full.
TEST_F(CoordinatorOutboundTest, OnlyPositiveScoresEnterAndTheTenHighestStay) {
  std::vector<std::string> many;
  for (int i = 1; i <= 10; ++i)
    many.push_back(test_support::Score("P" + std::to_string(i), i * 10));
  // Slot 2 holds zero, negative and never-written records; slot 3 two more
  // positive scores, so twelve compete.
  PutDatabase(
      {many,
       {test_support::Score("Zero", 0), test_support::Score("Minus", -5)},
       {test_support::Score("Big", 1000), test_support::Score("Low", 15)}});
  ASSERT_EQ(RunOutbound(), "");
  // P1 to P10 fill the places with 100 down to 10. Then 1000 enters at the top and pushes 10 out,
  // while 15 is below the remaining lowest, 20, and finds no place.
  EXPECT_EQ(TopScores(),
            (std::vector<int32_t>{1000, 100, 90, 80, 70, 60, 50, 40, 30, 20}));

  // The middle slot is all NULs, so the 7 behind it shows that an empty slot does not end the
  // scan.
  PutDatabase(
      {{test_support::Score("Zero", 0), test_support::Score("Minus", -5)},
       {},
       {test_support::Score("Only", 7)}});
  // The first run removed the flag. Without it this run would also return an empty marker, but
  // leave the first run's top-ten in place.
  host.files.Put("GAME\\TOLM.PLK", "TOLM.PLK  ");
  ASSERT_EQ(RunOutbound(), "");
  EXPECT_EQ(TopScores(), (std::vector<int32_t>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The number one replaces the stored high when its score is equal or greater: 800 against 900
// leaves Old Champ, while 900 against 900 already hands the record to New One.
TEST_F(CoordinatorOutboundTest, AllTimeHighAndRecordEleven) {
  struct Case {
    int32_t number_one;
    int32_t high_score;
    const char* high_player;
  } cases[] = {
      {800, 900, "Old Champ"},  // a lower number one leaves the high alone
      {900, 900, "New One"},    // an equal one takes it over
      {1000, 1000, "New One"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number_one);
    OutboundSite fresh;
    fresh.host.files.Put("TLM-IBBS.GHS",
                         AllTimeHigh{"Old Board", "Old Champ", 900}.ToBytes());
    // The game_data is exactly ten bytes, so that with the 64-byte all-time high it fills the 74
    // bytes of record 11.
    fresh.PutDatabase({{test_support::Score("New One", c.number_one,
                                            "New Board", "FIRSTGAME!"),
                        test_support::Score("Two", 5)}});
    ASSERT_EQ(fresh.RunOutbound(), "");

    std::string stored = fresh.Get("TLM-IBBS.GHS");
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_EQ(core::TrimRight(AllTimeHigh::FromBytes(stored).player_name),
              c.high_player);
    EXPECT_EQ(AllTimeHigh::FromBytes(stored).score, c.high_score);
    // Record 11: the number one's game_data, then the all-time high record.
    std::string eleventh = fresh.TopTenFile().substr(10 * 74, 74);
    // The two parts can belong to different players: in the 800 row the game_data is New One's
    // while the high is still Old Champ's. The high must equal the stored file byte for byte, so
    // the top-ten has to carry the updated value.
    EXPECT_EQ(eleventh, "FIRSTGAME!" + stored);
  }
}

TEST_F(CoordinatorOutboundTest, OwnScoresGoIntoOwnSlotUnderItsNameCutTo25) {
  // The first 25 characters end at "Of The", so " Hub Board" is lost. The index holds the cut name
  // in upper case, while score records keep the configured case.
  config.bbs_name = "The Very Long Name Of The Hub Board";
  // The own slot already holds ten older scores; an export of three
  // replaces the slot whole: the other seven places are empty.
  PutDatabase({{test_support::Score("Member", 50)}});
  std::string old_slot;
  for (int i = 1; i <= 10; ++i)
    old_slot += test_support::Score("Old" + std::to_string(i), i);
  // Appends the own board as index record 2, so its slot owns records (2 - 1) * 10 + 1 = 11 to 20.
  // Put takes whole contents, hence the existing bytes in front.
  host.files.Put(
      "TLM-IBBS.IDX",
      Get("TLM-IBBS.IDX") + core::Fixed("THE VERY LONG NAME OF THE", 25));
  host.files.Put("TLM-IBBS.DAT", Get("TLM-IBBS.DAT") + old_slot);
  // In an export the bbs_name field carries the version text; the run must put the board's name
  // there before the scores reach the database and the top-ten.
  PutExport({test_support::Score("Mine", 400, "TOLM v1.5.0"),
             test_support::Score("Mine2", 300, "TOLM v1.5.0"),
             test_support::Score("Mine3", 200, "TOLM v1.5.0")});
  ASSERT_EQ(RunOutbound(), "");

  EXPECT_EQ(Get("TLM-IBBS.IDX").size(), 50u);  // the slot was found, not added
  std::string database = Get("TLM-IBBS.DAT");
  EXPECT_EQ(test_support::PlayerAt(database, 11), "Mine");
  EXPECT_EQ(test_support::ScoreRecordAt(database, 11).bbs_name,
            "The Very Long Name Of The");
  // Still two slots of ten records, so the three new scores overwrote the old slot in place.
  ASSERT_EQ(database.size(), 20u * 74);
  // Records 11 to 13 took the export. The rest must equal a default ScoreRecord, 70 blanks and a
  // zero score, or Old4 to Old10 would go on competing.
  for (int n = 14; n <= 20; ++n)
    EXPECT_EQ(std::string(core::RecordIn(database, n, kScoreRecordLength)),
              ScoreRecord{}.ToBytes())
        << n;
  // None of the old scores 1 to 10 follows the 50, which shows that the own slot is replaced
  // before the ranking reads it.
  EXPECT_EQ(TopScores(),
            (std::vector<int32_t>{400, 300, 200, 50, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(test_support::ScoreRecordAt(TopTenFile(), 1).bbs_name,
            "The Very Long Name Of The");
  // The scratch file must not outlive a completed run.
  EXPECT_FALSE(Has("TLM-IBBS.TMP"));
}

// Filing and version lookup use different ends of the export: the first ten records fill the slot,
// while the version comes from the very last record, even though that one is not filed.
TEST_F(CoordinatorOutboundTest, ALongerExportFilesTenAndGivesItsLastVersion) {
  // The second address is needed to get a packet, since the co-ordinator sends none to itself.
  PutNodes({"1:234/5", "1:234/6"});
  std::vector<std::string> records;
  for (int i = 1; i <= 12; ++i) {
    records.push_back(
        test_support::Score("Mine" + std::to_string(i), 100 + i,
                            i == 12 ? "TOLM v1.8.3" : "TOLM v1.5.0"));
  }
  PutExport(records);
  ASSERT_EQ(RunOutbound(), "");
  // There was no database, so the run creates one with a single slot. Scores rise from 101 to 112,
  // yet Mine10 is last: records are filed in export order, not by score.
  EXPECT_EQ(Get("TLM-IBBS.DAT").size(), 10u * 74);
  EXPECT_EQ(test_support::PlayerAt(Get("TLM-IBBS.DAT"), 10), "Mine10");
  const std::vector<std::string> sent = Names("DATA");
  ASSERT_EQ(sent.size(), 1u);
  const std::string packet = Get("DATA\\" + sent[0]);
  // Record 12 is the sender's status. Only the twelfth export record says 1.8.3, so 1.5.0 here
  // would mean that the version was taken from a filed record.
  EXPECT_EQ(
      StatusRecord::FromBytes(core::RecordIn(packet, 12, kScoreRecordLength))
          .door_version,
      (std::array<int16_t, 3>{1, 8, 3}));
}

// Each other address shares a part with 1:234/5: the net, the node number, or both with another
// zone. A comparison of less than the full address would leave one of them without a packet.
TEST_F(CoordinatorOutboundTest, SkipsOnlyTheCoordinatorsOwnFullAddress) {
  PutNodes({"1:234/5", "1:234/6", "1:567/5", "2:234/5"});
  // The counter is little-endian 5, so the packets get 6, 7 and 8. The length is given because a
  // plain literal would end at the NUL byte.
  host.files.Put("PACKET.CTL", std::string("\x05\x00", 2));
  PutDatabase({{test_support::Score("Member", 50)}});
  ASSERT_EQ(RunOutbound(), "");

  // Three packets, each with its own sequence number.
  EXPECT_EQ(core::GetInt16(Get("PACKET.CTL"), 0), 8);
  std::vector<std::string> expected;
  int sequence = 6;
  for (const char* address : {"1:234/6", "1:567/5", "2:234/5"}) {
    // PacketName takes the node id as a six-character field and the sequence as three digits; the
    // "00" prefix works because 6 to 8 have one digit.
    expected.push_back(PacketName(core::Fixed(core::DeriveNodeId(address), 6),
                                  "00" + std::to_string(sequence++)));
  }
  // Names are compared in name order, while the list was built in sending order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names("DATA"), expected);
  EXPECT_EQ(Names("MAIL").size(), 3u);
  for (const std::string& name : expected) {
    std::string packet = Get("DATA\\" + name);
    // Twelve records of 74 bytes. The first eleven are the co-ordinator's own top-ten file
    // unchanged, so every node shows the same standings.
    ASSERT_EQ(packet.size(), 888u);
    EXPECT_EQ(packet.substr(0, 814), TopTenFile());
  }
  for (const char* address : {"1:234/6", "1:567/5", "2:234/5"}) {
    EXPECT_NE(Log().find(std::string(" for ") + address + "\r\n"),
              std::string::npos)
        << address;
  }
  // The line break in the search text keeps a longer address such as 1:234/56 from counting as a
  // match.
  EXPECT_EQ(Log().find(" for 1:234/5\r\n"), std::string::npos);
}

// The free message number comes from DIRLIST itself: above every message
// in the folder and above the high-water mark the mail program keeps in
// 1.MSG.
TEST_F(CoordinatorOutboundTest, MessagesAreNumberedAboveTheHighWaterMark) {
  PutNodes({"1:234/5", "1:234/6"});
  PutDatabase({{test_support::Score("Member", 50)}});
  // The mark of 40, a 16-bit number at offset 184, is above the highest file number, 7. The one
  // message must therefore become 41; counting files alone would give 8.
  std::string high_water(190, '\0');
  core::PutInt16(high_water, 184, 40);
  host.files.Put("MAIL\\1.MSG", high_water);
  host.files.Put("MAIL\\7.MSG", std::string(190, '\0'));
  ASSERT_EQ(RunOutbound(), "");
  // The list is in text order, which puts 41.MSG before 7.MSG.
  EXPECT_EQ(Names("MAIL"),
            (std::vector<std::string>{"1.MSG", "41.MSG", "7.MSG"}));
}

// Every message is named by a positive 32-bit number. A name numbered past
// 32 bits was never given out and is passed over; when the numbers run out
// before the last member, not one packet or message is written and the
// flag stays for a run after the sysop has cleared the folder.
TEST_F(CoordinatorOutboundTest, MessagesAreNumberedWithin32Bits) {
  // Two messages are needed, for nodes 6 and 7. From 2147483646 only 2147483647 is left, so the
  // second number fails; from 2147483647 even the first does, which shows a different marker.
  // 99999999999 is above the range and ignored, so numbering begins at 2.
  struct Case {
    const char* name;
    const char* in_folder;
    const char* marker;
    std::vector<std::string> folder_after;
  } cases[] = {
      {"a name past 32 bits",
       "99999999999.MSG",
       "",
       {"2.MSG", "3.MSG", "99999999999.MSG"}},
      {"room for one message of two",
       "2147483646.MSG",
       "ERROR:022",
       {"2147483646.MSG"}},
      {"no number left", "2147483647.MSG", "ERROR:032", {"2147483647.MSG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutboundSite fresh;
    fresh.PutNodes({"1:234/5", "1:234/6", "1:234/7"});
    fresh.PutDatabase({{test_support::Score("Member", 50)}});
    fresh.host.files.Put(std::string("MAIL\\") + c.in_folder, "old");
    EXPECT_EQ(fresh.RunOutbound(), c.marker);
    EXPECT_EQ(fresh.Names("MAIL"), c.folder_after);
    // A non-empty marker means the row expects failure: then no packet exists and the flag stays.
    // On success both are the other way round.
    EXPECT_EQ(fresh.Names("DATA").empty(), *c.marker != '\0');
    EXPECT_EQ(fresh.Has("GAME\\TOLM.PLK"), *c.marker != '\0');
  }
}

TEST_F(CoordinatorOutboundTest,
       AloneInTheNodeListRefreshesOwnTopTenAndClearsTheFlag) {
  // The old content is 74 bytes longer than a top-ten file, so the size check below would catch
  // leftovers behind the new records.
  host.files.Put("GAME\\TOP-IBBS.DAT",
                 std::string(888, 'x'));  // an old, longer file
  PutDatabase({{test_support::Score("Member", 50)}});
  ASSERT_EQ(RunOutbound(), "");
  EXPECT_TRUE(Names("DATA").empty());
  EXPECT_TRUE(Names("MAIL").empty());
  ASSERT_EQ(TopTenFile().size(), 814u);
  EXPECT_EQ(test_support::PlayerAt(TopTenFile(), 1), "Member");
  EXPECT_FALSE(Has("GAME\\TOLM.PLK"));
  EXPECT_FALSE(Has("TLM-IBBS.TMP"));
  // Clearing the flag is what marks the work as done; the export itself stays.
  EXPECT_TRUE(Has("GAME\\TOLM.IBT"));
  EXPECT_NE(Log().find("Starting TLM-IBBS in CO-ORDINATOR OUTBOUND Mode\r\n"),
            std::string::npos);
}

// The flag is looked at first. If it is missing or too short, the export is left alone; if it is
// valid but the export is too short, the export is removed and the flag waits for the next one. In
// both cases the run succeeds without ranking or writing.
TEST_F(CoordinatorOutboundTest, NothingToSendWithoutFlagOrExport) {
  struct Case {
    const char* name;
    const char* flag;  // nullptr: missing
    const char* export_bytes;
    bool flag_after;
  } cases[] = {
      {"no flag", nullptr, "", false},
      {"one-byte flag", "T", "", false},
      {"empty export", "TOLM.PLK  ", "", true},
      {"one-byte export", "TOLM.PLK  ", "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutboundSite fresh;
    fresh.host.files.Remove("GAME\\TOLM.PLK");
    if (c.flag) fresh.host.files.Put("GAME\\TOLM.PLK", c.flag);
    // The row without a flag keeps the constructor's one-record export, which shows that a usable
    // export alone does not start a run.
    if (c.flag) fresh.host.files.Put("GAME\\TOLM.IBT", c.export_bytes);
    ASSERT_EQ(fresh.RunOutbound(), "");
    EXPECT_EQ(fresh.Has("GAME\\TOLM.PLK"), c.flag_after);
    EXPECT_EQ(fresh.Has("GAME\\TOLM.IBT"),
              !c.flag_after);  // an empty export is removed
    EXPECT_FALSE(fresh.Has("TLM-IBBS.DAT"));
    EXPECT_FALSE(fresh.Has("GAME\\TOP-IBBS.DAT"));
    EXPECT_TRUE(fresh.host.runner.runs().empty());
  }
}

// A failing operation shows the marker of its step, and the send flag stays
// so the next run repeats the whole flow.
TEST_F(CoordinatorOutboundTest, StageMarkerOfTheFailingStep) {
  // Three addresses give two packets, which the rows with occurrence 2 need. This first run
  // succeeds and records its operations, so that later runs can fail at a chosen one.
  PutNodes({"1:234/5", "1:234/6", "1:234/7"});
  PutDatabase({{test_support::Score("Member", 50)}});
  host.seam.KeepTrace();
  ASSERT_EQ(RunOutbound(), "");
  const std::vector<std::string> trace = host.seam.trace();

  struct Case {
    std::string operation;  // the first operation of the trace that begins so
    int occurrence;
    const char* marker;
  } cases[] = {
      {"open GAME\\TOLM.PLK", 1, "ERROR:015"},
      {"open GAME\\TOLM.IBT", 1, "ERROR:015"},
      {"open TLM-IBBS.IDX", 1, "ERROR:018"},
      {"write TLM-IBBS.DAT", 1, "ERROR:020"},
      {"read TLM-IBBS.DAT", 1, "ERROR:021"},
      {"write TLM-IBBS.GHS", 1, "ERROR:026"},
      {"open TLM-NODE.DAT", 1, "ERROR:022"},
      {"write PACKET.CTL", 2,
       "ERROR:022"},                    // the second node's sequence number
      {"open DATA\\", 2, "ERROR:028"},  // the second node's packet
      {"write GAME\\TOP-IBBS.TMP", 1, "ERROR:025"},
      {"rename GAME\\TOP-IBBS.TMP", 1, "ERROR:025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Becomes the 1-based number of the wanted operation, since the loop steps once more after the
    // match: a match at trace[4] leaves k at 5.
    long k = 0;
    for (int seen = 0;
         k < static_cast<long>(trace.size()) && seen < c.occurrence; ++k) {
      if (trace[k].rfind(c.operation, 0) == 0) ++seen;
    }
    // If the operation is not in the trace, k stops at the trace's end and the failure would hit
    // an unrelated step.
    ASSERT_TRUE(k > 0 && trace[k - 1].rfind(c.operation, 0) == 0);
    // Nodes and database must equal those of the traced run, or k would number a different
    // operation.
    OutboundSite fresh;
    fresh.PutNodes({"1:234/5", "1:234/6", "1:234/7"});
    fresh.PutDatabase({{test_support::Score("Member", 50)}});
    fresh.host.seam.FailAt(k);
    EXPECT_EQ(fresh.RunOutbound(), c.marker);
    EXPECT_TRUE(fresh.Has("GAME\\TOLM.PLK"));
  }
}

// A standings viewer ranks as -IBBSOUT does, without writing: the stored
// all-time high stays as it is even when the number one beats it.
TEST_F(CoordinatorOutboundTest, ReadStandingsRanksAsTheRunDoesAndOnlyReads) {
  {
    // With no database and no stored high, the result is zero scores and a blank high, and reading
    // must not create either file.
    OutboundSite empty;
    const Standings standings = ReadStandings(empty.host.files);
    EXPECT_EQ(standings.top_ten.at(1).score, 0);
    EXPECT_EQ(standings.all_time_high.ToBytes(),
              (AllTimeHigh{"", "", 0}.ToBytes()));
    EXPECT_FALSE(empty.Has("TLM-IBBS.DAT"));
    EXPECT_FALSE(empty.Has("TLM-IBBS.GHS"));
  }
  host.files.Put("TLM-IBBS.GHS",
                 AllTimeHigh{"Old Board", "Old Champ", 900}.ToBytes());
  PutDatabase({{test_support::Score("New One", 950, "New Board"),
                test_support::Score("Two", 5)},
               {test_support::Score("Three", 70)}});
  const std::string database = Get("TLM-IBBS.DAT");
  const Standings before = ReadStandings(host.files);
  EXPECT_EQ(Get("TLM-IBBS.DAT"), database);
  EXPECT_EQ(AllTimeHigh::FromBytes(Get("TLM-IBBS.GHS")).score, 900);
  // The result already counts the new 950 while the file still says 900; storing it is left to the
  // run.
  EXPECT_EQ(before.all_time_high.score, 950);

  ASSERT_EQ(RunOutbound(), "");
  const Standings after = ReadStandings(host.files);
  // The first 740 bytes are the ten places; record 11 is not part of TopTen's records.
  EXPECT_EQ(after.top_ten.ToRecords(), TopTenFile().substr(0, 740));
  EXPECT_EQ(after.all_time_high.ToBytes(), Get("TLM-IBBS.GHS"));
  // Holds although the run filed the own slot in between, because its only score is 0 and cannot
  // rank.
  EXPECT_EQ(before.top_ten.ToRecords(), after.top_ten.ToRecords());
}

// Trailing blanks in a name make no difference once it is padded to its field, and an empty place
// is 70 blanks with a zero score, not 74 NULs.
TEST(TopTenTest, EntryRecordsAreBlankPaddedAndClearedEntriesBlank) {
  TopTen top_ten;
  top_ten.Insert(TopTenEntry::FromScoreRecord(
      test_support::Score("Ann   ", 42, "Board", "0123456789")));
  std::string records = top_ten.ToRecords();
  ASSERT_EQ(records.size(), 740u);
  EXPECT_EQ(records.substr(0, 74),
            test_support::Score("Ann", 42, "Board", "0123456789"));
  EXPECT_EQ(records.substr(74, 74),
            std::string(70, ' ') + std::string(4, '\0'));
}

}  // namespace
}  // namespace exchange
