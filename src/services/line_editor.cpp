#include "services/line_editor.h"

#include <algorithm>

#include "services/text.h"

namespace kolmaker {
namespace {

using platform::EditCode;

// Codes after which typing overwrites again.
bool ends_insert_mode(EditCode code) {
  switch (code) {
    case EditCode::word_back:
    case EditCode::user_break:
    case EditCode::delete_to_end:
    case EditCode::word_on:
    case EditCode::line_feed:
    case EditCode::home:
    case EditCode::accept:
    case EditCode::end_of_line:
    case EditCode::delete_line:
    case EditCode::right:
    case EditCode::left:
      return true;
    default:
      return false;
  }
}

// A NUL byte is taken as this character.
constexpr unsigned char kNulCharacter = 0xFE;
constexpr int kTabStop = 8;

}  // namespace

LineEditor::Step LineEditor::take_byte(unsigned char byte) {
  if (held_lead_ >= 0) {
    // Whatever follows a lead byte is the second half of its character.
    const std::string character = {static_cast<char>(held_lead_),
                                   static_cast<char>(byte)};
    held_lead_ = -1;
    add_character(character);
    return Step::editing;
  }
  if (byte >= 0x20) {
    if (is_lead_byte(byte)) {
      held_lead_ = byte;
    } else {
      add_character(std::string(1, static_cast<char>(byte)));
    }
    return Step::editing;
  }
  if (byte == 0x00) {
    add_character(std::string(1, static_cast<char>(kNulCharacter)));
    return Step::editing;
  }
  // A control byte that stands for no editing code is a character.
  if (!platform::is_edit_code_byte(byte)) {
    add_character(std::string(1, static_cast<char>(byte)));
    return Step::editing;
  }
  const auto code = static_cast<EditCode>(byte);
  return apply(code == EditCode::escape ? EditCode::delete_line : code);
}

LineEditor::Step LineEditor::take_code(EditCode code) {
  // A lead byte cut off by a key is no character.
  held_lead_ = -1;
  return apply(code);
}

void LineEditor::place_group() {
  if (group_.empty()) return;
  const std::string bytes = std::move(group_);
  group_.clear();
  if (place(bytes)) changed();
}

void LineEditor::add_character(const std::string& character) {
  const auto room = static_cast<std::size_t>(kGroupSize) - character.size();
  if (group_.size() > room) place_group();
  group_ += character;
}

int character_length(const std::string& line, int position) {
  const auto b =
      static_cast<unsigned char>(line[static_cast<std::size_t>(position)]);
  return is_lead_byte(b) && position + 1 < static_cast<int>(line.size()) ? 2
                                                                         : 1;
}

int LineEditor::after(int position) const {
  return position + character_length(line_, position);
}

int LineEditor::before(int position) const {
  // Characters are found from the start of the line: a second byte may look
  // like a lead byte.
  int start = 0;
  for (int next = 0; next < position; next = after(next)) start = next;
  return start;
}

bool LineEditor::is_word_character(int position) const {
  const auto b =
      static_cast<unsigned char>(line_[static_cast<std::size_t>(position)]);
  if (after(position) - position == 2) return true;
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
         (b >= 'a' && b <= 'z');
}

void LineEditor::erase(int from, int to) {
  line_.erase(static_cast<std::size_t>(from),
              static_cast<std::size_t>(to - from));
}

void LineEditor::move_to(int position) { cursor_ = position; }

bool LineEditor::place(const std::string& bytes) {
  const int n = static_cast<int>(bytes.size());
  const int length = static_cast<int>(line_.size());
  const auto at = static_cast<std::size_t>(cursor_);
  if (insert_mode_) {
    if (length + n > kLongestLine) {
      listener_.beep();
      return false;
    }
    line_.insert(at, bytes);
  } else {
    if (std::max(length, cursor_ + n) > kLongestLine) {
      listener_.beep();
      return false;
    }
    const int last = cursor_ + n - 1;
    // A double-byte character whose first byte is replaced keeps its second
    // byte only as a blank.
    bool split = false;
    if (last < length) {
      int start = 0;
      while (after(start) <= last) start = after(start);
      split = start == last && after(start) - start == 2;
    }
    line_.replace(at, std::min(bytes.size(), line_.size() - at), bytes);
    if (split) line_[static_cast<std::size_t>(last + 1)] = ' ';
  }
  cursor_ += n;
  return true;
}

LineEditor::Step LineEditor::apply(EditCode code) {
  place_group();
  if (ends_insert_mode(code)) insert_mode_ = false;
  const std::string old_line = line_;
  const int old_cursor = cursor_;
  const int length = static_cast<int>(line_.size());
  switch (code) {
    case EditCode::accept:
      return Step::accepted;
    case EditCode::user_break:
      return Step::break_requested;
    case EditCode::backspace:
      if (cursor_ > 0) {
        const int start = before(cursor_);
        erase(start, cursor_);
        move_to(start);
      } else if (length > 0) {
        erase(0, after(0));
      }
      break;
    case EditCode::delete_character:
      if (cursor_ < length) erase(cursor_, after(cursor_));
      break;
    case EditCode::left:
      if (cursor_ > 0) move_to(before(cursor_));
      break;
    case EditCode::right:
      if (cursor_ < length) {
        move_to(after(cursor_));
      } else {
        // Moving on past the end types a blank, which waits in the group
        // like any character typed.
        add_character(" ");
      }
      break;
    case EditCode::home:
      move_to(0);
      break;
    case EditCode::end_of_line:
      move_to(length);
      break;
    case EditCode::word_back: {
      int p = cursor_;
      while (p > 0 && !is_word_character(before(p))) p = before(p);
      while (p > 0 && is_word_character(before(p))) p = before(p);
      move_to(p);
      break;
    }
    case EditCode::word_on: {
      int p = cursor_;
      while (p < length && is_word_character(p)) p = after(p);
      while (p < length && !is_word_character(p)) p = after(p);
      move_to(p);
      break;
    }
    case EditCode::delete_to_end:
      erase(cursor_, length);
      break;
    case EditCode::delete_line:
      line_.clear();
      move_to(0);
      break;
    case EditCode::tab:
      place(std::string(static_cast<std::size_t>(kTabStop - cursor_ % kTabStop),
                        ' '));
      break;
    case EditCode::insert:
      insert_mode_ = !insert_mode_;
      break;
    case EditCode::key_line:
      listener_.toggle_key_line();
      break;
    case EditCode::line_feed:
      break;
    default:
      listener_.beep();
      break;
  }
  if (line_ != old_line || cursor_ != old_cursor) changed();
  return Step::editing;
}

}  // namespace kolmaker
