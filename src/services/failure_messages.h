// The messages of the numbered failures, in UTF-8, and the report that
// shows one with the place that asked for it, as the end of a run writes them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "services/failure.h"
#include "services/language.h"

namespace kolmaker {

// The message of a failure, or the text for a number with no entry.
std::string_view failure_message(Failure failure);

// A report put together in place: the run may be ending because memory is
// short, so it takes none. Longer than any report; what would not fit is cut.
class Report {
 public:
  // Room for a message with a file's longest name; and for a message alone,
  // translated, the longest with room to spare.
  static constexpr std::size_t kRoom = 4608;
  static constexpr std::size_t kMessageRoom = 512;
  void append(std::string_view bytes);
  std::string_view text() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kRoom> bytes_{};
  std::size_t size_ = 0;
};

// The report of a numbered failure, byte for byte.
Report failure_report(Failure failure, CallSite site);
// The same report with the failure's message given, as the user reads it.
Report failure_report(std::string_view message, CallSite site);

// What a break writes where a failure writes its report.
inline constexpr std::string_view kBreakReport = "*Break*";

inline constexpr std::string_view kUndefinedFailureMessage =
    translatable("未定義のエラーが発生しました(ERR=?\?)");

inline constexpr std::string_view kMemoryShortMessage =
    translatable("メモリが足りません");
// A message on standard error as Unix tools write theirs, on one line:
// "kolmaker: NAME:LINE: MESSAGE", without the line where line is 0 and
// without both where the name is empty. The name is in UTF-8.
Report unix_report(std::string_view message, std::string_view name, long line);

// The start-up memory failure's message on a line of its own.
Report memory_short_report(std::string_view message = kMemoryShortMessage);

inline constexpr std::string_view kKeyPrompt =
    translatable("何かキーを押してください");

}  // namespace kolmaker
