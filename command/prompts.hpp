// Prompted input: every question a program asks at the terminal, and every
// list of numbers it reads line by line from a text file, goes through these
// readers.  They sit on the line reader services::zvinc2 (unit 0: the
// terminal, or the Stored-input file while one is being taken; any other
// unit: a text file open on it), check answers against the allowed choices,
// parse integers and reals with the repeat form count*value, enforce a
// minimum or two bounds, and decide what bad input leads to: in recovery
// mode the problem is explained and the answer asked for again; otherwise
// the run ends with an error, because nobody is there to correct it.
//
// The caller prints its own question first; these readers never repeat it.
//
// Value arrays are 1-based in the system's sense: value k (k = 0, 1, ...)
// goes to position first + k * stride of values, i.e. values[first - 1 +
// k * stride].  arraySize is the declared size (at most values.size()).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// Longest answer a number line may hold once its comment is removed, and the
// buffer a number line is read into.
inline constexpr int kMaxNumberLineLength = 500;
inline constexpr std::size_t kNumberLineBuffer = 510;

// The next answer line from unit 0, cut or blank-padded to text's size.
void zvincs(std::string& text, ErrMsg& err);

// A debug option's pause: writes the prompt (it ends "C/R to continue"),
// then reads one answer line, of which `keep` characters are kept.  A
// servant has no terminal (its standard input is empty, and its master
// keeps the terminal): it writes the prompt and a line saying it goes on
// without waiting, and reads nothing.
void debugPause(std::string_view prompt, std::size_t keep, ErrMsg& err);

// One answer character among `choices` (one character a choice).  A letter
// typed in the other case is accepted and returned as the choice.  answer
// must have exactly one character.
void ansck(std::string& answer, std::string_view choices, ErrMsg& err);

// Reads `count` integers (reals) from unit 0 or a text-file unit.  style
// "zv" reads line by line with repeat counts and full checking (the only
// style allowed on unit 0); "ft" is one plain free-format read (text-file
// unit only).  done is 1 when every value was read; 0 only from a text-file
// unit, for the caller to deal with.
void zvini2(int unit, std::string_view style, std::int32_t arraySize, std::span<std::int32_t> values,
            std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err);
void zvinra(int unit, std::string_view style, std::int32_t arraySize, std::span<float> values,
            std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err);

// zvini2 on unit 0 with style "zv"; not reading them all is an internal error.
void zvinia(std::int32_t arraySize, std::span<std::int32_t> values, std::int32_t first,
            std::int32_t count, std::int32_t stride, ErrMsg& err);

// One integer / one real from unit 0.
void zvinnt(std::int32_t& value, ErrMsg& err);
void zvinrl(float& value, ErrMsg& err);

// One integer not below `minimum`.  value holds the last integer typed, also
// when it was refused and the call ends with an error.
void zvinim(std::int32_t& value, std::int32_t minimum, ErrMsg& err);

// One integer from lower to upper, both included.  value as for zvinim.
void zvbet(std::int32_t lower, std::int32_t upper, std::int32_t& value, ErrMsg& err);

}  // namespace command
