// The whole of one axwrite run: load, check against the compiled program
// identities, derive, and write every output under a temporary name that is
// renamed only when all outputs are complete.
#pragma once

#include <string>

#include "auxfiles/auxhead.hpp"
#include "services/core/errmsg.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"

namespace standin {

struct AxwriteOptions {
    std::string program, manifest, out, variant;
    bool statementsOnly = false;   // the statement part alone (statementPart)
};

// A simulating model's statement part as its data program's manifest:
// the simulation tables dropped, the simulating switches (2 to 5, 10 to 12,
// 14) off and count 4 cleared, no coefficient updated, and each read-back
// of formula-initial data (I6) the write of its coefficient to the output
// file it was before the updates came ("W<csno>", "<NAME>, written by
// <program>"), count 3 counting them.  The tests that run the reads and
// formulas as a data program take this pair; a model without equations is
// left as it is.
void statementPart(Manifest& m);

// What a run of the tool needs before axwrite: the installed services, the
// run control and the unit table; the readers' progress lines go nowhere.
void startToolRun(services::ErrMsg& err);

// The manifest's program texts equal the compiled identity of its program.
void checkIdentity(const Manifest& m, services::ErrMsg& err);

// The report text: counts per kind and driver, each invention with its rule.
std::string manifestReport(const Manifest& m, const Derived& d);

// Writes <program>.axs, <program>.axt, <program>.axs.map and the report
// <model>.manifest-report.txt in the output folder; with a variant, the
// damaged pair <program>-<variant>.axs/.axt and its map (no report).
void axwrite(const AxwriteOptions& opt, services::ErrMsg& err);

// L1: every record of the Statement file where the map says, of the length
// it says, token records counting down, no record but a tag beginning
// with a tag and no record after the last.
void rereadStatementFile(const std::string& path, const RecordMap& map, services::ErrMsg& err);

// The pair read back by the start-up readers with every count equal; the
// second form hands back the Statement file's head as read.
void rereadTableFile(const std::string& axs, const std::string& axt, const Manifest& m, const Derived& d,
                     services::ErrMsg& err);
void rereadTableFile(const std::string& axs, const std::string& axt, const Manifest& m, const Derived& d,
                     auxfiles::AuxStatementHead& head, services::ErrMsg& err);

}  // namespace standin
