// Texts are byte strings of the run's character set, and every command tail,
// line, cell and row of the conversion is one. The operations here decide bytes
// of the output and the moments at which a run fails, so their edge behaviour
// is exact: positions count bytes from 1, and a search that finds nothing gives
// 0.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "services/character_set.h"
#include "services/int16.h"
#include "services/text_store.h"

namespace kolmaker {

class Operand;

// A byte string of 0 to 32,767 bytes whose room is held in its run's text
// store for as long as the value lives. Copies take room of their own, in
// the same store; a text moved keeps the store its room is in.
class Text {
 public:
  static constexpr int kMaxLength = 32767;

  // An empty text, whose bytes will take their room from the store.
  explicit Text(TextStore& store) : store_(&store) {}
  // Raises no_room when the store has no room for the bytes.
  Text(TextStore& store, std::string_view bytes);
  Text(const Text& other);
  Text(Text&& other) noexcept;
  // The copy is placed first and the old bytes released after, so a failure
  // leaves the variable as it was.
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  ~Text();

  std::string_view bytes() const { return bytes_; }
  TextStore& store() const { return *store_; }
  Int16 length() const { return Int16::from_size(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }

  // Gives the room back at once and leaves the text empty.
  void release() noexcept;

 private:
  friend class Operand;
  friend Text adopt_bytes(TextStore& store, std::string&& bytes);
  friend void replace_mid(Text& target, Int16 start, Int16 count,
                          Operand replacement);
  friend void append_texts(Text& target,
                           std::initializer_list<std::string_view> parts);
  friend void keep_part(Text& target, std::size_t from, std::size_t length);
  friend void assign_left_of(Text& target, const Text& source, Int16 count);
  friend void assign_text(Text& target, std::string_view bytes,
                          std::string_view more);
  friend void replace_first_byte(Text& target, std::string_view prefix);
  friend void append_number(Text& target, std::string_view before, Int16 n,
                            std::string_view after);
  struct Adopt {};
  Text(Adopt, TextStore& store, std::string&& bytes);
  // No bytes and no store: what an operand that is no result holds.
  Text() = default;

  TextStore* store_ = nullptr;
  std::string bytes_;
};

// An operand of a text operation: a text variable, a literal or other bytes
// outside the store (which take no room), or an intermediate result. An
// intermediate result keeps its room until the operation that consumes it has
// placed its own result.
class Operand {
 public:
  Operand(const Text& text) : view_(text.bytes()) {}  // NOLINT
  Operand(Text&& result)
      : owned_(std::move(result)), view_(owned_.bytes()) {}  // NOLINT
  Operand(std::string_view literal) : view_(literal) {}      // NOLINT
  Operand(const char* literal) : view_(literal) {}           // NOLINT
  Operand(const std::string& literal) : view_(literal) {}    // NOLINT
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;

  std::string_view bytes() const { return view_; }
  // Called by the consuming operation once its own result is placed.
  void release() noexcept {
    view_ = {};
    owned_.release();
  }

 private:
  Text owned_;
  std::string_view view_;
};

// Makes a text of the bytes, taking room for them (no_room when there is
// none).
Text adopt_bytes(TextStore& store, std::string&& bytes);

// The bytes the trims take away: the blanks at the start of s, and the
// length of s without the blanks at its end. Single blanks and ideographic
// spaces (where that is a whole character) count.
std::size_t leading_blanks(std::string_view s, const CharacterSet& set);
std::size_t without_trailing_blanks(std::string_view s,
                                    const CharacterSet& set);

// The bytes with their single-byte letters in capitals, or small, and every
// character of several bytes left whole: a name as the command line hands it
// over, and the other spellings it may have had.
std::string single_byte_capitals(std::string_view s, const CharacterSet& set);
std::string single_byte_small_letters(std::string_view s,
                                      const CharacterSet& set);

// The operations that make a text are given the store its room is taken
// from; those that change a variable in place take it from the variable's.

// Single-byte and full-width small letters in capitals.
Text upper_case(TextStore& store, Operand t, const CharacterSet& set);
Text trim_blanks_left(TextStore& store, Operand t, const CharacterSet& set);
Text trim_blanks_right(TextStore& store, Operand t, const CharacterSet& set);
Int16 find_text(Operand t, Operand pattern, Int16 start = 1);
Text left_of(TextStore& store, Operand t, Int16 count);
Text mid_of(TextStore& store, Operand t, Int16 start, Int16 count = 32767);
void replace_mid(Text& target, Int16 start, Int16 count, Operand replacement);
Text char_of(TextStore& store, Int16 code);
Text number_image(TextStore& store, Int16 n);
Text join_text(TextStore& store, Operand a, Operand b);
bool same_text(Operand a, Operand b);

// The conversion's most frequent statements work on a variable in place.
// Each takes and gives back room exactly as the operations it stands for
// take it for their results, in the same order, so the store runs out at
// the very same statement; only the copies are saved.

// target = join_text(...join_text(join_text(target, p1), p2)..., pn), where
// each part is another variable or a literal (or the target's own bytes).
void append_texts(Text& target, std::initializer_list<std::string_view> parts);
// target = trim_blanks_left(target), and target = trim_blanks_right(target).
void trim_left_in_place(Text& target, const CharacterSet& set);
void trim_right_in_place(Text& target, const CharacterSet& set);
// target = trim_blanks_left(trim_blanks_right(mid_of(target, start))).
void cut_and_trim(Text& target, Int16 start, const CharacterSet& set);
// target = Text(bytes + more), the variable's own string kept for the new
// bytes, which must not be its own.
void assign_text(Text& target, std::string_view bytes,
                 std::string_view more = {});
// target = left_of(source, count), for another variable as the source.
void assign_left_of(Text& target, const Text& source, Int16 count);
// target = join_text(prefix, mid_of(target, 2)), prefix a literal.
void replace_first_byte(Text& target, std::string_view prefix);
// target = join_text(join_text(join_text(target, before),
//                              trim_blanks_left(number_image(n))), after).
// The number is made after the first join; made before it, as a compiler
// may order the operands, it is held at the same peak, as the joined row
// is always the larger.
void append_number(Text& target, std::string_view before, Int16 n,
                   std::string_view after);
// Room for results that are made, looked at and dropped within one
// statement, such as a line's first byte compared with a character: taken
// (no_room when it is not free) and given back at once.
void hold_room_briefly(TextStore& store, int room);

// The command tail as a command interpreter hands it over, made from the
// program's arguments joined with single blanks: leading blanks skipped, cut at
// a carriage return or NUL, single-byte letters upper-cased.
Text command_tail(TextStore& store, std::span<const std::string> arguments,
                  const CharacterSet& set);
// The same tail with its letters as typed. It is no text of the program's and
// takes no room: only the lookup of the input file's name uses it.
std::string typed_command_tail(std::span<const std::string> arguments,
                               const CharacterSet& set);

}  // namespace kolmaker
