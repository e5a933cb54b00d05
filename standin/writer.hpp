// Writes the head of the Auxiliary Statement file and the model tables of
// the Auxiliary Table file of a manifest, from its derived tables.  The
// statement records of the reads-and-formulas phase are not written yet.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"

namespace standin {

// A damaged pair for the negative tests of the readers: "version61",
// "version63", "nobenf" (the tag left out), "creation-axt" (another
// creation text in DTXT only), "creation-axs" (in the Statement file head
// only), "90cd-n" (older code form), "cnin" (the first argument count one
// too many).  Blank: the true pair.
bool knownVariant(std::string_view variant);

// The counts of records 2 to 10 of the head, as the derived tables imply.
struct HeadCounts {
    std::array<std::int32_t, 4> benf{};
    std::array<std::int32_t, 3> statements{};
    std::int32_t numin = 0, numfm = 0;
    std::array<std::int32_t, 2> occurrences{};
    std::array<std::int32_t, 15> counts{};
};
HeadCounts headCounts(const Manifest& m, const Derived& d);

// Head records 1 to 12 with their tags, on a sequential binary unit.
void writeStatementHead(int unit, const Manifest& m, const Derived& d, std::string_view variant,
                        services::ErrMsg& err);

// The identity headers and model tables, on a Header Array unit, in the
// order the readers find them.
void writeTableFile(int unit, const Manifest& m, const Derived& d, std::string_view variant, services::ErrMsg& err);

}  // namespace standin
