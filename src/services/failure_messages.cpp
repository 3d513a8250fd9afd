/*
 * Turns a failure into the bytes that the end of a run writes. A table gives the message for a
 * failure number, and three builders assemble a message with its surroundings into a Report, which
 * they return by value. The pieces go in through append in the order they are read, so the order
 * of the calls is the layout. Numbers are formatted in small arrays on the stack, and the texts
 * are views of storage that already exists, so building a report asks for no heap memory.
 */
#include "services/failure_messages.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kolmaker {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The program keeps no line numbers, and its module name is fixed.
constexpr std::string_view kNoLineNumber = "[No line number]  ";
constexpr std::string_view kModuleName = "kolmaker";

struct Entry {
  Failure failure;
  std::string_view text;
};

// Sorted by number.
constexpr std::array kFailureMessages{
    Entry{Failure::bad_argument,
          translatable("引数が許される範囲ではありません(ERR=5)")},
    Entry{Failure::overflow,
          translatable("計算結果がオーバーフローしました(ERR=6)")},
    Entry{Failure::no_memory, translatable("メモリが足りません(ERR=7)")},
    Entry{Failure::bad_index,
          translatable("配列の添字が許される範囲にありません(ERR=9)")},
    Entry{Failure::no_room, translatable("文字領域が足りません(ERR=14)")},
    Entry{Failure::device_timeout,
          translatable("デバイスから応答がありません(ERR=24)")},
    Entry{Failure::device_fault, translatable("デバイスが異常です(ERR=25)")},
    Entry{Failure::out_of_paper, translatable("用紙がありません(ERR=27)")},
    Entry{Failure::bad_file_number,
          translatable("ファイル名･ファイル番号が不適切です(ERR=52)")},
    Entry{Failure::file_not_found,
          translatable("ファイルが見つかりません(ERR=53)")},
    Entry{Failure::bad_file_mode,
          translatable("ファイルモードが不適切です(ERR=54)")},
    Entry{Failure::already_open,
          translatable("既に OPEN されています(ERR=55)")},
    Entry{Failure::device_io_error,
          translatable("I/O デバイス に異常があります(ERR=57)")},
    Entry{Failure::disk_full,
          translatable("ディスクに書き込むスペースがありません(ERR=61)")},
    Entry{Failure::end_of_file,
          translatable("ファイルの終わりに達しました(ERR=62)")},
    Entry{Failure::bad_file_name,
          translatable("ファイル名が不適切です(ERR=64)")},
    Entry{Failure::not_ready,
          translatable("デバイスが準備されていません(ERR=68)")},
    Entry{Failure::write_protected,
          translatable("ファイル･ディスクが書き込み禁止です(ERR=70)")},
    Entry{Failure::disk_not_ready,
          translatable("ディスクが準備されていません(ERR=71)")},
    Entry{Failure::disk_fault, translatable("ディスクが異常です(ERR=72)")},
    Entry{Failure::bad_path, translatable("パス名が不適切です(ERR=75)")},
    Entry{Failure::path_not_found,
          translatable("パス名が見つかりません(ERR=76)")},
};

}  // namespace

// The search is linear and goes by equality, so it does not depend on the table's order. Failures
// without an entry, such as user_break and memory_short, get the undefined text.
std::string_view failure_message(Failure failure) {
  const auto* entry =
      std::find_if(kFailureMessages.begin(), kFailureMessages.end(),
                   [failure](const Entry& e) { return e.failure == failure; });
  return entry == kFailureMessages.end() ? kUndefinedFailureMessage
                                         : entry->text;
}

void Report::append(std::string_view bytes) {
  // size_ never passes the array's size, so the subtraction cannot wrap. With 4600 bytes held, a
  // piece of 20 gives only its first 8; the cut counts bytes and may fall inside a UTF-8
  // character.
  const std::size_t taken = std::min(bytes.size(), bytes_.size() - size_);
  std::copy_n(bytes.begin(), taken, bytes_.begin() + size_);
  size_ += taken;
}

Report failure_report(Failure failure, CallSite site) {
  return failure_report(failure_message(failure), site);
}

Report failure_report(std::string_view message, CallSite site) {
  // Nine characters and the closing null: segment 0x12 with offset 0xAB gives "0012:00AB".
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X",
                static_cast<unsigned>(site.segment),
                static_cast<unsigned>(site.offset));
  Report report;
  // The elements of a braced list in a range-for must share one type, hence the literals wrapped
  // as string_view.
  for (std::string_view part :
       {kLineEnd, message, kLineEnd, std::string_view("line="), kNoLineNumber,
        std::string_view("module="), kModuleName,
        std::string_view(" at address "), std::string_view(address),
        kLineEnd}) {
    report.append(part);
  }
  return report;
}

Report unix_report(std::string_view message, std::string_view name, long line) {
  Report report;
  report.append("kolmaker: ");
  if (!name.empty()) {
    report.append(name);
    if (line > 0) {
      // Holds the colon, the 19 digits of the largest 64-bit long and the null.
      char number[24];
      std::snprintf(number, sizeof number, ":%ld", line);
      report.append(number);
    }
    report.append(": ");
  }
  report.append(message);
  report.append(kLineEnd);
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
