/*
 * Checks how InputFile cuts a stream of bytes into lines, and how numbered channels open, read and
 * close such files. The first tests put an InputFile directly on a ScriptedSource or
 * TricklingSource and drive it with next_line and at_end, so results can be compared as plain
 * strings. The channel tests instead go through a Run on a fake platform whose current directory
 * is a temporary folder. Several tests also fill the TextStore to an exact number of bytes,
 * because both a file's record and a line being read take room there. The closing tests read with
 * unix_conventions instead of classic_conventions.
 */
#include "services/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "services/run.h"
#include "services/text_store.h"
#include "support/failure_of.h"
#include "support/fake_platform.h"
#include "support/input_lines.h"
#include "support/temp_folder.h"

namespace kolmaker {
namespace {

using namespace std::string_literals;
using testing::failure_of;
using testing::next_line;

// Bytes handed out as the system would, recording the size of every read.
class ScriptedSource : public platform::ByteSource {
 public:
  // A null reads pointer records nothing; otherwise the vector must outlive the source, which
  // keeps the bare pointer. With fail_with at 0, running out of bytes is a plain end of file.
  ScriptedSource(std::string bytes, std::vector<std::size_t>* reads,
                 int fail_with = 0)
      : bytes_(std::move(bytes)), reads_(reads), fail_with_(fail_with) {}

  platform::Status read(std::span<char> buffer,
                        std::size_t& delivered) override {
    // Records the size asked for, not the size delivered, so a test sees the reader's block size
    // even when few bytes are left.
    if (reads_ != nullptr) reads_->push_back(buffer.size());
    delivered = 0;
    // The failure waits until every byte has been handed out: the read that delivers the last
    // bytes still succeeds, and the next one fails.
    if (at_ == bytes_.size() && fail_with_ != 0) {
      return platform::Status::failed(platform::Operation::read,
                                      platform::DeviceKind::disk, fail_with_);
    }
    // Once the bytes run out this gives 0, and a successful read of 0 bytes stands for the end.
    // copy accepts a position equal to the size, so that last call is valid.
    delivered = std::min(buffer.size(), bytes_.size() - at_);
    bytes_.copy(buffer.data(), delivered, at_);
    at_ += delivered;
    return platform::Status::done();
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::vector<std::size_t>* reads_;
  int fail_with_;
};

// The 12 is the name length the record is charged for, which is why a test below expects
// record_room(12) to be in use.
InputFile file_of(TextStore& store, const std::string& bytes,
                  InputFile::Source kind = InputFile::Source::disk,
                  std::vector<std::size_t>* reads = nullptr) {
  return InputFile(std::make_unique<ScriptedSource>(bytes, reads), kind, 12,
                   classic_conventions(), store);
}

// Every line until at_end says the file is done.
std::vector<std::string> lines_of(InputFile& file) {
  std::vector<std::string> lines;
  do {
    lines.emplace_back(next_line(file).bytes());
  } while (!file.at_end() && lines.size() < 100);
  return lines;
}

TEST(InputFileTest, LinesAndTheirEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // In "A\r\r\nB" the first return ends "A" and the second, with its line feed, ends an empty
  // line. The s suffix keeps the bytes after a NUL, where a plain literal would be cut at it. The
  // literal after \x1A is split because a B directly behind it would be read as a further hex
  // digit.
  const std::vector<Case> cases = {
      {"NoLineEnd", "AB", {"AB"}},
      {"ReturnAndLineFeed", "A\r\n", {"A"}},
      {"EmptyLineAtTheEnd", "A\r\n\r\n", {"A", ""}},
      {"ReturnAlone", "A\rB", {"A", "B"}},
      {"LineFeedsStayInside", "A\nB\n", {"A\nB\n"}},
      {"ReturnAfterALineFeedStaysInside", "A\n\rB\r\n", {"A\n\rB"}},
      {"ADroppedNulBetweenThemEndsTheLine", "A\n\0\rB"s, {"A\n", "B"}},
      {"EndOfTextEndsTheFile", "A\r\n\x1A more\r\n", {"A"}},
      {"EndOfTextInsideALine",
       "A\x1A"
       "B",
       {"A"}},
      {"NulIsDropped", "A\0B\r\n"s, {"AB"}},
      // The NUL is taken, so there is a line, an empty one.
      {"LoneNul", "\0"s, {""}},
      {"ReturnReturnLineFeed", "A\r\r\nB", {"A", "", "B"}},
      {"LineStartingWithReturn", "\rA", {"", "A"}},
      {"DoubleByteTextIsCopied", "\x95\x5C\x83\x5C\r\n", {"\x95\x5C\x83\x5C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    InputFile file = file_of(run.texts(), c.bytes);
    EXPECT_EQ(lines_of(file), c.lines);
    // Once ended, a file stays ended.
    EXPECT_TRUE(file.at_end());
    EXPECT_EQ(failure_of([&] { next_line(file); }), Failure::end_of_file);
  }
}

// Hands out one byte at each read, so that no line ever lies whole in the
// buffer and every byte goes through the reading loop.
class TricklingSource : public platform::ByteSource {
 public:
  explicit TricklingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  platform::Status read(std::span<char> buffer,
                        std::size_t& delivered) override {
    delivered = 0;
    // An empty buffer takes no byte, so none is lost. When nothing is left, delivered stays 0,
    // which the reader takes as the end.
    if (at_ < bytes_.size() && !buffer.empty()) {
      buffer[0] = bytes_[at_++];
      delivered = 1;
    }
    return platform::Status::done();
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// What a run sees of a file: each at_end, then each line or its failure.
std::vector<std::string> seen_of(InputFile& file) {
  std::vector<std::string> seen;
  // Normally left through the failure that ends the file; the step limit only bounds a reader that
  // never fails.
  for (int step = 0; step < 2000; ++step) {
    // Asked before each line on purpose: at_end may have to look ahead, and the line that follows
    // must still come out whole.
    const bool ended = file.at_end();
    seen.push_back(ended ? "<end>" : "<more>");
    std::string line;
    const std::optional<Failure> failure =
        failure_of([&] { line = next_line(file).bytes(); });
    // The failure goes into the list as its number in angle brackets, so two files must agree on
    // why they stopped as well as on their lines.
    seen.push_back(!failure ? line
                            : "<" + std::to_string(static_cast<int>(*failure)) +
                                  ">");
    if (failure) break;
  }
  return seen;
}

TEST(InputFileTest, LinesTakenWholeFromTheBufferAreTheLinesReadByteByByte) {
  // The long cases move the line end across byte 512. After 510 letters the return is at offset
  // 510 and the line feed at 511; after 511 letters they are at 511 and 512. In the third case 300
  // + 2 + 209 puts the second return at 511 again, this time behind an earlier line. Lengths 254
  // to 256 surround the point where a line starts to need extra room in the store.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"ReturnAndLineFeed", "ab\r\ncd\r\n"},
      {"ReturnThenEndOfText",
       "ab\r\x1A"
       "cd\r\n"},
      {"ReturnLineFeedThenEndOfText",
       "ab\r\n\x1A"
       "cd\r\n"},
      {"ReturnThenAByte", "ab\rcd\r\r\n"},
      {"EmptyLines", "\r\n\r\n\r\r"},
      {"LineFeedInside", "a\nb\r\n\n\r\n"},
      {"NulInside", "a\0b\r\n\0\r\n"s},
      {"ReturnLastInTheBlock", std::string(510, 'a') + "\r\nb\r\n"},
      {"ReturnEndsTheBlock", std::string(511, 'a') + "\r\nb\r\n"},
      {"LineFeedStartsTheNextBlock",
       std::string(300, 'a') + "\r\n" + std::string(209, 'b') + "\r\nc"},
      {"Line254", std::string(254, 'a') + "\r\nb\r\n"},
      {"Line255", std::string(255, 'a') + "\r\nb\r\n"},
      {"Line256", std::string(256, 'a') + "\r\nb\r\n"},
  };
  // Tables of short lines with every byte the loop looks at, across many
  // blocks.
  unsigned seed = 7;
  // A fixed seed gives the same tables in every run, so a failing name such as Generated17 can be
  // reproduced. Unsigned arithmetic wraps by definition, and the shift drops the low bits, which
  // repeat soonest in this kind of generator.
  const auto next = [&seed] {
    return (seed = seed * 1103515245u + 12345u) >> 16;
  };
  // Repeated characters act as weights: of 18 entries, 3 are returns and 2 are line feeds, so
  // lines stay short and the two often meet.
  const std::string alphabet = "aaaaaaaa   \r\r\r\n\n\x81@";
  for (int table = 0; table < 60; ++table) {
    std::string bytes;
    const std::size_t size = next() % 2000;
    // The size is a lower bound, since a run of x added at the last step can carry the table past
    // it.
    while (bytes.size() < size) {
      const unsigned pick = next() % 100;
      if (pick == 0) {
        bytes += '\0';
      } else if (pick == 1 && table % 3 == 0) {
        // This byte ends a disk file, so it goes into one table in three only; the other tables
        // are read to their last byte. There a pick of 1 falls through to an ordinary character.
        bytes += '\x1A';
      } else if (pick == 2) {
        // Runs of 250 to 259 bytes bring generated lines to both sides of the 255-byte mark.
        bytes += std::string(250 + next() % 10, 'x');
      } else {
        bytes += alphabet[next() % alphabet.size()];
      }
    }
    cases.emplace_back("Generated" + std::to_string(table), bytes);
  }
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    // Both files are open on one store at the same time, so their records share its room.
    InputFile buffered = file_of(run.texts(), bytes);
    InputFile trickled(std::make_unique<TricklingSource>(bytes),
                       InputFile::Source::disk, 12, classic_conventions(),
                       run.texts());
    EXPECT_EQ(seen_of(buffered), seen_of(trickled));
  }
}

TEST(InputFileTest, NothingToReadIsFailure62) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"EmptyFile", ""},
      {"EndOfTextFirst",
       "\x1A"
       "A\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    InputFile file = file_of(run.texts(), c.bytes);
    // Asked before any line has been read. Compare the lone NUL above: there a byte was taken, so
    // one empty line exists, while here there is none.
    EXPECT_TRUE(file.at_end());
    EXPECT_EQ(failure_of([&] { next_line(file); }), Failure::end_of_file);
  }
}

// The byte that ends a disk file is kept as text here, while a return without a line feed still
// ends the line.
TEST(InputFileTest, EndOfTextMeansNothingOnACharacterDevice) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  InputFile file = file_of(run.texts(),
                           "A\x1A"
                           "B\rC",
                           InputFile::Source::character);
  EXPECT_EQ(lines_of(file), (std::vector<std::string>{"A\x1A"
                                                      "B",
                                                      "C"}));
}

TEST(InputFileTest, DisksAreRead64KiBAtATimeAndDevicesByteByByte) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  std::vector<std::size_t> reads;
  InputFile disk = file_of(run.texts(), std::string(600, 'a'),
                           InputFile::Source::disk, &reads);
  EXPECT_EQ(next_line(disk).length(), 600);
  // The first read delivers all 600 bytes. As they hold no line end, a second read is needed to
  // learn that the file is over.
  EXPECT_EQ(reads, (std::vector<std::size_t>{65536, 65536}));
  reads.clear();
  InputFile device =
      file_of(run.texts(), "ab\r\n", InputFile::Source::character, &reads);
  EXPECT_EQ(next_line(device).bytes(), "ab");
  // Four reads of one byte each: a, b, the return and the line feed. The parentheses matter, as
  // braces would make a vector of the two values 4 and 1.
  EXPECT_EQ(reads, (std::vector<std::size_t>(4, 1)));
}

TEST(InputFileTest, TheKeyboardAndSerialPortsTakeNothingAfterReturn) {
  for (const auto kind :
       {InputFile::Source::keyboard, InputFile::Source::serial}) {
    testing::FakePlatform os;
    kolmaker::Run run{os};
    std::vector<std::size_t> reads;
    InputFile file = file_of(run.texts(), "ab\r\ncd\r", kind, &reads);
    EXPECT_EQ(next_line(file).bytes(), "ab");
    // One read each for a, b and the return. A fourth would mean looking for a line feed, and on a
    // real keyboard that waits for a key not yet pressed.
    EXPECT_EQ(reads.size(), 3u);
    // The line feed left behind starts the next line.
    EXPECT_EQ(next_line(file).bytes(), "\ncd");
  }
}

TEST(InputFileTest, AtEndOnTheKeyboardIsFailure5) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  InputFile file = file_of(run.texts(), "ab\r", InputFile::Source::keyboard);
  EXPECT_EQ(next_line(file).bytes(), "ab");
  // Telling whether more follows would mean waiting for a key, so the question itself is refused,
  // even though this source has run dry.
  EXPECT_EQ(failure_of([&] { file.at_end(); }), Failure::bad_argument);
}

TEST(InputFileTest, LongLinesAreReadWhole) {
  for (const int length : {254, 255, 256, 510, 511, 20000}) {
    SCOPED_TRACE(length);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    std::string line;
    // The running alphabet makes a lost, doubled or misplaced byte show up, which a line of one
    // repeated letter would hide unless its length changed.
    for (int i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    InputFile file = file_of(run.texts(), line + "\r\nz");
    EXPECT_EQ(next_line(file).bytes(), line);
    EXPECT_EQ(next_line(file).bytes(), "z");
    // Nothing is left held in the store but the record.
    EXPECT_EQ(run.texts().used(), InputFile::record_room(12));
  }
}

// Up to 254 bytes a line needs room for itself alone. From 255 on it needs two pieces at the same
// moment: one for the length plus one byte, and one for the line itself. For 300 bytes that is
// room_for_text(301) + room_for_text(300), whether or not a line end follows.
TEST(InputFileTest, ALineNeedsRoomForItselfAndOneByteMoreAtOnce) {
  struct Case {
    int length;
    const char* end;  // the bytes after the line
    int room;         // what reading it needs besides the record
  };
  const std::vector<Case> cases = {
      {254, "", TextStore::room_for_text(254)},
      {254, "\r\n", TextStore::room_for_text(254)},
      {255, "", TextStore::room_for_text(256) + TextStore::room_for_text(255)},
      {255, "\r\n",
       TextStore::room_for_text(256) + TextStore::room_for_text(255)},
      {300, "", TextStore::room_for_text(301) + TextStore::room_for_text(300)},
      {300, "\r\n",
       TextStore::room_for_text(301) + TextStore::room_for_text(300)},
  };
  for (const Case& c : cases) {
    // With 0 the room is exactly enough and the line must be read; with -1 it is one byte short
    // and must fail. Together they pin the need from both sides.
    for (const int spare : {0, -1}) {
      SCOPED_TRACE(std::to_string(c.length) + (*c.end ? " with its end" : "") +
                   " spare " + std::to_string(spare));
      testing::FakePlatform os;
      kolmaker::Run run{os};
      // A line before it fills the buffer, as most lines of a file find it.
      InputFile file = file_of(
          run.texts(),
          "a\r\n" + std::string(static_cast<std::size_t>(c.length), 'x') +
              c.end);
      ASSERT_EQ(next_line(file).bytes(), "a");
      // Takes up everything except c.room + spare bytes and holds it until the end of this turn.
      // It has to come after the first line and after the file's record, or their room would be
      // counted in.
      StoreRoom rest(run.texts(), run.texts().free_room() - c.room - spare,
                     Failure::no_room);
      EXPECT_EQ(failure_of([&] { next_line(file); }),
                spare < 0 ? std::optional(Failure::no_room) : std::nullopt);
    }
  }
}

// No room is taken away here: the line fails in a store that holds only the file's record, whereas
// 20000 bytes are read whole above.
TEST(InputFileTest, ALineOf25000BytesNeverFits) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  InputFile file = file_of(run.texts(), std::string(25000, 'x') + "\r\n");
  EXPECT_EQ(failure_of([&] { next_line(file); }), Failure::no_room);
}

TEST(InputFileTest, AFailedReadIsTheFailureOfWhatTheSystemSaid) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  InputFile file(std::make_unique<ScriptedSource>("ab", nullptr, EISDIR),
                 InputFile::Source::disk, 12, classic_conventions(),
                 run.texts());
  // The source hands over "ab" before it fails. Those bytes are not returned as a last line; the
  // failure takes their place.
  EXPECT_EQ(failure_of([&] { next_line(file); }), Failure::bad_path);
}

TEST(InputFileTest, TheRecordCountsANameOfAtMost129Bytes) {
  // The four values fit 544 plus the name length, rounded up to an even number and capped at 129:
  // 13 gives 544 + 14 = 558, and both 129 and 3000 give 544 + 130 = 674.
  EXPECT_EQ(InputFile::record_room(12), 556);
  EXPECT_EQ(InputFile::record_room(13), 558);
  EXPECT_EQ(InputFile::record_room(129), 674);
  EXPECT_EQ(InputFile::record_room(3000), 674);
}

class InputChannelTest : public ::testing::Test {
 protected:
  // Relative names given to open_input are looked up in the temporary folder.
  InputChannelTest() { os.files_fake.directory = folder.path(); }

  // The order of these members matters: run is built on os, so os must be constructed first and
  // destroyed last.
  testing::TempFolder folder;
  testing::FakePlatform os;
  kolmaker::Run run{os};
};

TEST_F(InputChannelTest, ReadsAFileThroughItsChannel) {
  folder.write("table.txt", "a b\r\nc d\r\n");
  open_input(run, 3, "TABLE.TXT");
  EXPECT_EQ(next_line(run, 3).bytes(), "a b");
  // Looks ahead without using anything up: the next line still comes out as "c d". The answer is 0
  // while there is more and -1 at the end.
  EXPECT_EQ(at_end(run, 3), 0);
  EXPECT_EQ(next_line(run, 3).bytes(), "c d");
  EXPECT_EQ(at_end(run, 3), -1);
  // The record is charged for the completed name: the folder's path, one separator and the 9 bytes
  // of TABLE.TXT make the 10.
  const int room =
      InputFile::record_room(static_cast<int>(folder.path().size() + 10));
  EXPECT_EQ(run.texts().used(), room);
  close_channel(run, 3);
  EXPECT_EQ(run.texts().used(), 0);
  EXPECT_EQ(failure_of([&] { next_line(run, 3); }), Failure::bad_file_number);
}

TEST_F(InputChannelTest, ChannelFailures) {
  folder.write("t", "x");
  // Channels 2 and 3 stay open for the whole table, and the cases share one run. A refused open
  // must therefore leave its channel closed, or ReadNotOpen on channel 4 would find a file there.
  open_output(run, 2, "CONS:");
  open_input(run, 3, "T");
  struct Case {
    const char* name;
    std::function<void()> action;
    Failure failure;
  };
  // The order of checks shows in channel 3, which is already open: "T+" fails for its form, while
  // "NONE" fails for the channel before anyone finds that the file is missing. An output channel
  // fails differently by question: reading a line gives end_of_file, at_end gives bad_file_mode.
  const std::vector<Case> cases = {
      {"EmptyName", [&] { open_input(run, 4, ""); }, Failure::bad_file_number},
      {"ChannelZero", [&] { open_input(run, 0, "T"); },
       Failure::bad_file_number},
      {"Channel256", [&] { open_input(run, 256, "T"); },
       Failure::bad_file_number},
      {"AlreadyOpen", [&] { open_input(run, 3, "T"); }, Failure::already_open},
      // The channel is checked before the name is looked up.
      {"ChannelBeforeLookup", [&] { open_input(run, 3, "NONE"); },
       Failure::already_open},
      {"NameCheckedBeforeChannel", [&] { open_input(run, 3, "T+"); },
       Failure::bad_file_name},
      {"ReadNotOpen", [&] { next_line(run, 4); }, Failure::bad_file_number},
      {"ReadChannelZero", [&] { next_line(run, 0); }, Failure::bad_file_number},
      {"ReadOutput", [&] { next_line(run, 2); }, Failure::end_of_file},
      {"AtEndNotOpen", [&] { at_end(run, 300); }, Failure::bad_file_number},
      {"AtEndOutput", [&] { at_end(run, 2); }, Failure::bad_file_mode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.action), c.failure);
  }
}

TEST_F(InputChannelTest, NoRoomForTheRecordIsFailure7AndNothingStaysOpen) {
  folder.write("t", "x");
  // The 2 is the separator and the one-letter name.
  const int room =
      InputFile::record_room(static_cast<int>(folder.path().size() + 2));
  {
    // Leaves room - 1 bytes free, one too few for the record. The enclosing block gives them back
    // before the second try, which leaves exactly enough.
    StoreRoom rest(run.texts(), run.texts().free_room() - room + 1,
                   Failure::no_room);
    EXPECT_EQ(failure_of([&] { open_input(run, 3, "T"); }), Failure::no_memory);
    // The failed open must not leave a half-made file on the channel; the second open of channel 3
    // below relies on that.
    EXPECT_EQ(run.channels().find(3), nullptr);
  }
  StoreRoom rest(run.texts(), run.texts().free_room() - room, Failure::no_room);
  EXPECT_EQ(failure_of([&] { open_input(run, 3, "T"); }), std::nullopt);
}

TEST_F(InputChannelTest, TheKeyboardDevice) {
  os.terminal_fake.keys = "a b\rc";
  open_input(run, 3, "KYBD:");
  EXPECT_EQ(next_line(run, 3).bytes(), "a b");
  // The key behind RETURN is still waiting, so the reader took nothing beyond the end of its line.
  EXPECT_EQ(os.terminal_fake.keys, "c");
  EXPECT_EQ(failure_of([&] { at_end(run, 3); }), Failure::bad_argument);
  // Frees the channel first; otherwise the opens below would fail with already_open instead of
  // not_ready.
  close_channel(run, 3);
  // Without a terminal there is no keyboard.
  os.terminal_fake.present = false;
  EXPECT_EQ(failure_of([&] { open_input(run, 3, "KYBD:"); }),
            Failure::not_ready);
  EXPECT_EQ(failure_of([&] { open_input(run, 3, "CON"); }), Failure::not_ready);
}

TEST_F(InputChannelTest, TheConsoleDeviceIsReadRaw) {
  // Keys of the system's own console device: a 0x1A means nothing, and the
  // key after RETURN is waited for.
  os.terminal_fake.keys = "a\x1A\rb\r";
  open_input(run, 3, "CON");
  EXPECT_EQ(next_line(run, 3).bytes(), "a\x1A");
  // Unlike KYBD:, this device answers at_end. It may have to take the b to do so, and the next
  // line must still begin with it.
  EXPECT_EQ(at_end(run, 3), 0);
  EXPECT_EQ(next_line(run, 3).bytes(), "b");
  EXPECT_EQ(at_end(run, 3), -1);
}

TEST_F(InputChannelTest, AFolderAndAMissingPortCannotBeRead) {
  folder.make_folder("sub");
  // The folder is found by its name, and the failure comes from trying to use it as a file, so it
  // is bad_path and not file_not_found.
  EXPECT_EQ(failure_of([&] { open_input(run, 3, "SUB"); }), Failure::bad_path);
  EXPECT_EQ(failure_of([&] { open_input(run, 3, "SUB/"); }), Failure::bad_path);
  EXPECT_EQ(failure_of([&] { open_input(run, 3, "."); }), Failure::bad_path);
  EXPECT_EQ(run.channels().find(3), nullptr);
  // A serial port that is not there is not ready.
  EXPECT_EQ(failure_of([&] {
              platform::OpenedFile port;
              raise_if_failed(platform::SystemFiles(run.os().terminal(),
                                                    platform::unwatched_waits())
                                  .open_device("/dev/kolmaker-no-port", port));
            }),
            Failure::not_ready);
}

TEST_F(InputChannelTest, ATerminalDeviceIsReadRawAndPutBack) {
  // A pseudo-terminal stands in for a real one: the test types on the master side and the channel
  // reads the other. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied into a string at once, because ptsname returns a buffer that a later call may
  // overwrite.
  const std::string device = ptsname(master);
  // A second descriptor on the same device, kept open throughout, so the settings can be read
  // before the channel opens and again after it closes.
  const int probe = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(probe, 0);
  termios found{};
  ASSERT_EQ(tcgetattr(probe, &found), 0);

  // Must come before the typing. With a terminal's usual settings, the bytes would be echoed and
  // each return turned into a line feed on arrival.
  open_input(run, 3, device);
  const std::string typed = "a b\rc d\rx";
  ASSERT_EQ(write(master, typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));
  // RETURN arrives as a carriage return and ends each line.
  EXPECT_EQ(next_line(run, 3).bytes(), "a b");
  EXPECT_EQ(next_line(run, 3).bytes(), "c d");
  // Nothing was echoed back to the other end.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char echoed[16];
  EXPECT_LT(read(master, echoed, sizeof echoed), 1);

  // Closing is what puts the settings back, so it has to happen before they are read again.
  close_channel(run, 3);
  termios after{};
  ASSERT_EQ(tcgetattr(probe, &after), 0);
  // These two hold what raw reading changes: echo and line editing in c_lflag, the translation of
  // returns in c_iflag.
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  close(probe);
  close(master);
}

TEST_F(InputChannelTest, TheNullDeviceHasNoLine) {
  folder.make_folder("sub");
  // The name stands for the device with an extension, in a folder and at the root as well. Closing
  // in each turn keeps channel 3 free for the next name.
  for (const char* name : {"NUL", "NUL.TXT", "SUB/NUL", "/NUL"}) {
    SCOPED_TRACE(name);
    open_input(run, 3, name);
    EXPECT_EQ(failure_of([&] { next_line(run, 3); }), Failure::end_of_file);
    close_channel(run, 3);
  }
}

}  // namespace
}  // namespace kolmaker

namespace kolmaker {
namespace {

InputFile unix_file_of(TextStore& store, const std::string& bytes,
                       std::unique_ptr<platform::ByteSource> source = nullptr) {
  // When a source is passed in, bytes is not used; the caller has already put the content into
  // that source.
  if (!source) source = std::make_unique<ScriptedSource>(bytes, nullptr);
  return InputFile(std::move(source), InputFile::Source::disk, 12,
                   unix_conventions(), store);
}

// A Unix filter's lines end at LF, CR LF or CR alone; the other rules of the
// file stay. Each table is read from the buffer and a byte a read, with the
// same lines.
TEST(InputFileTest, UnixLinesEndAtAnyLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A return followed by a line feed is one end, but a line feed followed by a return is two, with
  // an empty line between them. The mark is dropped only when its three bytes are complete and
  // open the file; two of them alone stay as text.
  const std::vector<Case> cases = {
      {"LineFeeds", "a b\nc d\n", {"a b", "c d"}},
      {"ReturnsAndLineFeeds", "a b\r\nc d\r\n", {"a b", "c d"}},
      {"ReturnsAlone", "a b\rc d\r", {"a b", "c d"}},
      {"Mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"EmptyLinesStay", "a\n\nb\n", {"a", "", "b"}},
      {"LineFeedThenReturnIsTwoEnds", "a\n\rb", {"a", "", "b"}},
      {"NulIsDropped", "a\0b\n"s, {"ab"}},
      {"EndOfTextEndsTheFile",
       "a\n\x1A"
       "b\n",
       {"a"}},
      {"MarkDropped", "\xEF\xBB\xBF%c\na\n", {"%c", "a"}},
      {"MarkOnlyAtTheStart",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"MarkCutShortStays",
       "\xEF\xBB"
       "a\n",
       {"\xEF\xBB"
        "a"}},
      {"LongLine", std::string(600, 'x') + "\ny", {std::string(600, 'x'), "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakePlatform os;
    kolmaker::Run run{os};
    InputFile buffered = unix_file_of(run.texts(), c.bytes);
    EXPECT_EQ(lines_of(buffered), c.lines);
    // The first file has been read to its end by lines_of, so the comparison needs a fresh one
    // over the same bytes.
    InputFile buffered_again = unix_file_of(run.texts(), c.bytes);
    InputFile trickled = unix_file_of(
        run.texts(), c.bytes, std::make_unique<TricklingSource>(c.bytes));
    EXPECT_EQ(seen_of(trickled), seen_of(buffered_again));
  }
  // A file of the mark alone is an empty file.
  testing::FakePlatform os;
  kolmaker::Run run{os};
  InputFile mark_alone = unix_file_of(run.texts(), "\xEF\xBB\xBF");
  // Dropping the mark must not count as having read something: at_end is true before any line is
  // asked for.
  EXPECT_TRUE(mark_alone.at_end());
}

// The classic rules keep a mark as the bytes of the first line.
TEST(InputFileTest, TheClassicRulesKeepAMark) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  InputFile file = file_of(run.texts(), "\xEF\xBB\xBF%c\r\n");
  EXPECT_EQ(lines_of(file), std::vector<std::string>{"\xEF\xBB\xBF%c"});
}

// A filter reads a pipe in blocks, where the classic rules read it a byte
// at a time.
TEST(InputFileTest, APipeIsReadInBlocksByAFilter) {
  testing::FakePlatform os;
  kolmaker::Run run{os};
  std::vector<std::size_t> reads;
  InputFile file(std::make_unique<ScriptedSource>("a\nb\n", &reads),
                 InputFile::Source::character, 12, unix_conventions(),
                 run.texts());
  EXPECT_EQ(lines_of(file), (std::vector<std::string>{"a", "b"}));
  // front on an empty vector is undefined, so the test stops here if nothing was read.
  ASSERT_FALSE(reads.empty());
  // Only a lower bound is checked, so the block size can change without breaking this test as long
  // as it stays above 4096.
  EXPECT_GT(reads.front(), 4096u);
  std::vector<std::size_t> classic_reads;
  InputFile classic(std::make_unique<ScriptedSource>("a\r\n", &classic_reads),
                    InputFile::Source::character, 12, classic_conventions(),
                    run.texts());
  // Called only for the reads it causes; the source is of the same kind as above, so the
  // conventions alone make the difference in size.
  lines_of(classic);
  EXPECT_EQ(classic_reads.front(), 1u);
}

}  // namespace
}  // namespace kolmaker
