#pragma once

// What both made-up logs are built from: the random numbers, the figures,
// the calendar and clock, the output file and the names.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvane::bench {

constexpr std::uint64_t kSecondsPerDay = 86400;

// splitmix64: tiny, fast and fully specified, so every machine agrees.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high]; the modulo bias is far below anything a log shows.
  std::uint64_t Between(std::uint64_t low, std::uint64_t high) {
    return low + Next() % (high - low + 1);
  }

  bool Percent(std::uint64_t chance) { return Next() % 100 < chance; }

  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Next() % N)];
  }

 private:
  std::uint64_t state_;
};

inline void AppendNumber(std::string& out, std::uint64_t value) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.push_back(digits[--count]);
}

inline void AppendTwoDigits(std::string& out, std::uint64_t value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

inline void AppendHex(std::string& out, std::uint64_t value, int width) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHex[(value >> shift) & 0xF]);
  }
}

// Calendar of the log: starts on 05 Mar and rolls over months and years
// (a year without 29 Feb; Binkley writes no year anyway).
class Calendar {
 public:
  Calendar() { Render(); }

  void NextDay() {
    static constexpr std::array<std::uint64_t, 12> kMonthDays = {31, 28, 31, 30, 31, 30,
                                                                 31, 31, 30, 31, 30, 31};
    if (++day_ > kMonthDays[month_]) {
      day_ = 1;
      month_ = (month_ + 1) % 12;
    }
    Render();
  }

  const std::string& Text() const { return text_; }

 private:
  void Render() {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    text_.clear();
    AppendTwoDigits(text_, day_);
    text_.push_back(' ');
    text_.append(kMonths[month_]);
  }

  std::uint64_t day_ = 5;
  std::size_t month_ = 2;
  std::string text_;
};

// The log's day and time of day, moved on together.
class LogClock {
 public:
  explicit LogClock(std::uint64_t time_of_day) : time_of_day_(time_of_day) {}

  void Advance(std::uint64_t seconds) {
    time_of_day_ += seconds;
    while (time_of_day_ >= kSecondsPerDay) {
      time_of_day_ -= kSecondsPerDay;
      ++day_count_;
      calendar_.NextDay();
    }
  }

  std::uint64_t Elapsed() const { return day_count_ * kSecondsPerDay + time_of_day_; }
  const std::string& DayText() const { return calendar_.Text(); }

  // "14:02:07"
  void AppendTime(std::string& out) const {
    AppendTwoDigits(out, time_of_day_ / 3600);
    out.push_back(':');
    AppendTwoDigits(out, time_of_day_ / 60 % 60);
    out.push_back(':');
    AppendTwoDigits(out, time_of_day_ % 60);
  }

  // "05 Mar 14:02:07", as both mailers write it after a line's mark.
  void AppendStamp(std::string& out) const {
    out.append(calendar_.Text());
    out.push_back(' ');
    AppendTime(out);
  }

 private:
  Calendar calendar_;
  std::uint64_t time_of_day_;
  std::uint64_t day_count_ = 0;
};

// The output file and the bytes written to it; a failed write is noted,
// not stopped at, and told once the log is done.
class LogFile {
 public:
  explicit LogFile(std::FILE* file) : file_(file) {}

  void Put(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    written_ += bytes.size();
  }

  std::uint64_t BytesWritten() const { return written_; }
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

constexpr std::array<std::string_view, 24> kPlaceFirst = {
    "Tern",      "Gull",   "Lighthouse", "Kelp",    "Driftwood", "Harbour", "Shoal",  "Pebble",
    "Cormorant", "Salt",   "Foghorn",    "Anchor",  "Tidewater", "Heron",   "Brine",  "Marram",
    "Puffin",    "Skerry", "Cobble",     "Bracken", "Limpet",    "Osprey",  "Willet", "Dune"};
constexpr std::array<std::string_view, 16> kPlaceSecond = {
    "Island", "Rock",  "Point", "Cove",  "Harbor", "Reach", "Bay",      "Landing",
    "Hollow", "Ridge", "Quay",  "Flats", "Sound",  "Haven", "Crossing", "Spit"};
constexpr std::array<std::string_view, 5> kPlaceSuffix = {"", " BBS", " BBS", "", " Node"};
constexpr std::array<std::string_view, 20> kGivenNames = {
    "Marta", "Ivo",  "Selma", "Oren",  "Tilda", "Bram",  "Nessa", "Corwin", "Elke", "Jory",
    "Ansel", "Wren", "Dagny", "Luthe", "Petra", "Soren", "Ilse",  "Kasper", "Mira", "Tobin"};
constexpr std::array<std::string_view, 20> kFamilyNames = {
    "Quill",    "Brennan", "Ashdown",   "Varga",  "Holm",   "Pettibone", "Marlow",
    "Osgood",   "Trask",   "Lindqvist", "Fenn",   "Carrow", "Dunmore",   "Eskel",
    "Halloran", "Ruddock", "Sallow",    "Thorne", "Wick",   "Yarrow"};

// "Tern Island BBS"
inline void AppendSystemName(std::string& out, Random& random) {
  out.append(random.Pick(kPlaceFirst));
  out.push_back(' ');
  out.append(random.Pick(kPlaceSecond));
  out.append(random.Pick(kPlaceSuffix));
}

// "Marta Quill"
inline void AppendPersonName(std::string& out, Random& random) {
  out.append(random.Pick(kGivenNames));
  out.push_back(' ');
  out.append(random.Pick(kFamilyNames));
}

}  // namespace corvane::bench
