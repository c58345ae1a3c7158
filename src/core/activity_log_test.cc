/*
 * Runs the log against an in-memory platform and compares whole files byte for byte. RunOnce makes
 * one open, write and close cycle, and each test differs in what lies on the disk before it. The
 * expected texts carry the date and time that the test clock gives by default.
 */
#include "core/activity_log.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "test_support/test_platform.h"

namespace core {
namespace {

constexpr char kHeader[] =
    " << TLM_IBBS v3.0.0 Log Created on 03-05-2004 at 14:05:09 >>\r\n\r\n";
constexpr char kLine[] =
    ">03-05-2004 14:05:09 TS300 Starting IBBS in INBOUND Mode\r\n";

class ActivityLogTest : public ::testing::Test {
 protected:
  void RunOnce(const std::string& directory = "LOGS") {
    ActivityLog log;
    log.Open(host.files, host.clock, directory);
    log.WriteStatus("Starting IBBS in INBOUND Mode");
    log.Close();
  }
  test_support::TestPlatform host;
};

TEST_F(ActivityLogTest, NewLogGetsHeaderThenEmptyLineThenStatus) {
  host.files.AddDirectory("LOGS");
  RunOnce();
  EXPECT_EQ(host.files.Get("LOGS\\TLM-IBBS.LOG"), std::string(kHeader) + kLine);
}

// The old text has no line end, and none is put in: the status line follows its last byte
// directly.
TEST_F(ActivityLogTest, LaterRunsAppendWithoutHeader) {
  host.files.Put("LOGS\\TLM-IBBS.LOG", "earlier line without end");
  RunOnce();
  EXPECT_EQ(host.files.Get("LOGS\\TLM-IBBS.LOG"),
            std::string("earlier line without end") + kLine);
}

// One byte is still below the length that counts as an existing log, so both header and stray byte
// are expected.
TEST_F(ActivityLogTest, OneByteLogKeepsItsByteBeforeTheHeader) {
  host.files.Put("LOGS\\TLM-IBBS.LOG", "Z");
  RunOnce();
  EXPECT_EQ(host.files.Get("LOGS\\TLM-IBBS.LOG"),
            std::string("Z") + kHeader + kLine);
}

TEST_F(ActivityLogTest, EmptyLogsPathMeansTheRoot) {
  RunOnce("");
  EXPECT_TRUE(host.files.Has("\\TLM-IBBS.LOG"));
}

TEST_F(ActivityLogTest, MissingDirectoryFails) {
  ActivityLog log;
  EXPECT_THROW(log.Open(host.files, host.clock, "NOWHERE"), platform::Failure);
}

}  // namespace
}  // namespace core
