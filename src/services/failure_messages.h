// The messages of the numbered failures, in Shift-JIS, and the report that
// shows one with the place that asked for it, as the end of a run writes them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "services/failure.h"

namespace kolmaker {

// The message of a failure, or the text for a number with no entry.
std::string_view failure_message(Failure failure);

// A report put together in place: the run may be ending because memory is
// short, so it takes none. Longer than any report; what would not fit is cut.
class Report {
 public:
  static constexpr std::size_t kRoom = 160;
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

// 未定義のエラーが発生しました(ERR=??)
inline constexpr std::string_view kUndefinedFailureMessage =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81["
    "\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD(ERR=?\?)";

// メモリが足りません: the start-up memory failure, which carries no number.
inline constexpr std::string_view kMemoryShortMessage =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// The start-up memory failure's message on a line of its own.
Report memory_short_report(std::string_view message = kMemoryShortMessage);

// 何かキーを押してください
inline constexpr std::string_view kKeyPrompt =
    "\x89\xBD\x82\xA9\x83L\x81["
    "\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace kolmaker
