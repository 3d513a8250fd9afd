/*
 * Opens, finds, prints to and closes the run's numbered output channels. open_output checks the
 * number and name, builds the channel for the device and puts it in the run's table; the print
 * calls look it up there through output_channel and reach the device by a virtual call. Console
 * text is collected by the run's standard output, screen text goes to its display. Refusals leave
 * as RunTimeError.
 */
#include "services/channels.h"

#include <cstring>

#include "services/conventions.h"
#include "services/failure.h"
#include "services/run.h"
#include "services/user_notice.h"

namespace kolmaker {
namespace {

// The record of an output channel in the text store.
constexpr int kOutputRecordRoom = 40;

bool in_channel_range(Int16 number) {
  return number >= 1 && number <= ChannelTable::kHighest;
}

std::size_t slot(Int16 number) {
  return static_cast<std::size_t>(number.value());
}

Channel& output_channel(Run& run, Int16 number) {
  // A number out of range and a channel that is not open fail alike, with bad_file_number; the
  // direction can be tested only once a channel is found.
  Channel* channel =
      in_channel_range(number) ? run.channels().find(number) : nullptr;
  if (channel == nullptr) throw RunTimeError(Failure::bad_file_number);
  if (channel->direction() != Direction::output)
    throw RunTimeError(Failure::bad_file_mode);
  return *channel;
}

}  // namespace

std::optional<std::string> device_of(std::string_view name) {
  // Whatever follows the colon is ignored: "scrn:x" gives SCRN, while "CON:x" has its colon one
  // place early and gives nothing.
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  std::string device(name.substr(0, 4));
  for (char& c : device) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return device;
}

Channel::Channel(Direction direction, TextStore& store, int record_room)
    : direction_(direction), record_(store, record_room, Failure::no_memory) {}

void Channel::print(std::string_view, bool) {
  throw RunTimeError(Failure::bad_file_mode);
}

// ScreenChannel does not override this, so stored lines sent to the display end here with
// bad_file_mode.
void Channel::print_lines(std::string_view) {
  throw RunTimeError(Failure::bad_file_mode);
}

ScreenChannel::ScreenChannel(Run& run)
    : Channel(Direction::output, run.texts(), kOutputRecordRoom), run_(run) {}

void ScreenChannel::print(std::string_view text, bool line_end) {
  // Without a terminal no one sees the display: the text is not even made.
  if (!user_sees(run_, WithoutTerminal::unseen)) return;
  // Only the program's own texts are shown through this channel; they are
  // kept in UTF-8 and shown in the user's language.
  run_.display().print_message(run_.language().localised(text), line_end);
}

ConsoleChannel::ConsoleChannel(Run& run)
    : Channel(Direction::output, run.texts(), kOutputRecordRoom), run_(run) {}

void ConsoleChannel::print(std::string_view text, bool line_end) {
  const Conventions& rules = run_.conventions();
  StandardOutput& output = run_.output();
  const std::string_view line_end_bytes = line_end ? rules.line_end() : "";
  const std::optional<char> dropped = rules.dropped_output_byte();
  // With nothing to drop, the text is passed on as it is, without the filtered copy built below.
  if (!dropped || text.find(*dropped) == std::string_view::npos) {
    if (line_end) {
      output.collect_line(text, line_end_bytes);
    } else {
      output.collect(text);
    }
    return;
  }
  std::string bytes;
  bytes.reserve(text.size() + line_end_bytes.size());
  for (char c : text) {
    if (c != *dropped) bytes += c;
  }
  // Only the text was filtered; the line end is passed beside it untouched.
  output.collect(bytes, line_end_bytes);
}

void ConsoleChannel::print_lines(std::string_view lines) {
  // The line ends hold no dropped byte: taking the dropped bytes out of the
  // whole is taking them out of each line.
  const std::optional<char> dropped = run_.conventions().dropped_output_byte();
  if (!dropped ||
      std::memchr(lines.data(), *dropped, lines.size()) == nullptr) {
    run_.output().collect_stored(lines);
    return;
  }
  std::string bytes;
  bytes.reserve(lines.size());
  for (char c : lines) {
    if (c != *dropped) bytes += c;
  }
  // The filtered copy ends with this call, so it cannot go to collect_stored, whose lines must
  // stay in place until the run ends.
  run_.output().collect(bytes);
}

Channel* ChannelTable::find(Int16 number) {
  return in_channel_range(number) ? channels_[slot(number)].get() : nullptr;
}

void ChannelTable::add(Int16 number, std::unique_ptr<Channel> channel) {
  // Expects a number already checked: the slot is indexed without a range test, which
  // check_new_channel makes before open_output gets here.
  channels_[slot(number)] = std::move(channel);
  any_opened_ = true;
}

void ChannelTable::remove(Int16 number) {
  // A number out of range or not open is passed over silently, so closing a channel twice is no
  // error.
  if (in_channel_range(number)) channels_[slot(number)].reset();
}

void ChannelTable::remove_all() {
  for (auto& channel : channels_) channel.reset();
}

void check_new_channel(Run& run, Int16 channel, std::string_view device_name) {
  // The order decides which failure is reported: an empty name gives bad_file_number even for
  // channel -1; with a name, -1 gives bad_argument, 0 and 256 give bad_file_number, and 1 to 255
  // fail only when already open.
  if (device_name.empty()) throw RunTimeError(Failure::bad_file_number);
  if (channel == -1) throw RunTimeError(Failure::bad_argument);
  if (!in_channel_range(channel)) throw RunTimeError(Failure::bad_file_number);
  if (run.channels().find(channel) != nullptr) {
    throw RunTimeError(Failure::already_open);
  }
}

void open_output(Run& run, Int16 channel, Operand device_name) {
  check_new_channel(run, channel, device_name.bytes());
  // Only the display and standard output take output.
  const std::optional<std::string> device = device_of(device_name.bytes());
  std::unique_ptr<Channel> record;
  if (device == "SCRN") {
    record = std::make_unique<ScreenChannel>(run);
  } else if (device == "CONS") {
    record = std::make_unique<ConsoleChannel>(run);
  } else {
    throw RunTimeError(Failure::bad_file_mode);
  }
  // Added only once fully built: if the record finds no room, the constructor throws and the
  // table, with its any_opened flag, stays as it was.
  run.channels().add(channel, std::move(record));
}

void print_part(Run& run, Int16 channel, Operand text) {
  output_channel(run, channel).print(text.bytes(), false);
}

void print_line(Run& run, Int16 channel, Operand text) {
  output_channel(run, channel).print(text.bytes(), true);
}

void print_lines(Run& run, Int16 channel, std::string_view lines) {
  output_channel(run, channel).print_lines(lines);
}

void set_colour(Run& run, Int16 colour) {
  // 0 to 31 pass; any other colour throws before the display is touched.
  if (colour < 0 || colour > 31) throw RunTimeError(Failure::bad_argument);
  run.display().set_colour(colour.value());
}

void close_channel(Run& run, Int16 channel) { run.channels().remove(channel); }

void close_all_channels(Run& run) { run.channels().remove_all(); }

}  // namespace kolmaker
