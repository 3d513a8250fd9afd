#include "services/user_notice.h"

#include "platform/platform.h"
#include "services/conventions.h"
#include "services/run.h"

namespace kolmaker {
namespace {

// Set in as the console notice is.
constexpr std::string_view kDisplayIndent = "    ";
constexpr std::string_view kProgramName = "kolmaker: ";
constexpr std::string_view kLocaleLineEnd = "\n";

// Each line of the text, in order.
template <typename Put>
void for_each_line(std::string_view text, Put&& put) {
  bool first = true;
  while (true) {
    const std::size_t end = text.find('\n');
    put(text.substr(0, end), first);
    first = false;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void show_on_display(Run& run, std::string_view text,
                     std::string_view first_prefix, std::string_view prefix) {
  DisplayState& shown = run.display();
  shown.set_colour(kNoticeColour);
  for_each_line(text, [&](std::string_view line, bool first) {
    shown.print_message(std::string(first ? first_prefix : prefix).append(line),
                        true);
  });
  shown.set_colour(kNormalColour);
}

}  // namespace

std::string user_text(Run& run, std::string_view own,
                      std::initializer_list<FilledIn> values) {
  const std::string text = run.language().localised(own);
  std::string filled;
  filled.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('{', at);
    const std::size_t close =
        open == std::string::npos ? open : text.find('}', open);
    if (close == std::string::npos) {
      filled.append(text, at);
      break;
    }
    filled.append(text, at, open - at);
    const std::string_view name(text.data() + open + 1, close - open - 1);
    const FilledIn* value = nullptr;
    for (const FilledIn& candidate : values) {
      if (candidate.name == name) value = &candidate;
    }
    if (value != nullptr) {
      filled.append(value->value);
    } else {
      filled.append(text, open, close + 1 - open);
    }
    at = close + 1;
  }
  return filled;
}

namespace {

// Where the reports go to standard error, there; else a text that must be
// read goes there when there is no terminal.
bool told_on_error_stream(Run& run, WithoutTerminal without) {
  return run.conventions().report_stream() == ReportStream::standard_error ||
         (without == WithoutTerminal::on_error_stream &&
          !run.os().terminal().available());
}

}  // namespace

bool user_sees(Run& run, WithoutTerminal without) {
  return told_on_error_stream(run, without) || run.os().terminal().available();
}

void tell_user(Run& run, std::string_view text, WithoutTerminal without) {
  platform::Platform& os = run.os();
  const bool on_error_stream = told_on_error_stream(run, without);
  if (!on_error_stream) {
    show_on_display(run, text, kDisplayIndent, kDisplayIndent);
    return;
  }
  if (os.streams().error_is_console()) {
    show_on_display(run, text, kProgramName, "");
    return;
  }
  // A Unix filter writes there in its own character set and line ends; any
  // other run writes as the user's locale has text, since nothing of the old
  // systems ever read it there.
  const Conventions& rules = run.conventions();
  const bool own_bytes =
      rules.report_stream() == ReportStream::standard_error &&
      &rules.characters() == &utf8();
  std::string bytes;
  for_each_line(text, [&](std::string_view line, bool first) {
    if (first) bytes.append(kProgramName);
    if (own_bytes) {
      bytes.append(rules.characters().from_utf8(line)).append(rules.line_end());
      return;
    }
    bytes.append(os.terminal().locale_text(line)).append(kLocaleLineEnd);
  });
  // A message the stream cannot take has nowhere else to go.
  static_cast<void>(os.streams().write_error(bytes));
}

}  // namespace kolmaker
