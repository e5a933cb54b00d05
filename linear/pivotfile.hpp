// The pivot work file: the sections that keep, between passes and between
// multi-step calculations, the left-hand side whose pivots were chosen
// ("LH1 ", "LH2 ") and the pivots themselves ("PIV1", "PIV2": MA48 or MA28
// pivot information, under automatic accuracy also the first-pass factors).
// Every writer and reader of the file goes through these functions, so the
// layout of a section is written down once.
//
// The file is sequential: rewriting a section truncates everything after
// it, so writing "PIV1" (or "LH1 ") discards the second decomposition's
// sections, which is why block pqpiv2lh2 is cleared whenever they are.
//
// Layout, N the order of the left-hand side, NB its diagonal blocks:
//   "LH1 "  rows of the LHSNZ entries in column order, COLPTR(1..N), then
//           the header "PIV1"
//   "PIV1"  "MA48", factor rows, JCN map (NE), "IKP1", KEEP(6N+2+3NB),
//           [factors, [RSCAL, CSCAL]], "LH2 "
//        or "MA28", IDISP(1) (counted), EQCOL(1..IDISP(2)), IKEEP(5N),
//           [factors, [RSCAL, CSCAL], [copy length, copy]], "PIV2"
//   "LH2 "  as "LH1 ", then "PIV2"
//   "PIV2"  as "PIV1" with "IKP2", and nothing after it
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace linear::pwk {

inline constexpr std::string_view kPiv1 = "PIV1";
inline constexpr std::string_view kPiv2 = "PIV2";
inline constexpr std::string_view kLh1 = "LH1 ";
inline constexpr std::string_view kLh2 = "LH2 ";
inline constexpr std::string_view kNone = "????";
inline constexpr std::string_view kMa48 = "MA48";
inline constexpr std::string_view kMa28 = "MA28";
// Label of every vector and counted record of the file.
inline constexpr std::string_view kLabel = "    ";

// Record-size limits of block pqpf1: word 8 for the MA48 index vectors,
// word 9 for everything else.
std::int32_t indexRecordLimit();
std::int32_t otherRecordLimit();

// One header record.
[[nodiscard]] bool writeTag(int unit, std::string_view tag, const services::RoutineTrace& trace,
                            services::ErrMsg& err);
// Rewinds the file and positions it just after the header `tag`.
[[nodiscard]] bool rewindTo(int unit, std::string_view tag, const services::RoutineTrace& trace,
                            services::ErrMsg& err);
// Reads the next header record into tag (4 characters).
[[nodiscard]] bool readTag(int unit, std::string& tag, const services::RoutineTrace& trace, services::ErrMsg& err);

// ---- "LH1 " / "LH2 " --------------------------------------------------

// Written at the current position (the caller has positioned at, or
// written, the header): rows(1..nz), colptr(1..n), then the pivot header
// that belongs to it ("PIV1" after "LH1 ", "PIV2" after "LH2 ").
[[nodiscard]] bool writeLhBody(int unit, std::string_view lhsath, std::span<const std::int32_t> rows,
                               std::span<const std::int32_t> colptr, const services::RoutineTrace& trace,
                               services::ErrMsg& err);
// Rewinds, positions at lhsath and reads the rows (room: the span; the
// count must be nz, "E 1 642") and the column starts (count n, "E 1 643").
[[nodiscard]] bool readLh(int unit, std::string_view lhsath, std::span<std::int32_t> rows, std::int32_t nz,
                          std::span<std::int32_t> colptr, std::int32_t n, const services::RoutineTrace& trace,
                          services::ErrMsg& err);

// ---- MA48 pivot section -------------------------------------------------

// After the header "PIV1" or "PIV2": the items of the MA48 section.
struct Ma48Out {
    std::int32_t decomposition = 1;          // 1: "PIV1" ("IKP1", then "LH2 "); 2: "PIV2"
    std::span<const std::int32_t> rows;      // the factor rows in storage order
    std::span<const std::int32_t> jcn;       // the JCN map of the NE entries
    std::span<const std::int32_t> keep;      // KEEP(1 .. 6N+2+3NB)
    std::span<const float> factors;          // empty: none kept
    std::span<const float> rscal;            // with the factors, when scaled
    std::span<const float> cscal;
};
[[nodiscard]] bool writeMa48Body(int unit, const Ma48Out& out, const services::RoutineTrace& trace,
                                 services::ErrMsg& err);

// ---- MA28 pivot section -------------------------------------------------

struct Ma28Out {
    std::int32_t decomposition = 1;          // 1: followed by "PIV2"
    std::int32_t idisp1 = 0;
    std::span<const std::int32_t> icn;       // EQCOL(1 .. IDISP(2))
    std::span<const std::int32_t> ikeep;     // IKEEP(1 .. 5N)
    std::span<const float> factors;          // empty: none kept
    std::span<const float> rscal, cscal;
    // The kept copy of the left-hand side (with the factors only).
    bool withCopy = false;
    std::span<const float> copyValues;
    std::span<const std::int32_t> copyCols, copyRows;
};
[[nodiscard]] bool writeMa28Body(int unit, const Ma28Out& out, const services::RoutineTrace& trace,
                                 services::ErrMsg& err);

// Reads the MA28 pivots of section `header` for a refactorisation: the
// solver record must be "MA28" ("E-THEAD should be MA28"), then IDISP(1),
// the factor columns into icn (their count is IDISP(2)) and IKEEP, which
// must hold 5N entries ("E 2 220").
[[nodiscard]] bool readMa28(int unit, std::string_view header, std::int32_t n, std::span<std::int32_t> icn,
                            std::span<std::int32_t> ikeep, std::int32_t& idisp1, std::int32_t& idisp2,
                            const services::RoutineTrace& trace, services::ErrMsg& err);

// ---- first-pass factors of a redone subinterval --------------------------

// Reads the "PIV1" section with its factors into the nonzero arrays
// (pqmnz) and IKEEP1, RSCAL, CSCAL (hsinc5): the solver record must name
// the solver in use ("E-THEAD should be MA48" / "MA28"); for MA28 with
// `copy` also the kept copy of the left-hand side, placed at the top of the
// arrays (its starts and length returned).  factorCount: the factors read.
struct FactorsRead {
    std::int32_t factorCount = 0;
    std::int32_t idisp1 = 0;            // MA28
    std::int32_t copyLength = 0;        // MA28 with the copy
    std::int32_t lhscst = 0, lhsrst = 0;
};
[[nodiscard]] bool readFirstPassFactors(int unit, bool use48, std::int32_t n, bool scaled, bool copy, FactorsRead& r,
                                        const services::RoutineTrace& trace, services::ErrMsg& err);

}  // namespace linear::pwk
