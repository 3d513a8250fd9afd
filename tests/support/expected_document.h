// The document the program writes around the rows of a table, as tests
// expect it byte for byte.
#pragma once

#include <string>

#include "support/sjis.h"

namespace kolmaker::testing {

inline constexpr const char* kDocumentHead =
    "% Output by kolumnmaker <2 Mar 1995>\r\n"
    "% \\documentstyle{article}\r\n"
    "% \\begin{document}\r\n"
    "\\begin{center}\r\n";
inline constexpr const char* kDocumentTail =
    "\\end{tabular}\r\n"
    "\\end{center}\r\n"
    "% \\end{document}\r\n";
// The same under /utf8, whose lines end with a line feed alone and whose
// header names a document class.
inline constexpr const char* kUtf8DocumentHead =
    "% Output by kolumnmaker <2 Mar 1995>\n"
    "% \\documentclass{article}\n"
    "% \\begin{document}\n"
    "\\begin{center}\n";
inline constexpr const char* kUtf8DocumentTail =
    "\\end{tabular}\n"
    "\\end{center}\n"
    "% \\end{document}\n";

// The whole document: the column line, then the rows as written (each
// ended by CR LF).
inline std::string document(const std::string& columns,
                            const std::string& rows) {
  return kDocumentHead + columns + "\r\n" + rows + kDocumentTail;
}

// The same under /utf8: each row ended by a line feed alone.
inline std::string utf8_document(const std::string& columns,
                                 const std::string& rows) {
  return kUtf8DocumentHead + columns + "\n" + rows + kUtf8DocumentTail;
}

// The two lines that stand between the lines entered at the console and the
// document.
inline std::string console_separators() {
  return sjis("以上が標準入力されたものです") + "\r\n" +
         sjis("% ---------------- きりとり線 ---- 8< -----------------") +
         "\r\n";
}

}  // namespace kolmaker::testing
