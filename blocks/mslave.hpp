// Module mslave: master and servant processes.  A master hands multi-step
// calculations 2 and 3 (or 1 and 2) to servants, copies of the program,
// one per slot k = 1..3 (the slot is the number of the calculation the
// servant does), each in a directory of its own; they share nothing but
// the files of that directory.  A servant holds the same names for itself
// (the "thisslave" names).  `command/` sets the roles (options, servants
// statement); the multi-step control forms the names and runs the
// protocol.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

// The names of one slot's exchange files (full names, inside its
// directory), or a servant's own.
struct ServantFileNames {
    std::string workdir = services::blanks(512);
    std::string cmffile = services::blanks(512);        // "servant-cmf.cmf"
    std::string xsfile = services::blanks(512);         // "servant-xs" (no suffix)
    std::string xtfile = services::blanks(512);         // "servant-xt" (no suffix)
    std::string setinfofile = services::blanks(512);    // "servant-set.ms0"
    std::string slcinfofile = services::blanks(512);    // "servant-slc.ms0"
    std::string jobinfofile = services::blanks(512);    // "servant-job.ms0"
    std::string logfile = services::blanks(512);        // "servant-log.ms0"
    std::string outputfile = services::blanks(512);     // "servant-output"
    std::string stopfile = services::blanks(512);       // "servant-stop"
    std::string masterstopfile = services::blanks(512); // "master-stop"
    std::string finishedfile = services::blanks(512);   // "servant-finished.ms0"
    std::string runningfile = services::blanks(512);    // "servant-running.ms0"
    std::string swkfile = services::blanks(512);        // copies of the master's work files
    std::string pwkfile = services::blanks(512);
    std::string sbtfile = services::blanks(512);
    std::string bcvfile = services::blanks(512);
    std::string iwkfile = services::blanks(512);
    std::string ensfile = services::blanks(512);
    std::string pnsfile = services::blanks(512);
};

struct Mslave {
    // ---- roles ----
    std::int32_t ismaster = 0;
    std::int32_t isslave = 0;
    std::int32_t numberslaves = 0;
    std::int32_t maxnumberslaves = 0;
    std::array<std::int32_t, 3> dokmstslbyslave{};     // planned for the run
    std::array<std::int32_t, 3> doingkmstslbyslave{};  // started, not yet seen to end
    std::array<std::int32_t, 3> slavekmstsl{};         // k where planned, else 0
    // The master may ask the job service whether a servant has ended.
    std::int32_t masteruseszvisjobdone = 1;

    // ---- master: one entry per slot ----
    std::array<ServantFileNames, 3> slave{};
    // What the launch returned: the job's process id (thread handle 0).
    std::array<std::int64_t, 3> slaveprocesshandle{};
    std::array<std::int64_t, 3> slavethreadhandle{};

    // Work-file short names (no directory), the same in every slot.
    std::string slaveswkshortname = services::blanks(512);
    std::string slavepwkshortname = services::blanks(512);
    std::string slavesbtshortname = services::blanks(512);
    std::string slavebcvshortname = services::blanks(512);
    std::string slaveiwkshortname = services::blanks(512);
    std::string slaveensshortname = services::blanks(512);
    std::string slavepnsshortname = services::blanks(512);
    std::string slavepqmnzworkshortname = services::blanks(512);

    // ---- servant: itself ----
    std::int32_t thisslavekmstsl = 0;
    std::int32_t thisslaveksint = 0;
    std::int32_t thisslaveksinta = 0;
    std::string thisslaveworkdir = services::blanks(512);
    std::string thisslavelogfile = services::blanks(512);
    std::string thisslaveoutputfile = services::blanks(512);
    std::string thisslaveslcinfofile = services::blanks(512);
    std::string thisslavesetinfofile = services::blanks(512);
    std::string thisslavejobinfofile = services::blanks(512);
    std::string thisslavecmffile = services::blanks(512);
    std::string thisslavestopfile = services::blanks(512);
    std::string thisslavemasterstopfile = services::blanks(512);
    std::string thisslavefinishedfile = services::blanks(512);
    std::string thisslaverunningfile = services::blanks(512);
    std::string thisslaveswkfile = services::blanks(512);
    std::string thisslavepwkfile = services::blanks(512);
    std::string thisslaveiwkfile = services::blanks(512);
    std::string thisslavepnsfile = services::blanks(512);
    std::string thisslaveensfile = services::blanks(512);
    std::string thisslavesbtfile = services::blanks(512);
    std::string thisslavepqmnzworkfile = services::blanks(512);
    // This servant's copies of the Auxiliary Statement and Table files
    // ("servant-xs", "servant-xt" in its directory), without suffix.
    std::string thisslavexsfile = services::blanks(512);
    std::string thisslavextfile = services::blanks(512);
    // In a servant: the master's Command file (record "MCMF").
    std::string mastercmffile = services::blanks(512);
};

inline Mslave& mslave() { return sharedBlock<Mslave>(); }

}  // namespace blocks
