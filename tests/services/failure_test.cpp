/*
 * Follows a system error on its way to the user: raise_if_failed turns a platform Status into a
 * raised failure, exit_status_for and failure_message turn that failure into a process status and
 * a Japanese text, and failure_report wraps the text with the module and an address. Most checks
 * run over tables, with a trace naming the row that fails. The tests share no state, so their
 * order does not matter. Messages are compared as UTF-8; the two reports with expected bytes are
 * converted to Shift-JIS first.
 */
#include "services/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "services/character_set.h"
#include "services/failure_messages.h"
#include "support/failure_of.h"
#include "support/sjis.h"

namespace kolmaker {
namespace {

using platform::DeviceKind;
using platform::Operation;
using platform::Status;
using testing::failure_of;
using testing::sjis;

// The operation, the device kind and the error number decide the failure together, so none of them
// can be dropped from a row. ENOENT alone has three results: file_not_found for open, not_ready
// for open_device and path_not_found for list.
TEST(FailureTest, WhatTheSystemSaidBecomesAFailure) {
  struct Case {
    const char* name;
    Operation operation;
    DeviceKind device;
    // An errno value, as the system sets it.
    int error;
    Failure failure;
  };
  const Operation write = Operation::write;
  const Operation read = Operation::read;
  const DeviceKind disk = DeviceKind::disk;
  const DeviceKind device = DeviceKind::character;
  // Neighbouring rows often differ in one input, to pin down which one matters. ENOMEDIUM on a
  // write is disk_not_ready for a disk but device_io_error for a character device, while ENXIO on
  // a write is not_ready for both. EACCES is write_protected when writing but bad_path when
  // opening, and EIO on a disk is device_fault when writing but device_io_error when reading.
  const std::vector<Case> cases = {
      {"disk full", write, disk, ENOSPC, Failure::disk_full},
      {"quota used up", write, disk, EDQUOT, Failure::disk_full},
      {"file too large", write, disk, EFBIG, Failure::disk_full},
      {"read-only file system", write, disk, EROFS, Failure::write_protected},
      {"access denied", write, disk, EACCES, Failure::write_protected},
      {"not permitted", write, device, EPERM, Failure::write_protected},
      {"not permitted on a disk", write, disk, EPERM, Failure::write_protected},
      {"no such device", write, device, ENXIO, Failure::not_ready},
      {"no such device behind a disk handle", write, disk, ENXIO,
       Failure::not_ready},
      {"no device", write, disk, ENODEV, Failure::not_ready},
      {"write fault", write, disk, EIO, Failure::device_fault},
      {"write fault on a device", write, device, EIO, Failure::device_fault},
      {"no medium", write, disk, ENOMEDIUM, Failure::disk_not_ready},
      {"unknown medium", write, disk, EMEDIUMTYPE, Failure::disk_fault},
      {"other disk error", write, disk, EPIPE, Failure::device_io_error},
      {"device not answering", write, device, ETIMEDOUT,
       Failure::device_timeout},
      {"no medium is no disk matter on a device", write, device, ENOMEDIUM,
       Failure::device_io_error},
      {"reader gone", write, device, EPIPE, Failure::device_io_error},
      {"bad handle", write, device, EBADF, Failure::device_io_error},
      {"a close fails as a write does", Operation::close, disk, ENOSPC,
       Failure::disk_full},
      {"read: a disk file's error", read, disk, EINVAL, Failure::bad_path},
      {"read: disk hardware", read, disk, EIO, Failure::device_io_error},
      {"read: no medium", read, disk, ENOMEDIUM, Failure::disk_not_ready},
      {"read: a device's error", read, device, EINVAL,
       Failure::device_io_error},
      {"read: device not answering", read, device, ETIMEDOUT,
       Failure::device_timeout},
      {"read: device gone", read, device, ENXIO, Failure::not_ready},
      {"open: missing file", Operation::open, disk, ENOENT,
       Failure::file_not_found},
      {"open: a file where a folder goes", Operation::open, disk, ENOTDIR,
       Failure::path_not_found},
      {"open: access denied", Operation::open, disk, EACCES, Failure::bad_path},
      {"open: a folder", Operation::open, disk, EISDIR, Failure::bad_path},
      {"open: name too long", Operation::open, disk, ENAMETOOLONG,
       Failure::bad_file_name},
      {"open: a loop of links", Operation::open, disk, ELOOP,
       Failure::file_not_found},
      {"open: no medium", Operation::open, disk, ENOMEDIUM,
       Failure::disk_not_ready},
      {"open device: not there", Operation::open_device, device, ENOENT,
       Failure::not_ready},
      {"open device: no such device", Operation::open_device, device, ENXIO,
       Failure::not_ready},
      {"open device: access denied", Operation::open_device, device, EACCES,
       Failure::bad_path},
      {"list: missing folder", Operation::list, disk, ENOENT,
       Failure::path_not_found},
      {"list: a file, not a folder", Operation::list, disk, ENOTDIR,
       Failure::path_not_found},
      {"list: too many open files", Operation::list, disk, EMFILE,
       Failure::file_not_found},
      {"watch keys: no thread to be had", Operation::watch_keys, device, EAGAIN,
       Failure::no_memory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // failure_of runs the callable and hands back the failure it raised, so a status that wrongly
    // raises nothing shows up as an empty optional and not as a match.
    EXPECT_EQ(failure_of([&] {
                raise_if_failed(Status::failed(c.operation, c.device, c.error));
              }),
              c.failure);
  }
  // A status that reports success must pass through without raising, or each successful call
  // checked this way would end in a failure.
  EXPECT_EQ(failure_of([&] { raise_if_failed(Status::done()); }), std::nullopt);
}

TEST(FailureTest, ExitStatuses) {
  struct Case {
    Failure failure;
    int status;
  };
  // The element type is spelled out in each entry because a range-for cannot deduce it from nested
  // braces. The casts give numbers at both ends of 1 to 255, which must come through unchanged.
  // memory_short ends the run with 7, the number no_memory has in the message table below.
  for (const Case& c :
       {Case{Failure::file_not_found, 53}, Case{static_cast<Failure>(1), 1},
        Case{static_cast<Failure>(255), 255}, Case{Failure::memory_short, 7},
        Case{Failure::user_break, 130}}) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(exit_status_for(c.failure), c.status);
  }
}

// The place that asked for it is the run's, which the report names; the
// failure itself is its number alone.
TEST(FailureTest, AFailureCarriesItsNumber) {
  const RunTimeError failure(Failure::file_not_found);
  EXPECT_EQ(failure.failure(), Failure::file_not_found);
  // what() gives a C string, so the characters are compared here; EXPECT_EQ would compare the two
  // addresses.
  EXPECT_STREQ(failure.what(), "kolmaker run-time failure");
}

TEST(FailureTest, Messages) {
  struct Case {
    Failure failure;
    const char* text;
  };
  const std::vector<Case> cases = {
      {Failure::bad_argument, "引数が許される範囲ではありません(ERR=5)"},
      {Failure::overflow, "計算結果がオーバーフローしました(ERR=6)"},
      {Failure::no_memory, "メモリが足りません(ERR=7)"},
      {Failure::bad_index, "配列の添字が許される範囲にありません(ERR=9)"},
      {Failure::no_room, "文字領域が足りません(ERR=14)"},
      {Failure::device_timeout, "デバイスから応答がありません(ERR=24)"},
      {Failure::device_fault, "デバイスが異常です(ERR=25)"},
      {Failure::out_of_paper, "用紙がありません(ERR=27)"},
      {Failure::bad_file_number, "ファイル名･ファイル番号が不適切です(ERR=52)"},
      {Failure::file_not_found, "ファイルが見つかりません(ERR=53)"},
      {Failure::bad_file_mode, "ファイルモードが不適切です(ERR=54)"},
      {Failure::already_open, "既に OPEN されています(ERR=55)"},
      {Failure::device_io_error, "I/O デバイス に異常があります(ERR=57)"},
      {Failure::disk_full, "ディスクに書き込むスペースがありません(ERR=61)"},
      {Failure::end_of_file, "ファイルの終わりに達しました(ERR=62)"},
      {Failure::bad_file_name, "ファイル名が不適切です(ERR=64)"},
      {Failure::not_ready, "デバイスが準備されていません(ERR=68)"},
      {Failure::write_protected, "ファイル･ディスクが書き込み禁止です(ERR=70)"},
      {Failure::disk_not_ready, "ディスクが準備されていません(ERR=71)"},
      {Failure::disk_fault, "ディスクが異常です(ERR=72)"},
      {Failure::bad_path, "パス名が不適切です(ERR=75)"},
      {Failure::path_not_found, "パス名が見つかりません(ERR=76)"},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    SCOPED_TRACE(text);
    EXPECT_EQ(failure_message(c.failure), text);
    // The number the message shows is the failure's own, which is also the
    // run's exit status.
    const std::size_t at = text.rfind("(ERR=") + 5;
    // The offset skips the five characters of "(ERR=", and stoi stops at the closing bracket, so
    // "(ERR=53)" yields 53. A row whose text lacks that tag breaks this: rfind gives npos, and
    // adding 5 wraps round to offset 4.
    EXPECT_EQ(std::stoi(text.substr(at)), static_cast<int>(c.failure));
    EXPECT_EQ(exit_status_for(c.failure), static_cast<int>(c.failure));
  }
  // Numbers with no message of their own.
  for (const int number : {1, 200}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(failure_message(static_cast<Failure>(number)),
              "未定義のエラーが発生しました(ERR=?\?)");
  }
  // The middle dot of 52 and 70 is the one-byte half-width dot in the
  // report the old systems read.
  EXPECT_NE(shift_jis()
                .from_utf8(failure_message(Failure::bad_file_number))
                .find('\xA5'),
            std::string_view::npos);
}

// As a redirected standard output has it, in Shift-JIS.
TEST(FailureReportTest, TheReportByteForByte) {
  const auto in_shift_jis = [](const Report& report) {
    return shift_jis().from_utf8(report.text());
  };
  // The address is a pair of 16-bit numbers in hexadecimal, each padded to four digits: 0x0001
  // prints as 0001. Only the message goes through sjis, as the rest is ASCII and has the same
  // bytes in both sets.
  EXPECT_EQ(
      in_shift_jis(failure_report(Failure::file_not_found, {0x1002, 0x0001})),
      "\r\n" + sjis("ファイルが見つかりません(ERR=53)") +
          "\r\nline=[No line number]  module=kolmaker at address "
          "1002:0001\r\n");
  // A number with no message of its own still gets a full report. This address also fixes the
  // letters as upper case, with 0x00EF printed as 00EF.
  EXPECT_EQ(
      in_shift_jis(failure_report(static_cast<Failure>(200), {0xABCD, 0x00EF})),
      "\r\n" + sjis("未定義のエラーが発生しました(ERR=?\?)") +
          "\r\nline=[No line number]  module=kolmaker at address "
          "ABCD:00EF\r\n");
}

// The report is put together in a room of its own: every message, the
// longest too, must fit there whole.
TEST(FailureReportTest, EveryReportFitsWhole) {
  // Going through 0 to 255 covers named and unnamed numbers alike, so a message added later in
  // that range is checked for room without a new row here.
  for (int number = 0; number <= 255; ++number) {
    SCOPED_TRACE(number);
    const auto failure = static_cast<Failure>(number);
    // The report is kept in a variable because the view taken from it below is read until the end
    // of the loop body.
    const Report whole = failure_report(failure, {0xFFFF, 0xFFFF});
    const std::string_view report = whole.text();
    EXPECT_EQ(report.substr(0, 2), "\r\n");
    // The message starts at offset 2, right after the leading line end, and its length is counted
    // in UTF-8 bytes, not characters.
    EXPECT_EQ(report.substr(2, failure_message(failure).size()),
              failure_message(failure));
    // The address and the last line end come after everything else, so a report cut short for lack
    // of room would fail here even with its message intact.
    EXPECT_TRUE(report.ends_with(" at address FFFF:FFFF\r\n")) << report;
  }
  // This report has its own short form, with no error number, module or address, unlike the one
  // for no_memory, whose message ends in "(ERR=7)".
  EXPECT_EQ(memory_short_report().text(), "\r\nメモリが足りません\r\n");
}

}  // namespace
}  // namespace kolmaker
