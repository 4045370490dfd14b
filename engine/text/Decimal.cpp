/*
 * Converts between text and doubles, always with '.' as the decimal point whatever the C locale
 * says. Reading scans the number by hand to find where it ends, then passes just that span to
 * strtod through a helper that swaps in the locale's point. Formatting uses the same helper to
 * test how few digits still read back as the same value, then lays those digits out itself.
 */
#include "engine/text/Decimal.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only the text is folded to lower case, so word must be given in lower case.
bool startsNoCase(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == end) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// strtod reads the locale's decimal point: the text is handed over with that one in place.
double convert(const char* begin, const char* end, bool& range) {
    char small[64];
    std::string big;
    size_t n = size_t(end - begin);
    char* buf = small;
    // A span of 64 characters or more goes to the heap, since the small buffer also needs room for
    // the terminator.
    if (n >= sizeof small) {
        big.assign(begin, n);
        buf = big.data();
    } else {
        std::memcpy(small, begin, n);
        small[n] = '\0';
    }
    const char* point = std::localeconv()->decimal_point;
    if (point && point[0] && point[0] != '.' && !point[1])
        for (size_t i = 0; i < n; ++i)
            if (buf[i] == '.') buf[i] = point[0];
    // strtod sets errno on a range error but never clears it, so an old ERANGE would be taken for
    // this call's.
    errno = 0;
    double v = std::strtod(buf, nullptr);
    range = errno == ERANGE;
    return v;
}

}  // namespace

DecimalRead readDecimal(const char* begin, const char* end) {
    DecimalRead r;
    r.end = begin;
    const char* p = begin;
    bool negative = p != end && *p == '-';
    if (negative) ++p;
    if (startsNoCase(p, end, "inf")) {
        p += 3;
        if (startsNoCase(p, end, "inity")) p += 5;
        r.value = negative ? -INFINITY : INFINITY;
        r.end = p, r.ok = true;
        return r;
    }
    if (startsNoCase(p, end, "nan")) {
        p += 3;
        r.value = negative ? -NAN : NAN;
        r.end = p, r.ok = true;
        return r;
    }
    const char* digits = p;
    while (p != end && isDigit(*p)) ++p;
    bool any = p != digits;
    if (p != end && *p == '.') {
        const char* frac = ++p;
        while (p != end && isDigit(*p)) ++p;
        any = any || p != frac;
    }
    // With no digit on either side of the point, as in "-" or ".", end stays at begin: nothing was
    // consumed.
    if (!any) return r;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != end && (*q == '+' || *q == '-')) ++q;
        const char* exp = q;
        while (q != end && isDigit(*q)) ++q;
        if (q != exp) p = q;  // "1e" reads as 1, leaving the "e"
    }
    bool range = false;
    double v = convert(begin, p, range);
    r.end = p;
    // An underflow to a subnormal value is still that value; overflow and underflow to zero are not.
    if (range && (std::isinf(v) || v == 0)) {
        r.outOfRange = true;
        return r;
    }
    r.value = v;
    r.ok = true;
    return r;
}

bool readDecimal(std::string_view text, double& out) {
    DecimalRead r = readDecimal(text.data(), text.data() + text.size());
    // The number must fill the whole text: "1.5x" is refused, and out is left unchanged.
    if (!r.ok || r.end != text.data() + text.size() || text.empty()) return false;
    out = r.value;
    return true;
}

std::string formatDecimal(double v, Notation notation) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The fewest significant digits that read back as v, from scientific notation.
    char sci[40];
    // Precision 16 means 17 significant digits, enough for any double to survive the round trip.
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision, v);
        bool range = false;
        if (convert(sci, sci + std::strlen(sci), range) == v) break;
    }
    // sci is [-]d[.ddd]e±XX: its digits and exponent give both notations.
    std::string text(sci);
    std::string sign = text[0] == '-' ? "-" : "";
    size_t e = text.find('e');
    std::string mantissa = text.substr(sign.size(), e - sign.size());
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (char c : mantissa)
        if (isDigit(c)) digits += c;
    // The locale may have written its own decimal point: scientific is rebuilt with '.'.
    std::string scientific = sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
                             (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") +
                             std::to_string(std::abs(exponent));
    int n = int(digits.size());
    std::string fixed = sign;
    // 1500 has digits "15" and exponent 3, so two zeros follow; 12.5 has "125" and 1, so the point
    // goes after "12"; 0.00123 has "123" and -3, so two zeros come first.
    if (exponent >= n - 1) {
        fixed += digits + std::string(size_t(exponent - n + 1), '0');
    } else if (exponent >= 0) {
        fixed += digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
    } else {
        fixed += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    }
    // A tie goes to fixed: 10000 stays as it is beside "1e+04", while 100000 becomes "1e+05".
    return notation == Notation::Fixed || fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace eng
