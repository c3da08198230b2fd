// Numbers, dates, hashes and the ANSI code page of the stored values.
#include "inifile/IniConvert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "ui/Ansi.h"
#include "ui/Exceptions.h"
#include "ui/Text.h"

namespace inifile {

// A function-local static, built on the first call; every caller gets the same object, so the
// stored forms never follow the user's locale.
const TFormatSettings& IniFormatSettings() {
    static const TFormatSettings s{u"dd.mm.yyyy", u"dd.mm.yyyy", u"hh:nn:ss.zzzz",
                                   u"hh:nn:ss.zzzz", u'.', u':', u'.'};
    return s;
}

namespace {
// Gives -1 for any non-hex character, which ParseIntegerText treats as a rejection and HexToString
// turns into '?'.
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
}  // namespace

// Trailing blanks are not skipped, so "12 " fails. A sign may come before the hex marker: "-$FF"
// parses 255 and negates it as an unsigned pattern, 0u-255 = 0xFFFFFF01, which is -255.
std::optional<int32_t> ParseIntegerText(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    bool hex = false;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return std::nullopt;
    if (hex) {
        // Counts characters, not value, so "$000000001" fails even though it would fit in 32 bits.
        if (s.size() - i > 8) return std::nullopt;
        uint32_t v = 0;
        for (; i < s.size(); ++i) {
            int d = hexDigit(s[i]);
            if (d < 0) return std::nullopt;
            v = v << 4 | uint32_t(d);
        }
        // Eight hex digits may set the top bit: "$FFFFFFFF" gives -1.
        return int32_t(neg ? 0u - v : v);
    }
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
        v = v * 10 + (s[i] - u'0');
        // Allowing INT32_MAX+1 here lets "-2147483648" reach INT32_MIN. Stopping early keeps the
        // 64-bit sum from overflowing on long digit strings; "2147483648" without a sign is
        // refused further down.
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return int32_t(v);
}

// Unsigned wrap-around gives the modulo 2^32. For "A": h = 65, then 65 - 532480 wraps to
// 4294434881. An empty view gives 0.
uint32_t ChunkHash(std::u16string_view s) {
    uint32_t h = 0;
    for (char16_t c : s) {
        h += c;
        h -= (h << 13) | (h >> 19);
    }
    return h;
}

std::string TextToAnsi(std::u16string_view s) { return ui::TextToAnsi(s); }
std::u16string AnsiToText(std::string_view bytes) { return ui::AnsiToText(bytes); }

// Works on the ANSI bytes, not the UTF-16 units: "Aé" becomes bytes 0x41 0xE9, which gives "41E9".
std::u16string StringToHex(std::u16string_view s) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::string bytes = TextToAnsi(s);
    std::u16string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Example: "41G2" gives "A?", and "414" gives "A" because the loop needs two digits per step.
std::u16string HexToString(std::u16string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        bytes += hi < 0 || lo < 0 ? '?' : char(hi << 4 | lo);
    }
    return AnsiToText(bytes);
}

std::u16string FloatToText(double v) {
    if (std::isnan(v)) return u"NAN";
    if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
    // This also catches -0.0, which compares equal to 0, so negative zero is written as "0".
    if (v == 0) return u"0";
    // The general format switches to E notation exactly where the stored form does: exponent
    // below -4 or at least the precision (15). to_chars, unlike printf, never takes the
    // decimal comma of the user's locale, which the toolkit switches on at its start.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, r.ptr), out;
    std::size_t e = s.find('e');
    if (e == std::string::npos) return ui::FromUtf8(s);
    out = s.substr(0, e) + "E";
    std::size_t i = e + 1;
    if (s[i] == '-') out += '-';
    if (s[i] == '-' || s[i] == '+') ++i;
    while (i + 1 < s.size() && s[i] == '0') ++i;
    out += s.substr(i);
    return ui::FromUtf8(out);
}

// The text is narrowed to ASCII, and both signs are taken off first because from_chars reads a
// leading '-' but not a '+'. "+inf" gives infinity, and "1." and ".5" pass the grammar below.
std::optional<double> TextToFloat(std::u16string_view s) {
    std::u16string t = ui::Trim(s);
    if (t.empty()) return std::nullopt;
    std::string a;
    for (char16_t c : t) {
        if (c > 0x7F) return std::nullopt;
        a += char(c);
    }
    std::size_t i = 0;
    bool neg = false;
    if (a[i] == '+' || a[i] == '-') neg = a[i++] == '-';
    std::string rest = a.substr(i);
    std::string up = ui::ToUtf8(ui::UpperAscii(ui::FromUtf8(rest)));
    if (up == "INF") return neg ? -INFINITY : INFINITY;
    if (up == "NAN") return NAN;
    // Grammar: digits [. digits] [E [sign] digits], at least one mantissa digit.
    std::size_t j = 0, mant = 0;
    while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j, ++mant;
    if (j < rest.size() && rest[j] == '.') {
        ++j;
        while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j, ++mant;
    }
    if (mant == 0) return std::nullopt;
    if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
        ++j;
        if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) ++j;
        std::size_t ed = 0;
        while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j, ++ed;
        if (ed == 0) return std::nullopt;
    }
    if (j != rest.size()) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double is zero; too large is no number.
        std::size_t e = rest.find_first_of("eE");
        // The grammar check has made sure a digit or sign follows any E, so reading rest[e+1]
        // stays in range. "1e-400" becomes 0, "1e400" fails, and a plain mantissa can only
        // underflow when it starts with '0' or '.'.
        bool tiny = e != std::string::npos ? rest[e + 1] == '-' : rest[0] == '0' || rest[0] == '.';
        if (tiny) return neg ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (r.ec != std::errc() || r.ptr != rest.data() + rest.size()) return std::nullopt;
    return neg ? -v : v;
}

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days since 1899-12-30 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year. As checks, 1970-01-01
    // gives 25569 and 1899-12-30 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468 + 25569;  // 25569: 1970-01-01 as a day count
}

// The inverse of daysFromCivil: it removes the same two offsets, then splits the count into era,
// year of era and day of year.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z -= 25569;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

// The date part and the time of day in milliseconds. The fraction counts from midnight
// also for dates before 1899-12-30, whose values are negative.
void split(TDateTime v, int64_t& day, int64_t& ms) {
    // Truncation goes toward zero, so -1.25 gives day -1 and 21600000 ms (06:00), matching how
    // EncodeDateTime builds negative values.
    double whole = std::trunc(v);
    day = int64_t(whole);
    ms = int64_t(std::llround(std::abs(v - whole) * kMsPerDay));
    // A fraction that rounds up to a whole day stays at 23:59:59.999 instead of carrying into a
    // day that split does not move.
    if (ms >= int64_t(kMsPerDay)) ms = int64_t(kMsPerDay) - 1;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
    static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs a month from 1 to 12; EncodeDateTime's short-circuit checks the month before this is
    // called.
    return m == 2 && isLeap(y) ? 29 : n[m - 1];
}

// Unsigned decimal field of 1 to `maxDigits` digits.
std::optional<int> field(std::u16string_view s, std::size_t maxDigits) {
    // The digit limit keeps v far from int overflow; at most four digits are asked for.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    int v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return v;
}

std::vector<std::u16string_view> splitAt(std::u16string_view s, char16_t sep) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        // An empty input, or a separator at the very end, still yields a final empty part, so
        // "1.2." has three parts and fails the later field checks.
        parts.push_back(s.substr(start, p == std::u16string_view::npos ? p : p - start));
        if (p == std::u16string_view::npos) return parts;
        start = p + 1;
    }
}

std::u16string two(int v) { return ui::Format(u"%.2d", {v}); }

}  // namespace

std::optional<TDateTime> EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute,
                                        int Second, int MilliSecond) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > daysIn(Year, Month) || Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 ||
        Second < 0 || Second > 59 || MilliSecond < 0 || MilliSecond > 999)
        return std::nullopt;
    double date = double(daysFromCivil(Year, unsigned(Month), unsigned(Day)));
    double time = (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MilliSecond) / kMsPerDay;
    // Negative dates subtract the time so that the fraction counts from midnight: 1899-12-29 06:00
    // gives -1.25.
    return date < 0 ? date - time : date + time;
}

std::u16string DateToText(TDateTime v) {
    int64_t day, ms;
    split(v, day, ms);
    int y, m, d;
    civilFromDays(day, y, m, d);
    return two(d) + u"." + two(m) + u"." + ui::Format(u"%.4d", {y});
}

std::u16string TimeToText(TDateTime v) {
    int64_t day, ms;
    split(v, day, ms);
    int h = int(ms / 3600000), n = int(ms / 60000 % 60), s = int(ms / 1000 % 60),
        z = int(ms % 1000);
    return two(h) + u":" + two(n) + u":" + two(s) + u"." + ui::Format(u"%.3d", {z});
}

std::u16string DateTimeToText(TDateTime v) {
    int64_t day, ms;
    split(v, day, ms);
    // Exactly midnight leaves the time out, so a pure date round-trips through TextToDateTime's
    // no-blank branch.
    return ms == 0 ? DateToText(v) : DateToText(v) + u" " + TimeToText(v);
}

std::optional<TDateTime> TextToDate(std::u16string_view s) {
    std::u16string t = ui::Trim(s);
    auto parts = splitAt(t, u'.');
    if (parts.size() != 3) return std::nullopt;
    auto d = field(parts[0], 2), m = field(parts[1], 2), y = field(parts[2], 4);
    if (!d || !m || !y) return std::nullopt;
    int year = *y;
    // Two-digit years: 00-49 are 2000-2049, 50-99 are 1950-1999.
    if (parts[2].size() <= 2) year += year < 50 ? 2000 : 1900;
    return EncodeDateTime(year, *m, *d);
}

std::optional<TDateTime> TextToTime(std::u16string_view s) {
    std::u16string t = ui::Trim(s);
    auto parts = splitAt(t, u':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    auto h = field(parts[0], 2), n = field(parts[1], 2);
    // Seconds and milliseconds default to zero, so "12:30" is accepted. The millisecond field is
    // read as an integer: "12:30:05.5" gives 5 ms, not 500.
    std::optional<int> sec = 0, ms = 0;
    if (parts.size() == 3) {
        auto secParts = splitAt(parts[2], u'.');
        if (secParts.size() > 2) return std::nullopt;
        sec = field(secParts[0], 2);
        if (secParts.size() == 2) ms = field(secParts[1], 3);
    }
    if (!h || !n || !sec || !ms) return std::nullopt;
    // 1899-12-30 is day 0, so the result is just the fraction of the day.
    auto v = EncodeDateTime(1899, 12, 30, *h, *n, *sec, *ms);
    return v;
}

std::optional<TDateTime> TextToDateTime(std::u16string_view s) {
    std::u16string t = ui::Trim(s);
    // Only the first blank splits, so "01.02.2024 12:30" gives a date and a time. With no blank, a
    // colon is what decides between time and date.
    std::size_t blank = t.find(u' ');
    if (blank == std::u16string::npos) {
        if (t.find(u':') != std::u16string::npos) return TextToTime(t);
        return TextToDate(t);
    }
    auto d = TextToDate(std::u16string_view(t).substr(0, blank));
    auto tm = TextToTime(std::u16string_view(t).substr(blank + 1));
    if (!d || !tm) return std::nullopt;
    return *d < 0 ? *d - *tm : *d + *tm;
}

namespace {

struct LowerPair {
    uint32_t from, to;
};
#include "inifile/IniLowerCaseData.inc"

// lower_bound requires kLowerPairs to be sorted ascending by `from`. A character with no entry
// maps to itself.
uint32_t LowerChar(uint32_t c) {
    auto it = std::lower_bound(std::begin(kLowerPairs), std::end(kLowerPairs), c,
                               [](const LowerPair& p, uint32_t v) { return p.from < v; });
    return it != std::end(kLowerPairs) && it->from == c ? it->to : c;
}

}  // namespace

std::u16string LowerText(std::u16string_view s) {
    std::u16string r(s);
    for (std::size_t i = 0; i < r.size(); ++i) {
        char16_t c = r[i];
        // ASCII takes a direct shift with no table search.
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') r[i] = char16_t(c + 32);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < r.size() && r[i + 1] >= 0xDC00 &&
                   r[i + 1] <= 0xDFFF) {
            // A letter beyond the first plane lower-cases within its plane: still a pair.
            uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(r[i + 1]) - 0xDC00);
            uint32_t low = LowerChar(cp) - 0x10000;
            r[i] = char16_t(0xD800 + (low >> 10));
            r[i + 1] = char16_t(0xDC00 + (low & 0x3FF));
            ++i;
        } else {
            // An unpaired surrogate also lands here and passes through LowerChar like any other
            // unit.
            r[i] = char16_t(LowerChar(c));
        }
    }
    return r;
}

}  // namespace inifile
