// The numbered channels everything is written through. Channel 1 is the
// display ("SCRN:"), seen even when standard output is redirected; channel 2
// is standard output ("CONS:"), which carries the document; the input file
// joins them as channel 3.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/int16.h"
#include "services/text.h"
#include "services/text_store.h"

namespace kolmaker {

class Run;

// The channels a run opens, by number.
inline constexpr int kScreenChannel = 1;   // "SCRN:", the display
inline constexpr int kConsoleChannel = 2;  // "CONS:", standard output
inline constexpr int kInputChannel = 3;    // the input file

enum class Direction { input, output };

// A device named by four bytes and a colon, such as "SCRN:": its name in
// capitals, or nothing for any other name.
std::optional<std::string> device_of(std::string_view name);

class Channel {
 public:
  // record_room: what the channel's record takes from the run's text store
  // while the channel is open; no room is no_memory.
  Channel(Direction direction, TextStore& store, int record_room);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  virtual ~Channel() = default;

  Direction direction() const { return direction_; }
  // The store the record holds its room in: the run's.
  TextStore& store() const { return record_.store(); }

  // Only output channels are printed to.
  virtual void print(std::string_view text, bool line_end);
  // Lines that carry their line ends already, as the document's rows are
  // stored, and stay where they are until the run ends: only standard
  // output takes them.
  virtual void print_lines(std::string_view lines);

 private:
  Direction direction_;
  StoreRoom record_;
};

// Writes straight onto the display.
class ScreenChannel : public Channel {
 public:
  explicit ScreenChannel(Run& run);
  void print(std::string_view text, bool line_end) override;

 private:
  Run& run_;
};

// Writes to standard output, which keeps no column and inserts no line end.
// The byte 0xFF is never written.
class ConsoleChannel : public Channel {
 public:
  explicit ConsoleChannel(Run& run);
  void print(std::string_view text, bool line_end) override;
  void print_lines(std::string_view lines) override;

 private:
  Run& run_;
};

class ChannelTable {
 public:
  static constexpr int kHighest = 255;

  // The open channel of that number, or nothing.
  Channel* find(Int16 number);
  void add(Int16 number, std::unique_ptr<Channel> channel);
  void remove(Int16 number);
  void remove_all();
  // Whether a channel has been opened in this run, closed since or not: the
  // run has begun its own work, and a failure is its to report.
  bool any_opened() const { return any_opened_; }

 private:
  std::array<std::unique_ptr<Channel>, kHighest + 1> channels_;
  bool any_opened_ = false;
};

// The statements on the run's channels.

// The checks shared by every channel that is opened: number and name.
void check_new_channel(Run& run, Int16 channel, std::string_view device_name);

void open_output(Run& run, Int16 channel, Operand device_name);
void print_part(Run& run, Int16 channel, Operand text);
void print_line(Run& run, Int16 channel, Operand text);
// Lines each ended with the conventions' line end, printed as print_line
// would print them one by one. They must stay where they are until the run
// ends: standard output hands them over from there.
void print_lines(Run& run, Int16 channel, std::string_view lines);
void set_colour(Run& run, Int16 colour);
void close_channel(Run& run, Int16 channel);
void close_all_channels(Run& run);

}  // namespace kolmaker
