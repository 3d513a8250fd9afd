#include "services/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "services/failure_messages.h"
#include "support/failure_of.h"
#include "support/sjis.h"

namespace kolmaker {
namespace {

using testing::failure_of;
using testing::sjis;

TEST(FailureTest, DeviceErrorsOfTheSystem) {
  struct Case {
    const char* name;
    DeviceKind kind;
    int os_error;
    int failure;
  };
  const std::vector<Case> cases = {
      {"disk full", DeviceKind::disk, ENOSPC, 61},
      {"quota used up", DeviceKind::disk, EDQUOT, 61},
      {"file too large", DeviceKind::disk, EFBIG, 61},
      {"read-only file system", DeviceKind::disk, EROFS, 70},
      {"access denied", DeviceKind::disk, EACCES, 70},
      {"not permitted", DeviceKind::character, EPERM, 70},
      {"no such device", DeviceKind::character, ENXIO, 68},
      {"no device", DeviceKind::disk, ENODEV, 68},
      {"write fault", DeviceKind::disk, EIO, 25},
      {"write fault on a device", DeviceKind::character, EIO, 25},
      {"no medium", DeviceKind::disk, ENOMEDIUM, 71},
      {"unknown medium", DeviceKind::disk, EMEDIUMTYPE, 72},
      {"other disk error", DeviceKind::disk, EPIPE, 57},
      {"device not answering", DeviceKind::character, ETIMEDOUT, 24},
      {"no medium is no disk matter on a device", DeviceKind::character,
       ENOMEDIUM, 57},
      {"reader gone", DeviceKind::character, EPIPE, 57},
      {"bad handle", DeviceKind::character, EBADF, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of([&] { translate_device_error(c.kind, c.os_error); }),
              c.failure);
  }
}

TEST(FailureTest, ExitStatuses) {
  struct Case {
    std::uint16_t end;
    int status;
  };
  for (const Case& c : {Case{0, 0}, Case{53, 53}, Case{1, 1}, Case{255, 255},
                        Case{kMemoryCode, 7}, Case{kBreakCode, 130}}) {
    SCOPED_TRACE(c.end);
    EXPECT_EQ(exit_status_for(c.end), c.status);
  }
}

TEST(FailureTest, AFailureCarriesTheSiteOfTheRunningStatement) {
  set_call_site({0x1002, 0x0011});
  const RunTimeError failure(53);
  set_call_site({});
  EXPECT_EQ(failure.site(), (CallSite{0x1002, 0x0011}));
  EXPECT_EQ(failure.code(), 53);
}

TEST(FailureTest, Messages) {
  struct Case {
    std::uint16_t number;
    const char* text;
  };
  const std::vector<Case> cases = {
      {5, "引数が許される範囲ではありません(ERR=5)"},
      {6, "計算結果がオーバーフローしました(ERR=6)"},
      {7, "メモリが足りません(ERR=7)"},
      {9, "配列の添字が許される範囲にありません(ERR=9)"},
      {14, "文字領域が足りません(ERR=14)"},
      {24, "デバイスから応答がありません(ERR=24)"},
      {25, "デバイスが異常です(ERR=25)"},
      {27, "用紙がありません(ERR=27)"},
      {52, "ファイル名･ファイル番号が不適切です(ERR=52)"},
      {53, "ファイルが見つかりません(ERR=53)"},
      {54, "ファイルモードが不適切です(ERR=54)"},
      {55, "既に OPEN されています(ERR=55)"},
      {57, "I/O デバイス に異常があります(ERR=57)"},
      {61, "ディスクに書き込むスペースがありません(ERR=61)"},
      {62, "ファイルの終わりに達しました(ERR=62)"},
      {64, "ファイル名が不適切です(ERR=64)"},
      {68, "デバイスが準備されていません(ERR=68)"},
      {70, "ファイル･ディスクが書き込み禁止です(ERR=70)"},
      {71, "ディスクが準備されていません(ERR=71)"},
      {72, "ディスクが異常です(ERR=72)"},
      {75, "パス名が不適切です(ERR=75)"},
      {76, "パス名が見つかりません(ERR=76)"},
      {1, "未定義のエラーが発生しました(ERR=?\?)"},
      {200, "未定義のエラーが発生しました(ERR=?\?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(failure_message(c.number), sjis(c.text));
  }
  // The middle dot of 52 and 70 is the one-byte half-width dot.
  EXPECT_NE(failure_message(52).find('\xA5'), std::string_view::npos);
}

}  // namespace
}  // namespace kolmaker
