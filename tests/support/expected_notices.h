// The notices after a document as the user reads them (UTF-8), in the
// program's own Japanese and in English, with the lines they name.
#pragma once

#include <string>

#include "support/locale_rows.h"

namespace kolmaker::testing {

struct NoticeTexts {
  // Each with "{lines}" where the lines named stand.
  std::string line_feeds;
  std::string too_many_cells;
  std::string filled;
  std::string unescaped_specials;
  std::string unclosed_quote;
  std::string empty_lines;
  // Names no lines.
  std::string looks_like_utf8;
  // The lines named: "{line}", or "{lines}" and "{more}".
  std::string one_line;
  std::string some_lines;
  std::string many_lines;
};

inline const NoticeTexts kJapaneseNotices = {
    "CR のない LF は改行にならないので，1 行として読みました\n"
    "(/utf8 なら LF で改行します): {lines}",
    "セルが多すぎるので，LaTeX のコメントにしました: {lines}",
    "セルが足りないので，??? で埋めました: {lines}",
    "エスケープされていない %, &, #，$...$ の外の _ か ^，閉じていない $ は\n"
    "LaTeX のコメント，列の区切り，引数，エラーになります\n"
    "(/escape 参照): {lines}",
    "引用符が表の終わりまで閉じていないので，\n"
    "その行の終わりで閉じました: {lines}",
    "空の行は飛ばしました: {lines}",
    "表が UTF-8 のようです (UTF-8 の表は /utf8 で読めます)",
    "{line} 行目",
    "{lines} 行目",
    "{lines} 行目ほか {more} 行",
};

inline const NoticeTexts kEnglishNotices = {
    "Read as one line, as line feeds without a carriage return end no line\n"
    "(/utf8 ends lines at them): {lines}",
    "Too many cells, so written as LaTeX comments: {lines}",
    "Filled up with ??? cells: {lines}",
    "A %, & or # that no backslash escapes, a _ or ^ outside $...$, or a $\n"
    "that no $ closes, which LaTeX takes as a comment, a column, a parameter\n"
    "or an error (see /escape): {lines}",
    "A quote was still open at the end of the table,\n"
    "so it was closed at the end of its line: {lines}",
    "Empty lines were skipped: {lines}",
    "The table looks like UTF-8 (/utf8 reads a table in UTF-8)",
    "line {line}",
    "lines {lines}",
    "lines {lines} and {more} more",
};

// The notices as a user of the language reads them.
inline const NoticeTexts& notice_texts_in(Language language) {
  return language == Language::english ? kEnglishNotices : kJapaneseNotices;
}

// The text with "{name}" replaced by the value.
inline std::string filled_in(std::string text, const std::string& name,
                             const std::string& value) {
  const std::string place = "{" + name + "}";
  for (std::size_t at = text.find(place); at != std::string::npos;
       at = text.find(place, at + value.size())) {
    text.replace(at, place.size(), value);
  }
  return text;
}

// A notice naming the lines given ("2" or "3, 7"; more: how many are not
// named), its lines split where the text has "\n".
inline std::string notice_text(const NoticeTexts& texts,
                               const std::string& notice,
                               const std::string& lines, int more = 0) {
  std::string named;
  if (more > 0) {
    named = filled_in(filled_in(texts.many_lines, "lines", lines), "more",
                      std::to_string(more));
  } else if (lines.find(',') != std::string::npos) {
    named = filled_in(texts.some_lines, "lines", lines);
  } else {
    named = filled_in(texts.one_line, "line", lines);
  }
  return filled_in(notice, "lines", named);
}

// The notice as the Unix filter writes it on standard error.
inline std::string error_stream_notice(const std::string& text) {
  return "kolmaker: " + text + "\n";
}

}  // namespace kolmaker::testing
