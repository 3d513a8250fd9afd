// The messages of the numbered failures, in Shift-JIS, as a failure report
// and the end of a run show them.
#pragma once

#include <cstdint>
#include <string_view>

namespace kolmaker {

// The message of a failure number, or the text for a number with no entry.
std::string_view failure_message(std::uint16_t number);

// 未定義のエラーが発生しました(ERR=??)
inline constexpr std::string_view kUndefinedFailureMessage =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83\x89\x81["
    "\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD(ERR=?\?)";

// メモリが足りません: the start-up memory failure, which carries no number.
inline constexpr std::string_view kMemoryShortMessage =
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1";

// 何かキーを押してください
inline constexpr std::string_view kKeyPrompt =
    "\x89\xBD\x82\xA9\x83L\x81["
    "\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

}  // namespace kolmaker
