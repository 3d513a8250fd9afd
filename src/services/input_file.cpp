#include "services/input_file.h"

#include <cassert>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "services/byte_scan.h"
#include "services/failure.h"
#include "services/input_name.h"
#include "services/run.h"

namespace kolmaker {
namespace {

// The record counts a name of at most this many bytes.
constexpr int kLongestCountedName = 129;

std::unique_ptr<InputFile> opened(Run& run, const InputName& name) {
  using Source = InputFile::Source;
  const Conventions& rules = run.conventions();
  platform::Platform& os = run.os();
  switch (name.kind) {
    case InputName::Kind::keyboard:
    case InputName::Kind::terminal: {
      if (!os.terminal().available()) {
        throw RunTimeError(Failure::not_ready);
      }
      return std::make_unique<InputFile>(
          platform::keyboard_source(os.terminal()),
          name.kind == InputName::Kind::keyboard ? Source::keyboard
                                                 : Source::character,
          name.length, rules, run.texts());
    }
    case InputName::Kind::serial: {
      platform::OpenedFile port;
      raise_if_failed(os.files().open_device(name.path, port));
      return std::make_unique<InputFile>(std::move(port.source), Source::serial,
                                         name.length, rules, run.texts());
    }
    case InputName::Kind::path:
      break;
  }
  platform::OpenedFile file;
  raise_if_failed(os.files().open_for_input(name.path, file));
  return std::make_unique<InputFile>(std::move(file.source),
                                     file.kind == platform::DeviceKind::disk
                                         ? Source::disk
                                         : Source::character,
                                     name.length, rules, run.texts());
}

// The open input channel of that number; a channel open for output raises
// the failure given.
InputFile& input_channel(Run& run, Int16 number, Failure failure_for_output) {
  Channel* channel = run.channels().find(number);
  if (channel == nullptr) throw RunTimeError(Failure::bad_file_number);
  // Every channel open for input is an input file.
  if (channel->direction() != Direction::input) {
    throw RunTimeError(failure_for_output);
  }
  return static_cast<InputFile&>(*channel);
}

}  // namespace

InputFile::InputFile(std::unique_ptr<platform::ByteSource> source, Source kind,
                     int name_length, const Conventions& rules,
                     TextStore& store)
    : Channel(Direction::input, store, record_room(name_length)),
      source_(std::move(source)),
      kind_(kind),
      line_ends_(rules.input_line_ends()),
      mark_(rules.characters().byte_order_mark()),
      read_size_(kind == Source::disk        ? rules.disk_read_size()
                 : kind == Source::character ? rules.device_read_size()
                                             : 1),
      buffer_size_(std::max(rules.disk_read_size(), read_size_)),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size_)),
      mark_passed_(mark_.empty()) {}

InputFile::InputFile(const InputFile& whole,
                     std::unique_ptr<platform::ByteSource> part,
                     std::uint64_t from, TextStore& store)
    : Channel(Direction::input, store, record_room(0)),
      source_(std::move(part)),
      kind_(whole.kind_),
      line_ends_(whole.line_ends_),
      read_size_(whole.read_size_),
      buffer_size_(whole.buffer_size_),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_size_)),
      // Only the file's very start has the mark.
      mark_passed_(true),
      from_(from) {}

std::unique_ptr<InputFile> InputFile::part_from(std::uint64_t from,
                                                TextStore& store) const {
  std::unique_ptr<platform::ByteSource> part;
  raise_if_failed(source_->part_from(from, part));
  return std::unique_ptr<InputFile>(
      new InputFile(*this, std::move(part), from, store));
}

std::optional<std::uint64_t> InputFile::after_line_feed(
    std::uint64_t at, std::uint64_t within) const {
  if (at == 0) return 0;
  // The byte before the place may be the line feed.
  std::unique_ptr<platform::ByteSource> part;
  raise_if_failed(source_->part_from(at - 1, part));
  char block[4096];
  std::uint64_t looked = 0;
  while (looked <= within) {
    std::size_t delivered = 0;
    raise_if_failed(
        part->read(std::span<char>(block, sizeof block), delivered));
    if (delivered == 0) return std::nullopt;
    if (const void* feed = std::memchr(block, kLineFeed, delivered)) {
      return at + looked +
             static_cast<std::uint64_t>(static_cast<const char*>(feed) - block);
    }
    looked += delivered;
  }
  return std::nullopt;
}

int InputFile::record_room(int name_length) {
  const int counted = std::min(name_length, kLongestCountedName);
  return ((counted + 541) & ~1) + 4;
}

bool InputFile::read_more() {
  if (source_ended_) return false;
  const std::size_t wanted = std::min(read_size_, buffer_size_ - fill_);
  std::size_t delivered = 0;
  raise_if_failed(
      source_->read(std::span<char>(buffer_.get() + fill_, wanted), delivered));
  fill_ += delivered;
  delivered_ += delivered;
  if (delivered == 0) source_ended_ = true;
  return delivered > 0;
}

void InputFile::pass_mark() {
  mark_passed_ = true;
  // The mark may come in more than one read; the bytes read stay in the
  // buffer either way.
  const auto begun = [this] {
    const std::string_view held(buffer_.get(), fill_);
    return mark_.substr(0, held.size()) == held.substr(0, mark_.size());
  };
  while (fill_ < mark_.size() && begun() && read_more()) {
  }
  if (std::string_view(buffer_.get(), fill_).starts_with(mark_)) {
    position_ = mark_.size();
  }
}

std::optional<unsigned char> InputFile::take() {
  if (!more_data_) return std::nullopt;
  if (put_back_) {
    const unsigned char byte = *put_back_;
    put_back_.reset();
    return byte;
  }
  if (!mark_passed_) pass_mark();
  if (position_ == fill_) {
    fill_ = 0;
    position_ = 0;
    if (!read_more()) {
      more_data_ = false;
      return std::nullopt;
    }
  }
  const auto byte = static_cast<unsigned char>(buffer_[position_++]);
  if (kind_ == Source::disk && byte == kEndOfText) {
    // A 0x1A ends a disk file: nothing after it is read.
    more_data_ = false;
    return std::nullopt;
  }
  return byte;
}

bool InputFile::ends_line(unsigned char byte,
                          std::optional<unsigned char> previous) const {
  if (line_ends_ == InputLineEnds::any) {
    return byte == kReturn || byte == kLineFeed;
  }
  // A return right after a line feed stays in the line.
  return byte == kReturn && previous != kLineFeed;
}

void InputFile::pass_line_end(unsigned char end) {
  // A line feed with the return belongs to it. The keyboard and the serial
  // ports are not asked for a byte after RETURN, which would wait for the
  // next key.
  if (end == kReturn && kind_ != Source::keyboard && kind_ != Source::serial) {
    const std::optional<unsigned char> next = take();
    if (next && *next != kLineFeed) give_back(*next);
  }
}

std::size_t InputFile::plain_bytes_ahead(std::size_t most) const {
  std::size_t plain = 0;
  for (; plain < most && position_ + plain < fill_; ++plain) {
    const auto next = static_cast<unsigned char>(buffer_[position_ + plain]);
    if (next == 0x00 || next == kReturn || next == kLineFeed ||
        (next == kEndOfText && kind_ == Source::disk)) {
      break;
    }
  }
  return plain;
}

void InputFile::pass_buffered_line(std::string_view line) {
  // Only the line buffered_line gave, and nothing read since.
  assert(line.data() == buffer_.get() + position_);
  if (buffer_[position_ + line.size()] == '\n') {
    position_ += line.size() + 1;
    return;
  }
  // The return, and the line feed with it. Any other byte after it, a 0x1A
  // too, is left for the next take.
  const char after_return = buffer_[position_ + line.size() + 1];
  position_ += line.size() + (after_return == '\n' ? 2 : 1);
}

bool InputFile::read_buffered_line(Text& line) {
  std::string_view bytes;
  if (!buffered_line(bytes)) return false;
  pass_buffered_line(bytes);
  assign_text(line, bytes);
  return true;
}

void InputFile::read_line(Text& line) {
  if (read_buffered_line(line)) return;
  std::optional<unsigned char> byte = take();
  if (!byte) throw RunTimeError(Failure::end_of_file);
  char run[kRun + 1];
  std::size_t in_run = 0;
  std::size_t length = 0;
  TextStore& store = line.store();
  Text gathered(store);
  bool long_line = false;
  std::optional<unsigned char> previous;
  for (; byte; previous = byte, byte = take()) {
    const unsigned char b = *byte;
    if (b == 0x00) continue;
    if (ends_line(b, previous)) {
      pass_line_end(b);
      break;
    }
    run[in_run++] = static_cast<char>(b);
    ++length;
    // The plain bytes that follow in the buffer of a disk file go into the
    // run at once; the last place of a run, and every byte that ends or
    // starts something, are left to the loop.
    if (kind_ == Source::disk && more_data_ && !put_back_) {
      if (const std::size_t plain =
              plain_bytes_ahead(in_run + 1 < kRun ? kRun - 1 - in_run : 0);
          plain > 0) {
        std::memcpy(run + in_run, buffer_.get() + position_, plain);
        in_run += plain;
        length += plain;
        position_ += plain;
        byte = static_cast<unsigned char>(buffer_[position_ - 1]);
      }
    }
    if (in_run == kRun) {
      gathered =
          join_text(store, std::move(gathered), std::string_view(run, in_run));
      in_run = 0;
      long_line = true;
    }
  }
  if (!long_line) {
    assign_text(line, std::string_view(run, in_run));
    return;
  }
  // The last run carries one byte past the line, which the copy leaves out.
  run[in_run++] = '\0';
  line = left_of(
      store,
      join_text(store, std::move(gathered), std::string_view(run, in_run)),
      Int16::from_size(length));
}

bool InputFile::take_line(std::string_view& line, std::string& gathered) {
  // A line that ends in the buffer, with the byte after a return there too,
  // and that holds no byte the loop below looks at, is taken where it lies.
  if (line_ends_ == InputLineEnds::any && kind_ != Source::keyboard &&
      kind_ != Source::serial && more_data_ && !put_back_ && mark_passed_) {
    const char* const start = buffer_.get() + position_;
    const char* const end = buffer_.get() + fill_;
    // Every byte that ends a line, or that the loop below looks at, is
    // below 0x20.
    const char* p = first_control_byte(start, end);
    while (p != end && *p != kReturn && *p != kLineFeed && *p != '\0' &&
           *p != static_cast<char>(kEndOfText)) {
      p = first_control_byte(p + 1, end);
    }
    if (p != end && (*p == kLineFeed || (*p == kReturn && end - p >= 2))) {
      line = std::string_view(start, static_cast<std::size_t>(p - start));
      position_ += line.size() + (*p == kReturn && p[1] == kLineFeed ? 2 : 1);
      return true;
    }
  }
  std::optional<unsigned char> byte = take();
  if (!byte) return false;
  gathered.clear();
  std::optional<unsigned char> previous;
  for (; byte; previous = byte, byte = take()) {
    const unsigned char b = *byte;
    if (b == 0x00) continue;
    if (ends_line(b, previous)) {
      pass_line_end(b);
      break;
    }
    gathered.push_back(static_cast<char>(b));
    // The plain bytes that follow in the buffer go in at once.
    if (more_data_ && !put_back_) {
      if (const std::size_t plain = plain_bytes_ahead(fill_ - position_);
          plain > 0) {
        gathered.append(buffer_.get() + position_, plain);
        position_ += plain;
        byte = static_cast<unsigned char>(buffer_[position_ - 1]);
      }
    }
  }
  line = gathered;
  return true;
}

void InputFile::read_again() {
  raise_if_failed(source_->read_again());
  delivered_ = 0;
  fill_ = 0;
  position_ = 0;
  more_data_ = true;
  source_ended_ = false;
  mark_passed_ = mark_.empty();
  put_back_.reset();
}

bool InputFile::at_end() {
  if (kind_ == Source::keyboard) throw RunTimeError(Failure::bad_argument);
  // A byte in the buffer that is no 0x1A is more to read.
  if (more_data_ && !put_back_ && mark_passed_ && position_ < fill_ &&
      buffer_[position_] != static_cast<char>(kEndOfText)) {
    return false;
  }
  const std::optional<unsigned char> byte = take();
  if (!byte) return true;
  give_back(*byte);
  return false;
}

void open_input(Run& run, Int16 channel, Operand name,
                std::string_view as_typed) {
  if (name.bytes().empty()) throw RunTimeError(Failure::bad_file_number);
  platform::Files& files = run.os().files();
  const ExaminedName examined =
      examine_input_name(files, name.bytes(), run.characters(), as_typed);
  check_new_channel(run, channel, name.bytes());
  run.channels().add(channel, opened(run, find_input_name(files, examined)));
}

void open_standard_input(Run& run, Int16 channel) {
  // It has no name of its own: the record counts none.
  check_new_channel(run, channel, "STDIN");
  platform::OpenedFile input;
  raise_if_failed(run.os().streams().open_input(input));
  run.channels().add(channel, std::make_unique<InputFile>(
                                  std::move(input.source),
                                  input.kind == platform::DeviceKind::disk
                                      ? InputFile::Source::disk
                                      : InputFile::Source::character,
                                  0, run.conventions(), run.texts()));
}

void read_line(Run& run, Int16 channel, Text& line) {
  input_channel(run, channel, Failure::end_of_file).read_line(line);
}

Int16 at_end(Run& run, Int16 channel) {
  return input_channel(run, channel, Failure::bad_file_mode).at_end() ? -1 : 0;
}

InputFile* input_file(Run& run, Int16 channel) {
  Channel* open = run.channels().find(channel);
  if (open == nullptr || open->direction() != Direction::input) return nullptr;
  return static_cast<InputFile*>(open);
}

}  // namespace kolmaker
