// Transfer statements to the updated file through whole runs of a shipped
// example: its base with arrays appended that the model neither reads nor
// writes, transferred by name, as unread, and by a name the base lacks with
// the if-exists qualifier, under every method and with subintervals and
// servants.  The run's updated file must hold each transferred array as
// the base has it, beside the run's own arrays as the same run without the
// statements writes them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "standin/toysim/tests/support/toyprocess.hpp"

namespace toysim::testing {

struct TransferSweep {
    ToyProgram program;
    std::string base;        // the example's base, logical file BASEDATA, updated as "basedata-upd.har"
    std::string labelled;    // a labelled real array of the base, copied as one more unread array
    std::string written;     // a header the model reads from the base and so writes to its updated file
    std::string notUpdated;  // a logical file of the example whose data no update changes ("" none)
};

// A copy of the program in `directory`, beside a copy of its Auxiliary
// files whose head allows the extra statements of a Command file (the
// toys are compiled without them).
ToyProgram withExtraStatements(const ToyProgram& toy, const std::string& directory);

// Writes `to`: the Header Array file `from` with arrays appended under
// headers it lacks, one of each kind a base holds (the labelled real
// array `labelled` of `from` under another header, a full and a sparse
// real array without labels, a character array, an integer matrix).
// Returns their headers.
std::vector<std::string> writeBaseWithUnreadArrays(const std::string& from, const std::string& to,
                                                   const std::string& labelled);

// The ways of running the example the transfers are shown under: its
// Command file's lines replaced or added ("johansen", "euler246",
// "gragg246", and the example's method with "subintervals = 2 ;", with
// "servants = 2 ;" and under automatic accuracy with subinterval 1 redone
// ("redo": the test option word "-aaflsi=1" rejects its first try), with
// the option words `words` and a line every run of the method says.
struct TransferMethod {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> words = {};
    std::string says = {};
};
const std::vector<TransferMethod>& transferMethods();
// A method as a test parameter prints as its name.
inline void PrintTo(const TransferMethod& m, std::ostream* os) { *os << m.name; }

// The runs under one method, in folders of their own under `directory`,
// checked with the test's expectations: without transfers, with each
// appended array transferred by name (and an absent one with the if-exists
// qualifier), and with the unread arrays transferred.
void expectTransfersToTheUpdatedFile(const TransferSweep& sweep, const TransferMethod& method,
                                     const std::string& directory);

// The transfers to the updated file that are not made: without final
// updates (the run goes on and says nothing of them), of a header the
// model writes there, and to the updated version of a file no update
// changes (both refused as the extra statements are checked).
void expectTransfersNotMade(const TransferSweep& sweep, const std::string& directory);

// An unread transfer beside a transfer of one of its arrays by name, to the
// updated file and to a new file, under no "duplicate headers" statement,
// "keep" and "warn": the run ends well and the array is in the file once.
// And a source that holds a header twice, all of whose unread arrays go to
// the updated file or to a new file: by default the run stops and the file
// is deleted, with "keep" it stops and keeps the file under a failed run's
// name, with "warn" it ends well with the warning; each as its lines say.
void expectEachHeaderOnceOrAsThePolicySays(const TransferSweep& sweep, const std::string& directory);

}  // namespace toysim::testing
