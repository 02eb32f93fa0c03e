#include "driver/run_date.h"

#include <ctime>
#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view kTodayOption = "--today";

DayDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return DayDate{std::chrono::year(local.tm_year + 1900),
                 std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                 std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

}  // namespace

DatedArguments TakeTodayOption(int argument_count, const char* const* arguments) {
  DatedArguments dated;
  for (int index = 0; index < argument_count; ++index) {
    if (index == 0 || arguments[index] != kTodayOption) {
      dated.arguments.push_back(arguments[index]);
    } else if (index + 1 < argument_count) {
      dated.today_text = arguments[++index];
    } else {
      dated.today_without_date = true;
    }
  }
  return dated;
}

std::optional<DayDate> RunDateOf(const DatedArguments& dated) {
  if (dated.today_without_date) return std::nullopt;
  if (dated.today_text) return ParseIsoDate(*dated.today_text);
  return LocalToday();
}

}  // namespace corvane
