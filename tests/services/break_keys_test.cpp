/*
 * Tests the keys that break, pause and echo at three levels: BreakState alone, check_statement()
 * on a fake platform, and the console's line editor. Keys go in through typed(), which returns
 * those left for the input and records requests; take() or the next check_statement() then acts on
 * them. The first check installs the terminal's watch, so the tests on a run make one before any
 * key arrives. A check does not return while the program is paused, so the pause tests run it on a
 * second thread and end the pause from their own.
 */
#include "services/break_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/console_input.h"
#include "services/failure.h"
#include "services/run.h"
#include "support/fake_platform.h"

namespace kolmaker {
namespace {

using Outcome = BreakState::Outcome;

// One thing that happens to the break state: keys arrive (and some are left
// for the input), STOP is pressed, or the program takes the requests.
struct Step {
  // gone is the keyboard going away. Of the expectations in a step, left is compared only for type
  // and outcome only for take.
  enum class Kind { type, stop, gone, take };
  Kind kind;
  std::string bytes;
  std::string left;
  Outcome outcome = Outcome::go_on;
};

// With left omitted, the step expects every byte to be taken and none to reach the input.
Step type(std::string bytes, std::string left = "") {
  return {Step::Kind::type, std::move(bytes), std::move(left)};
}
Step stop() { return {Step::Kind::stop, "", ""}; }
Step gone() { return {Step::Kind::gone, "", ""}; }
Step take(Outcome outcome) { return {Step::Kind::take, "", "", outcome}; }

// The two flags are compared once, after the last step; what happens in between is seen only
// through the steps' own expectations.
struct ModelCase {
  const char* name;
  std::vector<Step> steps;
  bool paused_after;
  bool echo_after;
};

// Gives outcomes as words, so that a failed comparison prints "paused" rather than a number. The
// final "?" is reached only by a value outside the enumerators.
const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::go_on:
      return "go on";
    case Outcome::paused:
      return "paused";
    case Outcome::break_requested:
      return "break";
  }
  return "?";
}

TEST(BreakStateTest, TakesTheKeysAndTheirRequests) {
  // Order within the keys matters. While paused, "\x03" alone is just the key that ends the pause,
  // but in "x\x03" the x ends it first and the Ctrl+C then counts as a break. When adding cases,
  // do not put a hex digit straight after an escape: "\x13x" is two characters, but "\x13a" is
  // read as one escape.
  const std::vector<ModelCase> cases = {
      {"other keys pass in order",
       {type("ab\x1b[A", "ab\x1b[A"), take(Outcome::go_on)},
       false,
       false},
      {"Ctrl+C is a break and leaves the input",
       {type("a\x03z", "az"), take(Outcome::break_requested)},
       false,
       false},
      {"STOP is a break",
       {stop(), take(Outcome::break_requested)},
       false,
       false},
      {"Ctrl+S pauses until another key, which goes alone",
       {type("a\x13", "a"), take(Outcome::paused), type("\x1b[Az", "z"),
        take(Outcome::go_on), type("c", "c"), take(Outcome::go_on)},
       false,
       false},
      {"a character of several bytes ends a pause as one key",
       {type("\x13"), take(Outcome::paused), type("あい", "い"),
        take(Outcome::go_on)},
       false,
       false},
      {"the keys after the one that ends a pause count: Ctrl+C",
       {type("\x13"), take(Outcome::paused), type("x\x03"),
        take(Outcome::break_requested)},
       false,
       false},
      {"the keys after the one that ends a pause count: Ctrl+S",
       {type("\x13"), take(Outcome::paused), type("x\x13"),
        take(Outcome::paused)},
       true,
       false},
      {"a keyboard that goes away ends the pause",
       {type("\x13"), take(Outcome::paused), gone(), take(Outcome::go_on)},
       false,
       false},
      {"a keyboard that goes away changes nothing else",
       {gone(), take(Outcome::go_on)},
       false,
       false},
      {"Ctrl+C while paused ends the pause instead of breaking",
       {type("\x13"), take(Outcome::paused), type("\x03"),
        take(Outcome::go_on)},
       false,
       false},
      {"STOP while paused breaks and ends the pause",
       {type("\x13"), take(Outcome::paused), stop(),
        take(Outcome::break_requested)},
       false,
       false},
      {"Ctrl+S while paused is ignored",
       {type("\x13"), take(Outcome::paused), type("\x13"),
        take(Outcome::paused)},
       true,
       false},
      {"Insert keeps the pause, in every form",
       {type("\x13"), take(Outcome::paused), type("\x1b[2~"),
        take(Outcome::paused), type("\x12"), take(Outcome::paused),
        type("\x1b[2;5~"), take(Outcome::paused), type("x"),
        take(Outcome::go_on)},
       false,
       false},
      {"Ctrl+P toggles the printer echo",
       {type("\x10"), take(Outcome::go_on)},
       false,
       true},
      {"Ctrl+P twice before the program looks changes nothing",
       {type("\x10\x10"), take(Outcome::go_on)},
       false,
       false},
      {"Ctrl+P while paused toggles the echo and keeps the pause",
       {type("\x13"), take(Outcome::paused), type("\x10"),
        take(Outcome::paused)},
       true,
       true},
      {"a key right after Ctrl+S ends the pause it asked for",
       {type("\x13x"), take(Outcome::go_on), type("y", "y")},
       false,
       false},
      {"echo, then pause, then break: the break ends the pause",
       {type("\x10\x13"), stop(), take(Outcome::break_requested)},
       false,
       true},
      {"a request is taken once",
       {type("\x03"), take(Outcome::break_requested), take(Outcome::go_on)},
       false,
       false},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, since echo and pause outlast the steps that set them.
    BreakState state;
    EXPECT_FALSE(state.pending());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      switch (step.kind) {
        case Step::Kind::type:
          EXPECT_EQ(state.typed(testing::keys_of(step.bytes)), step.left);
          break;
        case Step::Kind::stop:
          state.stop_pressed();
          // The request is pending as soon as STOP is pressed, before the program looks.
          EXPECT_TRUE(state.pending());
          break;
        case Step::Kind::gone:
          state.keyboard_gone();
          // Nothing is compared here; the effect shows in the outcome of the take that follows.
          break;
        case Step::Kind::take:
          EXPECT_STREQ(outcome_name(state.take()), outcome_name(step.outcome));
          // pending() covers only requests not yet taken. After a take that reports a pause it is
          // false while paused() is true.
          EXPECT_FALSE(state.pending());
          break;
      }
    }
    EXPECT_EQ(state.paused(), c.paused_after);
    EXPECT_EQ(state.printer_echo(), c.echo_after);
  }
}

// The members' order counts: run is built on fake and terminal refers into it, so fake must be
// declared first and is destroyed last.
class CheckStatementTest : public ::testing::Test {
 protected:
  testing::FakePlatform fake;
  kolmaker::Run run{fake};
  testing::FakeTerminal& terminal = fake.terminal_fake;

  // Runs check_statement on a thread of its own, as the program would while
  // the test types at the keyboard.
  struct Checking {
    // Atomic because the test reads it while the other thread may be writing. failure is a plain
    // optional and may be read only after the join.
    std::atomic<bool> returned{false};
    std::optional<Failure> failure;
    std::thread thread;
    // A test that failed early still waits for the thread it started.
    ~Checking() {
      // False when the test has already joined. A thread still joinable at its own destruction
      // would end the whole process.
      if (thread.joinable()) thread.join();
    }
  };
  void run_checking(Checking& checking) {
    // The thread keeps a reference to checking, which must outlive it; the join in the destructor
    // ensures that. RunTimeError is caught inside because an exception leaving a thread's function
    // terminates the process.
    checking.thread = std::thread([this, &checking] {
      try {
        run.keys().check_statement();
      } catch (const RunTimeError& error) {
        checking.failure = error.failure();
      }
      // Set after the catch, so it becomes true whether the check returned normally or threw a
      // RunTimeError.
      checking.returned = true;
    });
  }
  // True once the program's thread has taken the pause; false when it did
  // not within ten seconds.
  bool wait_until_paused() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls, since the pause begins only when the other thread takes the request, at a moment the
    // test cannot know.
    while (!run.keys().state().paused()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }
  // Still paused, with nothing asked that would end it. The request is
  // looked at first: once taken, a pause that ended stays ended.
  bool still_paused() {
    // In the opposite order, the program could take the end of the pause between the two reads:
    // paused() seen as true, then pending() as false, and an ended pause would pass for one still
    // held.
    const bool pending = run.keys().state().pending();
    return !pending && run.keys().state().paused();
  }
};

TEST_F(CheckStatementTest, TheFirstCheckStartsWatchingTheKeyboard) {
  EXPECT_EQ(terminal.watch, nullptr);
  run.keys().check_statement();
  ASSERT_NE(terminal.watch, nullptr);
  // Letters pass through and the Ctrl+C is held back; with no further check in this test, its
  // request is still pending below.
  EXPECT_EQ(terminal.watch->typed(testing::keys_of("ab\x03")), "ab");
  EXPECT_TRUE(run.keys().state().pending());
}

TEST_F(CheckStatementTest, ABreakEndsTheRunAtTheNextStatement) {
  run.keys().check_statement();
  terminal.watch->typed(testing::keys_of("\x03"));
  try {
    run.keys().check_statement();
    // FAIL returns from the test rather than throwing, so the handler below sees only what
    // check_statement() throws.
    FAIL() << "no break";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.failure(), Failure::user_break);
  }
  // Taken once: the statements after it run.
  run.keys().check_statement();
}

TEST_F(CheckStatementTest, APauseHoldsTheProgramUntilAnotherKey) {
  run.keys().check_statement();
  terminal.watch->typed(testing::keys_of("\x13"));
  Checking checking;
  run_checking(checking);
  // The keys must wait for this. An x typed before the program took the Ctrl+S would cancel the
  // request, and the check would return without ever pausing.
  ASSERT_TRUE(wait_until_paused());
  // Neither Insert nor Ctrl+S ends it.
  for (const char* key : {"\x1b[2~", "\x13"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(terminal.watch->typed(testing::keys_of(key)), "");
    EXPECT_TRUE(still_paused());
  }
  EXPECT_FALSE(checking.returned);
  EXPECT_EQ(terminal.watch->typed(testing::keys_of("x")), "");
  // The join comes before failure is read, and it returns only because the x released the check.
  checking.thread.join();
  EXPECT_TRUE(checking.returned);
  EXPECT_FALSE(checking.failure.has_value());
  EXPECT_FALSE(run.keys().state().paused());
}

TEST_F(CheckStatementTest, STOPWhilePausedIsABreak) {
  run.keys().check_statement();
  terminal.watch->typed(testing::keys_of("\x13"));
  Checking checking;
  run_checking(checking);
  ASSERT_TRUE(wait_until_paused());
  terminal.watch->stop_pressed();
  checking.thread.join();
  // An empty optional equals no failure, so this also fails if the check returned without
  // throwing.
  EXPECT_EQ(checking.failure, Failure::user_break);
  EXPECT_FALSE(run.keys().state().paused());
}

TEST(CheckStatementTableTest, TheKeysReachTheLineEditorAroundTheOnesTaken) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string line;
    bool echo;
  };
  // In the second case a and b pass, Ctrl+S asks for a pause, x ends it and is swallowed, and the
  // next read adds c and Enter: "abc".
  const std::vector<Case> cases = {
      {"Ctrl+P between two letters", {"a", "\x10", "b\r"}, "ab", true},
      // Typed at once, the key after Ctrl+S ends the pause before the
      // program looks, and goes with it.
      {"Ctrl+S and a key in one read", {"ab\x13x", "c\r"}, "abc", false},
      {"Ctrl+C in the middle of the line", {"ab", "\x03"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform platform;
    kolmaker::Run run{platform};
    platform.streams_fake.input_console = true;
    start_run(run);
    // Installs the watch before any key is read, so that the reads below go through it.
    run.keys().check_statement();
    platform.terminal_fake.watched_reads.assign(c.reads.begin(), c.reads.end());
    std::string line;
    std::optional<Failure> failure;
    try {
      line = std::string(console_read_line(run).bytes());
    } catch (const RunTimeError& error) {
      failure = error.failure();
    }
    EXPECT_EQ(line, c.line);
    // An empty expected line stands for a break: the exception leaves line unassigned. A case that
    // expects an empty line without a break does not fit this table.
    EXPECT_EQ(failure, c.line.empty() ? std::optional(Failure::user_break)
                                      : std::nullopt);
    EXPECT_EQ(run.keys().state().printer_echo(), c.echo);
    EXPECT_FALSE(run.keys().state().paused());
  }
}

TEST_F(CheckStatementTest, CtrlCWhileTheEditorWaitsIsABreakAtOnce) {
  fake.streams_fake.input_console = true;
  start_run(run);
  run.keys().check_statement();
  // The break is in the second read, before any Enter, so it must end the wait with letters
  // already on the line. Of three reads two are used, which leaves the one counted at the end.
  terminal.watched_reads = {"a b", "\x03", "c\r"};
  try {
    console_read_line(run);
    FAIL() << "no break";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.failure(), Failure::user_break);
  }
  // The keys after the break were never read.
  EXPECT_EQ(terminal.watched_reads.size(), 1u);
}

}  // namespace
}  // namespace kolmaker
