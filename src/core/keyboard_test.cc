/*
 * Checks the reply parser on plain lines, then the prompt and the line editor together through
 * typed keys and the resulting screen rows.
 */
#include "core/keyboard.h"

#include <gtest/gtest.h>

#include "test_support/test_platform.h"

namespace core {
namespace {

TEST(ParseReplyTest, AcceptedReplies) {
  struct Row {
    std::string line;
    std::string reply;
  } rows[] = {
      {"abc", "abc"},     {"  abc  ", "abc"},
      {"\"a,b\"", "a,b"}, {"  \" x \"  ", " x "},
      {"\"open", "open"}, {"   ", ""},
      {"", ""},           {"\t\nC:\\TOLM", "C:\\TOLM"},
      {"a b", "a b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::optional<std::string> reply = ParseReply(row.line);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, row.reply);
  }
}

TEST(ParseReplyTest, RefusedReplies) {
  // In the last two lines only a comma follows the reply, which is enough to refuse them.
  for (const char* line : {"a,b", "\"a\"b", "a,", "\"a\" ,"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseReply(line).has_value());
  }
}

TEST(PromptedInputTest, RedoFromStartThenAccepts) {
  test_support::TestPlatform host;
  host.keys.Type("a,b\r\"a,b\"\r");
  host.console.Locate(5, 10);
  EXPECT_EQ(PromptedInput(host.platform), "a,b");
  // Column 10 is index 9. Rows 6 and 8 are the empty rows around the message, so the second
  // question lands on row 9 and Enter leaves the cursor on row 10.
  EXPECT_EQ(host.Row(5).substr(9, 5), "? a,b");
  EXPECT_EQ(host.Row(7).substr(0, 15), "Redo from start");
  EXPECT_EQ(host.Row(9).substr(0, 7), "? \"a,b\"");
  EXPECT_EQ(host.console.screen().row(), 10);
}

TEST(PromptedInputTest, LineEditorBackspaceAndExtendedKeys) {
  test_support::TestPlatform host;
  host.keys.Type("abx\b").Extended(59).Type("c\x01\r");
  EXPECT_EQ(PromptedInput(host.platform), "abc");
  // Backspace removed the x and c took its place; the blank sixth cell shows that neither the
  // extended key nor byte 1 was echoed.
  EXPECT_EQ(host.Row(1).substr(0, 6), "? abc ");
}

}  // namespace
}  // namespace core
