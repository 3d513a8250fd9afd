/*
 * Turns the number of a failure into the bytes a run writes when it ends: a Shift-JIS message, and
 * a report with that message between line ends and the place of the failing statement after it. A
 * failure goes through the table to its text, and the text then goes piece by piece into a report
 * of fixed size that is returned by value. The table and the fixed parts are constants and the
 * report keeps its bytes inside itself, so no step here asks for heap memory. The start-up memory
 * failure has a shorter report of its own, without a place.
 */
#include "services/failure_messages.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kolmaker {
namespace {

// Also opens each report, so that the message starts on a fresh row when the cursor stands in the
// middle of one.
constexpr std::string_view kLineEnd = "\r\n";
// The program keeps no line numbers, and its module name is fixed.
constexpr std::string_view kNoLineNumber = "[No line number]  ";
constexpr std::string_view kModuleName = "kolmaker";

// Ties a failure to its text. The number in the text is typed by hand, so a changed enum value
// needs the text changed with it.
struct Entry {
  Failure failure;
  // Shift-JIS bytes written as escapes. A hexadecimal escape takes in every hexadecimal digit
  // after it, so a literal is closed before a plain byte such as f, B or C: "\x83" "f" is two
  // bytes, while "\x83f" would be one escape too large for a char.
  std::string_view text;
};

// Sorted by number.
constexpr std::array kFailureMessages{
    // 引数が許される範囲ではありません(ERR=5)
    Entry{
        Failure::bad_argument,
        "\x88\xF8\x90\x94\x82\xAA\x8B\x96\x82\xB3\x82\xEA\x82\xE9\x94\xCD\x88"
        "\xCD\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=5)"},
    // 計算結果がオーバーフローしました(ERR=6)
    Entry{Failure::overflow,
          "\x8Cv\x8EZ\x8C\x8B\x89\xCA\x82\xAA\x83I\x81[\x83o\x81["
          "\x83t\x83\x8D\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD(ERR=6)"},
    // メモリが足りません(ERR=7)
    Entry{Failure::no_memory,
          "\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82"
          "\xF1(ERR=7)"},
    // 配列の添字が許される範囲にありません(ERR=9)
    Entry{Failure::bad_index,
          "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x82\xAA\x8B\x96\x82\xB3\x82\xEA"
          "\x82\xE9\x94\xCD\x88\xCD\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82"
          "\xF1(ERR=9)"},
    // 文字領域が足りません(ERR=14)
    Entry{Failure::no_room,
          "\x95\xB6\x8E\x9A\x97\xCC\x88\xE6\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82"
          "\xB9\x82\xF1(ERR=14)"},
    // デバイスから応答がありません(ERR=24)
    Entry{Failure::device_timeout,
          "\x83"
          "f\x83o\x83"
          "C\x83X\x82\xA9\x82\xE7\x89\x9E\x93\x9A\x82\xAA\x82\xA0\x82\xE8\x82"
          "\xDC\x82\xB9\x82\xF1(ERR=24)"},
    // デバイスが異常です(ERR=25)
    Entry{Failure::device_fault,
          "\x83"
          "f\x83o\x83"
          "C\x83X\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7(ERR=25)"},
    // 用紙がありません(ERR=27)
    Entry{Failure::out_of_paper,
          "\x97p\x8E\x86\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR="
          "27)"},
    // ファイル名･ファイル番号が不適切です(ERR=52)
    Entry{Failure::bad_file_number,
          "\x83t\x83@\x83"
          "C\x83\x8B\x96\xBC\xA5\x83t\x83@\x83"
          "C\x83\x8B\x94\xD4\x8D\x86\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7("
          "ERR=52)"},
    // ファイルが見つかりません(ERR=53)
    Entry{Failure::file_not_found,
          "\x83t\x83@\x83"
          "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9"
          "\x82\xF1(ERR=53)"},
    // ファイルモードが不適切です(ERR=54)
    Entry{Failure::bad_file_mode,
          "\x83t\x83@\x83"
          "C\x83\x8B\x83\x82\x81["
          "\x83h\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=54)"},
    // 既に OPEN されています(ERR=55)
    Entry{Failure::already_open,
          "\x8A\xF9\x82\xC9 OPEN "
          "\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7(ERR=55)"},
    // I/O デバイス に異常があります(ERR=57)
    Entry{Failure::device_io_error,
          "I/O \x83"
          "f\x83o\x83"
          "C\x83X "
          "\x82\xC9\x88\xD9\x8F\xED\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7("
          "ERR=57)"},
    // ディスクに書き込むスペースがありません(ERR=61)
    Entry{Failure::disk_full,
          "\x83"
          "f\x83"
          "B\x83X\x83N\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x83X\x83y\x81["
          "\x83X\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1(ERR=61)"},
    // ファイルの終わりに達しました(ERR=62)
    Entry{Failure::end_of_file,
          "\x83t\x83@\x83"
          "C\x83\x8B\x82\xCC\x8FI\x82\xED\x82\xE8\x82\xC9\x92"
          "B\x82\xB5\x82\xDC\x82\xB5\x82\xBD(ERR=62)"},
    // ファイル名が不適切です(ERR=64)
    Entry{
        Failure::bad_file_name,
        "\x83t\x83@\x83"
        "C\x83\x8B\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=64)"},
    // デバイスが準備されていません(ERR=68)
    Entry{Failure::not_ready,
          "\x83"
          "f\x83o\x83"
          "C\x83X\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82"
          "\xDC\x82\xB9\x82\xF1(ERR=68)"},
    // ファイル･ディスクが書き込み禁止です(ERR=70)
    Entry{Failure::write_protected,
          "\x83t\x83@\x83"
          "C\x83\x8B\xA5\x83"
          "f\x83"
          "B\x83X\x83N\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E~"
          "\x82\xC5\x82\xB7(ERR=70)"},
    // ディスクが準備されていません(ERR=71)
    Entry{Failure::disk_not_ready,
          "\x83"
          "f\x83"
          "B\x83X\x83N\x82\xAA\x8F\x80\x94\xF5\x82\xB3\x82\xEA\x82\xC4\x82\xA2"
          "\x82\xDC\x82\xB9\x82\xF1(ERR=71)"},
    // ディスクが異常です(ERR=72)
    Entry{Failure::disk_fault,
          "\x83"
          "f\x83"
          "B\x83X\x83N\x82\xAA\x88\xD9\x8F\xED\x82\xC5\x82\xB7(ERR=72)"},
    // パス名が不適切です(ERR=75)
    Entry{
        Failure::bad_path,
        "\x83p\x83X\x96\xBC\x82\xAA\x95s\x93K\x90\xD8\x82\xC5\x82\xB7(ERR=75)"},
    // パス名が見つかりません(ERR=76)
    Entry{Failure::path_not_found,
          "\x83p\x83X\x96\xBC\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
          "\x82\xB9\x82\xF1(ERR=76)"},
};

}  // namespace

// The view returned points at constant text and stays valid for the whole run.
std::string_view failure_message(Failure failure) {
  const auto* entry =
      std::find_if(kFailureMessages.begin(), kFailureMessages.end(),
                   [failure](const Entry& e) { return e.failure == failure; });
  return entry == kFailureMessages.end() ? kUndefinedFailureMessage
                                         : entry->text;
}

void Report::append(std::string_view bytes) {
  // size_ never passes kRoom, so the subtraction cannot wrap. With 150 bytes held, a part of 20
  // gives up its first 10, and later parts add nothing.
  const std::size_t taken = std::min(bytes.size(), bytes_.size() - size_);
  std::copy_n(bytes.begin(), taken, bytes_.begin() + size_);
  size_ += taken;
}

// The text() of the result points into the report itself, so the caller has to keep the report
// while using the view.
Report failure_report(Failure failure, CallSite site) {
  return failure_report(failure_message(failure), site);
}

Report failure_report(std::string_view message, CallSite site) {
  // Four digits, a colon, four digits and the closing null: exactly 10, since each half is a
  // 16-bit value.
  char address[10];
  // Zeros fill each half, so segment 0x1A and offset 0x2B3 give 001A:02B3.
  std::snprintf(address, sizeof address, "%04X:%04X",
                static_cast<unsigned>(site.segment),
                static_cast<unsigned>(site.offset));
  Report report;
  // The parts around the message take 65 bytes, which leaves 95 of the 160 for the message; a
  // longer one pushes the end of the address line out of the report.
  for (std::string_view part :
       {kLineEnd, message, kLineEnd, std::string_view("line="), kNoLineNumber,
        std::string_view("module="), kModuleName,
        std::string_view(" at address "), std::string_view(address),
        kLineEnd}) {
    report.append(part);
  }
  return report;
}

Report memory_short_report(std::string_view message) {
  Report report;
  for (std::string_view part : {kLineEnd, message, kLineEnd}) {
    report.append(part);
  }
  return report;
}

}  // namespace kolmaker
