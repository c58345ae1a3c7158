/*
 * Checks that the in-memory disk behaves like a real one in path matching, refusals, full-disk
 * writes, publishing and file ages. Tests set up and inspect contents with Put, Get and Has, which
 * bypass the seam, and run the operations under test through the seam, which counts them and can
 * make them fail. Two of the tests therefore depend on the exact number of operations made.
 */
#include "test_support/memory_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/failure.h"

namespace test_support {
namespace {

class MemoryFilesTest : public testing::Test {
 protected:
  std::string Read(const std::string& path) {
    auto file = files_.OpenExisting(path);
    return file->ReadAt(0, static_cast<size_t>(file->Length()));
  }

  // files_ is built from seam_, so seam_ must be declared first. Each test gets a new fixture, and
  // so an empty disk with its clock at 0.
  platform::Seam seam_;
  MemoryFiles files_{seam_};
};

TEST_F(MemoryFilesTest, PathsMatchInAnyCaseAndEitherSlash) {
  files_.Put("C:\\TOLM\\Node.Dat", "node");
  EXPECT_EQ(Read("/tolm/NODE.DAT"), "node");
  EXPECT_EQ(Read("\\Tolm\\node.dat"), "node");
  EXPECT_TRUE(files_.Exists("c:/tolm/node.DAT"));
  EXPECT_FALSE(files_.Exists("tolm\\node.dat"));  // relative: another file
  // The name stays as first given.
  EXPECT_EQ(files_.List("\\TOLM"), std::vector<std::string>{"Node.Dat"});
}

TEST_F(MemoryFilesTest, ReadsPastTheEndAreShort) {
  files_.Put("A.DAT", "abcdef");
  auto file = files_.OpenExisting("a.dat");
  EXPECT_EQ(file->ReadAt(4, 10), "ef");
  // Offset 6 is exactly the end of the six bytes, the first offset with nothing left to read.
  EXPECT_EQ(file->ReadAt(6, 10), "");
  EXPECT_EQ(file->ReadAt(100, 1), "");
}

TEST_F(MemoryFilesTest, RefusesWhatADiskRefuses) {
  files_.Put("OLD.DAT", "old");
  files_.Put("NEW.DAT", "new");
  // Both names exist, so the rename must fail and leave both contents alone, which the next two
  // lines check.
  EXPECT_THROW(files_.Rename("old.dat", "New.Dat"), platform::Failure);
  EXPECT_EQ(files_.Get("OLD.DAT"), "old");
  EXPECT_EQ(files_.Get("NEW.DAT"), "new");
  EXPECT_THROW(files_.Rename("MISSING.DAT", "OTHER.DAT"), platform::Failure);
  EXPECT_THROW(files_.Rename("OLD.DAT", "NODIR\\OLD.DAT"), platform::Failure);
  EXPECT_THROW(files_.Remove("MISSING.DAT"), platform::Failure);
  EXPECT_THROW(files_.OpenExisting("MISSING.DAT"), platform::Failure);
  EXPECT_THROW(files_.Open("NODIR\\X.DAT"), platform::Failure);
  files_.AddDirectory("NODIR");
  EXPECT_NO_THROW(files_.Open("NODIR\\X.DAT"));

  files_.Rename("OLD.DAT", "Moved.Dat");
  EXPECT_FALSE(files_.Has("OLD.DAT"));
  EXPECT_EQ(files_.Get("MOVED.DAT"), "old");
}

TEST_F(MemoryFilesTest, FailAtMakesOnlyTheChosenOperationThrow) {
  files_.Put("A.DAT", "a");
  seam_.FailAt(2);
  auto file = files_.OpenExisting("A.DAT");             // 1
  EXPECT_THROW(file->ReadAt(0, 1), platform::Failure);  // 2
  EXPECT_EQ(file->ReadAt(0, 1), "a");                   // 3
  // The operation that failed is counted too, so the read after it is number 3.
  EXPECT_EQ(seam_.operations(), 3);
}

TEST_F(MemoryFilesTest, CrashAfterStopsTheRunWithWhatWasWrittenKept) {
  seam_.CrashAfter(2);
  seam_.KeepTrace();
  auto file = files_.Open("LOG.TXT");  // 1
  file->WriteAt(0, "kept");            // 2
  // The third operation crashes before it reaches the file. It is neither counted nor traced,
  // unlike one that FailAt makes fail.
  EXPECT_THROW(file->WriteAt(4, "lost"), platform::Crash);
  EXPECT_EQ(files_.Get("LOG.TXT"), "kept");
  EXPECT_EQ(seam_.operations(), 2);
  EXPECT_EQ(seam_.trace(),
            (std::vector<std::string>{"open LOG.TXT", "write LOG.TXT"}));
}

TEST_F(MemoryFilesTest, AnUnnamedFileAppearsOnlyWhenPublished) {
  files_.AddDirectory("MAIL");
  files_.Put("MAIL\\TAKEN.MSG", "taken");
  auto message = files_.OpenUnnamed("MAIL\\57.msg");
  message->WriteAt(0, "whole");
  EXPECT_FALSE(files_.Has("MAIL\\57.MSG"));
  message->Publish();
  EXPECT_EQ(files_.Get("MAIL\\57.MSG"), "whole");
  // Opening under a taken name works, because the clash is looked for only on publishing. A
  // missing folder, by contrast, is refused at the open.
  auto clash = files_.OpenUnnamed("mail\\taken.msg");
  EXPECT_THROW(clash->Publish(), platform::Failure);
  EXPECT_EQ(files_.Get("MAIL\\TAKEN.MSG"), "taken");
  EXPECT_THROW(files_.OpenUnnamed("NOWHERE\\1.msg"), platform::Failure);
  // Its bytes take room on a full disk before it has a name.
  files_.SetCapacity(files_.Get("MAIL\\57.MSG").size() + 5 + 3);
  // The capacity is 5 + 5 + 3 = 13 and the two named files use 10, so a write of 5 bytes finds
  // room for only 3.
  auto full = files_.OpenUnnamed("MAIL\\58.msg");
  EXPECT_THROW(full->WriteAt(0, "12345"), platform::Failure);
}

TEST_F(MemoryFilesTest, AFullDiskTakesWhatFitsThenFails) {
  files_.SetCapacity(10);
  auto file = files_.Open("A.DAT");
  file->WriteAt(0, "123456");
  // Six bytes are in use, so four of these six fit before the failure.
  EXPECT_THROW(file->WriteAt(6, "abcdef"), platform::Failure);
  EXPECT_EQ(files_.Get("A.DAT"), "123456abcd");
  // Overwriting in place needs no room.
  EXPECT_NO_THROW(file->WriteAt(0, "XY"));
  EXPECT_EQ(files_.Get("A.DAT"), "XY3456abcd");
}

// What the directory-listing program orders inbound packets by: the last
// write, kept across a rename; and what another program sees of the disk.
TEST_F(MemoryFilesTest, ListingGivesTheOrderOfLastWritesToEveryView) {
  files_.AddDirectory("IN");
  files_.Put("IN\\B.001", "first");
  files_.Open("IN\\A.001")->WriteAt(0, "second");
  files_.Put("IN\\C.TMP", "third");
  files_.Rename("IN\\C.TMP", "IN\\C.001");
  // Offset 5 is the end of "first", so this appends and makes B.001 the file written last, though
  // it was created first.
  files_.OpenExisting("IN\\B.001")->WriteAt(5, " and fourth");
  platform::Seam other_seam;
  MemoryFiles other(other_seam, files_);
  std::vector<platform::ListedFile> listed = other.ListWithTimes("in");
  // The listing comes in key order, A, B, C, which is not the expected order. The clock never
  // moves in this test, so the ticks alone put C.001 before B.001.
  std::sort(listed.begin(), listed.end(),
            [](const platform::ListedFile& a, const platform::ListedFile& b) {
              return a.modified < b.modified;
            });
  std::vector<std::string> names;
  for (const platform::ListedFile& file : listed) names.push_back(file.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.001", "C.001", "B.001"}));
  other.Remove("IN\\A.001");
  EXPECT_FALSE(files_.Has("IN\\A.001"));
  // The listing and the removal are the two; work done through files_ counts on its own seam.
  EXPECT_EQ(other_seam.operations(), 2);
}

TEST_F(MemoryFilesTest, AgesComeFromTheDisksClock) {
  files_.AddDirectory("IN");
  files_.Put("IN\\OLD.001", "old");
  files_.PassSeconds(600);
  files_.Put("IN\\NEW.001", "new");
  auto made = files_.Open("IN\\MADE.001");  // made now by the open
  EXPECT_EQ(made->SecondsSinceWritten(), 0u);
  EXPECT_EQ(files_.Open("IN\\NEW.001")->SecondsSinceWritten(), 0u);
  auto old = files_.Open("IN\\OLD.001");
  // Opening must not stamp an existing file, or the age would be 0 here.
  EXPECT_EQ(old->SecondsSinceWritten(), 600u);
  files_.PassSeconds(30);
  files_.Rename("IN\\OLD.001", "IN\\RENAMED.001");
  // The handle was opened under the old name and still reaches the same bytes after the rename:
  // 600 + 30 = 630.
  EXPECT_EQ(old->SecondsSinceWritten(), 630u);  // a rename keeps the age
  old->WriteAt(3, "!");
  EXPECT_EQ(old->SecondsSinceWritten(), 0u);
  files_.SetSecondsSinceWritten("IN\\NEW.001", 5000);
  EXPECT_EQ(files_.Open("IN\\NEW.001")->SecondsSinceWritten(), 5000u);
  // The oldest file lists first, whatever the order of writes.
  std::vector<platform::ListedFile> listed = files_.ListWithTimes("IN");
  // NEW.001 is dated 630 - 5000 = -4370, well before the other two, at 600 and 630.
  EXPECT_EQ(std::min_element(listed.begin(), listed.end(),
                             [](const platform::ListedFile& a,
                                const platform::ListedFile& b) {
                               return a.modified < b.modified;
                             })
                ->name,
            "NEW.001");
}

}  // namespace
}  // namespace test_support
