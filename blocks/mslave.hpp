// Module mslave: master and servant processes.  A servant knows its
// multi-step calculation (2 or 3), its own log and work-file names and the
// master's Command file; a master knows how many servants it runs and which
// calculations they carried out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Mslave {
    std::int32_t isslave = 0;
    std::int32_t thisslavekmstsl = 0;
    std::string thisslavelogfile = services::blanks(512);
    std::string thisslaveoutputfile = services::blanks(512);
    std::string thisslaveslcinfofile = services::blanks(512);
    std::string thisslavepwkfile = services::blanks(512);
    std::string thisslaveiwkfile = services::blanks(512);
    std::string thisslavepnsfile = services::blanks(512);
    std::string thisslaveensfile = services::blanks(512);
    std::string thisslavesbtfile = services::blanks(512);
    std::string mastercmffile = services::blanks(512);
    // This servant's copies of the Auxiliary Statement and Table files
    // ("servant-xs", "servant-xt" in its directory), without suffix.
    std::string thisslavexsfile = services::blanks(512);   // THISSLAVEXSFILE
    std::string thisslavextfile = services::blanks(512);   // THISSLAVEXTFILE
    std::int32_t ismaster = 0;
    std::int32_t numberslaves = 0;
    std::int32_t maxnumberslaves = 0;
    std::array<std::int32_t, 3> dokmstslbyslave{};
};

inline Mslave& mslave() { return sharedBlock<Mslave>(); }

}  // namespace blocks
