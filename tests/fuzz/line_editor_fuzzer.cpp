// Fuzzes the line editor and the console mode of the reading loop. The first
// byte says how the bytes after it arrive: by default, as redirected standard
// input, as a pipe or a file would hand them over, with the document going to
// a file and, a second time, shown on the display; under /utf8, as the keys a
// UTF-8 terminal's keyboard sends, in bursts with the typist pausing between
// them, the line edited on the display. Either way the editor is also given
// the bytes a run of characters at once, beside one given them a byte at a
// time, and the two must tell and hold the same.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/encoding.h"
#include "platform/key_decoder.h"
#include "services/character_set.h"
#include "services/line_editor.h"
#include "support/expected_document.h"
#include "support/fake_platform.h"
#include "support/whole_run.h"

namespace kolmaker::fuzzing {
namespace {

using platform::EditorKey;
using testing::require;
using testing::run_whole;
using testing::WholeRun;

// The first byte: its lowest bit chooses /utf8. Under /utf8 the three bits
// above it say how many keys the keyboard sends in one burst (none: all in
// one), and the next whether standard output is the terminal. The line is
// shown on the display either way, so one run of the keys is enough.
constexpr unsigned kUtf8Choice = 0x01;
constexpr int kBurstShift = 1;
constexpr unsigned kBurstMask = 0x07;
constexpr unsigned kOutputShownChoice = 0x10;
// The three bits at the top: the longest run given to take_printable at
// once, in eighths of the bytes (none: all of them).
constexpr int kRunShift = 5;
constexpr unsigned kRunMask = 0x07;
constexpr std::size_t kRunEighths = 8;

void type_in(std::string_view input, bool output_shown) {
  testing::FakePlatform platform;
  platform.streams_fake.input = std::string(input);
  platform.streams_fake.output_console = output_shown;
  run_whole(platform, {});
}

// The keys typed at a UTF-8 terminal, burst by burst, as its decoder gives
// them to the editor.
struct Typing {
  std::deque<std::vector<EditorKey>> bursts;
};

Typing keys_of_utf8_keyboard(std::string_view bytes, std::size_t burst) {
  platform::KeyEncoding encoding("UTF-8", platform::TextCodeset::utf8);
  platform::KeyDecoder decoder(encoding);
  // Each key arrives whole: a character's bytes, or an escape sequence's,
  // are sent together.
  const std::vector<platform::TypedKey> sent =
      platform::split_keys(bytes, encoding);
  Typing typing;
  for (std::size_t first = 0; first < sent.size(); first += burst) {
    for (std::size_t k = first; k < sent.size() && k - first < burst; ++k) {
      for (const char b : sent[k].bytes) {
        decoder.feed(static_cast<unsigned char>(b));
      }
    }
    // The typist pauses: a lone ESC is the key, and a sequence or character
    // left unfinished is dropped.
    decoder.expire();
    std::vector<EditorKey> keys;
    while (const std::optional<EditorKey> key = decoder.take()) {
      keys.push_back(*key);
    }
    typing.bursts.push_back(std::move(keys));
  }
  return typing;
}

// C0 and C1 controls, and DEL between them.
bool is_control(long code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// A UTF-8 terminal's glyph: the character's own bytes, in the columns of its
// code points; nothing for a control or bytes that are no character.
platform::Glyph utf8_glyph(std::string_view character) {
  platform::Glyph glyph;
  for (std::size_t at = 0; at < character.size();) {
    const std::size_t n = utf8().length_at(character, at);
    const long code_point =
        platform::cp932::utf8_code_point(character.substr(at, n));
    if (code_point < 0 || is_control(code_point)) return {};
    glyph.bytes.append(character.substr(at, n));
    glyph.width += code_point_columns(code_point);
    at += n;
  }
  return glyph;
}

// Every byte above ASCII belongs to a whole UTF-8 character.
bool is_whole_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = utf8().length_at(bytes, at);
    if (static_cast<unsigned char>(bytes[at]) >= 0x80 &&
        platform::cp932::utf8_code_point(bytes.substr(at, n)) < 0) {
      return false;
    }
    at += n;
  }
  return true;
}

void type_at_utf8_keyboard(const Typing& typing, bool output_shown) {
  testing::FakePlatform platform;
  platform.streams_fake.input_console = true;
  platform.streams_fake.output_console = output_shown;
  platform.terminal_fake.glyphs = utf8_glyph;
  platform.terminal_fake.editor_bursts = typing.bursts;
  const WholeRun run = run_whole(platform, {"/utf8"});

  const std::string& output = platform.streams_fake.output;
  require(run.status == 0 || output.empty(),
          "standard output not empty after a failure");
  require(output.empty() || (output.starts_with(testing::kUtf8DocumentHead) &&
                             output.ends_with(testing::kUtf8DocumentTail)),
          "standard output holds something that is not a document");
  // The editor is given whole characters, and places, moves over and
  // deletes them whole.
  require(is_whole_utf8(output), "a document with a UTF-8 character cut apart");
  require(is_whole_utf8(platform.terminal_fake.written),
          "the terminal was sent part of a UTF-8 character");
}

// Everything an editor told, in order.
class Told : public EditorListener {
 public:
  std::vector<std::string> events;

  void beep() override { events.emplace_back("beep"); }
  void line_changed(const std::string& line, int cursor) override {
    events.push_back(std::to_string(cursor) + ":" + line);
  }
  void toggle_key_line() override { events.emplace_back("key line"); }
  void redraw(const std::string& line, int cursor) override {
    events.push_back("redraw " + std::to_string(cursor) + ":" + line);
  }
};

void require_same(const LineEditor& by_byte, const Told& by_byte_told,
                  const LineEditor& by_run, const Told& by_run_told) {
  require(by_run_told.events == by_byte_told.events,
          "take_printable told what take_byte did not");
  require(by_run.line() == by_byte.line() &&
              by_run.cursor() == by_byte.cursor() &&
              by_run.pending() == by_byte.pending() &&
              by_run.insert_mode() == by_byte.insert_mode(),
          "take_printable left the editor as take_byte did not");
}

// The bytes given to one editor a byte at a time and to another in runs of
// at most `longest` bytes, each run through take_printable and the byte it
// stops before through take_byte, as the console gives them.
void compare_runs(std::string_view bytes, const CharacterSet& set,
                  std::size_t longest) {
  Told by_byte_told;
  Told by_run_told;
  LineEditor by_byte(by_byte_told, set);
  LineEditor by_run(by_run_told, set);
  // Which bytes take_byte takes as characters.
  CharacterAssembler model(set);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view run = bytes.substr(at, longest);
    const std::size_t taken = by_run.take_printable(run);
    require(taken <= run.size(), "take_printable took more than it was given");
    for (std::size_t i = 0; i < taken; ++i) {
      const auto b = static_cast<unsigned char>(run[i]);
      require(b >= 0x20 || model.continues(b),
              "take_printable took a control byte");
      model.take(b, [](std::string_view) {});
      by_byte.take_byte(b);
    }
    require_same(by_byte, by_byte_told, by_run, by_run_told);
    at += taken;
    if (taken == run.size()) continue;
    const auto b = static_cast<unsigned char>(bytes[at]);
    require(b < 0x20 && !model.continues(b),
            "take_printable stopped before a character");
    model.take(b, [](std::string_view) {});
    require(by_run.take_byte(b) == by_byte.take_byte(b),
            "the byte after a run stepped differently");
    require_same(by_byte, by_byte_told, by_run, by_run_told);
    ++at;
  }
  by_byte.place_group();
  by_run.place_group();
  require_same(by_byte, by_byte_told, by_run, by_run_told);
}

// The first byte chooses how the bytes after it are typed.
void type_input(std::string_view bytes) {
  // An empty input is the default mode's, with nothing to read.
  const unsigned choice =
      bytes.empty() ? 0 : static_cast<unsigned char>(bytes.front());
  const std::string_view input = bytes.substr(bytes.empty() ? 0 : 1);
  const std::size_t eighths = (choice >> kRunShift) & kRunMask;
  compare_runs(
      input, (choice & kUtf8Choice) == 0 ? shift_jis() : utf8(),
      eighths == 0 ? input.size() : 1 + input.size() * eighths / kRunEighths);
  if ((choice & kUtf8Choice) == 0) {
    type_in(input, false);
    type_in(input, true);
    return;
  }
  const unsigned burst = (choice >> kBurstShift) & kBurstMask;
  type_at_utf8_keyboard(
      keys_of_utf8_keyboard(input, burst == 0 ? SIZE_MAX : burst),
      (choice & kOutputShownChoice) != 0);
}

}  // namespace
}  // namespace kolmaker::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  kolmaker::fuzzing::type_input(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
