// synthdb: small, balanced synthetic data bases and default Command files,
// written for one program through its manifest.  One core (standin/
// synthcore.hpp) serves every program; the manifest says which set plays
// which role and, per coefficient, what fills it (the "datarole" column):
//
//   core:<ARRAY>  a core array; its dimension roles must equal the roles of
//                 the coefficient's argument sets, in order
//   stage:<ARRAY> a core array times t at stage t, along one more argument,
//                 a fixed stage set, last: cumulative and increasing
//   param         dyadic values in [0.25, 4], never 0
//   share         dyadic values in (0, 1) summing to 1 along the first argument
//   table         dyadic values in (0, 1)
//   flag          an integer coefficient of 0 and 1, some members on and some
//                 off, no two members on side by side
//   given:<v>,... the values the manifest states, the first argument varying
//                 fastest (a real coefficient over fixed sets: a toy's stated data)
//
// Outputs: the sets file (a "1C" element list per set read from a file, in
// the file and at the header the manifest gives it: setNamesFile, setHeader),
// the data and parameter files (reals as "RE" with set and element
// labelling, integers as "2I"), and <program>.cmf, the default Command
// file.  Every file is written under a temporary name and renamed into place
// when all are complete; none holds a clock-dependent byte, so one command
// always gives the same bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/manifest.hpp"
#include "standin/synthcore.hpp"

namespace standin {

struct SynthOptions {
    std::string program, manifest, out;
    std::string variant = "micro";
    SynthSizes sizes;
    bool floatMode = false;
    bool noTaxes = false;   // every tax wedge 0
    bool check = false;
    // The check's relative tolerance; negative: exact in integer mode and
    // 1e-5 in float mode.  A base a run updated is checked at a tolerance
    // of its own.
    double tolerance = -1.0;
};

// What a variant changes.  "micro" (integer, level 1, micro sizes);
// "micro-seed<k>" (another seed); "dyadic" (every parameter 2, every
// table value 1/2, shares as even as powers of two allow, so that results
// are known exactly); "level2" (realistic zeros); "empty-<NAME>" (the
// subset MRG or GRP empty, or the set of that name read from a file); "range-fail" (the first value of the first
// read coefficient that a range check tests -1/8, below the bound 0; else
// the first parameter's first value 1/8, below its range); "badlabel" (the
// first labelled array's first element label wrong); "widen-<NAME>" (the
// set of that name read from the sets file gains the first element of its
// big set it lacks, every subset still valid); "zero-<COEF>" (the read
// coefficient of that name 0 at the first element of its last argument);
// "no-inputs" (the first sector buys nothing at agents' prices in the first
// region); "no-government" (the government of the first region buys
// nothing: every array of core role VDGA, VIGA, VDGM or VIGM 0 there, the
// base unbalanced); "no-government-1" (the same purchases moved to that
// region's households, the base still balanced); "nan"
// and "inf" (the first real array read holds a NaN as its first value, or
// +Inf as its last: a data base no run may take).
struct SynthVariant {
    std::uint64_t seed = 1;
    // "no-government-1": the first region's government buys nothing, its
    // purchases going to that region's households (GOVEXP 0 there).
    bool firstRegionNoGovernment = false;
    bool dyadic = false, level2 = false, rangeFail = false, badLabel = false, noInputs = false,
         noGovernment = false;
    bool doubled = false;   // every flow of the core, stage arrays included, times two
    // "spread": the flows of micro, but no stage of a stage array equals its
    // flow (stage t holds t times the flow less 1 where the flow is not 0)
    // and a core array that a second coefficient reads is 1 more there
    // where it is not 0, so that shares taken between a stage and the flow,
    // or between the two reads, are not 0.
    bool spread = false;   // "spread-doubled": spread's flows, stage arrays included, times two
    char notFinite = ' ';   // 'n' NaN, 'i' +Inf
    std::string emptyRole;
    std::string widenSet;    // widen-<NAME>, upper case
    std::string zeroCoef;    // zero-<COEF>, upper case
};
[[nodiscard]] bool parseVariant(const std::string& name, SynthVariant& v, std::string& why);

// The actual name synthdb gives a logical file: its name in small letters
// with ".har".
std::string actualFileName(const FileRow& file);

// Writes the files (and, with check, checks them as read back); `lines`
// receives what the tool prints: the size collisions and the check summary.
void synthdb(const SynthOptions& opt, std::vector<std::string>& lines, services::ErrMsg& err);

// Reads the written files back with the library's readers and checks every
// identity of the core (exact in integer mode, 1e-5 relative in float
// mode), the labelling, the sizes, and the ranges of every data role.
// `values`, when given, receives every array as read, by coefficient name,
// even when the check fails.
void synthCheck(const SynthOptions& opt, std::vector<std::string>& lines, services::ErrMsg& err,
                std::map<std::string, std::vector<double>>* values = nullptr);

}  // namespace standin
