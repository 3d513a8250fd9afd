#include "convert/table_notices.h"

#include "services/user_notice.h"

namespace kolmaker::convert {
namespace {

constexpr char kBackslash = '\\';

// "CR のない LF は改行にならないので，1 行として読みました\n(/utf8 なら LF
// で改行します): {lines}"
constexpr std::string_view kLineFeedsNotice =
    "CR \x82\xCC\x82\xC8\x82\xA2 LF "
    "\x82\xCD\x89\xFC\x8Ds\x82\xC9\x82\xC8\x82\xE7\x82\xC8\x82\xA2\x82\xCC\x82"
    "\xC5\x81"
    "C1 \x8Ds\x82\xC6\x82\xB5\x82\xC4\x93\xC7\x82\xDD\x82\xDC\x82\xB5\x82\xBD\n"
    "(/utf8 \x82\xC8\x82\xE7 LF "
    "\x82\xC5\x89\xFC\x8Ds\x82\xB5\x82\xDC\x82\xB7): {lines}";
// "セルが多すぎるので，LaTeX のコメントにしました: {lines}"
constexpr std::string_view kTooManyCellsNotice =
    "\x83Z\x83\x8B\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xE9\x82\xCC\x82\xC5\x81"
    "CLaTeX \x82\xCC\x83R\x83\x81\x83\x93\x83g\x82\xC9\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD: {lines}";
// "セルが足りないので，??? で埋めました: {lines}"
constexpr std::string_view kFilledNotice =
    "\x83Z\x83\x8B\x82\xAA\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x81"
    "C?\?? \x82\xC5\x96\x84\x82\xDF\x82\xDC\x82\xB5\x82\xBD: {lines}";
// "エスケープされていない %, &, #，$...$ の外の _ か ^，閉じていない $ は\n
// LaTeX のコメント，列の区切り，引数，エラーになります\n(/escape 参照):
// {lines}"
constexpr std::string_view kUnescapedSpecialsNotice =
    "\x83G\x83X\x83P\x81[\x83v\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2 "
    "%, &, #\x81"
    "C$...$ \x82\xCC\x8AO\x82\xCC _ \x82\xA9 ^\x81"
    "C\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xC8\x82\xA2 $ \x82\xCD\nLaTeX "
    "\x82\xCC\x83R\x83\x81\x83\x93\x83g\x81"
    "C\x97\xF1\x82\xCC\x8B\xE6\x90\xD8\x82\xE8\x81"
    "C\x88\xF8\x90\x94\x81"
    "C\x83G\x83\x89\x81[\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\n(/escape "
    "\x8EQ\x8F\xC6): {lines}";
// "空の行は飛ばしました: {lines}"
constexpr std::string_view kEmptyLinesNotice =
    "\x8B\xF3\x82\xCC\x8Ds\x82\xCD\x94\xF2\x82\xCE\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD: {lines}";
// "表が UTF-8 のようです (UTF-8 の表は /utf8 で読めます)"
constexpr std::string_view kLooksLikeUtf8Notice =
    "\x95\\\x82\xAA UTF-8 \x82\xCC\x82\xE6\x82\xA4\x82\xC5\x82\xB7 (UTF-8 "
    "\x82\xCC\x95\\\x82\xCD /utf8 \x82\xC5\x93\xC7\x82\xDF\x82\xDC\x82\xB7)";
// "引用符が表の終わりまで閉じていないので，\nその行の終わりで閉じました:
// {lines}"
constexpr std::string_view kUnclosedQuoteNotice =
    "\x88\xF8\x97p\x95\x84\x82\xAA\x95\\\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xDC"
    "\x82\xC5\x95\xC2\x82\xB6\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xCC\x82\xC5"
    "\x81"
    "C\n\x82\xBB\x82\xCC\x8Ds\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC5\x95\xC2\x82"
    "\xB6\x82\xDC\x82\xB5\x82\xBD: {lines}";
// "{line} 行目"
constexpr std::string_view kOneLine = "{line} \x8Ds\x96\xDA";
// "{lines} 行目"
constexpr std::string_view kSomeLines = "{lines} \x8Ds\x96\xDA";
// "{lines} 行目ほか {more} 行"
constexpr std::string_view kManyLines =
    "{lines} \x8Ds\x96\xDA\x82\xD9\x82\xA9 {more} \x8Ds";

constexpr std::array<std::string_view, TableNotices::kKinds> kNotices = {
    kLineFeedsNotice,    kUnclosedQuoteNotice, kEmptyLinesNotice,
    kTooManyCellsNotice, kFilledNotice,        kUnescapedSpecialsNotice};

}  // namespace

bool holds_unescaped_special(std::string_view text, const CharacterSet& set) {
  std::size_t backslashes = 0;
  bool math = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = set.length_at(text, i);
    const char c = text[i];
    if (length == 1) {
      if (backslashes % 2 == 0) {
        if (c == '%' || c == '&' || c == '#') return true;
        if (c == '$') math = !math;
        if ((c == '_' || c == '^') && !math) return true;
      } else if (c == '(' || c == ')') {
        math = c == '(';
      }
    }
    backslashes = length == 1 && c == kBackslash ? backslashes + 1 : 0;
    i += length;
  }
  return math;
}

bool is_well_formed_utf8(std::string_view text) {
  // The UTF-8 set takes a byte that begins no whole sequence as a character
  // of its own, and no byte above 0x7F is one.
  const CharacterSet& set = utf8();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = set.length_at(text, i);
    if (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80) {
      return false;
    }
    i += length;
  }
  return true;
}

void TableNotices::line_read(std::string_view line) {
  line_joined(line);
  row_line_number_ = line_number_;
}

void TableNotices::line_joined(std::string_view line) {
  ++line_number_;
  if (line_feeds_stay_ && line.find('\n') != std::string_view::npos) {
    lines_[kLineFeeds].add(line_number_);
  }
}

void TableNotices::note_row(int separators, int reference_separators) {
  // A row written as a comment is read by no one: its specials harm nothing.
  if (separators > reference_separators) {
    lines_[kTooManyCells].add(row_line_number_);
    return;
  }
  if (separators < reference_separators) lines_[kFilled].add(row_line_number_);
  if (special_in_row_) lines_[kUnescapedSpecials].add(row_line_number_);
}

void TableNotices::note_high_bytes(std::string_view line) {
  if (utf8_look_ == Utf8Look::not_utf8) return;
  utf8_look_ = is_well_formed_utf8(line) ? Utf8Look::utf8 : Utf8Look::not_utf8;
}

std::string TableNotices::named_lines(Run& run, std::size_t kind) const {
  const Lines& lines = lines_[kind];
  std::string named;
  const std::size_t shown =
      std::min(static_cast<std::size_t>(lines.count), kNamedLines);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) named += ", ";
    named += std::to_string(lines.first[i]);
  }
  if (lines.count == 1) return user_text(run, kOneLine, {{"line", named}});
  if (lines.count <= static_cast<long>(kNamedLines)) {
    return user_text(run, kSomeLines, {{"lines", named}});
  }
  const std::string more =
      std::to_string(lines.count - static_cast<long>(kNamedLines));
  return user_text(run, kManyLines, {{"lines", named}, {"more", more}});
}

void TableNotices::tell(Run& run) const {
  if (!user_sees(run, WithoutTerminal::unseen)) return;
  // Read in the wrong character set, the table's other notices may be
  // owed to that alone.
  if (utf8_look_ == Utf8Look::utf8) {
    tell_user(run, user_text(run, kLooksLikeUtf8Notice, {}),
              WithoutTerminal::unseen);
  }
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    if (lines_[kind].count == 0) continue;
    tell_user(
        run,
        user_text(run, kNotices[kind], {{"lines", named_lines(run, kind)}}),
        WithoutTerminal::unseen);
  }
}

}  // namespace kolmaker::convert
