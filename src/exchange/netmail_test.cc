#include "exchange/netmail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/text.h"
#include "exchange/packet.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"
#include "test_support/node_site.h"
#include "test_support/test_records.h"

namespace exchange {
namespace {

// Node 1:234/6 sends packet 001 to 1:234/5; the run's next message is 57.
struct Packet {
  Packet() {
    body = std::string(10 * kScoreRecordLength, 's') + BlankRecord();
    site.host.files.Put("TLM-IBBS.TMP", body);
    order.sequence = "001";
    order.node_id = site.config.node_id;
    order.destination = {"1:234/5", 1, 234, 5};
    order.export_version = "Tolm  1.5.2";
  }

  // Runs the writer once per order in one run; gives the marker on failure.
  std::string Write(const std::vector<PacketOrder>& orders,
                    int32_t next_message_number = 56) {
    return site.RunFlow([&](core::Run& run) {
      writer.emplace(run, next_message_number);
      // Each packet is handed over under the caller's marker.
      for (const PacketOrder& each : orders) {
        run.SetStage(core::Stage::kHandNodePacket);
        writer->Write(each);
      }
    });
  }
  std::string Write() { return Write({order}); }

  std::string PacketFile() const {
    return "DATA\\TM" + site.config.node_id + ".001";
  }

  test_support::NodeSite site;
  PacketOrder order;
  std::string body;
  std::optional<NetmailWriter> writer;
};

class NetmailTest : public ::testing::Test, public Packet {};

TEST_F(NetmailTest, MessageHeaderAndBodyByteForByte) {
  ASSERT_EQ(Write(), "");
  const std::string subject = "DATA/TM" + site.config.node_id + ".001";
  std::string expected =
      "TLM-IBBS" + std::string(28, '\0')      // from user
      + "Tolm Slots" + std::string(26, '\0')  // to user
      + subject +
      std::string(72 - subject.size(), '\0')  // subject: the host path
      + "05 Mar 04  "                         // date
      + "14:05:09" + std::string(1, '\0')     // time
      + test_support::Int16Bytes(1)           // times read
      + test_support::Int16Bytes(5) +
      test_support::Int16Bytes(6)    // dest node, orig node
      + test_support::Int16Bytes(0)  // cost
      + test_support::Int16Bytes(234) +
      test_support::Int16Bytes(234)  // orig net, dest net
      + test_support::Int16Bytes(1) +
      test_support::Int16Bytes(1)  // dest zone, orig zone
      + test_support::Int16Bytes(0) +
      test_support::Int16Bytes(0)         // dest point, orig point
      + test_support::Int16Bytes(0)       // reply to
      + test_support::Int16Bytes(0x0193)  // attribute
      + test_support::Int16Bytes(0);      // next reply
  ASSERT_EQ(expected.size(), 190u);
  expected +=
      "\x01IBBS: 1:234/5 1:234/6\n\r"
      "\x01INTL 1:234/5 1:234/6\n\r"
      "\x01"
      "FLAGS KFS DIR\n\r"
      "\x01TID: TLM-IBBS 300\n\r" +
      std::string(1, '\0');
  EXPECT_EQ(site.Get("MAIL\\57.MSG"), expected);
  // Named in lower case, and nothing left under the scratch name.
  EXPECT_EQ(site.host.files.List("MAIL"), std::vector<std::string>{"57.msg"});
  EXPECT_EQ(writer->next_message_number(), 57);
}

TEST_F(NetmailTest, AttributeAndFlagsFollowTheTwoFlags) {
  struct Row {
    uint8_t attach, direct;
    int16_t attribute;
    const char* flags;
  };
  const Row rows[] = {{5, 5, 403, "FLAGS KFS DIR"},
                      {0, 5, 401, "FLAGS KFS DIR"},
                      {5, 0, 275, "FLAGS KFS"},
                      {0, 0, 273, "FLAGS KFS"},
                      {1, 1, 273, "FLAGS KFS"}};  // only 5 counts as on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << int{row.attach} << "/" << int{row.direct});
    Packet fresh;
    fresh.site.config.attach_flag = row.attach;
    fresh.site.config.direct_flag = row.direct;
    ASSERT_EQ(fresh.Write(), "");
    const std::string message = fresh.site.Get("MAIL\\57.MSG");
    EXPECT_EQ(core::GetInt16(message, 186), row.attribute);
    EXPECT_NE(message.find(std::string("\n\r\x01") + row.flags + "\n\r"),
              std::string::npos);
  }
}

TEST_F(NetmailTest, PacketIsTheScratchPacketAndTheStatusRecord) {
  // An older, longer file of the packet's name must not leave its tail.
  site.host.files.Put(PacketFile(), std::string(1000, 'o'));
  ASSERT_EQ(Write(), "");
  const std::string packet = site.Get(PacketFile());
  ASSERT_EQ(packet.size(), 12 * kScoreRecordLength);
  EXPECT_EQ(packet.substr(0, 11 * kScoreRecordLength), body);
  const std::string expected_status =
      core::Fixed(site.config.node_id, 6)    // node_id
      + core::Fixed("Tolm Board", 34) + " "  // bbs_name + blank
      + test_support::Int16Bytes(1) + test_support::Int16Bytes(5) +
      test_support::Int16Bytes(2)  // door version
      + test_support::Int16Bytes(3) + test_support::Int16Bytes(0) +
      test_support::Int16Bytes(0)           // module version
      + "03-05-2004" + "14:05:09" + "   ";  // date, time, filler
  EXPECT_EQ(packet.substr(11 * kScoreRecordLength), expected_status);
  EXPECT_EQ(site.Get("MAIL\\57.MSG").size(), 190u + 84u);
}

TEST_F(NetmailTest, DoorVersionIsZeroWithoutDigits) {
  for (const char* version : {"", "Tolm  x.y.z", "Tolm"}) {
    SCOPED_TRACE(version);
    Packet fresh;
    fresh.order.export_version = version;
    ASSERT_EQ(fresh.Write(), "");
    const std::string packet = fresh.site.Get(fresh.PacketFile());
    EXPECT_EQ(StatusRecord::kDoorVersion.In(PacketStatus(packet)),
              std::string(6, '\0'));
  }
}

TEST_F(NetmailTest, LogsThePacketAndPaintsTheStatusBox) {
  PacketOrder second = order;
  second.sequence = "002";
  second.destination = {"2:5/7", 2, 5, 7};
  ASSERT_EQ(Write({order, second}), "");
  const std::string id = site.config.node_id;
  EXPECT_EQ(site.StatusLines(),
            (std::vector<std::string>{
                "File: TM" + id + ".001, attached to 57.msg for 1:234/5",
                "File: TM" + id + ".002, attached to 58.msg for 2:5/7"}));
  EXPECT_TRUE(site.Has("MAIL\\58.MSG"));
  // Written over, not cleared: the end of the longer first address stays.
  const std::string row13 = site.host.Row(13);
  EXPECT_EQ(row13.substr(58, 7), "2:5/7/5");
  EXPECT_EQ(site.host.Row(15).substr(58, 1), "2");
  EXPECT_EQ(site.host.console.screen().ColourAt(59, 13), 14);
  EXPECT_EQ(site.host.console.screen().ColourAt(59, 15), 14);
  EXPECT_EQ(writer->packet_count(), 2);
}

// A co-ordinator sends one scratch packet to many nodes: the records read
// for the first packet serve every later one, even if the file changes.
TEST_F(NetmailTest, AKeptScratchPacketIsReadOnceAndServesEveryPacket) {
  PacketOrder first = order, second = order;
  second.sequence = "002";
  site.host.seam.KeepTrace();
  ASSERT_EQ(site.RunFlow([&](core::Run& run) {
    NetmailWriter one_run(run, 56);
    one_run.Write(first);
    site.host.files.Put("TLM-IBBS.TMP", "changed");
    one_run.Write(second);
  }),
            "");
  const std::vector<std::string>& trace = site.host.seam.trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "open TLM-IBBS.TMP"), 1);
  const std::string prefix = "DATA\\TM" + site.config.node_id;
  EXPECT_EQ(site.Get(prefix + ".001").substr(0, body.size()), body);
  EXPECT_EQ(site.Get(prefix + ".002").substr(0, body.size()), body);
  EXPECT_EQ(site.Get(prefix + ".002").size(), 12 * kScoreRecordLength);
}

TEST_F(NetmailTest, NeverWritesOverAnExistingMessage) {
  site.host.files.Put("MAIL\\57.MSG", "old");
  site.host.files.Put("MAIL\\58.msg", "old");
  ASSERT_EQ(Write(), "");
  EXPECT_EQ(site.Get("MAIL\\57.MSG"), "old");
  EXPECT_EQ(site.Get("MAIL\\58.MSG"), "old");
  EXPECT_EQ(site.Get("MAIL\\59.MSG").size(), 190u + 84u);
  EXPECT_EQ(writer->next_message_number(), 59);
}

TEST_F(NetmailTest, NumbersNeverPassTheLargest32BitNumber) {
  // The last number is used; the next packet is refused before its packet
  // file or message is written.
  PacketOrder second = order;
  second.sequence = "002";
  EXPECT_EQ(Write({order, second}, 2147483646), "ERROR:014");
  EXPECT_EQ(site.host.files.List("MAIL"),
            (std::vector<std::string>{"2147483647.msg"}));
  EXPECT_TRUE(site.Has(PacketFile()));
  EXPECT_FALSE(site.Has("DATA\\TM" + site.config.node_id + ".002"));
  // Nor is a number below 1 ever written.
  Packet below;
  EXPECT_EQ(below.Write({below.order}, -1), "ERROR:014");
  EXPECT_TRUE(below.site.host.files.List("MAIL").empty());
  EXPECT_TRUE(below.site.host.files.List("DATA").empty());
}

TEST_F(NetmailTest, RefusesAPathTheMailProgramCannotTake) {
  for (const std::string& path :
       {std::string("MY DATA"), std::string("DATA,OLD"),
        std::string(59, 'D')}) {
    SCOPED_TRACE(path);
    Packet fresh;
    fresh.site.config.data_path = path;
    fresh.site.host.files.AddDirectory(path);
    EXPECT_EQ(fresh.Write(), "ERROR:014");
    EXPECT_EQ(fresh.site.host.files.List(path).size(), 0u);
    EXPECT_EQ(fresh.site.host.files.List("MAIL").size(), 0u);
  }
  // 58 bytes of data directory give a 71-byte path, which still fits.
  Packet fits;
  fits.site.config.data_path = std::string(58, 'D');
  fits.site.host.files.AddDirectory(fits.site.config.data_path);
  EXPECT_EQ(fits.Write(), "");
}

TEST_F(NetmailTest, EachFailingStepShowsItsMarker) {
  Packet probe;
  probe.site.host.seam.KeepTrace();
  ASSERT_EQ(probe.Write(), "");
  const std::vector<std::string>& trace = probe.site.host.seam.trace();
  // The configuration load comes first; the writer starts at the scratch.
  const auto first = std::find(trace.begin(), trace.end(), "open TLM-IBBS.TMP");
  const long loaded = first - trace.begin();
  const std::vector<std::string> steps(first, trace.end());
  const std::vector<std::string> expected_steps = {
      "open TLM-IBBS.TMP",
      "length TLM-IBBS.TMP",
      "read TLM-IBBS.TMP",
      "open " + probe.PacketFile(),
      "length " + probe.PacketFile(),
      "write " + probe.PacketFile(),
      "open MAIL\\57.msg",
      "write MAIL\\57.msg",
      "write LOGS\\TLM-IBBS.LOG",
      "publish MAIL\\57.msg"};
  ASSERT_EQ(steps, expected_steps);
  const char* markers[] = {"ERROR:027", "ERROR:027", "ERROR:027", "ERROR:028",
                           "ERROR:028", "ERROR:028", "ERROR:029", "ERROR:029",
                           "ERROR:029", "ERROR:030"};
  for (size_t k = 1; k <= steps.size(); ++k) {
    SCOPED_TRACE(steps[k - 1]);
    Packet fresh;
    fresh.site.host.seam.FailAt(loaded + static_cast<long>(k));
    EXPECT_EQ(fresh.Write(), markers[k - 1]);
    // No message is ever left under its real name half written.
    EXPECT_FALSE(fresh.site.Has("MAIL\\57.MSG"));
  }
}

}  // namespace
}  // namespace exchange
