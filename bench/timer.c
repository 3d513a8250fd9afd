// Times whole runs of short commands for bench/run, without a shell in
// between: a shell's own start would swamp a run of a millisecond.
//
// Usage: timer PLAN
//
// PLAN has one setting a line, a word, a tab and a value:
//   rounds N   timed rounds (each runs every command once)
//   warmup N   rounds run first and not reported
//   seed N     seed of the order of each round
//   command NAME  starts a command; the lines below it, up to the next
//                 command, describe it:
//     arg A      the next word of its argv; the first is a path, not looked up
//     stdin F    its standard input (default /dev/null)
//     stdout F   its standard output, truncated on each run (default
//                /dev/null)
//     expect N   the exit status it must give (default 0)
//     from A     the next word of the argv of a command whose standard
//                output feeds this one's standard input through a pipe
//                (the pipe then replaces stdin); it must exit 0
//     to A       the next word of the argv of a command that reads this
//                one's standard output through a pipe (the pipe then
//                replaces stdout) and writes to /dev/null; it must exit 0
//
// Each round runs every command once, in an order shuffled afresh, so that
// none always goes first. A run is timed with CLOCK_MONOTONIC from just
// before its first process is made (and its pipe, for a pipeline) to just
// after the last of them has been waited for. The files are opened in the
// child, as a shell would; stderr goes to /dev/null. (bench/run starts the
// timer in a session of its own, so no run has a controlling terminal
// wherever the bench is started, at no cost to any run.) At the end, a line
// "ROUND NAME NANOSECONDS" is written on standard output for each timed run. A
// run whose exit status is not the expected one ends the timer with status 2
// and a line on standard error.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { kMaxCommands = 32, kMaxWords = 64, kLineLength = 4096 };

static const char kNowhere[] = "/dev/null";

struct argv_list {
  char *words[kMaxWords + 1];
  int count;
};

struct command {
  char *name;
  struct argv_list argv;
  struct argv_list from;  // empty unless fed by a pipe
  struct argv_list to;    // empty unless read by a pipe
  char *stdin_path;
  char *stdout_path;
  int expect;
};

static struct command commands[kMaxCommands];
static int command_count;
static long rounds, warmup;
static uint64_t seed = 1;

static void die(const char *what) {
  fprintf(stderr, "timer: %s\n", what);
  exit(2);
}

static void add_word(struct argv_list *list, const char *word) {
  if (list->count == kMaxWords) die("too many words in one argv");
  list->words[list->count++] = strdup(word);
  list->words[list->count] = NULL;
}

static void read_plan(const char *path) {
  FILE *plan = fopen(path, "re");
  if (plan == NULL) die("cannot open the plan");
  char line[kLineLength];
  struct command *current = NULL;
  while (fgets(line, sizeof line, plan) != NULL) {
    line[strcspn(line, "\n")] = '\0';
    char *tab = strchr(line, '\t');
    if (tab == NULL) die("a plan line without a tab");
    *tab = '\0';
    const char *key = line;
    const char *value = tab + 1;
    if (strcmp(key, "rounds") == 0) {
      rounds = atol(value);
    } else if (strcmp(key, "warmup") == 0) {
      warmup = atol(value);
    } else if (strcmp(key, "seed") == 0) {
      seed = strtoull(value, NULL, 10) | 1;
    } else if (strcmp(key, "command") == 0) {
      if (command_count == kMaxCommands) die("too many commands");
      current = &commands[command_count++];
      current->name = strdup(value);
      current->stdin_path = (char *)kNowhere;
      current->stdout_path = (char *)kNowhere;
    } else if (current == NULL) {
      die("a command's setting before any command");
    } else if (strcmp(key, "arg") == 0) {
      add_word(&current->argv, value);
    } else if (strcmp(key, "from") == 0) {
      add_word(&current->from, value);
    } else if (strcmp(key, "to") == 0) {
      add_word(&current->to, value);
    } else if (strcmp(key, "stdin") == 0) {
      current->stdin_path = strdup(value);
    } else if (strcmp(key, "stdout") == 0) {
      current->stdout_path = strdup(value);
    } else if (strcmp(key, "expect") == 0) {
      current->expect = atoi(value);
    } else {
      die("an unknown plan setting");
    }
  }
  fclose(plan);
  if (command_count == 0 || rounds < 1) die("nothing to time");
  for (int i = 0; i < command_count; ++i) {
    if (commands[i].argv.count == 0) die("a command without an argv");
  }
}

// xorshift64*: enough to shuffle a round, and the same order for a seed.
static uint64_t next_random(void) {
  seed ^= seed >> 12;
  seed ^= seed << 25;
  seed ^= seed >> 27;
  return seed * 2685821657736338717ULL;
}

static void shuffle(int *order, int count) {
  for (int i = count - 1; i > 0; --i) {
    int j = (int)(next_random() % (uint64_t)(i + 1));
    int kept = order[i];
    order[i] = order[j];
    order[j] = kept;
  }
}

static pid_t spawn(char *const *argv, posix_spawn_file_actions_t *actions) {
  posix_spawnattr_t attributes;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  pid_t pid;
  int failed = posix_spawn(&pid, argv[0], actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    fprintf(stderr, "timer: cannot start %s: %s\n", argv[0], strerror(failed));
    exit(2);
  }
  return pid;
}

static int status_of(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) die("waitpid failed");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

static int64_t nanoseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

// Runs one command once and checks its exit status; gives its time in
// nanoseconds.
static int64_t run(const struct command *c, long round) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_t feed_actions;
  pid_t feed = -1;
  int read_end = -1;
  int64_t start = nanoseconds();
  posix_spawn_file_actions_init(&actions);
  if (c->from.count > 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) die("pipe2 failed");
    posix_spawn_file_actions_init(&feed_actions);
    posix_spawn_file_actions_addopen(&feed_actions, 0, kNowhere, O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&feed_actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&feed_actions, 2, kNowhere, O_WRONLY, 0);
    feed = spawn(c->from.words, &feed_actions);
    close(ends[1]);
    read_end = ends[0];
    posix_spawn_file_actions_adddup2(&actions, read_end, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, c->stdin_path, O_RDONLY, 0);
  }
  posix_spawn_file_actions_t sink_actions;
  pid_t sink = -1;
  int write_end = -1;
  if (c->to.count > 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) die("pipe2 failed");
    posix_spawn_file_actions_init(&sink_actions);
    posix_spawn_file_actions_adddup2(&sink_actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&sink_actions, 1, kNowhere, O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&sink_actions, 2, kNowhere, O_WRONLY, 0);
    sink = spawn(c->to.words, &sink_actions);
    close(ends[0]);
    write_end = ends[1];
    posix_spawn_file_actions_adddup2(&actions, write_end, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, c->stdout_path,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, kNowhere, O_WRONLY, 0);
  pid_t pid = spawn(c->argv.words, &actions);
  if (read_end >= 0) close(read_end);
  if (write_end >= 0) close(write_end);
  int feed_status = feed >= 0 ? status_of(feed) : 0;
  int status = status_of(pid);
  int sink_status = sink >= 0 ? status_of(sink) : 0;
  int64_t took = nanoseconds() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (feed >= 0) posix_spawn_file_actions_destroy(&feed_actions);
  if (sink >= 0) posix_spawn_file_actions_destroy(&sink_actions);
  if (sink_status != 0) {
    fprintf(stderr, "timer: the reader of %s exited %d in round %ld\n",
            c->name, sink_status, round);
    exit(2);
  }
  if (feed_status != 0) {
    fprintf(stderr, "timer: the feed of %s exited %d in round %ld\n", c->name,
            feed_status, round);
    exit(2);
  }
  if (status != c->expect) {
    fprintf(stderr, "timer: %s exited %d in round %ld\n", c->name, status,
            round);
    exit(2);
  }
  return took;
}

int main(int argc, char **argv) {
  if (argc != 2) die("usage: timer PLAN");
  read_plan(argv[1]);
  // The times are kept until the end, so nothing is written while a run is
  // timed.
  int64_t *times = calloc((size_t)rounds * command_count, sizeof *times);
  if (times == NULL) die("no memory for the times");
  int order[kMaxCommands];
  for (int i = 0; i < command_count; ++i) order[i] = i;
  for (long round = -warmup; round < rounds; ++round) {
    shuffle(order, command_count);
    for (int i = 0; i < command_count; ++i) {
      int64_t took = run(&commands[order[i]], round);
      if (round >= 0) times[round * command_count + order[i]] = took;
    }
  }
  for (long round = 0; round < rounds; ++round) {
    for (int i = 0; i < command_count; ++i) {
      printf("%ld %s %lld\n", round, commands[i].name,
             (long long)times[round * command_count + i]);
    }
  }
  return fflush(stdout) == 0 ? 0 : 2;
}
