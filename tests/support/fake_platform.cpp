#include "support/fake_platform.h"

#include <cstdio>

#include "platform/encoding.h"
#include "platform/key_decoder.h"
#include "services/failure.h"
#include "services/run.h"

namespace kolmaker::testing {

platform::Glyph FakeTerminal::glyph(std::string_view sjis_character) {
  if (glyphs) return glyphs(sjis_character);
  std::string shown = "<";
  for (char c : sjis_character) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    shown += hex;
  }
  shown += ">";
  return {shown, static_cast<int>(sjis_character.size())};
}

std::optional<char> FakeTerminal::read_key() {
  if (keys.empty()) return std::nullopt;
  const char key = keys.front();
  keys.erase(0, 1);
  return key;
}

std::optional<platform::ConsoleKey> FakeTerminal::read_console_key() {
  for (;;) {
    while (!console_bursts.empty() && console_bursts.front().empty()) {
      console_bursts.pop_front();
    }
    if (!console_bursts.empty() || watched_reads.empty()) break;
    // The next read arrives only once the keys before it are used up.
    const std::string read = watched_reads.front();
    watched_reads.pop_front();
    const std::string left =
        watch != nullptr ? watch->typed(keys_of(read)) : read;
    if (!left.empty()) console_bursts.push_back(typed(left));
    if (watch != nullptr) watch->waiting();
  }
  if (console_bursts.empty()) return std::nullopt;
  const platform::ConsoleKey key = console_bursts.front().front();
  console_bursts.front().erase(console_bursts.front().begin());
  return key;
}

bool FakeTerminal::console_key_waiting() {
  return !console_bursts.empty() && !console_bursts.front().empty();
}

std::vector<platform::ConsoleKey> typed(std::string_view bytes) {
  std::vector<platform::ConsoleKey> keys;
  for (char c : bytes) {
    keys.push_back(
        {platform::ConsoleKey::Kind::byte, static_cast<unsigned char>(c)});
  }
  return keys;
}

platform::ConsoleKey delete_key() {
  return {platform::ConsoleKey::Kind::code, 0x7F};
}

std::vector<platform::TypedKey> keys_of(std::string_view bytes) {
  static platform::KeyEncoding utf8("UTF-8");
  return platform::split_keys(bytes, utf8);
}

std::optional<char> FakeStreams::read_input() {
  ++input_reads;
  if (input.empty()) return std::nullopt;
  const char byte = input.front();
  input.erase(0, 1);
  return byte;
}

void FakeStreams::write_output(std::string_view bytes) {
  ++writes;
  if (fail_writes_with != 0) {
    translate_device_error(DeviceKind::disk, fail_writes_with);
  }
  output.append(bytes);
}

void FakeStreams::write_output_unchecked(std::string_view bytes) {
  ++writes;
  if (fail_writes_with == 0 && !closed) output.append(bytes);
}

void FakeStreams::close_output() {
  closed = true;
  if (fail_close_with != 0) {
    translate_device_error(DeviceKind::disk, fail_close_with);
  }
}

FakePlatform::FakePlatform() : previous_(platform::use(this)) {
  reset_services();
}

FakePlatform::~FakePlatform() {
  reset_services();
  platform::use(previous_);
}

}  // namespace kolmaker::testing
