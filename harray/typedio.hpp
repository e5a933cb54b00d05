// Typed writes and reads of character arrays ("1C"), integer matrices ("2I")
// and real matrices ("2R") by header, and the size queries that tell a
// caller, before a read, what an array holds.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace harray {

using services::ErrMsg;

// ---- Writes ----------------------------------------------------------------
// Strings start .. start+n-1 of an array of strings of declared length E,
// each cut to W characters.
void putcv(int unit, std::string_view header, std::span<const std::string> arr, std::int32_t stringLength,
           std::int32_t start, std::int32_t n, std::int32_t writtenLength, std::string_view longName, ErrMsg& err);
// The M x K matrix held column by column from position start.
void putiv(int unit, std::string_view header, std::span<const std::int32_t> arr, std::int32_t start,
           std::int32_t rows, std::int32_t cols, std::string_view longName, ErrMsg& err);
void putrv(int unit, std::string_view header, std::span<const float> arr, std::int32_t start, std::int32_t rows,
           std::int32_t cols, std::string_view longName, ErrMsg& err);
// The M x K section at (startRow, startCol) of a DR x DC matrix.
void putis(int unit, std::string_view header, std::span<const std::int32_t> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
           std::string_view longName, ErrMsg& err);
void putrs(int unit, std::string_view header, std::span<const float> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
           std::string_view longName, ErrMsg& err);
// The M x K matrix at the top left of a DR x DC matrix.
void putim(int unit, std::string_view header, std::span<const std::int32_t> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t rows, std::int32_t cols, std::string_view longName, ErrMsg& err);
void putrm(int unit, std::string_view header, std::span<const float> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t rows, std::int32_t cols, std::string_view longName, ErrMsg& err);
// One long text as a character array of slices of L characters.
void putcsha(std::string_view text, int unit, std::string_view header, std::string_view longName,
             std::int32_t sliceLength, ErrMsg& err);

// ---- Reads -----------------------------------------------------------------
// Reads the n strings of length w at header into the array from position
// start; a count or a length other than the file's, or too little room, is
// an error that says which.
void getcvc(int unit, std::string_view header, std::span<std::string> arr, std::int32_t stringLength,
            std::int32_t start, std::int32_t n, std::int32_t w, std::string& longName, ErrMsg& err);
// getcvc with the count and the length taken from the file, returned in n
// and w; a missing header is an error.
void getcvn(int unit, std::string_view header, std::span<std::string> arr, std::int32_t stringLength,
            std::int32_t start, std::int32_t& n, std::int32_t& w, std::string& longName, ErrMsg& err);
// Reads the M x K integer matrix at header into the section of a DR x DC
// matrix at (startRow, startCol); sizes other than the file's are an error.
void getisc(int unit, std::string_view header, std::span<std::int32_t> mat, std::int32_t declRows,
            std::int32_t declCols, std::int32_t startRow, std::int32_t startCol, std::int32_t rows,
            std::int32_t cols, std::string& longName, ErrMsg& err);
// Reads a real matrix as getisc reads an integer one.
void getrsc(int unit, std::string_view header, std::span<float> mat, std::int32_t declRows, std::int32_t declCols,
            std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
            std::string& longName, ErrMsg& err);
// getisc into the top left of the matrix.
void getimc(int unit, std::string_view header, std::span<std::int32_t> mat, std::int32_t declRows,
            std::int32_t declCols, std::int32_t rows, std::int32_t cols, std::string& longName, ErrMsg& err);
// getrsc into the top left of the matrix.
void getrmc(int unit, std::string_view header, std::span<float> mat, std::int32_t declRows, std::int32_t declCols,
            std::int32_t rows, std::int32_t cols, std::string& longName, ErrMsg& err);
// Reads the integer matrix at header, whatever its sizes (returned in rows
// and cols), into the vector from position start, column by column.
void getivn(int unit, std::string_view header, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& rows,
            std::int32_t& cols, std::string& longName, ErrMsg& err);
// Reads a real matrix as getivn reads an integer one.
void getrvn(int unit, std::string_view header, std::span<float> arr, std::int32_t start, std::int32_t& rows,
            std::int32_t& cols, std::string& longName, ErrMsg& err);

// ---- Size queries ----------------------------------------------------------
// Describes the array at header (found first when search is not 0): its
// kind ("c", "i" or "r"), its dimensions and sizes and the number of values
// (strings for "c"), optionally checking the kind and stepping back to
// the header.
void hahmd7(int unit, std::string_view header, std::int32_t search, std::int32_t returnToHeader,
            std::int32_t checkKind, std::string_view expectedKind, std::string& kind, std::int32_t& ndim,
            std::array<std::int32_t, 7>& sizes, std::int32_t& total, ErrMsg& err);
// The number of values of the array at header, which is searched for; the
// file is left at the header.
void hahmd1(int unit, std::string_view header, std::int32_t& total, ErrMsg& err);
// The number of values of the array whose header was just read; the file
// is left at the header.
void hahmd0(int unit, std::int32_t& total, ErrMsg& err);
// The number of values at header in a file of either write type ("ha" or
// "4b"); found 0 and total -1 when the header is missing, an error only when
// required is not 0.
void rhmdv2(int unit, std::string_view writeType, std::string_view header, std::int32_t required,
            std::int32_t& found, std::int32_t& total, ErrMsg& err);
// The number of values at header, which must be there, in the file's own
// write type.
void rhmd1h(int unit, std::string_view header, std::int32_t& total, ErrMsg& err);
// The number of values in the count record of a "4b" array at the current
// position; the file then steps back to that record (returnToStart not 0)
// or on past the record after it, when the count record says one follows.
void rhmd1v2(int unit, std::int32_t labelled, std::int32_t returnToStart, std::int32_t& total, ErrMsg& err);
// rhmd1v2 without the step back.
void rhmd1(int unit, std::int32_t labelled, std::int32_t& total, ErrMsg& err);

// ---- Neighbours ------------------------------------------------------------
// Finds a "1C", "2I" or "2R" array and describes it; a missing header is not
// an error.  The file is left where the header search left it.
void fndarr(int unit, std::string_view header, std::string& dataType, std::int32_t& size1, std::int32_t& size2,
            std::string& longName, bool& found, ErrMsg& err);

// Whether the array at `header` of a user's data file on `unit` is of the
// type a statement reads ("1C" character, "2I" integer).  The readers take
// another type for a fault of the program (the internal-error banner); on a
// data file it is the file's, its user's to mend: said here with the header
// and the file, failing `trace` with the reader's own message and no banner.
// A negative size on the file is refused the same way.  A header that is
// not on the file passes: the read reports it.
[[nodiscard]] bool dataArrayIs(int unit, std::string_view header, std::string_view dataType, const services::RoutineTrace& trace,
                 ErrMsg& err);

// ---- Framing of model-description files ------------------------------------
// Whatever the write type ("ha": every item a header; "4b": labelled
// records), "XXWT" and "XXNB" are headers, so a reader finds them before it
// knows how the rest is written.

// "wr": writes "XXWT" holding the write type (then refuses anything but "ha"
// or "4b").  "rd": the write type of the file, "4b" when "XXWT" is not among
// its first six labelled records; the file is rewound before and after.
void zvflwt(std::string_view action, int unit, std::string& writeType, ErrMsg& err);
// "wr": writes "XXNB", the blanks before each non-header record.  "rd": the
// count stored there, 4 when the file has none.
void zvflnb(std::string_view action, int unit, std::int32_t& blanks, ErrMsg& err);
// A 40-character time/date stamp under the header given: a 1C header on a
// Header Array file (kind "unformatted"), or a line holding the header and
// a line holding the stamp on a text file (kind "formatted").
void wrtmdt(int unit, std::string_view fileKind, std::string_view stamp, std::string_view header,
            std::string_view longName, ErrMsg& err);
// Reads a stamp written by wrtmdt; when absent, found is false, the stamp
// "??" and the long name "?" (both blank-filled), and no error.
void rdtmdt(int unit, std::string_view fileKind, std::string_view header, bool& found, std::string& stamp,
            std::string& longName, ErrMsg& err);
// "XXHS": lines 1 .. count (60 characters each) of a history of declared
// size declared.
void wrhist(int unit, std::int32_t declared, std::span<const std::string> lines, std::int32_t count, ErrMsg& err);

}  // namespace harray
