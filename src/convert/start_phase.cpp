#include "convert/start_phase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "convert/gnu_options.h"
#include "convert/run_options.h"
#include "convert/statement.h"
#include "services/channels.h"
#include "services/conventions.h"
#include "services/language.h"
#include "services/run.h"
#include "services/run_display.h"
#include "services/text.h"
#include "services/user_notice.h"

namespace kolmaker::convert {
namespace {

constexpr std::string_view kVersion = "<2 Mar 1995>";
constexpr std::string_view kNolineOption = "/NOLINE";
// Makes the run a Unix filter: UTF-8 tables with Unix line ends, standard
// output for the document alone.
constexpr std::string_view kUtf8Option = "/UTF8";
// The options of a table from elsewhere: comma-separated values, cells
// escaped, columns aligned and the rules of booktabs. "/CSV" and "/ALIGN"
// take a value after the mark.
constexpr std::string_view kCsvOption = "/CSV";
constexpr std::string_view kEscapeOption = "/ESCAPE";
constexpr std::string_view kAlignOption = "/ALIGN";
constexpr std::string_view kBooktabsOption = "/BOOKTABS";
constexpr char kValueMark = ':';
constexpr std::string_view kHelpOption = "/HELP";
constexpr std::string_view kHelpMark = "?";
// Makes a table that got any notice end the run with kDataErrorStatus.
constexpr std::string_view kStrictOption = "/STRICT";
constexpr std::string_view kVersionLine = "kolmaker " KOLMAKER_VERSION "\n";
constexpr std::string_view kBadCsvValue =
    translatable("/csv の区切りは , ; | tab のどれかです: {option}");
constexpr std::string_view kBadAlignValue =
    translatable("/align の値は l, c, r を並べたものか auto です: {option}");
constexpr std::string_view kBannerStart = "kolumnmakr: kolmaker.exe ";
// The maker's contact address closes the banner line.
constexpr std::string_view kBannerEnd = " by kolmaker-devel@example.org";

// The texts of the help screen and of the console notice.
constexpr std::string_view kHelpPurpose = translatable(
    " テキストファイルから tabular 環境を作成するものです (C++ 版)");
constexpr std::string_view kHelpUsage = translatable(
    "  使い方：  A> kolmaker [?] [/help] [/noline] 入力ファイル名");
constexpr std::string_view kHelpFileToFile = translatable(
    "            A> kolmaker [/noline] 入力ファイル名 > 出力ファイル名");
constexpr std::string_view kHelpRedirected = translatable(
    "            A> kolmaker [/noline] < 入力ファイル名 > 出力ファイル名");
constexpr std::string_view kHelpConsole =
    translatable("            A> kolmaker [/noline] > 出力ファイル名");
constexpr std::string_view kHelpConsoleNote = translatable(
    "                   最後の例はデータをコンソールから入力する場合");
constexpr std::string_view kHelpEchoNote = translatable(
    "                   最後の２例は入力文字なども出力されてしまう？");
constexpr std::string_view kHelpEditNote = translatable(
    "                                   あとで編集してください (^^;)");
constexpr std::string_view kHelpOptions = "   [OPTIONS]:";
constexpr std::string_view kHelpNoline =
    translatable("                /noline : もし罫線が必要無ければ");
constexpr std::string_view kHelpUtf8 = translatable(
    "                /utf8 : UTF-8 と Unix の改行で読み書きするには");
constexpr std::string_view kHelpHelp =
    translatable("                ? or /help : この画面を出すには");
constexpr std::string_view kHelpCsv = translatable(
    "                /csv : CSV を読むには ('/csv:;' '/csv:|' /csv:tab でも)");
constexpr std::string_view kHelpEscape = translatable(
    "                /escape : セルの特殊文字を入力どおりに出すには");
constexpr std::string_view kHelpAlign = translatable(
    "                /align:lcr : 列を左・中・右に揃えるには (auto "
    "で数の列を右に)");
constexpr std::string_view kHelpBooktabs = translatable(
    "                /booktabs : booktabs パッケージの罫線にするには");
constexpr std::string_view kHelpUnixHelp = translatable(
    "                -h or --help : オプションの説明を標準出力に出すには");
constexpr std::string_view kHelpVersion =
    translatable("                --version : 版番号を出すには");
constexpr std::string_view kNoticeUsage =
    translatable("  使い方：  A> kolmaker [?] [/help]");
constexpr std::string_view kNoticeConsole = translatable(
    "    入力ファイル名が与えられていないので，コンソールから入力");

void show_banner(const ConversionState& state) {
  print_part(state.run, kScreenChannel, kBannerStart);
  print_part(state.run, kScreenChannel, state.version_text);
  print_line(state.run, kScreenChannel, kBannerEnd);
}

void show_help(const ConversionState& state) {
  statement(state.run, Phase::start, 0x0041);
  print_line(state.run, kScreenChannel, "");
  statement(state.run, Phase::start, 0x0042);
  show_banner(state);
  statement(state.run, Phase::start, 0x0043);
  set_colour(state.run, kNoticeColour);
  statement(state.run, Phase::start, 0x0044);
  print_line(state.run, kScreenChannel, kHelpPurpose);
  statement(state.run, Phase::start, 0x0045);
  set_colour(state.run, kNormalColour);
  std::uint16_t number = 0x0046;
  for (std::string_view line :
       {kHelpUsage, kHelpFileToFile, kHelpRedirected, kHelpConsole,
        kHelpConsoleNote, kHelpEchoNote, kHelpEditNote, kHelpOptions,
        kHelpNoline, kHelpHelp, kHelpUtf8, kHelpCsv, kHelpEscape, kHelpAlign,
        kHelpBooktabs, kHelpUnixHelp, kHelpVersion}) {
    statement(state.run, Phase::start, number++);
    print_line(state.run, kScreenChannel, line);
  }
}

// The help of --help, written to standard output as GNU tools write theirs.
// Each line a literal of its own, as it is shown.
// clang-format off
constexpr std::string_view kOptionsHelp = translatable(
    "使い方: kolmaker [オプション]... [ファイル]\n"
    "テキストで打った表を LaTeX の tabular にします．ファイルがないか -\n"
    "なら，表を標準入力から読むか，端末で打ちます．\n"
    "\n"
    "  -o, --output=ファイル   文書をファイルに書く (全部書けたときだけ置き換える)\n"
    "      --csv[=区切り]      CSV を読む (区切りは , ; | tab，なければ ,)\n"
    "  -d, --delimiter=区切り  区切りを決めて CSV を読む\n"
    "      --escape            セルの特殊文字を入力どおりに出す\n"
    "      --align=lcr|auto    列を左・中・右に揃える (auto で数の列を右に)\n"
    "      --booktabs          booktabs パッケージの罫線にする\n"
    "      --no-rules          罫線を引かない\n"
    "      --strict            規則が表を変えたら状態 65 で終わる\n"
    "      --utf8              UTF-8 と Unix の改行で読み書きする\n"
    "                          (GNU オプションを使えばいつもそうなる)\n"
    "      --classic           Shift-JIS と CR LF で読み書きし，報告は標準出力に\n"
    "  -h, --help              この説明を出す\n"
    "      --version           版番号を出す\n"
    "\n"
    "スラッシュのオプション (大文字でも小文字でも): /utf8 /csv[:区切り]\n"
    "/escape /align:lcr /booktabs /noline /strict，画面に説明を出す ? と /help\n"
    "\n"
    "終了状態: 0 は成功，64 は使い方の誤り，65 は --strict で表が変わったとき，\n"
    "ほかは失敗の番号 (ERR=)．\n"
    "\n"
    "例: kolmaker --csv --escape --align=auto --booktabs -o table.tex data.csv\n");
// clang-format on

// The help of --help on standard output, in the user's language and the
// codeset of the user's locale, with the line ends of Unix.
void show_options_help(ConversionState& state) {
  Run& run = state.run;
  const std::string text = user_text(run, kOptionsHelp);
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    bytes += run.os().terminal().locale_text(
        std::string_view(text).substr(at, end - at));
    bytes += '\n';
    at = end + 1;
  }
  raise_if_failed(run.os().streams().write_output(bytes));
}

void show_console_notice(const ConversionState& state) {
  statement(state.run, Phase::start, 0x0071);
  print_line(state.run, kScreenChannel, "");
  statement(state.run, Phase::start, 0x0072);
  show_banner(state);
  statement(state.run, Phase::start, 0x0073);
  print_line(state.run, kScreenChannel, kNoticeUsage);
  statement(state.run, Phase::start, 0x0074);
  print_line(state.run, kScreenChannel, "");
  statement(state.run, Phase::start, 0x0075);
  set_colour(state.run, kNoticeColour);
  statement(state.run, Phase::start, 0x0076);
  print_line(state.run, kScreenChannel, kNoticeConsole);
  statement(state.run, Phase::start, 0x0077);
  set_colour(state.run, kNormalColour);
  statement(state.run, Phase::start, 0x0078);
  print_line(state.run, kScreenChannel, "");
}

// The single blanks at the start of the bytes, which may stand between
// options: wide ones belong to names.
std::size_t blanks_before_option(std::string_view tail) {
  return std::min(tail.find_first_not_of(' '), tail.size());
}

// How an option is followed by a value: "/CSV" may be, "/ALIGN" must be.
enum class Value { none, optional, required };

struct NamedOption {
  std::string_view name;
  Value value;
};

constexpr NamedOption kNamedOptions[] = {
    {kUtf8Option, Value::none},     {kCsvOption, Value::optional},
    {kEscapeOption, Value::none},   {kAlignOption, Value::required},
    {kBooktabsOption, Value::none}, {kStrictOption, Value::none},
};

// The options a tail starts with, any letter case, in any order, with
// blanks between them. /NOLINE counts as a prefix, with or without a blank
// after it; any other option only where a blank, another option or the end
// of the tail follows it, or, for one that takes a value, the value mark.
// A value runs to a blank, to another option or to the end.
class OptionScanner {
 public:
  struct Found {
    std::string_view option;
    // Bytes from the start of the tail to the option, blanks included, and
    // the bytes of the option, its value included.
    std::size_t offset = 0;
    std::size_t length = 0;
    // What follows the value mark, when the option has one.
    std::optional<std::string_view> value;
  };

  // The option at the start of the bytes, after blanks; nothing when none
  // stands there.
  static std::optional<Found> next(std::string_view tail) {
    const std::size_t at = blanks_before_option(tail);
    const std::string_view rest = tail.substr(at);
    if (starts_with_capitals(rest, kNolineOption)) {
      return Found{kNolineOption, at, kNolineOption.size(), std::nullopt};
    }
    for (const NamedOption& named : kNamedOptions) {
      const std::string_view option = named.name;
      if (!starts_with_capitals(rest, option)) continue;
      const std::string_view after = rest.substr(option.size());
      if (named.value != Value::none && after.starts_with(kValueMark)) {
        const std::size_t end = value_end(after);
        return Found{option, at, option.size() + end, after.substr(1, end - 1)};
      }
      if (ends_option(after)) {
        return Found{option, at, option.size(), std::nullopt};
      }
    }
    return std::nullopt;
  }

  // Whether the tail as typed names the option among those it starts with.
  static bool names(std::string_view tail, std::string_view wanted) {
    std::size_t at = 0;
    while (const std::optional<Found> found = next(tail.substr(at))) {
      if (found->option == wanted) return true;
      at += found->offset + found->length;
    }
    return false;
  }

 private:
  // Options are plain letters, in any case.
  static bool starts_with_capitals(std::string_view bytes,
                                   std::string_view option) {
    return single_byte_capitals(bytes.substr(0, option.size()), shift_jis()) ==
           option;
  }
  static bool ends_option(std::string_view after) {
    return after.empty() || after.front() == ' ' ||
           (after.front() == '/' && next(after).has_value());
  }
  // Where the value that follows the mark at the start of the bytes ends.
  static std::size_t value_end(std::string_view after) {
    std::size_t end = 1;
    while (end < after.size() && !ends_option(after.substr(end))) ++end;
    return end;
  }
};

// A value the option does not take ends the run with the usage status, the
// option named as typed: the user is told why.
StartEnd refuse(Run& run, const UsageError& error) {
  const CharacterSet& set = run.characters();
  tell_user(run,
            user_text(run, error.text,
                      {{"option", set.to_utf8(error.option)},
                       {"other", set.to_utf8(error.other)}}),
            WithoutTerminal::on_error_stream);
  return StartEnd::usage;
}

// Takes one slash option that bears on the table; a value the option does
// not take is the error.
std::optional<UsageError> take_slash_option(const OptionScanner::Found& found,
                                            std::string_view typed,
                                            RunOptions& options) {
  if (found.option == kNolineOption) options.no_rules = true;
  if (found.option == kBooktabsOption) options.booktabs = true;
  if (found.option == kEscapeOption) options.escape = true;
  if (found.option == kStrictOption) options.strict = true;
  if (found.option == kCsvOption) {
    options.csv_separator = csv_separator_named(found.value);
    if (!options.csv_separator) {
      return UsageError{kBadCsvValue, std::string(typed), {}};
    }
  }
  if (found.option == kAlignOption) {
    std::optional<ColumnAlignment> alignment = alignment_named(found.value);
    if (!alignment) return UsageError{kBadAlignValue, std::string(typed), {}};
    options.alignment = std::move(*alignment);
  }
  return std::nullopt;
}

// Looked at where it lies: the test makes no text.
bool asks_for_help(std::string_view tail) {
  return tail.starts_with(kHelpOption) || tail.starts_with(kHelpMark);
}

// Reads a command tail of the words, joined by blanks, as the old systems
// read theirs: the slash options first, the help, then the name of the
// input file, blanks inside included, which is left in line_text (in
// capitals) and typed_name (as typed). The options found go into options.
StartEnd read_tail(ConversionState& state, std::span<const std::string> words,
                   RunOptions& options) {
  const CharacterSet& set = state.characters();
  state.line_text =
      join_text(state.run.texts(),
                upper_case(state.run.texts(),
                           command_tail(state.run.texts(), words, set), set),
                " ");
  // The same tail as typed, cut below where the tail in capitals is cut:
  // capitals take the bytes of the letters they stand for.
  std::string typed = typed_command_tail(words, set);

  // Only a tail that begins with /HELP (so /HELPME too) or ? asks for help.
  statement(state.run, Phase::start, 0x0004);
  if (asks_for_help(state.line_text.bytes())) {
    show_help(state);
    return StartEnd::done;
  }

  // The options come first; what follows them may ask for help as a tail
  // of no options does.
  statement(state.run, Phase::start, 0x0005);
  bool any_option = false;
  while (const std::optional<OptionScanner::Found> found =
             OptionScanner::next(state.line_text.bytes())) {
    any_option = true;
    if (const std::optional<UsageError> error = take_slash_option(
            *found,
            std::string_view(typed).substr(
                std::min(found->offset, typed.size()), found->length),
            options)) {
      return refuse(state.run, *error);
    }
    const std::size_t taken = found->offset + found->length;
    state.line_text =
        mid_of(state.run.texts(), state.line_text, Int16::from_size(taken + 1));
    typed.erase(0, taken);
    statement(state.run, Phase::start, 0x0005);
  }
  if (any_option) {
    const std::string_view rest = state.line_text.bytes();
    if (asks_for_help(rest.substr(blanks_before_option(rest)))) {
      show_help(state);
      return StartEnd::done;
    }
  }

  // What is left, blanks inside included, names the input file.
  statement(state.run, Phase::start, 0x0006);
  state.line_text = trim_blanks_left(
      state.run.texts(),
      trim_blanks_right(state.run.texts(), state.line_text, set), set);
  typed.resize(without_trailing_blanks(typed, set));
  typed.erase(0, leading_blanks(typed, set));
  state.typed_name = std::move(typed);
  return StartEnd::go_on;
}

// Whether a tail of the words, as typed, starts with options that name
// /UTF8. The options are plain letters, so they are found before the
// character set the rest of the tail is read in is known.
bool names_utf8(std::span<const std::string> words) {
  return OptionScanner::names(typed_command_tail(words, shift_jis()),
                              kUtf8Option);
}

constexpr std::string_view kTwoNames =
    translatable("入力ファイルは一つだけです: {option} と {other}");
constexpr std::string_view kClashingOptions =
    translatable("{option} と {other} は一緒に使えません");

// Reads the words of a run that takes the GNU interface, or the Unix
// filter's, each as a tail of its own: slash options may stand anywhere,
// and no more than one word, or one name after "--", is left to name the
// input file. "-" names standard input, as no name does.
StartEnd read_words(ConversionState& state, const GnuCommandLine& line,
                    RunOptions& options) {
  std::vector<std::string> typed_names;
  Text name_in_capitals(state.run.texts());
  const auto add_name = [&](std::string typed, const Text& in_capitals) {
    typed_names.push_back(std::move(typed));
    if (typed_names.size() == 1) name_in_capitals = in_capitals;
  };
  for (const std::string& word : line.words) {
    if (word == kStandardInputWord) {
      add_name(word, Text(state.run.texts()));
      continue;
    }
    if (const StartEnd end =
            read_tail(state, std::span<const std::string>(&word, 1), options);
        end != StartEnd::go_on) {
      return end;
    }
    if (!state.line_text.empty()) add_name(state.typed_name, state.line_text);
  }
  for (const std::string& name : line.names) {
    const std::span<const std::string> word(&name, 1);
    add_name(typed_command_tail(word, state.characters()),
             command_tail(state.run.texts(), word, state.characters()));
  }
  if (typed_names.size() > 1) {
    return refuse(state.run,
                  UsageError{kTwoNames, typed_names[0], typed_names[1]});
  }
  state.typed_name = typed_names.empty() ? std::string() : typed_names.front();
  // Standard input has no name to open.
  state.line_text = state.typed_name == kStandardInputWord
                        ? Text(state.run.texts())
                        : std::move(name_in_capitals);
  return StartEnd::go_on;
}

// From here on the document goes to a new file that replaces the named one
// once it is whole. The user reads the reports on standard error, where the
// file is never in the way.
void write_to_file(ConversionState& state, const std::string& path) {
  Run& run = state.run;
  run.report_names().output = path;
  run.use_conventions(with_reports_on_error_stream(run.conventions()));
  raise_if_failed(run.os().streams().write_output_to(path));
  ConsoleFlags flags = run.console_flags();
  flags.output_redirected = true;
  run.set_console_flags(flags);
}

// The options, set once for the whole run.
void use_run_options(ConversionState& state, RunOptions& options) {
  state.frame = options.no_rules ? &kNoFrame : &kRuledFrame;
  if (options.booktabs) {
    // The booktabs rules stand in for the classic ones.
    state.frame =
        state.frame == &kRuledFrame ? &kBooktabsFrame : &kBooktabsOuterFrame;
  }
  if (options.escape) state.escaping = &escaped_cells();
  if (options.csv_separator) {
    state.syntax = &csv_separated(*options.csv_separator);
    state.run.use_conventions(with_any_line_ends(state.run.conventions()));
  }
  state.alignment = std::move(options.alignment);
  state.strict = options.strict;
  // A Unix filter takes a table of any size, whose rows go out as they
  // come; the old systems keep theirs in the text store.
  if (&state.characters() == &utf8()) {
    state.streamed = std::make_unique<StreamedRows>(
        state.run, state.run.conventions().line_end(),
        state.frame->rule_under_first_row);
  }
}

}  // namespace

StartEnd start_phase(ConversionState& state,
                     std::span<const std::string> arguments) {
  statement(state.run, Phase::start, 0x0001);
  state.version_text = Text(state.run.texts(), kVersion);
  statement(state.run, Phase::start, 0x0002);
  open_output(state.run, kScreenChannel, "SCRN:");
  open_output(state.run, kConsoleChannel, "CONS:");
  statement(state.run, Phase::start, 0x0003);
  RunOptions options;
  const GnuCommandLine line = read_gnu_options(arguments, options);
  // A run that used the GNU interface, or asked for /utf8, is a Unix
  // filter's, unless it asked for the old systems' ways by name; one with
  // slash options alone reads its tail as the old systems did.
  const bool slash_utf8 = names_utf8(line.words);
  const bool words_apart = line.interface_used || slash_utf8;
  if (words_apart && !options.classic) {
    state.run.use_conventions(unix_conventions());
  }
  if (line.error) return refuse(state.run, *line.error);
  switch (line.ask) {
    case GnuAsk::table:
      break;
    case GnuAsk::help:
      show_options_help(state);
      return StartEnd::done;
    case GnuAsk::version:
      print_part(state.run, kConsoleChannel, kVersionLine);
      return StartEnd::done;
  }
  state.character_set = &state.run.conventions().characters();
  if (const StartEnd end = words_apart ? read_words(state, line, options)
                                       : read_tail(state, line.words, options);
      end != StartEnd::go_on) {
    return end;
  }
  if (options.classic && (!options.unix_filter_typed.empty() || slash_utf8)) {
    return refuse(state.run, UsageError{kClashingOptions, options.classic_typed,
                                        options.unix_filter_typed.empty()
                                            ? std::string("/utf8")
                                            : options.unix_filter_typed});
  }
  use_run_options(state, options);
  if (options.output && *options.output != kStandardOutputWord) {
    write_to_file(state, *options.output);
  }

  // Without a name the table is typed at the console, or, where the
  // conventions take it so, is the redirected standard input.
  statement(state.run, Phase::start, 0x0007);
  state.input = &named_file_lines();
  if (state.line_text.empty()) {
    if (state.run.conventions().reads_redirected_input_as_table() &&
        state.run.console_flags().input_redirected) {
      state.input = &standard_input_lines();
    } else {
      show_console_notice(state);
      state.input = &console_lines();
    }
  }
  // What a report names the table by: standard input by its word, the
  // console by nothing.
  std::string& name = state.run.report_names().input;
  if (state.input == &named_file_lines()) name = state.typed_name;
  if (state.input == &standard_input_lines()) {
    name = std::string(kStandardInputWord);
  }
  return StartEnd::go_on;
}

}  // namespace kolmaker::convert
