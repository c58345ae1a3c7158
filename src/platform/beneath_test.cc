// No symlink below a confining folder is followed, on the real disk: a
// folder "bbs" holds a symlink where a file is expected (log/kit.log) and
// one where a folder is (refused/), both pointing at "outside", which
// must keep its bytes and modes whatever is done to them.

#include "platform/beneath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/failure.h"
#include "platform/posix_files.h"
#include "platform/posix_folders.h"
#include "test_support/scoped_temp_dir.h"

namespace platform {
namespace {

class BeneathTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    for (const char* folder : {"/bbs", "/bbs/log", "/outside"})
      ASSERT_EQ(mkdir((temp_.path() + folder).c_str(), 0755), 0);
    std::ofstream(Outside("target")) << "root's own\n";
    ASSERT_EQ(chmod(Outside("target").c_str(), 0640), 0);
    ASSERT_EQ(symlink(Outside("target").c_str(), In("log/kit.log").c_str()), 0);
    ASSERT_EQ(symlink(Outside("").c_str(), In("refused").c_str()), 0);
    std::ofstream(In("log/real.log")) << "kept\n";
    files_.Confine(In(""));
    folders_.Confine(In(""));
  }
  std::string In(const std::string& relative) const {
    return temp_.path() + "/bbs" + (relative.empty() ? "" : "/" + relative);
  }
  std::string Outside(const std::string& relative) const {
    return temp_.path() + "/outside" + (relative.empty() ? "" : "/" + relative);
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static unsigned ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }

  test_support::ScopedTempDir temp_;
  Seam seam_;
  PosixFiles files_{seam_};
  PosixFolders folders_{seam_};
};

TEST_F(BeneathTest, EveryChangeThroughASymlinkFailsNamingItAndLeavesItsTarget) {
  const std::string link = In("log/kit.log");
  const std::string through = In("refused/x.pkt");
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string named;  // the symlink the failure names
  };
  const std::vector<Case> cases = {
      {"append", [&] { files_.Open(link, 0600)->WriteAt(11, "x"); }, link},
      {"open", [&] { files_.Open(link); }, link},
      {"read", [&] { files_.OpenExisting(link); }, link},
      {"create in", [&] { files_.Create(through, 0600); }, In("refused")},
      {"open in", [&] { files_.Open(through); }, In("refused")},
      {"unnamed in", [&] { files_.OpenUnnamed(through); }, In("refused")},
      {"rename into", [&] { files_.Rename(In("log/real.log"), through); },
       In("refused")},
      {"rename over into",
       [&] { folders_.RenameOver(In("log/real.log"), through); },
       In("refused")},
      {"chmod", [&] { folders_.SetMode(link, 0644); }, link},
      {"chmod in", [&] { folders_.SetMode(In("refused/target"), 0644); },
       In("refused")},
      {"mkdir in", [&] { folders_.MakeDirectories(In("refused/new")); },
       In("refused")},
      {"list", [&] { files_.List(In("refused")); }, In("refused")},
      {"list all", [&] { folders_.ListAll(In("refused")); }, In("refused")},
      {"delete in", [&] { files_.Remove(In("refused/target")); },
       In("refused")},
      {"remove in", [&] { folders_.RemoveEntry(In("refused/target")); },
       In("refused")},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const Failure& failure) {
      EXPECT_NE(std::string(failure.what())
                    .find(c.named + " is a symlink, never followed"),
                std::string::npos)
          << c.what << ": " << failure.what();
    }
    EXPECT_EQ(Contents(Outside("target")), "root's own\n") << c.what;
    EXPECT_EQ(ModeOf(Outside("target")), 0640u) << c.what;
  }
  struct stat st;
  EXPECT_NE(lstat(Outside("x.pkt").c_str(), &st), 0);
  EXPECT_NE(lstat(Outside("new").c_str(), &st), 0);
  EXPECT_EQ(Contents(In("log/real.log")), "kept\n");
}

TEST_F(BeneathTest, ASymlinkIsNoFileThereAndGoesItselfWhenRemoved) {
  EXPECT_FALSE(files_.Exists(In("log/kit.log")));
  EXPECT_FALSE(files_.Exists(In("refused/target")));
  EXPECT_EQ(files_.List(In("log")), std::vector<std::string>{"real.log"});
  EXPECT_FALSE(folders_.Status(In("refused/target")));
  EXPECT_EQ(folders_.Status(In("refused"))->kind, EntryKind::kSymlink);
  folders_.RemoveEntry(In("log/kit.log"));
  EXPECT_FALSE(folders_.Status(In("log/kit.log")));
  EXPECT_EQ(Contents(Outside("target")), "root's own\n");
}

TEST_F(BeneathTest, TheFolderItselfMayBeReachedThroughASymlink) {
  // The host's own layout: /srv/bbs -> the disk that holds it.
  const std::string alias = temp_.path() + "/alias";
  ASSERT_EQ(symlink(In("").c_str(), alias.c_str()), 0);
  files_.Confine(alias);
  folders_.Confine(alias);
  const mode_t old = umask(0);
  folders_.MakeDirectories(alias + "/fido/tmp");
  umask(old);
  EXPECT_EQ(ModeOf(In("fido/tmp")), 0755u);
  files_.Create(alias + "/fido/tmp/a", 0600)->WriteAt(0, "a");
  folders_.RenameOver(alias + "/fido/tmp/a", alias + "/fido/b");
  EXPECT_EQ(Contents(In("fido/b")), "a");
  EXPECT_EQ(ModeOf(In("fido/b")), 0600u);
  EXPECT_THROW(folders_.SetMode(alias + "/log/kit.log", 0600), Failure);
}

TEST_F(BeneathTest, AFileForASecretIsMadeWithItsModeAndNeverReplaced) {
  const mode_t old = umask(0);
  files_.Create(In("secret"), 0600);
  files_.Open(In("log/new.log"), 0600);
  umask(old);
  EXPECT_EQ(ModeOf(In("secret")), 0600u);
  EXPECT_EQ(ModeOf(In("log/new.log")), 0600u);
  EXPECT_THROW(files_.Create(In("secret"), 0600), Failure);
  EXPECT_THROW(files_.Create(In("log/kit.log"), 0600), Failure);
}

}  // namespace
}  // namespace platform
