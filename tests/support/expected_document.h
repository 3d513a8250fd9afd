// The document the program writes around the rows of a table, as tests
// expect it byte for byte.
#pragma once

#include <string>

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

// The whole document: the column line, then the rows as written (each
// ended by CR LF).
inline std::string document(const std::string& columns,
                            const std::string& rows) {
  return kDocumentHead + columns + "\r\n" + rows + kDocumentTail;
}

}  // namespace kolmaker::testing
