#include "support/fake_platform.h"

#include <cstdio>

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
