#include "driver/command_line.h"

#include "text/text.h"

namespace corvane {

namespace {

constexpr std::string_view kDefaultConfigPath = "CORVANE.CFG";

}  // namespace

std::string ArgumentText(int argument_count, const char* const* arguments) {
  std::string text;
  for (int index = 1; index < argument_count; ++index) {
    if (index > 1) text += ' ';
    text += arguments[index];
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

InfoRequest InfoRequestFrom(int argument_count, const char* const* arguments) {
  if (argument_count != 2) return InfoRequest::None;
  const std::string_view argument = arguments[1];
  if (argument == "--help") return InfoRequest::Help;
  if (argument == "--version") return InfoRequest::Version;
  return InfoRequest::None;
}

}  // namespace corvane
