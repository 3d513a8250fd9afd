// An interrupt sent from outside, with no terminal at all: it is the STOP
// key, a break between two steps of the run, while the program waits for a
// table that comes slowly through a pipe.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/expected_document.h"
#include "support/pipe_feed.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using testing::document;
using testing::PipeFeed;

TEST(InterruptTest, AnInterruptFromOutsideIsABreak) {
  struct Case {
    const char* name;
    bool as_standard_input;
    bool interrupt_ignored;
    int status;
    std::string out;
  };
  const std::string table =
      document("\\begin{tabular}{|c|c|} \\hline % \\hline",
               " a & b \\\\ \\hline % \\cline{1-2}\r\n"
               " c & d \\\\ \\hline % \\cline{1-2}\r\n");
  const std::vector<Case> cases = {
      {"a named pipe as the table", false, false, 130, "*Break*"},
      // The lines read so far are copied ahead of the break.
      {"a pipe as standard input", true, false, 130, "a b\r\n*Break*"},
      {"an interrupt the caller ignores", false, true, 0, table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    PipeFeed feed(folder.path() + "/t.fifo");
    testing::StartOptions options;
    options.directory = folder.path();
    options.interrupt_ignored = c.interrupt_ignored;
    if (c.as_standard_input) options.stdin_path = feed.path();
    const testing::StartedRun run = testing::start_kolmaker(
        c.as_standard_input ? std::vector<std::string>{}
                            : std::vector<std::string>{"t.fifo"},
        "", options);
    ASSERT_TRUE(feed.open_when_read());
    feed.write_line("a b\r\n");
    ASSERT_TRUE(feed.wait_until_read());
    // The program waits for the next line, which never comes while the
    // pipe stays open, unless the interrupt is ignored.
    kill(run.pid, SIGINT);
    if (c.interrupt_ignored) {
      feed.write_line("c d\r\n");
      feed.close_end();
    }
    const testing::RunResult result = testing::finish_kolmaker(run);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.out);
  }
}

}  // namespace
}  // namespace kolmaker
