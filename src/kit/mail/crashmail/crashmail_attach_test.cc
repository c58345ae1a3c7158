#include "kit/mail/crashmail/crashmail_attach.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(CrashmailAttachTest, CopiesNoFlowFileNamesAndTheRetriesAddresses) {
  const std::vector<std::string> listed = {
      "TM1.001",  // named by a flow file
      "TM1.002",  // named by nothing: never sent
      "TM1.003",
      "TM1.003.orphan",  // crashmail retries it
      "x_Crash_1_234_5_0.pkttmp",
  };
  EXPECT_EQ(UnnamedCopies(listed, "/b/fido/attach",
                          {"/b/fido/attach/TM1.001", "/b/data/TM1.002"}),
            std::vector<std::string>{"TM1.002"});
  EXPECT_EQ(OrphanAddress("Crash 1:234/5.0 Delete\n"), "1:234/5");
  EXPECT_EQ(OrphanAddress("garbage"), "");
}

}  // namespace
}  // namespace kit
