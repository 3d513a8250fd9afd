// The character set of a run's text: the bytes of its table, its command line
// and everything it shows. Shift-JIS is the program's own; UTF-8 is the Unix
// filter's. One is chosen at the start of the run and passed wherever a
// character, rather than a byte, is what counts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "services/byte_scan.h"

namespace kolmaker {

class CharacterSet {
 public:
  virtual ~CharacterSet() = default;

  // How many bytes a character that starts with this byte has when it is
  // whole: 1 for a single-byte character.
  virtual int sequence_length(unsigned char first) const = 0;
  // Whether the byte can stand at place `at` (1 for the second byte) of a
  // character that began with `first`.
  virtual bool continues(unsigned char first, std::size_t at,
                         unsigned char byte) const = 0;
  // The bytes of the character that starts at i: the whole sequence when
  // its bytes are all there, else the first byte alone, which is then a
  // character of its own. A byte below 0x80 that starts a character is one
  // by itself in every set, as most of a table's bytes are.
  std::size_t length_at(std::string_view s, std::size_t i) const {
    if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
    return length_of_several(s, i);
  }
  // Whether a byte below 0x80 is always a character of its own, never part
  // of a character of several bytes: then a single-byte character such as
  // a separator or a quote is found by its byte alone, wherever it stands.
  // Not in Shift-JIS, whose second bytes include most of ASCII.
  bool ascii_stands_alone() const { return ascii_stands_alone_; }
  // Where the single-byte character c (below 0x80) first stands in s at or
  // after from, a character boundary; s.size() where it does not: found by
  // its byte, eight at a time, where ASCII stands alone, else character by
  // character.
  std::size_t find_character(std::string_view s, char c,
                             std::size_t from) const {
    from = std::min(from, s.size());
    if (ascii_stands_alone_) return find_byte(s, c, from);
    std::size_t i = from;
    while (i < s.size() && s[i] != c) i += length_at(s, i);
    return std::min(i, s.size());
  }
  // The same, where every byte must be one that can stand in its place, as
  // in a file's name: a Shift-JIS lead byte takes only a true second byte.
  virtual std::size_t whole_length_at(std::string_view s,
                                      std::size_t i) const = 0;

  // The ideographic space, which the trims take as a blank where it is a
  // whole character.
  std::string_view wide_blank() const { return wide_blank_; }
  // A full-width small letter made a full-width capital, in place; any other
  // character of several bytes is left as it is.
  virtual void capitalise_wide(std::span<char> character) const = 0;
  // The columns a character takes on the display, as a terminal shows it:
  // 2 for a wide one, 0 for a combining mark, else 1.
  virtual int columns(std::string_view character) const = 0;
  // What a NUL byte typed into a line stands for; empty where the set has
  // no character for it, and the byte is refused.
  virtual std::string_view nul_character() const = 0;
  // The mark that may stand at the very start of a table and is no part of
  // it; empty where the set has none.
  virtual std::string_view byte_order_mark() const = 0;

  // The program's messages are kept and carried in UTF-8: the bytes of one
  // in this set, written to out as far as whole characters reach; the count
  // written. A character the set lacks becomes "?". Nothing is allocated, as
  // a report may be made when memory is short.
  virtual std::size_t from_utf8_into(std::string_view text,
                                     std::span<char> out) const = 0;
  std::string from_utf8(std::string_view text) const;
  // A text of this set in UTF-8, as a message carries what the user typed;
  // a byte that is no character of the set becomes "?". Written to out as
  // far as whole characters reach, nothing allocated; the count written.
  virtual std::size_t to_utf8_into(std::string_view text,
                                   std::span<char> out) const = 0;
  std::string to_utf8(std::string_view text) const;

  // What the terminal is told the run's text is in.
  virtual platform::TextCodeset codeset() const = 0;

 protected:
  constexpr CharacterSet(std::string_view wide_blank, bool ascii_stands_alone)
      : wide_blank_(wide_blank), ascii_stands_alone_(ascii_stands_alone) {}

 private:
  std::size_t length_of_several(std::string_view s, std::size_t i) const;

  std::string_view wide_blank_;
  bool ascii_stands_alone_;
};

const CharacterSet& shift_jis();
const CharacterSet& utf8();

// Bytes that come one at a time, as keys and prints bring them, made into
// whole characters of the set. A character cut short by a byte that cannot
// continue it gives each of its bytes as a character of its own.
class CharacterAssembler {
 public:
  explicit CharacterAssembler(const CharacterSet& set) : set_(set) {}

  // Whether the byte goes on the character begun.
  bool continues(unsigned char byte) const {
    return !held_.empty() &&
           set_.continues(static_cast<unsigned char>(held_.front()),
                          held_.size(), byte);
  }
  // Takes the byte, and gives put each character it completes or cuts
  // short: the first byte of a character of several waits for the rest,
  // any other byte is a character of its own.
  template <typename Put>
  void take(unsigned char byte, Put&& put) {
    if (continues(byte)) {
      held_ += static_cast<char>(byte);
      const auto first = static_cast<unsigned char>(held_.front());
      if (held_.size() ==
          static_cast<std::size_t>(set_.sequence_length(first))) {
        const std::string whole = std::move(held_);
        held_.clear();
        put(std::string_view(whole));
      }
      return;
    }
    cut_short(put);
    const char single = static_cast<char>(byte);
    if (set_.sequence_length(byte) > 1) {
      held_.assign(1, single);
    } else {
      put(std::string_view(&single, 1));
    }
  }
  // Gives the bytes of the character begun, each as a character of its own.
  template <typename Put>
  void cut_short(Put&& put) {
    const std::string held = std::move(held_);
    held_.clear();
    for (const char& single : held) put(std::string_view(&single, 1));
  }
  // Forgets the character begun.
  void drop() { held_.clear(); }

 private:
  const CharacterSet& set_;
  std::string held_;
};

// The columns of a Unicode code point as a terminal shows it: 2 for East
// Asian Wide and Fullwidth, 0 for a combining mark (general categories Mn
// and Me), 1 for any other, Ambiguous included.
int code_point_columns(long code_point);

}  // namespace kolmaker
