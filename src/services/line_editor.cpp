#include "services/line_editor.h"

#include <algorithm>

#include "services/text.h"

namespace kolmaker {
namespace {

// Control bytes that are characters of the line, not editing codes.
bool is_control_character(unsigned char b) {
  switch (b) {
    case 0x01:
    case 0x04:
    case 0x0F:
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
      return true;
    default:
      return false;
  }
}

// Codes after which typing overwrites again.
bool ends_insert_mode(unsigned char code) {
  switch (code) {
    case 0x02:
    case 0x03:
    case 0x05:
    case 0x06:
    case 0x0A:
    case 0x0B:
    case 0x0D:
    case 0x0E:
    case 0x15:
    case 0x1C:
    case 0x1D:
      return true;
    default:
      return false;
  }
}

constexpr unsigned char kNulCharacter = 0xFE;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDeleteLine = 0x15;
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
  if (is_control_character(byte)) {
    add_character(std::string(1, static_cast<char>(byte)));
    return Step::editing;
  }
  return apply(byte == kEscape ? kDeleteLine : byte);
}

LineEditor::Step LineEditor::take_code(unsigned char code) {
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

LineEditor::Step LineEditor::apply(unsigned char code) {
  place_group();
  if (ends_insert_mode(code)) insert_mode_ = false;
  const std::string old_line = line_;
  const int old_cursor = cursor_;
  const int length = static_cast<int>(line_.size());
  switch (code) {
    case 0x0D:
      return Step::accepted;
    case 0x03:
      return Step::break_requested;
    case 0x08:
      if (cursor_ > 0) {
        const int start = before(cursor_);
        erase(start, cursor_);
        move_to(start);
      } else if (length > 0) {
        erase(0, after(0));
      }
      break;
    case 0x7F:
      if (cursor_ < length) erase(cursor_, after(cursor_));
      break;
    case 0x1D:
      if (cursor_ > 0) move_to(before(cursor_));
      break;
    case 0x1C:
      if (cursor_ < length) {
        move_to(after(cursor_));
      } else {
        // Moving on past the end types a blank, which waits in the group
        // like any character typed.
        add_character(" ");
      }
      break;
    case 0x0B:
      move_to(0);
      break;
    case 0x0E:
      move_to(length);
      break;
    case 0x02: {
      int p = cursor_;
      while (p > 0 && !is_word_character(before(p))) p = before(p);
      while (p > 0 && is_word_character(before(p))) p = before(p);
      move_to(p);
      break;
    }
    case 0x06: {
      int p = cursor_;
      while (p < length && is_word_character(p)) p = after(p);
      while (p < length && !is_word_character(p)) p = after(p);
      move_to(p);
      break;
    }
    case 0x05:
      erase(cursor_, length);
      break;
    case 0x15:
      line_.clear();
      move_to(0);
      break;
    case 0x09:
      place(std::string(static_cast<std::size_t>(kTabStop - cursor_ % kTabStop),
                        ' '));
      break;
    case 0x12:
      insert_mode_ = !insert_mode_;
      break;
    case 0x14:
      listener_.toggle_key_line();
      break;
    case 0x0A:
      break;
    default:
      listener_.beep();
      break;
  }
  if (line_ != old_line || cursor_ != old_cursor) changed();
  return Step::editing;
}

}  // namespace kolmaker
