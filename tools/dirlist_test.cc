/*
 * Tests DirlistMain on real files. The fixture makes a module folder and a directory to look into,
 * and makes the module folder current, because the answer files land in the current directory. A
 * test puts files with chosen times or numbers, runs one mode and compares the answer file or the
 * collected error text.
 */
#include "dirlist.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/text.h"
#include "test_support/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

// DIRLIST in a real temp directory: it runs in `cwd`, looks into `dir`.
class DirlistTest : public ::testing::Test {
 protected:
  DirlistTest() : cwd(temp.path() + "/module"), dir(temp.path() + "/Inbound") {
    fs::create_directory(cwd);
    fs::create_directory(dir);
    old_cwd = fs::current_path();
    fs::current_path(cwd);
  }
  // This body runs before temp is destroyed, so the process has left the module folder by the time
  // the temp tree goes.
  ~DirlistTest() override { fs::current_path(old_cwd); }

  // A file in dir, modified at the given second.
  void Put(const std::string& name, long modified,
           const std::string& bytes = "x") {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    // The nanoseconds are zero, so two files given the same second tie exactly and only the name
    // can order them.
    struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  int Dirlist(const std::vector<std::string>& args) {
    // DirlistMain adds to the string, so it is emptied to hold the last call's messages alone.
    errors.clear();
    return DirlistMain(args, errors);
  }
  // A file that does not exist reads as an empty string.
  std::string Answer(const std::string& name) const {
    std::ifstream in(cwd + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  int32_t FreeNumber() const {
    return core::GetInt32(Answer("SCANOUT.DAT"), 0);
  }

  // Declared before cwd and dir: members are initialised in declaration order, and both paths are
  // built from it.
  test_support::ScopedTempDir temp;
  std::string cwd;
  std::string dir;
  fs::path old_cwd;
  std::string errors;
};

TEST_F(DirlistTest, InListsTheRegularPrefixFilesOldestFirst) {
  Put("TM767844.001", 300);
  Put("tm767844.999", 100);  // sent before the sequence wrapped
  Put("Tm111111.005", 200);
  Put("TM222222.002", 200);  // same second: by name
  Put("README.TXT", 50);
  Put("XTM.001", 50);
  fs::create_directory(dir + "/TMP");
  // The configuration holds the directory upper-cased, in DOS form.
  ASSERT_EQ(Dirlist({"IN", "C:" + core::Upper(dir), "tm"}), 0) << errors;
  // The times run 100, 200, 200, 300, and the tie goes to TM111111. README.TXT and XTM.001 lack
  // the prefix, and TMP has it but is a directory.
  EXPECT_EQ(Answer("SCANIN.DAT"),
            "TM767844.999\r\nTM111111.005\r\nTM222222.002\r\nTM767844.001\r\n");
}

TEST_F(DirlistTest, InReplacesAnOlderLongerListing) {
  // The new listing has 14 bytes; without truncation, 86 of the old ones would follow it.
  std::ofstream(cwd + "/SCANIN.DAT") << std::string(100, 'o');
  Put("TM000001.001", 10);
  ASSERT_EQ(Dirlist({"IN", dir, "TM"}), 0);
  EXPECT_EQ(Answer("SCANIN.DAT"), "TM000001.001\r\n");
}

TEST_F(DirlistTest, OutGivesANumberAboveEveryMessage) {
  struct Row {
    const char* name;
    std::vector<std::string> messages;
    int32_t expected;
  };
  // The first two rows expect 2, so number 1 is not given out even when free. In the third, 17 is
  // the highest, as 18.tmp and x19.msg are no messages. 2147483648 is one past the 32-bit range,
  // so 5 still decides.
  const Row rows[] = {
      {"empty directory", {}, 2},
      {"only number 0", {"0.msg"}, 2},
      {"highest plus one, any case",
       {"2.msg", "17.MSG", "9.Msg", "18.tmp", "x19.msg"},
       18},
      {"numbers past 32 bits passed over",
       {"5.msg", "99999999999.msg", "2147483648.MSG"},
       6},
      {"the largest 32-bit number still free", {"2147483646.msg"}, 2147483647},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Messages left from the row before would raise this row's number.
    fs::remove_all(dir);
    fs::create_directory(dir);
    for (const std::string& name : row.messages) Put(name, 1);
    ASSERT_EQ(Dirlist({"OUT", dir, "TM"}), 0);
    EXPECT_EQ(FreeNumber(), row.expected);
  }
}

TEST_F(DirlistTest, OutStaysAboveTheHighWaterMarkOf1Msg) {
  std::string high_water(190, '\0');
  // The mark is 16 bits wide at offset 184. Here 40 beats the highest file, 7, and gives 41.
  core::PutInt16(high_water, 184, 40);
  Put("1.msg", 1, high_water);
  Put("7.msg", 1);
  ASSERT_EQ(Dirlist({"OUT", dir, "TM"}), 0);
  EXPECT_EQ(FreeNumber(), 41);
  // A mark below the highest message changes nothing.
  Put("50.msg", 1);
  ASSERT_EQ(Dirlist({"OUT", dir, "TM"}), 0);
  EXPECT_EQ(FreeNumber(), 51);
}

TEST_F(DirlistTest, OutFailsWhenNoNumberIsLeft) {
  Put("2147483647.MSG", 1);
  // A stale answer is planted to prove that a failed run removes it, so that an old number cannot
  // be taken for a new one.
  std::ofstream(cwd + "/SCANOUT.DAT") << "abcd";
  EXPECT_NE(Dirlist({"OUT", dir, "TM"}), 0);
  EXPECT_NE(errors.find(dir), std::string::npos) << errors;
  EXPECT_NE(errors.find("2147483647.MSG"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(cwd + "/SCANOUT.DAT"));
}

TEST_F(DirlistTest, AMissingDirectoryFailsWithoutAnAnswer) {
  for (const char* mode : {"IN", "OUT"}) {
    SCOPED_TRACE(mode);
    // Both answers are planted in each round, but only the one belonging to the mode has to be
    // gone.
    std::ofstream(cwd + "/SCANIN.DAT") << "TM000001.001\r\n";
    std::ofstream(cwd + "/SCANOUT.DAT") << "abcd";
    EXPECT_NE(Dirlist({mode, dir + "/missing", "TM"}), 0);
    EXPECT_NE(errors.find("missing"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(
        cwd + (std::string(mode) == "IN" ? "/SCANIN.DAT" : "/SCANOUT.DAT")));
  }
  EXPECT_NE(Dirlist({"SIDEWAYS", dir, "TM"}), 0);
  EXPECT_NE(Dirlist({"IN", dir}), 0);
}

}  // namespace
