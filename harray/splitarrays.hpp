// Split-array records: a one-dimensional array of integers, reals or strings
// written as one record group, each record carrying (a label,) the records
// left, the total number of elements, the number in this record and then
// those elements.  The labelled form is the data form of plain binary files;
// the unlabelled form is that of the work files.
//
// The declared size of an array is the size of the span passed; `start` is
// 1-based.  Arrays of strings carry their declared string length E: every
// string is written, and read, as E characters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Labelled writers: each writes count elements from start as one record
// group under label, at most recordLimit words a record.

// Writes integers as a labelled record group.
void wr1i1b(int unit, std::span<const std::int32_t> arr, std::int32_t start, std::int32_t count,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err);
// Writes reals as a labelled record group.
void wr1r1b(int unit, std::span<const float> arr, std::int32_t start, std::int32_t count,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err);
// Writes strings as a labelled record group.
void wr1c1b(int unit, std::span<const std::string> arr, std::int32_t stringLength, std::int32_t start,
            std::int32_t count, std::int32_t recordLimit, std::string_view label, ErrMsg& err);
// Unlabelled writers, as the labelled ones without a label.

// Writes integers as an unlabelled record group.
void wr1i1(int unit, std::span<const std::int32_t> arr, std::int32_t start, std::int32_t count,
           std::int32_t recordLimit, ErrMsg& err);
// Writes reals as an unlabelled record group.
void wr1r1(int unit, std::span<const float> arr, std::int32_t start, std::int32_t count,
           std::int32_t recordLimit, ErrMsg& err);
// Writes strings as an unlabelled record group.
void wr1c1(int unit, std::span<const std::string> arr, std::int32_t stringLength, std::int32_t start,
           std::int32_t count, std::int32_t recordLimit, ErrMsg& err);
// One-letter texts held as characters, as strings of length 1.
void wr1c1(int unit, std::span<const char> arr, std::int32_t start, std::int32_t count, std::int32_t recordLimit,
           ErrMsg& err);

// Labelled readers: each reads one record group under label into the array
// from start, total the elements read; the room is a consistency check
// ("E 3 240").

// Reads a labelled record group of integers.
void rd1i1b(int unit, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& total,
            std::string_view label, std::string& buffer, ErrMsg& err);
// Reads a labelled record group of strings.
void rd1c1b(int unit, std::span<std::string> arr, std::int32_t stringLength, std::int32_t start,
            std::int32_t& total, std::string_view label, std::string& buffer, ErrMsg& err);
// Labelled readers whose room check names the size parameter.

// Reads a labelled record group of integers, naming paramName when the
// array is too small.
void r1i1bd(int unit, std::string_view paramName, std::span<std::int32_t> arr, std::int32_t start,
            std::int32_t& total, std::string_view label, std::string& buffer, ErrMsg& err);
// Reads a labelled record group of reals, naming paramName when the array
// is too small.
void r1r1bd(int unit, std::string_view paramName, std::span<float> arr, std::int32_t start,
            std::int32_t& total, std::string_view label, std::string& buffer, ErrMsg& err);
// Reads a labelled record group of strings, naming paramName when the
// array is too small.
void r1c1bd(int unit, std::string_view paramName, std::span<std::string> arr, std::int32_t stringLength,
            std::int32_t start, std::int32_t& total, std::string_view label, std::string& buffer,
            ErrMsg& err);
// Unlabelled readers, as the labelled ones without a label.

// Reads an unlabelled record group of integers.
void rd1i1(int unit, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& total, ErrMsg& err);
// Reads an unlabelled record group of reals.
void rd1r1(int unit, std::span<float> arr, std::int32_t start, std::int32_t& total, ErrMsg& err);
// Reads an unlabelled record group of strings.
void rd1c1(int unit, std::span<std::string> arr, std::int32_t stringLength, std::int32_t start,
           std::int32_t& total, ErrMsg& err);
void rd1c1(int unit, std::span<char> arr, std::int32_t start, std::int32_t& total, ErrMsg& err);

// Replaces every oldChar by newChar up to the text's last non-blank.
void zvrcst(std::string& text, std::string_view oldChar, std::string_view newChar, ErrMsg& err);

}  // namespace harray
