// Texts of numbers for messages, file names and reports, and the printing of
// whole arrays or array sections.
//
// Integer texts are left-justified without blanks and report their length,
// so that callers can splice them into messages and names.  Real texts follow
// the edit descriptors of formatted output (Fw.d, Ew.dEe, Dw.dEe, Gw.dEe,
// ENw.dEe, ESw.dEe, with a scale factor for E, D and G) on the correctly
// rounded decimal digits of the single-precision value; ties between two
// decimal neighbours go to the even digit.  Infinities and not-a-numbers are
// written "Infinity", "-Infinity" and "NaN" (shortened to "Inf"/"-Inf" in
// narrow fields).  No formatting leaves a floating-point exception flag
// raised.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// ---- Integer texts ----

// Decimal digits of a value >= 0 from position 1 of text, the rest blank;
// length = number of digits.  "E-Negative integer not allowed here",
// "E-CHAR not long enough" (after writing the digits that fit).
void zvpitc(std::int32_t value, std::string& text, std::int32_t& length, ErrMsg& err);
// As zvpitc, with "-" before the digits of a negative value.
void zvaitc(std::int32_t value, std::string& text, std::int32_t& length, ErrMsg& err);
// As zvpitc, always with a sign: "+" for 0 and positive values.
void zvistc(std::int32_t value, std::string& text, std::int32_t& length, ErrMsg& err);

// ---- Real texts ----

enum class RealForm { F, E, D, G, EN, ES };

struct RealEdit {
    RealForm form = RealForm::G;
    int width = 15;
    int decimals = 8;
    int exponentDigits = 0;   // 0: the default exponent of the form
    int scale = 0;            // kP scale factor (E, D and G only)
};

// Writes value into field (resized to edit.width) exactly as the edit
// descriptor would: right-justified, "*" throughout when it does not fit.
// False, with field all "*", when the descriptor itself cannot be used
// (width below 1, negative decimals, an exponent form without significant
// digits).
[[nodiscard]] bool editReal(float value, const RealEdit& edit, std::string& field);

// Integer edit descriptors Iw (minDigits < 0) and Iw.m (minDigits = m >= 0):
// the decimal digits right-justified in width columns, "-" before a negative
// value, at least m digits with leading zeros for Iw.m, and Iw.0 of a zero
// all blanks.  A value that does not fit, or m > w, fills the field with
// "*".  False, with field all "*", when width is below 1.
struct IntEdit {
    int width = 10;
    int minDigits = -1;
};
[[nodiscard]] bool editInt(std::int64_t value, const IntEdit& edit, std::string& field);
// As editInt into out[0 .. width - 1], without allocating: the writers of
// large arrays format into their own line buffer.
[[nodiscard]] bool editIntTo(std::int64_t value, const IntEdit& edit, char* out);

// Text edit descriptor Aw: a text shorter than width is right-justified after
// blanks, a longer one keeps its first width characters; width < 0 is plain
// A (the text's own length).
void editText(std::string_view text, int width, std::string& field);

// The general form of width 15 with 8 significant digits, a 2-digit exponent
// and one digit before the point in exponent form, without leading or
// trailing blanks: 0.50000000, 12345.678, 1.23456792E+08.
std::string generalRealText(float value);

// Value written in form ("E", "D", "G", "F", "EN" or "ES", by significant
// length), width, decimals and exponent digits, moved to the left end of
// text (whose size must be at least width); length = its significant length.
void pqr2dnc(float value, std::string_view form, std::int32_t width, std::int32_t decimals,
             std::int32_t exponentDigits, std::string& text, std::int32_t& length, ErrMsg& err);

// Value right-aligned in the first L - 1 positions of text (L = its size):
// fixed-point with the given decimals when it fits, else exponent form.  An
// exact zero is written "0." and zeros with a "*" in position L.
void rtoch(float value, std::int32_t decimals, std::string& text, ErrMsg& err);

// ---- Arrays ----

// Prints array(first), array(first + step), ... (count values), five a line,
// through the output engine to destination and unit.  arrayLength is the
// caller's declared length; the values must lie inside array.
void zvtoar(std::string_view dest, int unit, std::int32_t arrayLength, std::span<const float> array,
            std::int32_t first, std::int32_t count, std::int32_t step, ErrMsg& err);
void zvtoai(std::string_view dest, int unit, std::int32_t arrayLength,
            std::span<const std::int32_t> array, std::int32_t first, std::int32_t count,
            std::int32_t step, ErrMsg& err);
// Prints array(first .. first + count - 1), one element a line without
// trailing blanks.  Checks "E 1 110" count >= 0, "E 1 120" first >= 1,
// "E 1 130" first + count - 1 <= arrayLength.
void zvtoac(std::string_view dest, int unit, std::int32_t arrayLength,
            std::span<const std::string> array, std::int32_t first, std::int32_t count, ErrMsg& err);

}  // namespace services
