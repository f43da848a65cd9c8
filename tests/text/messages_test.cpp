/*
 * Checks that message numbers map to their texts, that an override wins over both built-in and
 * registered texts, and that clearing the overrides brings the built-in ones back. Overrides
 * outlive a test, so the fixture clears them after each one.
 */
#include "text/messages.h"

#include <gtest/gtest.h>

namespace norvane::views {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearMessageOverrides(); }
};

TEST_F(MessagesTest, StringTableTexts) {
  // Numbers need not have unique texts (2 and 302 share one), and a number without a text gives an
  // empty string, as 1 and 516 do. The blank at the end of text 78 belongs to it.
  const std::pair<int, const char*> cases[] = {
      {2, "File Not Found"},
      {37, "File Not Open"},
      {78, "Invalid Number Of Parameters "},
      {96, "Remote Object Not Found"},
      {302, "File Not Found"},
      {332, "Sharing Violation"},
      {391, "Unknown Error"},
      {501, "Internal error 01"},
      {515, "Internal error 15"},
      {800, "Invalid expression for EVALUATE"},
      {802, "Mismatched PUSHSCOPE/POPSCOPE"},
      {kFirstButtonMessage, "&OK"},
      {kFirstButtonMessage + 7, "&Help"},
      {1, ""},
      {516, ""},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(MessageText(number), text) << number;
}

TEST_F(MessagesTest, OverridesComeFirstAndClear) {
  SetMessageOverride(37, "Datei nicht offen");
  SetMessageOverride(302, "Datei fehlt");
  EXPECT_EQ(MessageText(37), "Datei nicht offen");
  EXPECT_EQ(MessageText(302), "Datei fehlt");
  ClearMessageOverrides();
  EXPECT_EQ(MessageText(37), "File Not Open");
  EXPECT_EQ(MessageText(302), "File Not Found");
}

TEST_F(MessagesTest, OtherSubsystemsRegisterTheirTexts) {
  RegisterMessageText(9001, "Own text");
  EXPECT_EQ(MessageText(9001), "Own text");
  SetMessageOverride(9001, "Replaced");
  EXPECT_EQ(MessageText(9001), "Replaced");
}

}  // namespace
}  // namespace norvane::views
