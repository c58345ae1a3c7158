/*
 * Checks the conversion of the game's data files at two levels: the record functions are compared
 * byte for byte with hand-built strings, and whole runs are judged by the files they leave in
 * memory. Old records come from builders that write the old layout, so a run's input is known down
 * to each offset. A refused or stopped run is then examined through the step its Progress recorded
 * and through the files left behind. Because a later run decides what to do from the files it
 * finds, several tests pin down exactly those leftover states.
 */
#include "upgrade/game_upgrade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/fields.h"
#include "core/text.h"
#include "test_support/test_platform.h"

namespace upgrade {
namespace {

// An old 59-byte user record with every field set.
std::string OldUser(std::string_view name, std::string_view code, int32_t a,
                    int32_t b, int32_t c, int16_t d) {
  // The fields adjoin without gaps and the last ends at 57 + 2 = 59, the old record length.
  std::string record(kOldUserLength, '\0');
  core::SetField(record, 0, 35, name);
  core::SetField(record, 35, 10, code);
  core::PutInt32(record, 45, a);
  core::PutInt32(record, 49, b);
  core::PutInt32(record, 53, c);
  core::PutInt16(record, 57, d);
  return record;
}

// An old 88-byte global record with every field set.
std::string OldGlobal() {
  std::string record(kOldGlobalLength, '\0');
  core::SetField(record, 0, 10, "03-05-2004");
  core::PutInt32(record, 10, 123456);
  core::SetField(record, 14, 35, "Sysop Name");
  core::SetField(record, 49, 35, "The BBS");
  core::PutInt32(record, 84, -2);
  return record;
}

// Runs the conversion on the host's files.
void Convert(test_support::TestPlatform& host, Progress& progress) {
  // The generator is built on the host's clock, so a test that wants another draw sets that clock
  // before calling this.
  core::Random random(host.clock);
  UpgradeGameData(host.files, host.console, random, progress);
}

// Copies the bytes out from behind the map's pointers, so a snapshot taken before a run stays as
// it was while the files change. Comparing two snapshots also catches files added, removed or
// renamed.
std::map<std::string, std::string> Contents(
    const test_support::MemoryFiles& files) {
  std::map<std::string, std::string> contents;
  for (const auto& [key, bytes] : files.all()) contents[key] = *bytes;
  return contents;
}

// GoogleTest builds a new fixture for each test, so files and progress start fresh. They last for
// the whole test, though: tests that loop over rows make a local host for each row, and tests that
// run twice reset progress_ in between.
class GameUpgradeTest : public ::testing::Test {
 protected:
  // Runs the conversion; true when it completed.
  bool Run() {
    try {
      Convert(host_, progress_);
    } catch (const core::Failure&) {
      // Only core::Failure counts as a run that stopped; another exception type escapes and fails
      // the test. progress_ keeps the step that failed for the caller to check.
      return false;
    }
    return true;
  }
  std::string Get(const std::string& name) { return host_.files.Get(name); }
  bool Has(const std::string& name) { return host_.files.Has(name); }
  void Put(const std::string& name, const std::string& bytes) {
    host_.files.Put(name, bytes);
  }

  test_support::TestPlatform host_;
  Progress progress_;
};

// The inputs make mistakes visible: the name fills all 35 bytes, so the cut falls after "Z123";
// 0x01020304 has four different bytes, which shows their order; and -300 is 0xFED4, stored as D4
// FE.
TEST(GameRecordTest, UserRecordBytes) {
  const std::string old = OldUser("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789",
                                  "0123456789", 0x01020304, -1, 7, -300);
  std::string expected;
  expected += "ABCDEFGHIJKLMNOPQRSTUVWXYZ123";     // 0: name, first 29 bytes
  expected += "Y";                                 // 29
  expected += "N";                                 // 30
  expected += std::string(4, '\0');                // 31: zero
  expected += "0123456789";                        // 35: text, copied
  expected += std::string("\x04\x03\x02\x01", 4);  // 45: 0x01020304
  expected += std::string("\xFF\xFF\xFF\xFF", 4);  // 49: -1
  // The explicit length is needed because the literal holds NULs; without it the string would end
  // after the first byte.
  expected += std::string("\x07\x00\x00\x00", 4);  // 53: 7
  expected += std::string("\xD4\xFE", 2);          // 57: -300
  expected += std::string(26, '\0');               // 59: zero
  expected += "N";                                 // 85
  expected += std::string(2, '\0');                // 86: never set
  // Proves that the expected widths add up to a whole record before the contents are compared.
  ASSERT_EQ(expected.size(), kUserLength);
  EXPECT_EQ(ConvertUserRecord(old), expected);
}

// The rows are a name that just fits, one that is padded, and one of 35 characters that loses its
// last six.
TEST(GameRecordTest, UserNameKeepsItsFirst29Bytes) {
  const struct {
    std::string name;
    std::string kept;
  } rows[] = {
      {"Twenty-nine characters long!!", "Twenty-nine characters long!!"},
      {"Short", core::Fixed("Short", 29)},
      {"A name of thirty-five characters!!!", "A name of thirty-five charact"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string record = ConvertUserRecord(OldUser(row.name, "", 0, 0, 0, 0));
    EXPECT_EQ(record.substr(0, 29), row.kept);
    EXPECT_EQ(record.substr(29, 2), "YN");
  }
}

// 0xAA is neither a letter used here nor zero, so an old byte that leaked into a new field would
// show. Old bytes 29 to 34, the end of the old name, are the ones that must give way.
TEST(GameRecordTest, FixedFieldsWhateverTheOldRecordHeld) {
  std::string record = ConvertUserRecord(std::string(kOldUserLength, '\xAA'));
  EXPECT_EQ(record.substr(29, 6), std::string("YN\0\0\0\0", 6));
  EXPECT_EQ(record.substr(35, 24), std::string(24, '\xAA'));
  EXPECT_EQ(record.substr(59),
            std::string(26, '\0') + "N" + std::string(2, '\0'));
}

// The number is passed in rather than drawn, so all 92 bytes can be compared. 50000 is 0xC350,
// stored as 50 C3 00 00.
TEST(GameRecordTest, GlobalRecordBytes) {
  std::string expected;
  expected += "03-05-2004";                        // 0: text
  expected += std::string("\x40\xE2\x01\x00", 4);  // 10: 123456
  expected += core::Fixed("Sysop Name", 35);       // 14: text
  expected += core::Fixed("The BBS", 35);          // 49: text
  expected += std::string("\xFE\xFF\xFF\xFF", 4);  // 84: -2
  expected += std::string("\x50\xC3\x00\x00", 4);  // 88: 50000, new
  ASSERT_EQ(expected.size(), kGlobalLength);
  EXPECT_EQ(ConvertGlobalRecord(OldGlobal(), 50000), expected);
}

// The rows cover both ends of the range. 0.25 x 50000 is 12500, plus 1 gives 12501; the largest
// double below 1 still gives a product under 50000, so floor yields 49999 and the result stays at
// 50000.
TEST(GameRecordTest, GlobalNumberFromTheDraw) {
  const struct {
    double r;
    int32_t number;
  } rows[] = {
      {0.0, 1},
      {0.25, 12501},
      {0.99999, 50000},  // 49999.5 rounds down
      {std::nextafter(1.0, 0.0), 50000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.r);
    EXPECT_EQ(GlobalNumber(row.r), row.number);
  }
}

TEST_F(GameUpgradeTest, ConvertsBothFilesAndKeepsTheOldOnes) {
  const std::string user1 = OldUser("First Player", "ABC", 1, 2, 3, 4);
  const std::string user2 = OldUser("Second Player", "DEF", 5, 6, 7, 8);
  // A trailing part of a record is no record and is lost.
  const std::string users = user1 + user2 + std::string(12, 'x');
  ASSERT_EQ(users.size(), 130u);
  Put("TOLM.GBL", OldGlobal());
  Put("TOLM.DAT", users);

  ASSERT_TRUE(Run());
  const std::string global = Get("TOLM.GBL");
  ASSERT_EQ(global.size(), kGlobalLength);
  // The number is drawn during the run, so it is read back and fed to ConvertGlobalRecord below to
  // check the rest of the record.
  const int32_t number = core::GetInt32(global, 88);
  EXPECT_GE(number, 1);
  EXPECT_LE(number, 50000);
  EXPECT_EQ(global, ConvertGlobalRecord(OldGlobal(), number));
  EXPECT_EQ(Get("TOLM.DAT"),
            ConvertUserRecord(user1) + ConvertUserRecord(user2));
  EXPECT_EQ(Get("TOLMGBL.OLD"), OldGlobal());
  // The backup is the renamed old file, so it still has the 12 tail bytes that the conversion
  // dropped.
  EXPECT_EQ(Get("TOLMDAT.OLD"), users);
  EXPECT_FALSE(Has("TOLM.NEW"));
}

TEST_F(GameUpgradeTest, NumberAlwaysInRange) {
  for (int second : {0, 1, 59}) {
    for (int hour : {0, 12, 23}) {
      // The trace packs both values into one number: 1259 is hour 12, second 59.
      SCOPED_TRACE(hour * 100 + second);
      test_support::TestPlatform host;
      host.clock.Set({2004, 3, 5, hour, 30, second, 0.5});
      host.files.Put("TOLM.GBL", OldGlobal());
      Progress progress;
      Convert(host, progress);
      const int32_t number = core::GetInt32(host.files.Get("TOLM.GBL"), 88);
      EXPECT_GE(number, 1);
      EXPECT_LE(number, 50000);
    }
  }
}

TEST_F(GameUpgradeTest, StaleScratchFileDoesNotLeakIntoTheResult) {
  Put("TOLM.GBL", OldGlobal());
  Put("TOLM.DAT", OldUser("Only", "", 0, 0, 0, 0));
  // At 500 bytes this is longer than either converted file, so stale bytes would show in the
  // sizes. With TOLM.GBL present it is not taken for an interrupted rename.
  Put("TOLM.NEW", std::string(500, 'Z'));
  ASSERT_TRUE(Run());
  EXPECT_EQ(Get("TOLM.GBL").size(), kGlobalLength);
  EXPECT_EQ(Get("TOLM.DAT"),
            ConvertUserRecord(OldUser("Only", "", 0, 0, 0, 0)));
}

TEST_F(GameUpgradeTest, EmptyOrMissingUserFileGivesAnEmptyOne) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "missing" : "0 bytes");
    test_support::TestPlatform host;
    host.files.Put("TOLM.GBL", OldGlobal());
    if (!missing) host.files.Put("TOLM.DAT", "");
    Progress progress;
    Convert(host, progress);
    EXPECT_TRUE(host.files.Has("TOLM.DAT"));
    EXPECT_EQ(host.files.Get("TOLM.DAT"), "");
    // A backup is expected even when there was no TOLM.DAT, since a later run recognises the
    // finished conversion by that name.
    EXPECT_TRUE(host.files.Has("TOLMDAT.OLD"));
    EXPECT_EQ(host.files.Get("TOLMDAT.OLD"), "");
  }
}

TEST_F(GameUpgradeTest, ConvertsEveryLengthOfTheOldLayouts) {
  const struct {
    size_t global;
    size_t users;
  } rows[] = {
      {88, 59},   {88, 130},  // two records and a tail
      {88, 5192},  // 88 x 59: whole records of both lengths, taken as old
      {50, 0},     // a short global record reads NULs past the end
      {100, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.global) + " " + std::to_string(row.users));
    test_support::TestPlatform host;
    host.files.Put("TOLM.GBL", std::string(row.global, 'g'));
    host.files.Put("TOLM.DAT", std::string(row.users, 'u'));
    Progress progress;
    Convert(host, progress);
    EXPECT_EQ(host.files.Get("TOLM.GBL").size(), kGlobalLength);
    // Integer division drops the tail: 130 / 59 is 2, so 176 bytes. 5192 bytes are 88 old records
    // and become 7744.
    EXPECT_EQ(host.files.Get("TOLM.DAT").size(),
              row.users / kOldUserLength * kUserLength);
  }
}

TEST_F(GameUpgradeTest, RefusesWithNothingChanged) {
  // One byte is below core::kPresentLength and so counts as empty. The user rows pass the global
  // check, then fail because 88 and 176 are multiples of 88 but not of 59.
  const struct {
    const char* name;
    bool global_missing;
    size_t global;
    size_t users;
    const char* step;
  } rows[] = {
      {"no TOLM.GBL", true, 0, 59, "check TOLM.GBL"},
      {"empty TOLM.GBL", false, 1, 59, "check TOLM.GBL"},
      {"converted TOLM.GBL", false, 92, 59, "check TOLM.GBL"},
      {"one converted user", false, 88, 88, "check TOLM.DAT"},
      {"two converted users", false, 88, 176, "check TOLM.DAT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TestPlatform host;
    if (!row.global_missing)
      host.files.Put("TOLM.GBL", std::string(row.global, 'g'));
    host.files.Put("TOLM.DAT", std::string(row.users, 'u'));
    // The leftover must survive a refusal too, as it is removed only once a conversion starts.
    host.files.Put("TOLM.NEW", "left over");
    const auto before = Contents(host.files);
    Progress progress;
    EXPECT_THROW(Convert(host, progress), core::Failure);
    EXPECT_EQ(progress.step(), row.step);
    EXPECT_FALSE(progress.changes_follow());
    EXPECT_EQ(Contents(host.files), before);
  }
}

TEST_F(GameUpgradeTest, TakenGlobalBackupStopsBeforeAnyRename) {
  Put("TOLM.GBL", OldGlobal());
  Put("TOLM.DAT", OldUser("Player", "", 1, 2, 3, 4));
  Put("TOLMGBL.OLD", "earlier");
  EXPECT_FALSE(Run());
  EXPECT_EQ(progress_.step(), "rename TOLM.GBL to TOLMGBL.OLD");
  EXPECT_EQ(Get("TOLM.GBL"), OldGlobal());
  EXPECT_EQ(Get("TOLMGBL.OLD"), "earlier");
  // Only the first 88 bytes can be compared with the old record; the last four hold the drawn
  // number.
  EXPECT_EQ(Get("TOLM.NEW").substr(0, kOldGlobalLength), OldGlobal());
  EXPECT_EQ(Get("TOLM.NEW").size(), kGlobalLength);
  EXPECT_EQ(Get("TOLM.DAT"), OldUser("Player", "", 1, 2, 3, 4));
  EXPECT_FALSE(Has("TOLMDAT.OLD"));
}

TEST_F(GameUpgradeTest, TakenUserBackupLeavesTheGlobalFileConverted) {
  const std::string user = OldUser("Player", "", 1, 2, 3, 4);
  Put("TOLM.GBL", OldGlobal());
  Put("TOLM.DAT", user);
  Put("TOLMDAT.OLD", "earlier");
  EXPECT_FALSE(Run());
  EXPECT_EQ(progress_.step(), "rename TOLM.DAT to TOLMDAT.OLD");
  EXPECT_EQ(Get("TOLM.GBL").size(), kGlobalLength);
  EXPECT_EQ(Get("TOLMGBL.OLD"), OldGlobal());
  EXPECT_EQ(Get("TOLM.DAT"), user);
  EXPECT_EQ(Get("TOLMDAT.OLD"), "earlier");
  // The new records were complete before the rename failed, but TOLM.DAT still holds the old ones,
  // so a later run converts from it again.
  EXPECT_EQ(Get("TOLM.NEW"), ConvertUserRecord(user));
}

// Stopping part way through is covered operation by operation in
// tools/step_sweep_test.cc; these are the states a sysop meets afterwards.
TEST_F(GameUpgradeTest, RunAgainOnceTheTakenUserBackupIsGone) {
  const std::string user = OldUser("Player", "", 1, 2, 3, 4);
  Put("TOLM.GBL", OldGlobal());
  Put("TOLM.DAT", user);
  Put("TOLMDAT.OLD", "earlier");
  EXPECT_FALSE(Run());
  // Kept to show that the second run leaves the global file alone: 92 bytes beside a backup count
  // as done, so no new number is drawn.
  const std::string global = Get("TOLM.GBL");
  host_.files.Remove("TOLMDAT.OLD");
  progress_ = Progress();
  ASSERT_TRUE(Run()) << progress_.step();
  EXPECT_EQ(Get("TOLM.GBL"), global);
  EXPECT_EQ(Get("TOLMGBL.OLD"), OldGlobal());
  EXPECT_EQ(Get("TOLM.DAT"), ConvertUserRecord(user));
  EXPECT_EQ(Get("TOLMDAT.OLD"), user);
  EXPECT_FALSE(Has("TOLM.NEW"));
}

// An empty TOLM.DAT has no length that could mark it as converted. The refusal rests on
// TOLMDAT.OLD being there and TOLM.NEW being gone.
TEST_F(GameUpgradeTest, SecondRunAfterACompletedOneChangesNothing) {
  Put("TOLM.GBL", OldGlobal());
  Put("TOLM.DAT", "");  // no user yet: the converted file is empty as well
  ASSERT_TRUE(Run());
  const auto before = Contents(host_.files);
  // Without the reset, the first run's mark that changes follow would still be set when it is
  // checked below.
  progress_ = Progress();
  EXPECT_FALSE(Run());
  EXPECT_EQ(progress_.step(), "check TOLM.DAT");
  EXPECT_FALSE(progress_.changes_follow());
  EXPECT_EQ(Contents(host_.files), before);
}

}  // namespace
}  // namespace upgrade
