#include "kit/mail/outbound/outbound_queue.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(OutboundQueueTest, ReadsWaitingMailAndBusyFlagsOfEveryZone) {
  const std::vector<QueueFolder> folders = {
      {"outbound",
       {{"00ea0006.clo", 60, "^/b/fido/attach/TM863541.002\n"},
        {"00ea0006.cut", 90, ""},
        {"00ea0007.hlo", 30, "^/b/fido/attach/TM863541.003\r\n"},
        {"00ea0008.clo", 10, ""},  // sent whole: nothing waits
        {"00ea0008.bsy", 4000, " 17204\n"},
        {"00EA0009.CSY", 5, ""},
        {"00ea0006.try", 5, ""},
        {"notes.txt", 5, ""}}},
      {"outbound.002",
       {{"01590006.dlo", 20,
         "~/b/fido/attach/TM1.001\n"
         "#/b/fido/attach/TM1.002\n"}}},
      {"outbound.xyz", {{"01590007.clo", 20, "^/b/x\n"}}},
  };
  const Queue queue = ReadQueue(folders, 1);

  ASSERT_EQ(queue.waiting.size(), 3u);
  const Waiting* alpha = queue.For("1:234/6");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->files, (std::vector<std::string>{"outbound/00ea0006.clo",
                                                    "outbound/00ea0006.cut"}));
  EXPECT_EQ(alpha->oldest, 90u);
  EXPECT_FALSE(alpha->hold_only);
  EXPECT_TRUE(queue.For("1:234/7")->hold_only);
  EXPECT_EQ(queue.For("2:345/6")->files,
            std::vector<std::string>{"outbound.002/01590006.dlo"});
  EXPECT_EQ(queue.For("1:234/8"), nullptr);

  ASSERT_EQ(queue.busy.size(), 2u);
  EXPECT_EQ(queue.busy[0].address, "1:234/8");
  EXPECT_EQ(queue.busy[0].file, "outbound/00ea0008.bsy");
  EXPECT_EQ(queue.busy[0].pid, 17204);
  EXPECT_EQ(queue.busy[0].age, 4000u);
  EXPECT_EQ(queue.busy[1].address, "1:234/9");
  EXPECT_EQ(queue.busy[1].pid, 0);

  EXPECT_EQ(queue.named,
            (std::vector<std::string>{"/b/fido/attach/TM863541.002",
                                      "/b/fido/attach/TM863541.003",
                                      "/b/fido/attach/TM1.002"}));
}

TEST(OutboundQueueTest, BusyFlagPids) {
  const struct {
    const char* contents;
    long pid;
  } cases[] = {{"999999\n", 999999},
               {" 17204\n", 17204},
               {"42", 42},
               {"", 0},
               {"abc\n", 0},
               {"12ab\n", 0},
               {"99999999999999999999\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    EXPECT_EQ(BusyFlagPid(c.contents), c.pid);
  }
}

TEST(OutboundQueueTest, NamesOfEntriesAndFolders) {
  EXPECT_EQ(OutboundStem(234, 6), "00ea0006");
  EXPECT_EQ(OutboundFolderName(1, 1), "outbound");
  EXPECT_EQ(OutboundFolderName(2, 1), "outbound.002");
  EXPECT_EQ(OutboundZone("outbound.00a", 1), 10);
  EXPECT_EQ(OutboundZone("outbound.000", 1), -1);
  // The highest zone the mail programs name, and past it nothing is read
  // as another zone (4097 was once written as outbound.001).
  EXPECT_EQ(OutboundFolderName(4095, 1), "outbound.fff");
  EXPECT_EQ(OutboundZone("outbound.fff", 1), 4095);
  EXPECT_EQ(OutboundZone(OutboundFolderName(4097, 1), 1), -1);
  EXPECT_TRUE(NeedsContents("00ea0006.CLO"));
  EXPECT_FALSE(NeedsContents("00ea0006.cut"));
  EXPECT_TRUE(IsNetmailPacket("00ea0006.cut"));
  EXPECT_FALSE(IsNetmailPacket("00ea0006.clo"));
  EXPECT_TRUE(WholeNetmailPacket(std::string(58, 'h') + std::string(2, '\0')));
  EXPECT_FALSE(WholeNetmailPacket(std::string(58, 'h') + "msg"));
  EXPECT_FALSE(WholeNetmailPacket(std::string(2, '\0')));
}

}  // namespace
}  // namespace kit
