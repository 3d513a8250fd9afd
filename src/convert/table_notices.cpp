/*
 * Gathers, while a table is read, the numbers of the lines that deserve a notice, sorted by kind,
 * and words them for the user at the end. Lines are counted first, and note_row then files its
 * findings under the line where the current row began, so it has to follow that row's line_read.
 * Whether the table looks like UTF-8 is tracked apart, as one verdict on the whole table without
 * line numbers. The two text scans keep no state between calls.
 */
#include "convert/table_notices.h"

#include <algorithm>

#include "services/language.h"
#include "services/user_notice.h"

namespace kolmaker::convert {
namespace {

constexpr char kBackslash = '\\';

constexpr std::string_view kLineFeedsNotice = translatable(
    "CR のない LF は改行にならないので，1 行として読みました\n"
    "(/utf8 なら LF で改行します): {lines}");
constexpr std::string_view kTooManyCellsNotice =
    translatable("セルが多すぎるので，LaTeX のコメントにしました: {lines}");
constexpr std::string_view kFilledNotice =
    translatable("セルが足りないので，?\?? で埋めました: {lines}");
constexpr std::string_view kUnescapedSpecialsNotice = translatable(
    "エスケープされていない %, &, #，$...$ の外の _ か ^，閉じていない $ は\n"
    "LaTeX のコメント，列の区切り，引数，エラーになります\n"
    "(/escape 参照): {lines}");
constexpr std::string_view kEmptyLinesNotice =
    translatable("空の行は飛ばしました: {lines}");
constexpr std::string_view kLooksLikeUtf8Notice =
    translatable("表が UTF-8 のようです (UTF-8 の表は /utf8 で読めます)");
constexpr std::string_view kUnclosedQuoteNotice = translatable(
    "引用符が表の終わりまで閉じていないので，\n"
    "その行の終わりで閉じました: {lines}");
constexpr std::string_view kOneLine = translatable("{line} 行目");
constexpr std::string_view kSomeLines = translatable("{lines} 行目");
constexpr std::string_view kManyLines =
    translatable("{lines} 行目ほか {more} 行");

// Indexed by kind, in step with lines_: the order here must be that of the kinds, and is also the
// order in which the notices are told.
constexpr std::array<std::string_view, TableNotices::kKinds> kNotices = {
    kLineFeedsNotice,    kUnclosedQuoteNotice, kEmptyLinesNotice,
    kTooManyCellsNotice, kFilledNotice,        kUnescapedSpecialsNotice};

}  // namespace

// Walks whole characters, so a trail byte that equals a special or a backslash is never taken for
// one. A special counts when an even number of backslashes stands right before it: \% passes,
// while in \\% the pair is complete and the % is found.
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
        // An odd backslash makes this \( or \), which open and close math as $ does.
        math = c == '(';
      }
    }
    backslashes = length == 1 && c == kBackslash ? backslashes + 1 : 0;
    i += length;
  }
  // Math still open at the end counts as a finding: $a_1$ gives false, $a_1 gives true, and a_1
  // has already returned at the underscore.
  return math;
}

// Empty or pure ASCII text passes too, so true alone does not show that a line holds any UTF-8
// sequence.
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
  // A row can be filed under both kinds, as filled cells do not make its specials harmless.
  if (separators < reference_separators) lines_[kFilled].add(row_line_number_);
  if (special_in_row_) lines_[kUnescapedSpecials].add(row_line_number_);
}

// Expects a line with a byte above 0x7F, since an ASCII line would pass as UTF-8. One malformed
// line settles the verdict for the rest of the table.
void TableNotices::note_high_bytes(std::string_view line) {
  if (utf8_look_ == Utf8Look::not_utf8) return;
  utf8_look_ = is_well_formed_utf8(line) ? Utf8Look::utf8 : Utf8Look::not_utf8;
}

// Only the first kNamedLines numbers are spelled out, though the count goes on: with three lines
// beyond that limit, the text lists the first ones and gives 3 as the remainder.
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

bool TableNotices::any() const {
  return utf8_look_ == Utf8Look::utf8 ||
         std::any_of(lines_.begin(), lines_.end(),
                     [](const Lines& lines) { return lines.count > 0; });
}

// Returns before any text is built when the user would not see it.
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
