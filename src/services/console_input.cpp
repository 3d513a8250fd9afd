#include "services/console_input.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "services/conventions.h"
#include "services/failure.h"
#include "services/line_editor.h"
#include "services/line_view.h"
#include "services/run.h"
#include "services/run_display.h"
#include "services/standard_output.h"

namespace kolmaker {
namespace {

// The function keys as boxes in reverse video, five and five, each labelled
// with its key: the keys put nothing into the line.
constexpr int kKeyBoxWidth = 6;
constexpr int kKeyBoxColour = 15;
constexpr int kFirstKeyBox[10] = {2, 9, 16, 23, 30, 42, 49, 56, 63, 70};

bool key_line_shown = false;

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
  Console()
      : flags_(console_flags()),
        keeps_transcript_(conventions().keeps_transcript()) {
    if (shows_input()) view_.emplace(display());
  }

  bool shows_input() const {
    return !(flags_.input_redirected && flags_.output_redirected);
  }

  // The beep is part of the transcript where there is one; else it is the
  // terminal's alone.
  void beep() override {
    if (keeps_transcript_) {
      standard_output().write_now("\a");
    } else {
      display().write_console("\a");
    }
  }

  void line_changed(const std::string& line, int cursor) override {
    if (view_) view_->show(line, cursor);
  }

  void toggle_key_line() override {
    key_line_shown = !key_line_shown;
    if (!shows_input()) return;
    DisplayState& shown = display();
    if (key_line_shown) {
      draw_key_line(shown);
    } else {
      shown.clear_bottom_row();
    }
    shown.show_cursor();
  }

  // The accepted line on a redirected standard output, and its end.
  void accept(const std::string& line) {
    if (flags_.output_redirected && keeps_transcript_) {
      std::string copy;
      for (char c : line) {
        if (static_cast<unsigned char>(c) != 0xFF) copy += c;
      }
      copy += "\r\n";
      standard_output().write_now(copy);
    }
    if (view_) view_->finish();
  }

 private:
  const ConsoleFlags& flags_;
  const bool keeps_transcript_;
  std::optional<LineView> view_;
};

}  // namespace

Text console_read_line() {
  Console console;
  LineEditor editor(console, conventions().characters());
  platform::Platform& os = platform::current();
  LineEditor::Step step = LineEditor::Step::editing;
  while (step == LineEditor::Step::editing) {
    if (console_flags().input_redirected) {
      std::optional<char> byte;
      raise_if_failed(os.streams().read_input(byte));
      // The line read so far is dropped with the input.
      if (!byte) throw RunTimeError(Failure::end_of_file);
      step = editor.take_byte(static_cast<unsigned char>(*byte));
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
  return Text(editor.line());
}

void reset_console_input() { key_line_shown = false; }

}  // namespace kolmaker
