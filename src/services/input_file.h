// The input file is read as the text files of the old systems are: lines
// end with a carriage return, a line feed alone stays inside the line, and a
// 0x1A ends a disk file; or, under a Unix filter's conventions, lines end at
// any of the usual line ends. It is a channel, numbered like the output ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "services/channels.h"
#include "services/conventions.h"
#include "services/int16.h"
#include "services/text.h"

namespace kolmaker {

class InputFile : public Channel {
 public:
  enum class Source {
    disk,       // read a buffer at a time; 0x1A is the end of the text
    character,  // read as the conventions read a pipe or device
    keyboard,   // a byte at a time; RETURN ends a line, and no end is seen
    serial,     // a byte at a time; RETURN ends a line
  };

  // name_length: the bytes of the completed name, which the record counts;
  // rules: how lines end, how much a read asks for, and the mark that a
  // table may start with; store: the run's, where the record holds room.
  InputFile(std::unique_ptr<platform::ByteSource> source, Source kind,
            int name_length, const Conventions& rules, TextStore& store);

  // The room the record takes while the channel is open.
  static int record_room(int name_length);

  // The next line without its end, into the line's own string; end_of_file
  // when nothing is left.
  void read_line(Text& line);
  bool at_end();

  // The bytes that end or start something in a line.
  static constexpr unsigned char kLineFeed = 0x0A;
  static constexpr unsigned char kReturn = 0x0D;
  static constexpr unsigned char kEndOfText = 0x1A;
  // A long line is gathered in runs of this many bytes.
  static constexpr std::size_t kRun = 255;

  // The next line, when it is short and lies whole in the buffer of a disk
  // file, without anything taken: the bytes read_line would give.
  bool buffered_line(std::string_view& line) const {
    return takes_buffered_lines() && next_buffered_line(line);
  }
  // Whether a line may be taken from the buffer at all: only from a disk
  // file whose data goes on, past its mark, with no byte given back.
  // Passing buffered lines leaves it so, which lets a loop of them ask once.
  bool takes_buffered_lines() const {
    return kind_ == Source::disk && more_data_ && !put_back_ && mark_passed_;
  }
  // buffered_line where takes_buffered_lines() holds. Asked for each row,
  // so it is made here.
  [[gnu::always_inline]] bool next_buffered_line(std::string_view& line) const {
    // Only a line that ends inside the buffer, with the byte after its
    // return there too, and that holds none of the bytes the loop looks at,
    // is taken at once.
    const char* const start = buffer_.get() + position_;
    const char* const end = buffer_.get() + fill_;
    const char* p = start;
    for (;; ++p) {
      // Every byte the loop looks at is a control byte.
      while (p != end && static_cast<unsigned char>(*p) >= 0x20) ++p;
      if (p == end || *p == kReturn || *p == '\0' || *p == kLineFeed ||
          *p == static_cast<char>(kEndOfText)) {
        break;
      }
    }
    // A line feed ends the line by itself where any line end does; a return
    // needs the byte after it, which may be its line feed.
    const bool ended =
        line_ends_ == InputLineEnds::any && p != end && *p == kLineFeed;
    if (!ended && (end - p < 2 || *p != kReturn)) return false;
    const auto length = static_cast<std::size_t>(p - start);
    if (length >= kRun) return false;
    line = std::string_view(start, length);
    return true;
  }
  // Takes that line and its end, as read_line would, without copying it.
  void pass_buffered_line(std::string_view line);

  // The next line of any length, as read_line would read it, for a table
  // that is not kept in the text store: where it lies whole in the buffer,
  // the line points there, until the next read; else its bytes are gathered
  // into gathered, which it points to. False, with nothing taken, when
  // nothing is left.
  bool take_line(std::string_view& line, std::string& gathered);

  // Whether the file can be read once more from its start, as a disk file
  // can, and reading it so: nothing taken or given back is kept.
  bool can_read_again() const { return source_->can_read_again(); }
  void read_again();

  // For a file that can be read again: where the next byte to be taken
  // stands, counted from the file's start, and how many bytes the file
  // holds, where the system can tell.
  std::uint64_t offset() const {
    return from_ + delivered_ - (fill_ - position_) - (put_back_ ? 1 : 0);
  }
  std::optional<std::uint64_t> length() const { return source_->length(); }
  // For a file with a length: the same file read from the byte at `from`
  // on, taken as the start of a line after the file's first, beside this
  // reading and without moving it. Its record holds room in store, which
  // may be a store of its own. Raises what the system said when it cannot
  // give the bytes.
  std::unique_ptr<InputFile> part_from(std::uint64_t from,
                                       TextStore& store) const;
  // The first place at `at` or after it that follows a line feed, looked
  // for in the bytes from `at` on, at most about `within` of them; nothing
  // where none is there. The place may lie inside a quoted cell that runs
  // over its line: whoever reads from there makes sure a row starts there.
  std::optional<std::uint64_t> after_line_feed(std::uint64_t at,
                                               std::uint64_t within) const;

 private:
  std::optional<unsigned char> take();
  // Reads into the buffer after what it holds; false at the end of the data.
  bool read_more();
  // Passes the mark at the very start of the data, when it is there.
  void pass_mark();
  // True for a byte that ends a line.
  bool ends_line(unsigned char byte,
                 std::optional<unsigned char> previous) const;
  // Takes what belongs to the end of a line after the byte that ended it.
  void pass_line_end(unsigned char end);
  // How many of the bytes from the buffer's place on, at most `most`, go
  // into a line as they are: up to a byte that ends or starts something,
  // NUL, return, line feed, or a disk file's 0x1A.
  std::size_t plain_bytes_ahead(std::size_t most) const;
  // Reads a short line that lies whole in the buffer as the loop of
  // read_line would; false, with nothing taken, for any other.
  bool read_buffered_line(Text& line);
  void give_back(unsigned char byte) { put_back_ = byte; }

  InputFile(const InputFile& whole, std::unique_ptr<platform::ByteSource> part,
            std::uint64_t from, TextStore& store);

  std::unique_ptr<platform::ByteSource> source_;
  Source kind_;
  InputLineEnds line_ends_;
  std::string_view mark_;
  // How many bytes one read asks for, and the buffer, which holds a disk
  // file's read.
  std::size_t read_size_;
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t fill_ = 0;
  std::size_t position_ = 0;
  // Cleared for good at the end of the data or at a 0x1A.
  bool more_data_ = true;
  // The source has said it has nothing more; what the buffer holds is left.
  bool source_ended_ = false;
  bool mark_passed_ = false;
  std::optional<unsigned char> put_back_;
  // Where the source began in the file, and what it has delivered since.
  std::uint64_t from_ = 0;
  std::uint64_t delivered_ = 0;
};

// Raises, in this order: the failures of examining the name,
// bad_file_number and already_open for the channel, those of finding the
// name and of the system's open, and no_memory when the store has no room
// for the record. Nothing is opened when it fails. as_typed: the name in the
// spelling the command line gave it, for directories that cannot be listed
// (see examine_input_name).
void open_input(Run& run, Int16 channel, Operand name,
                std::string_view as_typed = {});
// Opens standard input as the input file: a table redirected to the
// program, read to its end. Raises bad_file_number and already_open for the
// channel, what the system said when standard input cannot be had, and
// no_memory when the store has no room for the record.
void open_standard_input(Run& run, Int16 channel);
// The next line without its end, into the line's own string; end_of_file
// when nothing is left.
void read_line(Run& run, Int16 channel, Text& line);
// -1 when nothing is left to read, else 0; nothing is taken away.
Int16 at_end(Run& run, Int16 channel);
// The input file open on the channel, for a loop that takes many of its
// buffered lines; nothing for a channel not open for input.
InputFile* input_file(Run& run, Int16 channel);

}  // namespace kolmaker
