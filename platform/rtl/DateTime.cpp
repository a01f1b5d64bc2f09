// SysUtils: the texts of dates and times, and the calendar under them.
#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace Sysutils {

namespace {
constexpr double kMsPerDay = 86400000.0;

// Days from 30 December 1899 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so a leap day comes last
    // in its year and shifts no later month.
    y -= m <= 2;
    // The adjustment makes the division round down for years below zero, which keeps yoe within
    // 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // gives 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January
    // 1970, which so comes out as 25569.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 25569;  // 25569: 1970-01-01
}

// Undoes DaysFromCivil step by step, with the same years that begin in March.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z -= 25569;
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that the last day of a leap year does not spill
    // into the next year when divided by 365.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months 0..9 become March to December; 10 and 11 become January and February, which belong to
    // the next calendar year.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

}  // namespace

// The day and the milliseconds into it; the fraction of a negative value counts forwards
// from its day too (-1.25 is 29 December 1899, 06:00).
void SplitDateTime(double value, std::int64_t& day, std::int64_t& ms) {
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    day = static_cast<std::int64_t>(whole);
    // Rounded, not cut, because most clock times are inexact as a fraction of a day. The result
    // can reach 86400000, one past a day's last millisecond.
    ms = std::llround(frac * kMsPerDay);
    if (ms >= 86400000) {
        ms = 0;
        day += value < 0 ? -1 : 1;
    }
}

double CombineDateTime(std::int64_t day, std::int64_t ms) {
    double frac = static_cast<double>(ms) / kMsPerDay;
    // Mirrors SplitDateTime: below day 0 the time is subtracted, so day -1 with 21600000 ms gives
    // -1.25.
    return day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac;
}

namespace {
AnsiString DatePart(std::int64_t day) {
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(day, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04lld", d, m, static_cast<long long>(y));
    return buf;
}

AnsiString TimePart(std::int64_t ms) {
    std::int64_t s = ms / 1000;
    char buf[64];  // room for any int64 hours, so no build warns of a cut text
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    AnsiString text = buf;
    // Milliseconds appear only when there are some: 1500 gives 00:00:01.500, 2000 gives 00:00:02.
    if (ms % 1000 != 0) {
        std::snprintf(buf, sizeof buf, ".%03lld", static_cast<long long>(ms % 1000));
        text += buf;
    }
    return text;
}

[[noreturn]] void BadText(const AnsiString& text, const char* what) {
    throw Sysutils::EConvertError(Format("'%s' is not a valid %s", {text, what}));
}

// Reads up to `max` numbers separated by `sep` from the front of s; false on anything else.
bool ReadFields(std::string_view& s, char sep, int max, std::vector<int>& out) {
    out.clear();
    while (true) {
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars takes a minus sign, hence the test for v; a number too large for int fails
        // through ec.
        if (ec != std::errc() || v < 0) return false;
        out.push_back(v);
        s.remove_prefix(static_cast<std::size_t>(end - s.data()));
        // Whatever follows the last number stays in s for the caller to judge. A separator
        // followed by no number fails in the next round.
        if (s.empty() || s[0] != sep || static_cast<int>(out.size()) == max) return true;
        s.remove_prefix(1);
    }
}

bool ParseDate(std::string_view& s, std::int64_t& day) {
    std::vector<int> f;
    if (!ReadFields(s, '.', 3, f) || f.size() != 3) return false;
    const int d = f[0], m = f[1], y = f[2];
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes kDays. February may have 29 days here; the leap year
    // test follows.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return false;
    day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    return true;
}

bool ParseTime(std::string_view& s, std::int64_t& ms) {
    std::vector<int> f;
    if (!ReadFields(s, ':', 3, f) || f.size() < 2) return false;
    const int h = f[0], n = f[1], sec = f.size() > 2 ? f[2] : 0;
    if (h > 23 || n > 59 || sec > 59) return false;
    // Seconds may carry up to three decimals: the milliseconds.
    int milli = 0;
    // Decimals need the seconds: in "10:30.5" the ".5" stays in s and the caller rejects it.
    if (f.size() == 3 && !s.empty() && s[0] == '.') {
        s.remove_prefix(1);
        int digits = 0;
        for (; digits < 3 && !s.empty() && s[0] >= '0' && s[0] <= '9'; ++digits, s.remove_prefix(1))
            milli = milli * 10 + (s[0] - '0');
        if (digits == 0) return false;
        // Scales to thousandths: ".5" has read 5 and becomes 500.
        for (; digits < 3; ++digits) milli *= 10;
    }
    ms = (static_cast<std::int64_t>(h) * 3600 + n * 60 + sec) * 1000 + milli;
    return true;
}
}  // namespace

AnsiString DateTimeToText(double value) {
    std::int64_t day, ms;
    SplitDateTime(value, day, ms);
    // Midnight is left out, and TextToDateTime reads a date alone as midnight again.
    return ms == 0 ? DatePart(day) : DatePart(day) + " " + TimePart(ms);
}

AnsiString DateToText(double value) {
    std::int64_t day, ms;
    SplitDateTime(value, day, ms);
    return DatePart(day);
}

AnsiString TimeToText(double value) {
    std::int64_t day, ms;
    SplitDateTime(value, day, ms);
    return TimePart(ms);
}

double TextToDate(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::string_view s(t);
    std::int64_t day = 0;
    // Text left over after the date is an error too; the message quotes the text untrimmed.
    if (!ParseDate(s, day) || !s.empty()) BadText(text, "date");
    return static_cast<double>(day);
}

double TextToTime(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::string_view s(t);
    std::int64_t ms = 0;
    if (!ParseTime(s, ms) || !s.empty()) BadText(text, "time");
    return CombineDateTime(0, ms);
}

double TextToDateTime(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::string_view s(t);
    std::int64_t day = 0, ms = 0;
    if (!ParseDate(s, day)) BadText(text, "date and time");
    if (!s.empty()) {
        // At least one space must part date and time. Trim removed trailing ones, so something
        // always follows the spaces.
        if (s[0] != ' ') BadText(text, "date and time");
        while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
        if (!ParseTime(s, ms) || !s.empty()) BadText(text, "date and time");
    }
    return CombineDateTime(day, ms);
}

}  // namespace Sysutils
