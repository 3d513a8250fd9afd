#include "convert/start_phase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
// The values, in capitals as the tail has them: the separators of /CSV,
// a tab among them by name, and the alignment chosen by the cells.
constexpr std::string_view kTabValue = "TAB";
constexpr std::string_view kCsvValues = ",;|";
constexpr std::string_view kAutoValue = "AUTO";
constexpr std::string_view kHelpOption = "/HELP";
constexpr std::string_view kHelpMark = "?";
// The options of Unix habit, matched as typed.
constexpr std::string_view kLongHelpOption = "--help";
constexpr std::string_view kShortHelpOption = "-h";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kVersionLine = "kolmaker " KOLMAKER_VERSION "\n";
constexpr std::string_view kUnknownOption = translatable(
    "{option} というオプションはありません\n- で始まる名前のファイルは "
    "./{option} と書きます");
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
// "   [OPTIONS]:"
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
constexpr std::string_view kHelpUnixHelp =
    translatable("                -h or --help : この画面を出すには");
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
    {kBooktabsOption, Value::none},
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

// What the options ask of the table, gathered as the tail is read and set
// in the conversion's state once all are known.
struct TableOptions {
  bool booktabs = false;
  bool escape = false;
  std::optional<char> csv_separator;
  ColumnAlignment alignment;
};

// A value the option does not take ends the run with the usage status, the
// option named as typed: the user is told why.
StartEnd refuse_value(Run& run, std::string_view message,
                      std::string_view typed) {
  tell_user(run,
            user_text(run, message,
                      {{"option", run.characters().to_utf8(typed)}}),
            WithoutTerminal::on_error_stream);
  return StartEnd::usage;
}

// The separator a /CSV value names, in capitals: a comma without one.
std::optional<char> csv_separator(std::optional<std::string_view> value) {
  if (!value) return ',';
  if (*value == kTabValue) return '\t';
  if (value->size() == 1 &&
      kCsvValues.find(value->front()) != std::string_view::npos) {
    return value->front();
  }
  return std::nullopt;
}

// The alignment an /ALIGN value names, in capitals.
std::optional<ColumnAlignment> alignment_of(
    std::optional<std::string_view> value) {
  if (!value || value->empty()) return std::nullopt;
  if (*value == kAutoValue) return ColumnAlignment::by_cells();
  std::string letters;
  for (const char c : *value) {
    const char small = static_cast<char>(c - 'A' + 'a');
    if (c < 'A' || c > 'Z' ||
        ColumnAlignment::kLetters.find(small) == std::string_view::npos) {
      return std::nullopt;
    }
    letters += small;
  }
  return ColumnAlignment::given(std::move(letters));
}

// Takes one option that bears on the table; the others are taken where the
// tail is read. A value the option does not take ends the run.
StartEnd take_table_option(Run& run, const OptionScanner::Found& found,
                           std::string_view typed, TableOptions& options) {
  if (found.option == kBooktabsOption) options.booktabs = true;
  if (found.option == kEscapeOption) options.escape = true;
  if (found.option == kCsvOption) {
    options.csv_separator = csv_separator(found.value);
    if (!options.csv_separator) return refuse_value(run, kBadCsvValue, typed);
  }
  if (found.option == kAlignOption) {
    std::optional<ColumnAlignment> alignment = alignment_of(found.value);
    if (!alignment) return refuse_value(run, kBadAlignValue, typed);
    options.alignment = std::move(*alignment);
  }
  return StartEnd::go_on;
}

// The table options, set once for the whole run.
void use_table_options(ConversionState& state, TableOptions& options) {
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
  // A Unix filter takes a table of any size, whose rows go out as they
  // come; the old systems keep theirs in the text store.
  if (&state.characters() == &utf8()) {
    state.streamed = std::make_unique<StreamedRows>(
        state.run, state.run.conventions().line_end(),
        state.frame->rule_under_first_row);
  }
}

// A first word that starts with "-", as Unix tools take their options: the
// help, the version, or a word the program does not know, which ends the
// run with the usage status. Each ends the run. A file whose name starts
// with "-" is named "./-file".
StartEnd take_unix_option(const ConversionState& state, std::string_view word) {
  if (word == kLongHelpOption || word == kShortHelpOption) {
    show_help(state);
    return StartEnd::done;
  }
  if (word == kVersionOption) {
    print_part(state.run, kConsoleChannel, kVersionLine);
    return StartEnd::done;
  }
  tell_user(state.run,
            user_text(state.run, kUnknownOption,
                      {{"option", state.characters().to_utf8(word)}}),
            WithoutTerminal::on_error_stream);
  return StartEnd::usage;
}

// Looked at where it lies: the test makes no text.
bool asks_for_help(std::string_view tail) {
  return tail.starts_with(kHelpOption) || tail.starts_with(kHelpMark);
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
  // The options are plain letters, so they are found before the character
  // set the rest of the tail is read in is known.
  if (OptionScanner::names(typed_command_tail(arguments, shift_jis()),
                           kUtf8Option)) {
    state.run.use_conventions(unix_conventions());
  }
  state.character_set = &state.run.conventions().characters();
  const CharacterSet& set = state.characters();
  state.line_text = join_text(
      state.run.texts(),
      upper_case(state.run.texts(),
                 command_tail(state.run.texts(), arguments, set), set),
      " ");
  // The same tail as typed, cut below where the tail in capitals is cut:
  // capitals take the bytes of the letters they stand for.
  std::string typed = typed_command_tail(arguments, set);

  // Only a tail that begins with /HELP (so /HELPME too) or ? asks for help.
  statement(state.run, Phase::start, 0x0004);
  if (asks_for_help(state.line_text.bytes())) {
    show_help(state);
    return StartEnd::done;
  }

  // The options come first; what follows them may ask for help as a tail
  // of no options does.
  statement(state.run, Phase::start, 0x0005);
  state.frame = &kRuledFrame;
  bool any_option = false;
  TableOptions table_options;
  while (const std::optional<OptionScanner::Found> found =
             OptionScanner::next(state.line_text.bytes())) {
    any_option = true;
    if (found->option == kNolineOption) state.frame = &kNoFrame;
    if (const StartEnd end = take_table_option(
            state.run, *found,
            std::string_view(typed).substr(
                std::min(found->offset, typed.size()), found->length),
            table_options);
        end != StartEnd::go_on) {
      return end;
    }
    const std::size_t taken = found->offset + found->length;
    state.line_text =
        mid_of(state.run.texts(), state.line_text, Int16::from_size(taken + 1));
    typed.erase(0, taken);
    statement(state.run, Phase::start, 0x0005);
  }
  use_table_options(state, table_options);
  if (any_option) {
    const std::string_view rest = state.line_text.bytes();
    if (asks_for_help(rest.substr(blanks_before_option(rest)))) {
      show_help(state);
      return StartEnd::done;
    }
  }

  // A word of Unix habit stands first, or after a blank that ends the
  // options: "/noline-x" names a file, as it always has.
  statement(state.run, Phase::start, 0x0008);
  const std::size_t blanks = blanks_before_option(typed);
  if ((!any_option || blanks > 0) && typed.size() > blanks &&
      typed[blanks] == '-') {
    const std::string_view rest = std::string_view(typed).substr(blanks);
    return take_unix_option(state, rest.substr(0, rest.find(' ')));
  }

  // What is left, blanks inside included, names the input file.
  statement(state.run, Phase::start, 0x0006);
  state.line_text = trim_blanks_left(
      state.run.texts(),
      trim_blanks_right(state.run.texts(), state.line_text, set), set);
  typed.resize(without_trailing_blanks(typed, set));
  typed.erase(0, leading_blanks(typed, set));
  state.typed_name = std::move(typed);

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
  return StartEnd::go_on;
}

}  // namespace kolmaker::convert
