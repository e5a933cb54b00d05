// Richardson extrapolation of two or three multi-step solutions of one
// value, and the grading of how well they agree.
//
// A subinterval may be solved two or three times with increasing numbers
// of steps; each result and each updated data value is then replaced by
// one value extrapolated to infinitely many steps.  The error of a solution
// is taken to be proportional to 1/a, where a is the number of steps for
// Euler's method and its square for the others (midpoint, Gragg).
//
// Arithmetic is part of the contract, since a grade that moves by one
// figure changes what users are told about their results: the
// extrapolations are formed in double from the single-precision solutions;
// the grading (pqtds) works on single-precision values and rounds its
// pairwise extrapolations and the predicted ratio to float; the figure
// count (pqnfa) is single precision throughout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// The agreement codes: 1 to 18, -1 while not graded.  3 to 8 say that the
// extrapolated value can be used, 9 to 18 that the solutions do not behave
// as the method predicts (14 to 18 are 9 to 13 with oscillating solutions).
inline constexpr int kAgreementCodes = 18;
inline constexpr int kNotGraded = -1;

// The code's three-letter tag ("XMA", "C0 " ...) and its meaning, blank-
// padded to 47 characters.  code must be 1 to 18.
std::string_view agreementTag(int code);
std::string_view agreementMeaning(int code);
inline constexpr std::size_t kMeaningWidth = 47;

// The figures (0 to nfig) in which two reals agree, measured on |b| (on |a|
// when b is zero).  A magnitude that cannot be scaled (infinite) gives 0
// with the warning "W-Implied floating point overflow detected in
// routinePQNFA", printed and counted once while err keeps it.
void pqnfa(float a, float b, std::int32_t nfig, std::int32_t& nf, ErrMsg& err);

// The grade of three solutions x1, x2, x3 from steps s1 < s2 < s3.
struct Grade {
    std::int32_t code = kNotGraded;   // CODE
    std::int32_t figs = 0;            // FIGS
    std::int32_t xfigs = 0;           // XFIGS
};

// Grades three solutions.  kind is the change type of the variable ('p'
// percentage change: XFIGS is counted on the implied levels; anything else,
// blank for values that are not variables, counts on the values).
// solutions must be 3 ("E-Not implemented", an internal error).  A
// floating-point exception raised while the figures are counted (and not
// already pending) is the internal error "E-Arithmetic problems in PQNFA".
// The exception flags are read, never cleared.
void pqtds(std::int32_t solutions, std::int32_t s1, std::int32_t s2, std::int32_t s3, float x1, float x2, float x3,
           std::string_view method, std::int32_t machf, std::int32_t reqf, Grade& grade, char kind, ErrMsg& err);

// The extrapolated value of n solutions (steps[0..n-1], x1 .. x3) with the
// run's method, MACHF and REQF (module hsinc1).  n = 2: the two-point
// extrapolation; n = 3: the three-point extrapolation, replaced by the mean
// of the solutions (codes 9, 10, 14, 15) or by x3 (11 to 13, 16 to 18)
// unless debug switch 194 (every code), 195 (12, 13, 17, 18) or 196 (11,
// 16) keeps it; any other n leaves xext as the caller set it.
void pqrex1(std::int32_t n, const std::array<std::int32_t, 3>& steps, double x1, double x2, double x3, double& xext,
            ErrMsg& err);

// The combination of this subinterval's code with the codes of the earlier
// subintervals (character 6 of an accuracy record).
std::int32_t combineAgreementCodes(std::int32_t previous, std::int32_t current);

// One accuracy record of VNFGA (6 characters, each '0' plus a small
// number): figures, extrapolated figures and code, each as the value
// before the latest subinterval and the running value.  The first
// subinterval starts the record; later ones keep the smaller figures and
// combine the codes.  A negative figs (codes 5 and 6) counts as MACHF in
// the first subinterval and leaves the running figures alone later.
void updateAccuracyRecord(std::string& record, std::int32_t subinterval, std::int32_t machf, const Grade& grade);

// The positions of an accuracy record, for its writer and its readers.
struct AccuracyRecordLayout {
    static constexpr std::size_t figuresBefore = 0, figures = 1;   // FIGS
    static constexpr std::size_t xfigsBefore = 2, xfigs = 3;       // XFIGS
    static constexpr std::size_t codeBefore = 4, code = 5;         // the combined code
    static constexpr std::size_t length = 6;
};

// The number a record character carries, and the character of a number.
inline std::int32_t recordNumber(char c) { return static_cast<unsigned char>(c) - 48; }
inline char recordChar(std::int32_t n) { return static_cast<char>(48 + n); }

}  // namespace multistep
