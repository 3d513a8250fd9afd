#include "services/line_editor.h"

#include <algorithm>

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

constexpr int kTabStop = 8;

}  // namespace

LineEditor::Step LineEditor::take_byte(unsigned char byte) {
  // Whatever continues a character begun is part of it; a control byte that
  // cuts one short counts as it would anywhere.
  if (byte >= 0x20 || continues_character(byte)) {
    take_character_byte(byte);
    return Step::editing;
  }
  cut_character_short();
  if (byte == 0x00) {
    // A NUL byte is taken as the character the set has for it.
    const std::string_view nul = set_.nul_character();
    if (nul.empty()) {
      place_group();
      listener_.beep();
    } else {
      add_character(nul);
    }
    return Step::editing;
  }
  // A control byte that stands for no editing code is a character.
  if (!platform::is_edit_code_byte(byte)) {
    const char single = static_cast<char>(byte);
    add_character(std::string_view(&single, 1));
    return Step::editing;
  }
  const auto code = static_cast<EditCode>(byte);
  return apply(code == EditCode::escape ? EditCode::delete_line : code);
}

std::size_t LineEditor::take_printable(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (!begun_) {
      // Characters of a byte each go into the group a stretch at a time.
      std::size_t end = at;
      while (end < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[end]);
        if (b < 0x20 || set_.sequence_length(b) > 1) break;
        ++end;
      }
      if (end > at) {
        add_single_bytes(bytes.substr(at, end - at));
        at = end;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x20 && !continues_character(byte)) break;
    take_character_byte(byte);
    ++at;
  }
  return at;
}

void LineEditor::take_character_byte(unsigned char byte) {
  // With no character begun, a byte that begins none is a character at once.
  if (!begun_ && set_.sequence_length(byte) == 1) {
    const char single = static_cast<char>(byte);
    add_character(std::string_view(&single, 1));
    return;
  }
  const bool continued = typed_.continues(byte);
  bool completed = false;
  typed_.take(byte, [this, &completed](std::string_view c) {
    completed = true;
    add_character(c);
  });
  // The assembler holds the character the byte went on until it is whole,
  // or the byte itself where it begins one.
  begun_ = continued ? !completed : set_.sequence_length(byte) > 1;
}

void LineEditor::cut_character_short() {
  if (!begun_) return;
  typed_.cut_short([this](std::string_view c) { add_character(c); });
  begun_ = false;
}

LineEditor::Step LineEditor::take_code(EditCode code) {
  // A character cut off by a key is no character.
  typed_.drop();
  begun_ = false;
  return apply(code);
}

void LineEditor::place_group() {
  if (group_.empty()) return;
  const bool placed = place(group_);
  group_.clear();
  if (placed) changed();
}

void LineEditor::add_character(std::string_view character) {
  const auto room = static_cast<std::size_t>(kGroupSize) - character.size();
  if (group_.size() > room) place_group();
  group_ += character;
}

void LineEditor::add_single_bytes(std::string_view bytes) {
  // A full group is placed before the character that would not fit in it,
  // as add_character places it.
  constexpr auto kGroup = static_cast<std::size_t>(kGroupSize);
  while (!bytes.empty()) {
    if (group_.size() >= kGroup) place_group();
    const std::size_t n = std::min(bytes.size(), kGroup - group_.size());
    group_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
}

int character_end(const std::string& line, int position,
                  const CharacterSet& set) {
  auto at = static_cast<std::size_t>(position);
  at += set.length_at(line, at);
  while (at < line.size()) {
    const std::size_t n = set.length_at(line, at);
    if (set.columns(std::string_view(line).substr(at, n)) != 0) break;
    at += n;
  }
  return static_cast<int>(at);
}

int columns_between(const std::string& line, int from, int to,
                    const CharacterSet& set) {
  int columns = 0;
  for (auto at = static_cast<std::size_t>(from);
       at < static_cast<std::size_t>(to);) {
    const std::size_t n = set.length_at(line, at);
    columns += set.columns(std::string_view(line).substr(at, n));
    at += n;
  }
  return columns;
}

int LineEditor::after(int position) const {
  return character_end(line_, position, set_);
}

int LineEditor::before(int position) const {
  // Characters are found from the start of the line: a second byte may look
  // like a first one.
  int start = 0;
  for (int next = 0; next < position; next = after(next)) start = next;
  return start;
}

bool LineEditor::is_word_character(int position) const {
  const auto b =
      static_cast<unsigned char>(line_[static_cast<std::size_t>(position)]);
  if (after(position) - position > 1) return true;
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
         (b >= 'a' && b <= 'z');
}

void LineEditor::erase(int from, int to) {
  line_.erase(static_cast<std::size_t>(from),
              static_cast<std::size_t>(to - from));
}

void LineEditor::move_to(int position) { cursor_ = position; }

bool LineEditor::place(std::string_view bytes) {
  const int n = static_cast<int>(bytes.size());
  const int length = static_cast<int>(line_.size());
  const auto at = static_cast<std::size_t>(cursor_);
  // At the end of the line there is nothing to type over: overwriting is
  // inserting there.
  if (insert_mode_ || at == line_.size()) {
    if (length + n > kLongestLine) {
      listener_.beep();
      return false;
    }
    if (at == line_.size()) {
      line_.append(bytes);
    } else {
      line_.insert(at, bytes);
    }
    cursor_ = after_marks(cursor_ + n);
    return true;
  }
  // Typed over, the characters under the cursor give up their columns to
  // the characters typed; one that is only partly covered is gone whole and
  // leaves blanks in the columns it had left.
  std::string placed = line_.substr(0, at);
  std::size_t covered = at;
  int spare = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t k = set_.length_at(bytes, i);
    const std::string_view character = std::string_view(bytes).substr(i, k);
    i += k;
    placed.append(character);
    for (int width = set_.columns(character); width > 0;) {
      if (spare > 0) {
        --spare;
        --width;
      } else if (covered < line_.size()) {
        const int end = after(static_cast<int>(covered));
        spare = columns_between(line_, static_cast<int>(covered), end, set_);
        covered = static_cast<std::size_t>(end);
      } else {
        break;
      }
    }
  }
  placed.append(static_cast<std::size_t>(spare), ' ');
  placed.append(line_, covered);
  if (static_cast<int>(placed.size()) > kLongestLine) {
    listener_.beep();
    return false;
  }
  line_ = std::move(placed);
  cursor_ = after_marks(cursor_ + n);
  return true;
}

int LineEditor::after_marks(int position) const {
  // Typed before a combining mark, a character takes the mark: the cursor
  // goes on past it.
  auto at = static_cast<std::size_t>(position);
  while (at < line_.size()) {
    const std::size_t n = set_.length_at(line_, at);
    if (set_.columns(std::string_view(line_).substr(at, n)) != 0) break;
    at += n;
  }
  return static_cast<int>(at);
}

LineEditor::Step LineEditor::apply(EditCode code) {
  place_group();
  if (ends_insert_mode(code)) insert_mode_ = false;
  // The codes that leave the line as it is.
  switch (code) {
    case EditCode::accept:
      return Step::accepted;
    case EditCode::user_break:
      return Step::break_requested;
    case EditCode::line_feed:
      return Step::editing;
    case EditCode::redraw:
      listener_.redraw(line_, cursor_);
      return Step::editing;
    default:
      break;
  }
  const std::string old_line = line_;
  const int old_cursor = cursor_;
  const int length = static_cast<int>(line_.size());
  switch (code) {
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
    case EditCode::tab: {
      const int column = columns_between(line_, 0, cursor_, set_);
      place(std::string(static_cast<std::size_t>(kTabStop - column % kTabStop),
                        ' '));
      break;
    }
    case EditCode::insert:
      insert_mode_ = !insert_mode_;
      break;
    case EditCode::key_line:
      listener_.toggle_key_line();
      break;
    default:
      listener_.beep();
      break;
  }
  if (line_ != old_line || cursor_ != old_cursor) changed();
  return Step::editing;
}

}  // namespace kolmaker
