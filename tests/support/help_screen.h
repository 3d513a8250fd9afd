// The help screen and the console notice as a user reads them (UTF-8), row
// by row from their empty first row, and the banner they share.
#pragma once

#include <string>
#include <vector>

namespace kolmaker::testing {

inline const std::string kBanner =
    "kolumnmakr: kolmaker.exe <2 Mar 1995> by kolmaker-devel@example.org";

inline const std::vector<std::string> kHelpScreen = {
    "",
    kBanner,
    " テキストファイルから tabular 環境を作成するものです (C++ 版)",
    "  使い方：  A> kolmaker [?] [/help] [/noline] 入力ファイル名",
    "            A> kolmaker [/noline] 入力ファイル名 > 出力ファイル名",
    "            A> kolmaker [/noline] < 入力ファイル名 > 出力ファイル名",
    "            A> kolmaker [/noline] > 出力ファイル名",
    "                   最後の例はデータをコンソールから入力する場合",
    "                   最後の２例は入力文字なども出力されてしまう？",
    "                                   あとで編集してください (^^;)",
    "   [OPTIONS]:",
    "                /noline : もし罫線が必要無ければ",
    "                ? or /help : この画面を出すには",
    "                /utf8 : UTF-8 と Unix の改行で読み書きするには",
};

// Shown when no file is named, before the table is typed.
inline const std::vector<std::string> kConsoleNotice = {
    "",
    kBanner,
    "  使い方：  A> kolmaker [?] [/help]",
    "",
    "    入力ファイル名が与えられていないので，コンソールから入力",
    "",
};

}  // namespace kolmaker::testing
