// Test-only reader of what a Header Array file written by the library
// holds: its headers in file order, each with the first size of its array
// (the number of strings of a character array).  Tests of the routines that
// write run files check the files with it instead of counting calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace harray::testing {

struct HeaderArrayContents {
    bool readable = false;                      // the file opened and its headers were read
    std::vector<std::string> headers;           // trimmed, in file order
    std::map<std::string, std::int32_t> size1;  // the first size of each array
    bool has(const std::string& header) const
    {
        for (const std::string& h : headers)
            if (h == header) return true;
        return false;
    }
};

// Reads the file through a unit of its own, closed again before returning.
HeaderArrayContents readHeaderArrayContents(const std::string& path);

// A real array of a Header Array file with its set and element labelling:
// the values in stored order (first index fastest) and, per dimension, its
// element names (trimmed; empty where the file gives none).
struct LabelledRealArray {
    bool readable = false;
    std::vector<std::int32_t> dims;
    std::vector<float> values;
    std::vector<std::vector<std::string>> elements;
    // The position (from 1) of element `name` in dimension d (from 1); 0
    // when it has none.
    std::int32_t position(int d, const std::string& name) const;
    float operator()(std::initializer_list<std::int32_t> index) const;
};

LabelledRealArray readLabelledRealArray(const std::string& path, const std::string& header);

// The strings of a character array (trimmed), as a set's element names are
// stored; empty when the file or the header cannot be read.
std::vector<std::string> readStrings(const std::string& path, const std::string& header);

// The values of an integer vector ("2I"); empty when the file or the header
// cannot be read.
std::vector<std::int32_t> readInts(const std::string& path, const std::string& header);

// The headers of Header Array file `a` whose contents differ from those of
// the same header in `b` (real arrays by value, bit for bit; character
// arrays by their strings), and the headers only one of them has.  The
// creation and history headers of the files and the Command file's copy
// in the Solution file, which name the time of the run and its Command
// file, are left out.
std::vector<std::string> differingHeaders(const std::string& a, const std::string& b);

// Whether the array at `header` is the same in both files: a real array
// bit for bit with its sizes and element names, a character array by its
// strings, an integer one by its values (false when only one file can read
// it as a real array).
bool sameArray(const std::string& a, const std::string& b, const std::string& header);

// The real arrays of two Header Array files (the run records "XX.." left
// out) that differ by more than `tolerance` relative to the larger of the
// two values and 1, each with its first difference ("H018 at 3: ... against
// ..."; " (not alike)" when the second lacks it or has another size).
std::vector<std::string> differingArrays(const std::string& a, const std::string& b, double tolerance);

}  // namespace harray::testing
