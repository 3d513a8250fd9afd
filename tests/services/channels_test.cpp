/*
 * Exercises the numbered output channels and the display colour against a fake platform. Each test
 * gets a fresh Run over its own FakePlatform, calls the free functions that take the run, then
 * reads what the fake recorded for standard output and the terminal. Refusals are compared through
 * failure_of, where std::nullopt means that the call went through. Printed text may still be held
 * back, so standard output is read through output(), which flushes first.
 */
#include "services/channels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/run.h"
#include "services/run_display.h"
#include "services/standard_output.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

using testing::failure_of;

class ChannelsTest : public ::testing::Test {
 protected:
  // What has reached standard output, once everything collected is out.
  std::string output() {
    run.output().flush();
    return os.streams_fake.output;
  }

  testing::FakePlatform os;
  kolmaker::Run run{os};
};

// Rows with two faults show which check comes first: an empty name wins over channel -1, and a
// channel already open wins over a device that takes no output.
TEST_F(ChannelsTest, OpeningChecksInOrder) {
  struct Case {
    const char* name;
    int channel;
    std::string device;
    std::optional<Failure> failure;
  };
  const std::vector<Case> cases = {
      {"empty name before a bad number", -1, "", Failure::bad_file_number},
      {"channel -1", -1, "SCRN:", Failure::bad_argument},
      {"channel 0", 0, "SCRN:", Failure::bad_file_number},
      {"channel 256", 256, "SCRN:", Failure::bad_file_number},
      {"already open", 2, "SCRN:", Failure::already_open},
      {"already open, whatever the device", 2, "KYBD:", Failure::already_open},
      {"the keyboard takes no output", 3, "KYBD:", Failure::bad_file_mode},
      {"a printer", 3, "LPT1:", Failure::bad_file_mode},
      {"a name that is no device", 3, "TABLE.TXT", Failure::bad_file_mode},
      {"the display in small letters", 3, "scrn:", std::nullopt},
      {"a device named by its first four bytes", 4, "CONS:X", std::nullopt},
      {"the highest number", 255, "SCRN:", std::nullopt},
  };
  open_output(run, 2, "CONS:");
  // All rows share one run, so a successful open lasts. The refused opens on channel 3 must leave
  // it free, or the later "scrn:" row would report already_open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of([&] { open_output(run, c.channel, c.device); }),
              c.failure);
  }
}

TEST_F(ChannelsTest, PrintingOnAChannelThatIsNotOpen) {
  open_output(run, 1, "SCRN:");
  struct Case {
    int channel;
    std::optional<Failure> failure;
  };
  // Opening answers -1 with bad_argument, but printing answers it with bad_file_number, the same
  // as for 0, 2 and 256.
  for (const Case& c :
       {Case{1, std::nullopt}, Case{2, Failure::bad_file_number},
        Case{0, Failure::bad_file_number}, Case{-1, Failure::bad_file_number},
        Case{256, Failure::bad_file_number},
        Case{300, Failure::bad_file_number}}) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(failure_of([&] { print_line(run, c.channel, "x"); }), c.failure);
    EXPECT_EQ(failure_of([&] { print_part(run, c.channel, "x"); }), c.failure);
  }
}

TEST_F(ChannelsTest, PrintingOnAnInputChannelIsFailure54) {
  class InputChannel : public Channel {
   public:
    explicit InputChannel(TextStore& store)
        : Channel(Direction::input, store, 0) {}
  };
  // The channel is handed straight to the run's channels, which take ownership. As channel 3 then
  // exists, the failure concerns its direction and is not the bad_file_number of a channel that is
  // not open.
  run.channels().add(3, std::make_unique<InputChannel>(run.texts()));
  EXPECT_EQ(failure_of([&] { print_line(run, 3, "x"); }),
            Failure::bad_file_mode);
}

TEST_F(ChannelsTest, TheConsoleWritesBytesAsTheyAre) {
  open_output(run, 2, "CONS:");
  struct Case {
    const char* name;
    std::string text;
    bool line_end;
    std::string expected;
  };
  const std::string row(600, 'r');
  // 0xFF is dropped wherever it stands, and the line end still follows: a, 0xFF, b, 0xFF comes out
  // as "ab" and CR LF. That literal is split so that the b is not read as another hex digit of the
  // escape.
  const std::vector<Case> cases = {
      {"a long row has no line end inside", row, true, row + "\r\n"},
      {"an empty line", "", true, "\r\n"},
      {"no line end for a part", "ab", false, "ab"},
      {"0xFF is never written",
       "a\xFF"
       "b\xFF",
       true, "ab\r\n"},
      {"tabs, control bytes and Shift-JIS pass", "\t\x1b\x95\x5C\x82\xA0",
       false, "\t\x1b\x95\x5C\x82\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake keeps adding to one string; without this a row would also see the bytes of the rows
    // before it.
    os.streams_fake.output.clear();
    if (c.line_end) {
      print_line(run, 2, c.text);
    } else {
      print_part(run, 2, c.text);
    }
    EXPECT_EQ(output(), c.expected);
  }
}

TEST_F(ChannelsTest, ClosingWritesNothing) {
  open_output(run, 2, "CONS:");
  print_line(run, 2, "last");
  const std::string before = output();
  close_channel(run, 2);
  EXPECT_EQ(output(), before);
  EXPECT_EQ(run.channels().find(2), nullptr);
  // Closing a channel that is not open does nothing.
  close_channel(run, 2);
  close_channel(run, 77);
  close_channel(run, 0);
  EXPECT_EQ(failure_of([&] { print_line(run, 2, "x"); }),
            Failure::bad_file_number);
}

TEST_F(ChannelsTest, TheDisplayChannelNeverReachesStandardOutput) {
  os.terminal_fake.position = platform::CursorPosition{1, 1};
  open_output(run, 1, "SCRN:");
  open_output(run, 2, "CONS:");
  print_line(run, 1, "message");
  print_line(run, 2, "document");
  EXPECT_EQ(output(), "document\r\n");
  EXPECT_EQ(run.display().row_text(1).substr(0, 7), "message");
  EXPECT_NE(os.terminal_fake.written.find("message"), std::string::npos);
  EXPECT_EQ(os.terminal_fake.written.find("document"), std::string::npos);
}

TEST_F(ChannelsTest, ColoursAreZeroToThirtyOne) {
  struct Case {
    int colour;
    std::optional<Failure> failure;
  };
  for (const Case& c :
       {Case{0, std::nullopt}, Case{31, std::nullopt},
        Case{32, Failure::bad_argument}, Case{-1, Failure::bad_argument}}) {
    SCOPED_TRACE(c.colour);
    // Starts each row from a colour that is not in the table, so that a refusal can be seen to
    // change nothing: after 32 or -1 the colour is still 4.
    set_colour(run, 4);
    EXPECT_EQ(failure_of([&] { set_colour(run, c.colour); }), c.failure);
    EXPECT_EQ(run.display().colour(), !c.failure ? c.colour : 4);
  }
}

TEST_F(ChannelsTest, ColourAppliesToTheDisplayOnly) {
  open_output(run, 1, "SCRN:");
  open_output(run, 2, "CONS:");
  set_colour(run, 3);
  print_line(run, 2, "x");
  EXPECT_EQ(output(), "x\r\n");
}

TEST_F(ChannelsTest, WithoutATerminalTheDisplayIsDroppedQuietly) {
  os.terminal_fake.present = false;
  open_output(run, 1, "SCRN:");
  // Neither this call nor set_colour may throw, and the text must not turn up on standard output
  // in the terminal's place.
  print_line(run, 1, "nobody sees this");
  set_colour(run, 3);
  EXPECT_EQ(os.terminal_fake.written, "");
  EXPECT_EQ(output(), "");
}

}  // namespace
}  // namespace kolmaker
