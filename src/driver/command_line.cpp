#include "driver/command_line.h"

#include "text/text.h"

namespace corvane {

namespace {

constexpr std::string_view kDefaultConfigPath = "CORVANE.CFG";

// A word the "-C" rule reads: it begins with "-C" in either case.
bool IsConfigForm(std::string_view word) { return UpperText(word).starts_with("-C"); }

// The word behind it may be the configuration's path, whatever it looks
// like: the rule takes the text after the first "-C" anywhere.
bool EndsWithConfigOption(std::string_view word) { return UpperText(word).ends_with("-C"); }

// Takes an option out, or notes the word as a plain one or a usage error;
// moves index past what the option used.
void TakeWord(CommandOptions& options, int& index, int argument_count,
              const char* const* arguments) {
  const std::string_view word = arguments[index];
  const auto fail = [&](UsageProblem problem, const std::string& shown) {
    if (!options.usage_failure) options.usage_failure = UsageFailure{problem, shown};
  };
  const auto take_date = [&](std::string_view text) {
    options.today = ParseIsoDate(text);
    if (!options.today) fail(UsageProblem::BadDate, "--today " + std::string(text));
  };
  if (word == "-h" || word == "--help") {
    if (options.info == InfoRequest::None) options.info = InfoRequest::Help;
  } else if (word == "--version") {
    if (options.info == InfoRequest::None) options.info = InfoRequest::Version;
  } else if (word == "-q" || word == "--quiet") {
    options.quiet = true;
  } else if (word == "-n" || word == "--dry-run") {
    options.dry_run = true;
  } else if (word == "--today") {
    if (index + 1 < argument_count) {
      take_date(arguments[++index]);
    } else {
      fail(UsageProblem::DateMissing, std::string(word));
    }
  } else if (word.starts_with("--today=")) {
    take_date(word.substr(8));
  } else if (word.starts_with('-') && !IsConfigForm(word)) {
    fail(UsageProblem::UnknownOption, std::string(word));
  } else {
    options.words.emplace_back(word);
  }
}

bool IsOption(std::string_view word) {
  for (const std::string_view option :
       {"-h", "--help", "--version", "-q", "--quiet", "-n", "--dry-run", "--today"}) {
    if (word == option) return true;
  }
  return word.starts_with("--today=");
}

}  // namespace

CommandOptions CommandOptionsFrom(int argument_count, const char* const* arguments) {
  CommandOptions options;
  for (int index = 1; index < argument_count; ++index) {
    const std::string_view word = arguments[index];
    const bool path_follows = EndsWithConfigOption(word) && IsConfigForm(word);
    TakeWord(options, index, argument_count, arguments);
    if (path_follows && index + 1 < argument_count && !IsOption(arguments[index + 1])) {
      options.words.emplace_back(arguments[++index]);
    }
  }
  return options;
}

std::string ArgumentText(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t index = 0; index < words.size(); ++index) {
    if (index > 0) text += ' ';
    text += words[index];
  }
  text = text.substr(0, text.find('\r'));
  return TrimLeft(TrimRight(text));
}

ConfigChoice ConfigPathFrom(std::string_view argument_text) {
  // Upper-casing keeps every byte where it is, so a position found in the
  // CommandText serves for the text as typed.
  const std::string command_text = UpperText(argument_text);
  const int option_at = FindText(command_text, "-C");
  if (option_at == 0) {
    return {std::string(kDefaultConfigPath), std::string(kDefaultConfigPath), false};
  }
  std::string rest = TrimLeft(TrimRight(MidText(argument_text, option_at + 2, kMaxTextLength)));
  const int blank = FindText(rest, " ");
  if (blank != 0) rest = LeftText(rest, blank - 1);
  return {UpperText(rest), rest, true};
}

}  // namespace corvane
