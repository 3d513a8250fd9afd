// The real standard input as the console reads it: a file read ahead in
// blocks and left just after the last byte taken, however the process ends;
// a pipe read a byte at a time. Each case runs in a child process whose
// standard input shares its offset with a descriptor of the test's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/system_platform.h"
#include "support/temp_folder.h"

namespace kolmaker::platform {
namespace {

// How a child ended: its exit status, or the signal that ended it.
struct ChildEnd {
  int status = -1;
  int signal = 0;
};

// Runs the action in a child whose standard input is fd (and whose
// standard error goes nowhere); the action's return is the exit status.
ChildEnd in_child(int fd, const std::function<int(StandardStreams&)>& action) {
  const pid_t child = fork();
  if (child == 0) {
    dup2(fd, STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    SystemPlatform os;
    _exit(action(os.streams()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ChildEnd end;
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// The bytes read ahead, all at once: 1 when they are not those given.
int expect_ahead(StandardStreams& streams, std::string_view bytes) {
  std::string_view ahead;
  if (!streams.input_ahead(ahead).ok()) return 1;
  return ahead == bytes ? 0 : 1;
}

TEST(SystemStandardInputTest, AFileIsLeftJustAfterTheLastByteTakenAtEveryEnd) {
  struct Case {
    const char* name;
    off_t start;  // the offset the program is started with
    std::size_t taken;
    // How the child ends once the bytes are taken.
    std::function<int(StandardStreams&)> end;
    int signal;
  };
  const std::string bytes = "ab\rcd\r\rrest";
  const std::vector<Case> cases = {
      {"handed back by the run's end", 0, 7,
       [](StandardStreams& streams) {
         streams.hand_back_input();
         return 0;
       },
       0},
      {"from an offset the caller left", 3, 4,
       [](StandardStreams& streams) {
         streams.hand_back_input();
         return 0;
       },
       0},
      {"a signal that ends the run", 0, 4,
       [](StandardStreams&) {
         std::raise(SIGTERM);
         return 1;
       },
       SIGTERM},
      {"a real-time signal", 0, 5,
       [](StandardStreams&) {
         std::raise(SIGRTMIN + 1);
         return 1;
       },
       SIGRTMIN + 1},
      {"an abort", 0, 2,
       [](StandardStreams&) {
         std::abort();
         return 1;
       },
       SIGABRT},
  };
  testing::TempFolder folder;
  const std::string path = folder.write("t.txt", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, c.start, SEEK_SET), c.start);
    const ChildEnd end = in_child(fd, [&](StandardStreams& streams) {
      SystemProcess().prepare();
      if (expect_ahead(streams, std::string_view(bytes).substr(
                                    static_cast<std::size_t>(c.start))) != 0) {
        return 1;
      }
      streams.take_input(c.taken);
      return c.end(streams);
    });
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_EQ(end.status, c.signal == 0 ? 0 : -1);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), c.start + static_cast<off_t>(c.taken));
    close(fd);
  }
}

TEST(SystemStandardInputTest, TheBytesReadAheadAreTheInputFilesOnceOpened) {
  testing::TempFolder folder;
  const std::string path = folder.write("t.txt", "ab\rcd\ref");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const ChildEnd end = in_child(fd, [](StandardStreams& streams) {
    if (expect_ahead(streams, "ab\rcd\ref") != 0) return 1;
    streams.take_input(3);
    OpenedFile file;
    if (!streams.open_input(file).ok()) return 2;
    char buffer[16];
    std::size_t delivered = 0;
    if (!file.source->read(buffer, delivered).ok()) return 3;
    return std::string_view(buffer, delivered) == "cd\ref" ? 0 : 4;
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.signal, 0);
  close(fd);
}

TEST(SystemStandardInputTest, AFileComesInBlocksAndAPipeAByteAtATime) {
  testing::TempFolder folder;
  // More than one block holds.
  const std::string large(40000, 'x');
  const int file = open(folder.write("t.txt", large).c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  const ChildEnd blocks = in_child(file, [&](StandardStreams& streams) {
    std::size_t total = 0;
    int reads = 0;
    for (;;) {
      std::string_view ahead;
      if (!streams.input_ahead(ahead).ok()) return 1;
      if (ahead.empty()) break;
      ++reads;
      total += ahead.size();
      streams.take_input(ahead.size());
    }
    return total == large.size() && reads > 1 && reads < 10 ? 0 : 2;
  });
  EXPECT_EQ(blocks.status, 0);
  close(file);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "ab\rcd", 5), 5);
  close(ends[1]);
  const ChildEnd bytes = in_child(ends[0], [](StandardStreams& streams) {
    if (expect_ahead(streams, "a") != 0) return 1;
    streams.take_input(1);
    return expect_ahead(streams, "b") == 0 ? 0 : 2;
  });
  EXPECT_EQ(bytes.status, 0);
  // Nothing was read beyond the bytes taken.
  char left[8];
  EXPECT_EQ(read(ends[0], left, sizeof left), 3);
  close(ends[0]);
}

}  // namespace
}  // namespace kolmaker::platform
