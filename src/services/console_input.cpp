#include "services/console_input.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "services/conventions.h"
#include "services/failure.h"
#include "services/line_editor.h"
#include "services/line_view.h"
#include "services/run.h"

namespace kolmaker {
namespace {

// The function keys as boxes in reverse video, five and five, each labelled
// with its key: the keys put nothing into the line.
constexpr int kKeyBoxWidth = 6;
constexpr int kKeyBoxColour = 15;
constexpr int kFirstKeyBox[10] = {2, 9, 16, 23, 30, 42, 49, 56, 63, 70};

void draw_key_line(DisplayState& display) {
  for (int key = 1; key <= 10; ++key) {
    std::string name(1, 'F');
    name += std::to_string(key);
    std::string label(kKeyBoxWidth, ' ');
    label.replace((label.size() - name.size()) / 2, name.size(), name);
    display.draw_on_bottom_row(kFirstKeyBox[key - 1], label, kKeyBoxColour);
  }
}

class Console : public EditorListener {
 public:
  explicit Console(Run& run)
      : run_(run),
        flags_(run.console_flags()),
        keeps_transcript_(run.conventions().typed_lines() ==
                          TypedLines::copied_to_output) {
    if (shows_input()) view_.emplace(run.display());
  }

  bool shows_input() const {
    return !(flags_.input_redirected && flags_.output_redirected);
  }

  // The beep is part of the transcript where there is one; else it is the
  // terminal's alone.
  void beep() override {
    if (keeps_transcript_) {
      run_.output().write_now("\a");
    } else {
      run_.display().write_console("\a");
    }
  }

  void line_changed(const std::string& line, int cursor) override {
    if (view_) view_->show(line, cursor);
  }

  // After a stop, the line is drawn again from where the terminal's cursor
  // now stands, with the line of function keys if it was shown.
  void redraw(const std::string& line, int cursor) override {
    if (!view_) return;
    run_.screen().follow_terminal();
    if (run_.key_line_shown()) draw_key_line(run_.display());
    view_->redraw(line, cursor);
  }

  void toggle_key_line() override {
    run_.show_key_line(!run_.key_line_shown());
    if (!shows_input()) return;
    DisplayState& shown = run_.display();
    if (run_.key_line_shown()) {
      draw_key_line(shown);
    } else {
      shown.clear_bottom_row();
    }
    shown.show_cursor();
  }

  // The accepted line on a redirected standard output, and its end. A line
  // typed goes out at once, for whoever reads the copy as it is typed; a
  // line of redirected input goes with the document, after whatever came
  // before it.
  void accept(const std::string& line) {
    if (flags_.output_redirected && keeps_transcript_) {
      std::string copy;
      const std::string* kept = &line;
      if (line.find('\xFF') != std::string::npos) {
        for (char c : line) {
          if (static_cast<unsigned char>(c) != 0xFF) copy += c;
        }
        kept = &copy;
      }
      constexpr std::string_view kLineEnd = "\r\n";
      if (flags_.input_redirected) {
        run_.output().collect_line(*kept, kLineEnd);
      } else {
        run_.output().write_now(*kept + std::string(kLineEnd));
      }
    }
    if (view_) view_->finish();
  }

 private:
  Run& run_;
  const ConsoleFlags& flags_;
  const bool keeps_transcript_;
  std::optional<LineView> view_;
};

// The editor's next step on redirected standard input, from the bytes read
// ahead: the plain characters of a row at once, then a control byte alone.
// Every byte is counted taken before the run can end, so that the input is
// left just after it, as if each had been read alone.
LineEditor::Step take_input(LineEditor& editor,
                            platform::StandardStreams& streams) {
  std::string_view bytes;
  raise_if_failed(streams.input_ahead(bytes));
  // The line read so far is dropped with the input.
  if (bytes.empty()) throw RunTimeError(Failure::end_of_file);
  if (const std::size_t taken = editor.take_printable(bytes); taken > 0) {
    streams.take_input(taken);
    return LineEditor::Step::editing;
  }
  streams.take_input(1);
  return editor.take_byte(static_cast<unsigned char>(bytes.front()));
}

// The bytes of a row of redirected input that no one sees typed, the bulk
// of a table fed to the line editor: the line feed of the line before, if
// any, a run of printable ASCII that fits in the line, and the return that
// accepts it. Whatever the editor does with them byte by byte, the line is
// that run, and nothing is shown or heard on the way; nothing, for any
// other bytes.
std::size_t plain_line_ahead(std::string_view bytes, std::string_view& line) {
  constexpr char kLineFeed = 0x0A;
  constexpr char kReturn = 0x0D;
  std::size_t at = bytes.starts_with(kLineFeed) ? 1 : 0;
  const std::size_t start = at;
  const std::size_t last = std::min(
      bytes.size(), start + static_cast<std::size_t>(LineEditor::kLongestLine));
  while (at < last && bytes[at] >= ' ' && bytes[at] <= '~') ++at;
  if (at == bytes.size() || bytes[at] != kReturn) return 0;
  line = bytes.substr(start, at - start);
  return at + 1;
}

}  // namespace

void console_read_line(Run& run, Text& line) {
  Console console(run);
  platform::Platform& os = run.os();
  if (run.console_flags().input_redirected && !console.shows_input()) {
    std::string_view bytes;
    raise_if_failed(os.streams().input_ahead(bytes));
    std::string_view plain;
    if (const std::size_t taken = plain_line_ahead(bytes, plain); taken > 0) {
      // Taken before the copy goes out, as the editor's return would be.
      const std::string copy(plain);
      os.streams().take_input(taken);
      console.accept(copy);
      assign_text(line, copy);
      return;
    }
  }
  LineEditor editor(console, run.characters());
  LineEditor::Step step = LineEditor::Step::editing;
  while (step == LineEditor::Step::editing) {
    if (run.console_flags().input_redirected) {
      step = take_input(editor, os.streams());
    } else {
      std::optional<platform::EditorKey> key;
      raise_if_failed(os.terminal().read_editor_key(key));
      if (!key) throw RunTimeError(Failure::end_of_file);
      step = key->kind == platform::EditorKey::Kind::code
                 ? editor.take_code(key->code())
                 : editor.take_byte(key->value);
      // What is typed shows as soon as the typist pauses.
      if (step == LineEditor::Step::editing &&
          !os.terminal().editor_key_waiting()) {
        editor.place_group();
      }
    }
  }
  if (step == LineEditor::Step::break_requested) {
    throw RunTimeError(Failure::user_break);
  }
  console.accept(editor.line());
  assign_text(line, editor.line());
}

Text console_read_line(Run& run) {
  Text line(run.texts());
  console_read_line(run, line);
  return line;
}

}  // namespace kolmaker
