// The help screen and the console notice as a user reads them (UTF-8), row
// by row from their empty first row, and the banner they share.
#pragma once

#include <string>
#include <vector>

namespace kolmaker::testing {

// The lists below copy this string when they are initialized, so it has to stay defined above
// them: inline variables of one header are initialized in the order they stand. Each list holds it
// as its second row, after the empty one, and a change here reaches all the screens at once.
inline const std::string kBanner =
    "kolumnmakr: kolmaker.exe <2 Mar 1995> by kolmaker-devel@example.org";

// Each element is one row without a line end, and leading spaces count. Two literals with no comma
// between them make a single row, as in the /align:lcr one, so a comma lost or added there changes
// the number of rows. This list and its English and German counterparts have 20 rows each in the
// same order, which fits the 25 rows a FakeTerminal has by default; an option added to one belongs
// at the same place in the others.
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
    "                /csv : CSV を読むには ('/csv:;' '/csv:|' /csv:tab でも)",
    "                /escape : セルの特殊文字を入力どおりに出すには",
    "                /align:lcr : 列を左・中・右に揃えるには (auto "
    "で数の列を右に)",
    "                /booktabs : booktabs パッケージの罫線にするには",
    "                -h or --help : オプションの説明を標準出力に出すには",
    "                --version : 版番号を出すには",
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

// The same in English, for a user whose locale is not Japanese.
inline const std::vector<std::string> kEnglishHelpScreen = {
    "",
    kBanner,
    " Makes a tabular environment from a text file (C++ edition)",
    "  Usage:  A> kolmaker [?] [/help] [/noline] input-file",
    "          A> kolmaker [/noline] input-file > output-file",
    "          A> kolmaker [/noline] < input-file > output-file",
    "          A> kolmaker [/noline] > output-file",
    "                 The last one is for typing the data at the console",
    "                 In the last two, what is typed is output as well?",
    "                                 Please edit it afterwards (^^;)",
    "   [OPTIONS]:",
    "                /noline : for a table without rules",
    "                ? or /help : to show this screen",
    "                /utf8 : to read and write UTF-8 with Unix line ends",
    "                /csv : to read CSV (also '/csv:;' '/csv:|' /csv:tab)",
    "                /escape : to print the specials in cells as typed",
    "                /align:lcr : columns left, centred, right (auto: numbers "
    "right)",
    "                /booktabs : for the rules of the booktabs package",
    "                -h or --help : to print the options on standard output",
    "                --version : to show the version",
};

// The same in German, whose letters Shift-JIS lacks: the display shows them
// whatever the run's own text is.
inline const std::vector<std::string> kGermanHelpScreen = {
    "",
    kBanner,
    " Macht eine tabular-Umgebung aus einer Textdatei (C++-Ausgabe)",
    "  Aufruf:  A> kolmaker [?] [/help] [/noline] Eingabedatei",
    "           A> kolmaker [/noline] Eingabedatei > Ausgabedatei",
    "           A> kolmaker [/noline] < Eingabedatei > Ausgabedatei",
    "           A> kolmaker [/noline] > Ausgabedatei",
    "                  Das letzte, um die Daten an der Konsole zu tippen",
    "                  Bei den letzten beiden wird das Getippte mit "
    "ausgegeben?",
    "                                  Bitte danach bearbeiten (^^;)",
    "   [OPTIONS]:",
    "                /noline : für eine Tabelle ohne Linien",
    "                ? oder /help : um diesen Bildschirm zu zeigen",
    "                /utf8 : um UTF-8 mit Unix-Zeilenenden zu lesen und "
    "schreiben",
    "                /csv : um CSV zu lesen (auch '/csv:;' '/csv:|' /csv:tab)",
    "                /escape : um Sonderzeichen in Zellen wie getippt "
    "auszugeben",
    "                /align:lcr : Spalten links, mittig, rechts (auto: Zahlen "
    "rechts)",
    "                /booktabs : für die Linien des Pakets booktabs",
    "                -h oder --help : um die Optionen auszugeben",
    "                --version : um die Version zu zeigen",
};

// Matches kConsoleNotice row for row, six in all, with the empty last row part of the notice. Its
// first two rows are also those of the help screen, and its usage row is the beginning of the
// longer usage row there, so finding "Usage:  A> kolmaker [?] [/help]" in what was written does
// not tell the two apart. The row that says no input file was named does, as the help screen has
// nothing like it.
inline const std::vector<std::string> kEnglishConsoleNotice = {
    "",
    kBanner,
    "  Usage:  A> kolmaker [?] [/help]",
    "",
    "    No input file was named, so the table is typed at the console",
    "",
};

}  // namespace kolmaker::testing
