#pragma once
// Decimal numbers as text, the same on every platform and in every locale: clip attributes,
// SVG geometry, saved values and script steps are read and written here.
#include <string>
#include <string_view>

namespace eng {

struct DecimalRead {
    double value = 0;
    const char* end = nullptr;  // past the last character read; the start when nothing was read
    bool ok = false;            // a number was read and it fits a double
    bool outOfRange = false;    // a number was read but its magnitude is too large or too small
};

// Reads the longest decimal number at the start of [begin, end): an optional '-', digits with
// an optional fraction (".5" and "5." too), an optional exponent; or "inf", "infinity", "nan"
// in any case. No leading '+', spaces or hexadecimal.
DecimalRead readDecimal(const char* begin, const char* end);
// The whole text as one number, or false.
bool readDecimal(std::string_view text, double& out);
enum class Notation {
    Shortest,  // fixed unless scientific is shorter ("0.5", "120", "1e+21", "-2.5e-07")
    Fixed,     // always fixed ("100000", "0.00000025"): the largest double takes 309 digits
};
// The fewest significant digits that read back as exactly v, in the notation asked for;
// "inf", "-inf" and "nan" for the rest.
std::string formatDecimal(double v, Notation notation = Notation::Shortest);

}  // namespace eng
