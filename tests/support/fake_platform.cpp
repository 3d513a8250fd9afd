/*
 * Plays the keyboard and the standard streams from strings and queues that a test fills in
 * beforehand. Keys for the line editor come from bursts; once these run out, watched reads pass
 * through the watch and what it leaves becomes a new burst. Standard input has two readers over
 * one string: the console side reads ahead and takes bytes, the file side reads blocks, and unused
 * bytes must be handed back before the file side starts.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/encoding.h"
#include "platform/key_decoder.h"

namespace kolmaker::testing {

platform::Glyph FakeTerminal::glyph(std::string_view character) {
  if (glyphs) return glyphs(character);
  std::string shown = "<";
  for (char c : character) {
    char hex[3];
    // Without the cast a byte such as 0x82, negative where char is signed, would print as ffffff82
    // and be cut to "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    shown += hex;
  }
  shown += ">";
  return {shown, static_cast<int>(character.size())};
}

std::optional<char> FakeTerminal::read_key() {
  if (keys.empty()) return std::nullopt;
  const char key = keys.front();
  keys.erase(0, 1);
  return key;
}

platform::Status FakeTerminal::read_editor_key(
    std::optional<platform::EditorKey>& key) {
  key.reset();
  if (thread_error != 0) {
    return platform::Status::failed(platform::Operation::watch_keys,
                                    platform::DeviceKind::character,
                                    thread_error);
  }
  for (;;) {
    // A burst whose last key was read stays at the front, empty, until this next call drops it.
    // That is how editor_key_waiting answers no at the end of a burst.
    while (!editor_bursts.empty() && editor_bursts.front().empty()) {
      editor_bursts.pop_front();
    }
    if (!editor_bursts.empty() || watched_reads.empty()) break;
    // The next read arrives only once the keys before it are used up.
    const std::string read = watched_reads.front();
    watched_reads.pop_front();
    const std::string left =
        watch != nullptr ? watch->typed(keys_of(read)) : read;
    // When the watch keeps the whole read, no burst is added and the loop goes on to the next read
    // within the same call.
    if (!left.empty()) editor_bursts.push_back(typed(left));
    if (watch != nullptr) watch->waiting();
  }
  // With bursts and reads both used up, the call succeeds and leaves the key empty.
  if (editor_bursts.empty()) return platform::Status::done();
  key = editor_bursts.front().front();
  editor_bursts.front().erase(editor_bursts.front().begin());
  if (*key == platform::EditorKey::of_code(platform::EditCode::redraw) &&
      position_after_stop) {
    position = position_after_stop;
  }
  return platform::Status::done();
}

bool FakeTerminal::editor_key_waiting() {
  return !editor_bursts.empty() && !editor_bursts.front().empty();
}

std::vector<platform::EditorKey> typed(std::string_view bytes) {
  std::vector<platform::EditorKey> keys;
  for (char c : bytes) {
    keys.push_back(platform::EditorKey::of_byte(static_cast<unsigned char>(c)));
  }
  return keys;
}

platform::EditorKey delete_key() {
  return platform::EditorKey::of_code(platform::EditCode::delete_character);
}

std::vector<platform::TypedKey> keys_of(std::string_view bytes) {
  static platform::KeyEncoding utf8("UTF-8");
  return platform::split_keys(bytes, utf8);
}

platform::Status FakeStreams::input_ahead(std::string_view& bytes) {
  // Reads again only when all that was read ahead is taken. With "ab" on a pipe, two calls in a
  // row both show "a" and count one read; "b" comes after take_input(1). At the end of input each
  // call counts a read and shows nothing. The view points into ahead_, so the next refill ends it.
  if (ahead_taken_ == ahead_.size()) {
    ++input_reads;
    const std::size_t n =
        std::min(input_is_file ? input_block : 1, input.size());
    ahead_.assign(input, 0, n);
    ahead_taken_ = 0;
    input.erase(0, n);
  }
  bytes = std::string_view(ahead_).substr(ahead_taken_);
  return platform::Status::done();
}

void FakeStreams::take_input(std::size_t count) {
  ahead_taken_ = std::min(ahead_.size(), ahead_taken_ + count);
}

void FakeStreams::hand_back_input() {
  // With "abcd" read ahead and one byte taken, "bcd" goes back before the rest of the input.
  input.insert(0, ahead_, ahead_taken_);
  ahead_.clear();
  ahead_taken_ = 0;
}

namespace {

// Standard input read in blocks, as a regular file is.
class InputSource : public platform::ByteSource {
 public:
  explicit InputSource(FakeStreams& streams) : streams_(streams) {}
  platform::Status read(std::span<char> buffer,
                        std::size_t& delivered) override {
    ++streams_.input_block_reads;
    delivered =
        std::min({buffer.size(), streams_.input_block, streams_.input.size()});
    std::copy_n(streams_.input.begin(), delivered, buffer.begin());
    streams_.input.erase(0, delivered);
    return platform::Status::done();
  }

 private:
  FakeStreams& streams_;
};

}  // namespace

platform::Status FakeStreams::open_input(platform::OpenedFile& file) {
  // Otherwise bytes read ahead for the console but not taken would be missing from the file.
  hand_back_input();
  file = {std::make_unique<InputSource>(*this), platform::DeviceKind::disk};
  return platform::Status::done();
}

platform::Status FakeStreams::write_output(std::string_view bytes) {
  ++writes;
  // A closed standard output is the null device, open for reading only.
  const int error = fail_writes_with != 0 ? fail_writes_with
                    : closed              ? EBADF
                                          : 0;
  if (error != 0) {
    return platform::Status::failed(platform::Operation::write,
                                    platform::DeviceKind::disk, error);
  }
  output.append(bytes);
  return platform::Status::done();
}

platform::Status FakeStreams::close_output() {
  // Set even when the close then fails, so later writes fail either way.
  closed = true;
  if (fail_close_with != 0) {
    return platform::Status::failed(platform::Operation::close,
                                    platform::DeviceKind::disk,
                                    fail_close_with);
  }
  return platform::Status::done();
}

}  // namespace kolmaker::testing
