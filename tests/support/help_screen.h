// The help screen as a user reads it (UTF-8), row by row from its empty
// first row, and the banner it shares with the console notice.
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
};

}  // namespace kolmaker::testing
