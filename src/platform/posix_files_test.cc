#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/failure.h"
#include "test_support/scoped_temp_dir.h"

namespace platform {
namespace {

class PosixFilesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  // The DOS form of a path in the temp dir, upper-cased, with a drive and
  // backslashes, as the programs name their files.
  std::string Dos(const std::string& relative) const {
    std::string dos = "C:";
    for (char c : temp_.path() + "/" + relative) {
      dos +=
          c == '/'
              ? '\\'
              : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return dos;
  }
  std::string Host(const std::string& relative) const {
    return temp_.path() + "/" + relative;
  }
  void MakeDirectory(const std::string& relative) {
    ASSERT_EQ(mkdir(Host(relative).c_str(), 0777), 0);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(Host(relative), std::ios::binary) << bytes;
  }
  bool OnDisk(const std::string& relative) const {
    struct stat st;
    return lstat(Host(relative).c_str(), &st) == 0;
  }
  std::string ReadAll(const std::string& path) {
    auto file = files_.OpenExisting(path);
    return file->ReadAt(0, static_cast<size_t>(file->Length()));
  }

  test_support::ScopedTempDir temp_;
  Seam seam_;
  PosixFiles files_{seam_};
};

TEST_F(PosixFilesTest, FindsLowerCaseNamesThroughAnUpperCaseDosPath) {
  MakeDirectory("tolm");
  MakeDirectory("tolm/data");
  Write("tolm/data/node.dat", "hello");
  EXPECT_EQ(ReadAll(Dos("TOLM\\DATA\\NODE.DAT")), "hello");
  // Either slash, doubled separators and "." parts all name the same file.
  std::string mixed = Dos("Tolm/Data\\\\.\\Node.Dat");
  EXPECT_EQ(ReadAll(mixed), "hello");
  EXPECT_TRUE(files_.Exists(mixed));
  EXPECT_FALSE(files_.Exists(Dos("TOLM\\DATA")));  // a directory is no file
}

TEST_F(PosixFilesTest, TheExactNameWinsOverOneInAnotherCase) {
  Write("x.dat", "lower");
  Write("X.DAT", "upper");
  EXPECT_EQ(ReadAll(Host("x.dat")), "lower");
  EXPECT_EQ(ReadAll(Host("X.DAT")), "upper");
}

TEST_F(PosixFilesTest, ANewFileKeepsTheNameGivenInsideTheExistingDirectory) {
  MakeDirectory("tolm");
  {
    auto file = files_.Open(Dos("TOLM") + "\\New.Dat");
    // Writing past the end leaves NULs in the gap.
    file->WriteAt(4, "xy");
    EXPECT_EQ(file->Length(), 6u);
    EXPECT_EQ(file->ReadAt(0, 100), std::string("\0\0\0\0xy", 6));
    EXPECT_EQ(file->ReadAt(5, 100), "y");
    EXPECT_EQ(file->ReadAt(6, 100), "");
  }
  EXPECT_TRUE(OnDisk("tolm/New.Dat"));
  // Opening it again in another case finds it rather than making a twin.
  files_.Open(Dos("TOLM\\NEW.DAT"))->WriteAt(0, "ab");
  EXPECT_EQ(files_.List(Dos("TOLM")), std::vector<std::string>{"New.Dat"});
  EXPECT_EQ(ReadAll(Dos("tolm\\new.dat")), std::string("ab\0\0xy", 6));
}

// The directory's listing is kept between look-ups; changes by another
// program, and this program's own, must still be seen by the next one.
TEST_F(PosixFilesTest, LooksUpAgainAfterTheDirectoryChanges) {
  MakeDirectory("box");
  EXPECT_FALSE(files_.Exists(Dos("BOX\\A.MSG")));  // listing read and kept
  Write("box/a.msg", "theirs");                    // another program's file
  EXPECT_EQ(ReadAll(Dos("BOX\\A.MSG")), "theirs");
  files_.Open(Dos("BOX") + "\\b.pkt")->WriteAt(0, "ours");
  EXPECT_EQ(ReadAll(Dos("BOX\\B.PKT")), "ours");
  files_.Rename(Dos("BOX\\B.PKT"), Dos("BOX") + "\\c.pkt");
  EXPECT_FALSE(files_.Exists(Dos("BOX\\B.PKT")));
  EXPECT_EQ(ReadAll(Dos("BOX\\C.PKT")), "ours");
  ASSERT_EQ(unlink(Host("box/a.msg").c_str()), 0);
  EXPECT_FALSE(files_.Exists(Dos("BOX\\A.MSG")));
  files_.Remove(Dos("BOX\\C.PKT"));
  files_.Open(Dos("BOX") + "\\C.pkt")->WriteAt(0, "new");
  EXPECT_EQ(files_.List(Dos("BOX")), std::vector<std::string>{"C.pkt"});
}

// Under a hold the directory is read once: names are found in what it held
// then and in this program's own changes. A same-named file that another
// program makes meanwhile still stops an exclusive make, and once the hold
// ends the directory is checked anew.
TEST_F(PosixFilesTest, AHeldDirectoryIsReadOnceAndFollowsOwnChanges) {
  MakeDirectory("out");
  Write("out/Old.pkt", "old");
  {
    DirectoryHold hold(files_, Dos("OUT"));
    EXPECT_EQ(ReadAll(Dos("OUT\\OLD.PKT")), "old");
    files_.Open(Dos("OUT") + "\\new.pkt")->WriteAt(0, "ours");
    EXPECT_EQ(ReadAll(Dos("OUT\\NEW.PKT")), "ours");
    files_.Remove(Dos("OUT\\OLD.PKT"));
    EXPECT_FALSE(files_.Exists(Dos("OUT\\OLD.PKT")));
    Write("out/2.msg", "theirs");
    auto message = files_.OpenUnnamed(Dos("OUT") + "\\2.msg");
    message->WriteAt(0, "mine");
    EXPECT_THROW(message->Publish(), Failure);
    EXPECT_EQ(ReadAll(Host("out/2.msg")), "theirs");
  }
  Write("out/Late.msg", "late");
  EXPECT_EQ(ReadAll(Dos("OUT\\LATE.MSG")), "late");
  EXPECT_EQ(files_.List(Dos("OUT")),
            (std::vector<std::string>{"2.msg", "Late.msg", "new.pkt"}));
}

// Where a directory was found is kept too, but only while it is still the
// same directory: one removed and made anew in another case is found again.
TEST_F(PosixFilesTest, ADirectoryMadeAnewIsFoundAgain) {
  MakeDirectory("out");
  files_.Open(Dos("OUT") + "\\a.pkt")->WriteAt(0, "first");
  EXPECT_TRUE(OnDisk("out/a.pkt"));
  std::filesystem::remove_all(Host("out"));
  MakeDirectory("Out");
  EXPECT_FALSE(files_.Exists(Dos("OUT\\A.PKT")));
  files_.Open(Dos("OUT") + "\\b.pkt")->WriteAt(0, "second");
  EXPECT_TRUE(OnDisk("Out/b.pkt"));
  EXPECT_EQ(files_.HostPath(Dos("OUT\\B.PKT")), Host("Out/b.pkt"));
  EXPECT_EQ(files_.List(Dos("OUT")), std::vector<std::string>{"b.pkt"});
}

TEST_F(PosixFilesTest, MissingFilesAndDirectoriesFail) {
  MakeDirectory("tolm");
  Write("tolm/a.dat", "a");
  EXPECT_THROW(files_.OpenExisting(Dos("TOLM\\MISSING.DAT")), Failure);
  EXPECT_THROW(files_.Open(Dos("NODIR\\A.DAT")), Failure);
  EXPECT_THROW(files_.Open(Dos("TOLM")), Failure);
  EXPECT_THROW(files_.Remove(Dos("TOLM\\MISSING.DAT")), Failure);
  EXPECT_THROW(files_.List(Dos("NODIR")), Failure);
  try {
    files_.Remove(Dos("TOLM\\MISSING.DAT"));
  } catch (const Failure& failure) {
    EXPECT_EQ(
        std::string(failure.what()),
        "delete " + Dos("TOLM\\MISSING.DAT") + ": No such file or directory");
  }
  files_.Remove(Dos("TOLM\\A.DAT"));
  EXPECT_FALSE(OnDisk("tolm/a.dat"));
}

TEST_F(PosixFilesTest, RenameNeverReplacesAFile) {
  Write("old.dat", "old");
  Write("taken.dat", "taken");
  EXPECT_THROW(files_.Rename(Dos("OLD.DAT"), Dos("TAKEN.DAT")), Failure);
  EXPECT_THROW(files_.Rename(Dos("MISSING.DAT"), Dos("OTHER.DAT")), Failure);
  EXPECT_EQ(ReadAll(Host("old.dat")), "old");
  EXPECT_EQ(ReadAll(Host("taken.dat")), "taken");

  files_.Rename(Dos("OLD.DAT"), Dos("") + "\\Moved.Dat");
  EXPECT_FALSE(OnDisk("old.dat"));
  EXPECT_EQ(ReadAll(Host("Moved.Dat")), "old");
}

TEST_F(PosixFilesTest, AnUnnamedFileAppearsOnlyWhenPublishedWhole) {
  MakeDirectory("mail");
  Write("mail/Taken.msg", "taken");
  {
    auto message = files_.OpenUnnamed(Dos("MAIL") + "\\57.msg");
    message->WriteAt(0, "header and text");
    // Nothing of it is in the folder yet, under any name.
    EXPECT_EQ(files_.List(Dos("MAIL")), std::vector<std::string>{"Taken.msg"});
    message->Publish();
  }
  // Under the name as given, in its letter case.
  EXPECT_TRUE(OnDisk("mail/57.msg"));
  EXPECT_EQ(ReadAll(Host("mail/57.msg")), "header and text");

  // An existing name, in any case, is refused and keeps its bytes.
  auto clash = files_.OpenUnnamed(Dos("MAIL\\TAKEN.MSG"));
  clash->WriteAt(0, "new");
  EXPECT_THROW(clash->Publish(), Failure);
  EXPECT_EQ(ReadAll(Host("mail/Taken.msg")), "taken");
  // Left unpublished, nothing of it stays.
  {
    auto dropped = files_.OpenUnnamed(Dos("MAIL") + "\\58.msg");
    dropped->WriteAt(0, "x");
  }
  EXPECT_EQ(files_.List(Dos("MAIL")),
            (std::vector<std::string>{"57.msg", "Taken.msg"}));
}

TEST_F(PosixFilesTest, ListGivesRegularFilesAsStored) {
  Write("b.txt", "");
  Write("A.DAT", "");
  Write("c.Log", "");
  MakeDirectory("sub");
  ASSERT_EQ(symlink(Host("b.txt").c_str(), Host("link.txt").c_str()), 0);
  ASSERT_EQ(symlink(Host("sub").c_str(), Host("dirlink").c_str()), 0);
  EXPECT_EQ(files_.List(Dos("")),
            (std::vector<std::string>{"A.DAT", "b.txt", "c.Log", "link.txt"}));
}

TEST_F(PosixFilesTest, HostPathUsesTheCaseOnDisk) {
  MakeDirectory("Tolm");
  Write("Tolm/Node.Dat", "");
  EXPECT_EQ(files_.HostPath(Dos("TOLM\\NODE.DAT")), Host("Tolm/Node.Dat"));
  // Parts that do not exist yet keep the case given.
  EXPECT_EQ(files_.HostPath(Dos("TOLM") + "\\Out\\New.Pkt"),
            Host("Tolm/Out/New.Pkt"));

  // Relative paths count from the current directory.
  std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(Host("Tolm").c_str()), 0);
  std::string relative = files_.HostPath("node.dat");
  std::string here = files_.HostPath(".");
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(relative, Host("Tolm/Node.Dat"));
  EXPECT_EQ(here, Host("Tolm"));
}

TEST_F(PosixFilesTest, HostPathHasNoDotParts) {
  MakeDirectory("Tolm");
  MakeDirectory("Tolm/Module");
  MakeDirectory("Tolm/Data");
  MakeDirectory("Far");
  MakeDirectory("Far/Away");
  ASSERT_EQ(symlink(Host("Far/Away").c_str(), Host("Tolm/Link").c_str()), 0);
  EXPECT_EQ(files_.HostPath(Dos("TOLM\\MODULE\\..\\.\\DATA\\TM1.001")),
            Host("Tolm/Data/TM1.001"));
  // ".." of a linked folder is its target's parent, as the system has it.
  EXPECT_EQ(files_.HostPath(Dos("TOLM\\LINK\\..\\X")), Host("Far/X"));
  EXPECT_EQ(files_.HostPath("/../..\\.\\"), "/");

  std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(Host("Tolm/Module").c_str()), 0);
  std::string data = files_.HostPath("..\\DATA");
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(data, Host("Tolm/Data"));
}

}  // namespace
}  // namespace platform
