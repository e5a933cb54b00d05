// The smallest model program: it starts a run, finds its Auxiliary files
// beside its binary, checks that they belong together and to the program,
// loads the model tables from them, prints the counts and stops.  The
// stand-in tests run it (and copies of it beside other pairs) as a process,
// so that the build step that puts the files there is tried as a user's run
// would try it.
#include <string>
#include <vector>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/auxopen.hpp"
#include "auxfiles/install.hpp"
#include "auxfiles/modeltables.hpp"
#include "blocks/pqun1.hpp"
#include "command/install.hpp"
#include "harray/install.hpp"
#include "manref/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/stop.hpp"
#include "tables/startup.hpp"

using namespace services;

namespace {

// The texts the model compiler would have written into the program; they
// equal those of the toy program's manifest.
constexpr std::string_view kIdentity = "<toyprog 20-MAY-2014>";
constexpr std::string_view kCreation = "at 10:00:02 on 20-MAY-2014";
constexpr RoutineTrace kTrace{"TOYPROG"};

void run(ErrMsg& err)
{
    std::string statementName = padded("toyprog", 512);
    std::string tableName = statementName;
    auxfiles::pqoaxf("pq", statementName, tableName, err);
    if (kTrace.failed(err)) return;
    const int statementUnit = blocks::pqun1()(blocks::un1::kAuxStatement);
    const int tableUnit = blocks::pqun1()(blocks::un1::kAuxTable);
    auxfiles::AuxStatementHead head;
    bool approx = false;
    auxfiles::pqraxs(statementUnit, auxfiles::kAuxStatementVersion, head, approx, err);
    if (kTrace.failed(err)) return;
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, pqdebg(), err);
    if (kTrace.failed(err)) return;
    auxfiles::pqiafs();
    std::string tableCreation = blanks(40);
    auxfiles::pqcaxd("pq", head.creation, tableCreation, tableUnit, padded(kCreation, 40), err);
    if (kTrace.failed(err)) return;
    auxfiles::pqcgrn(tableUnit, err);
    if (kTrace.failed(err)) return;
    std::string creation = blanks(40);
    std::int32_t nucs = 0;
    auxfiles::pqrxt1(tableUnit, "pq", head, creation, nucs, err);
    if (kTrace.failed(err)) return;
    auxfiles::pqrxt2(tableUnit, "pq", head, err);
    if (kTrace.failed(err)) return;
    const std::string counts = "statements " + std::to_string(head.numig) + ", coefficients " +
                               std::to_string(head.numcs) + ", sets " + std::to_string(head.numst) + ", files " +
                               std::to_string(head.numfl) + ", reads " + std::to_string(head.numrd);
    if (!kTrace.print1(R"(\n Model tables loaded: %t.)", counts, 0, err)) return;
}

}  // namespace

int main(int argc, char** argv)
{
    setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    command::install();
    harray::install();
    manref::install();
    auxfiles::install();
    ErrMsg err;
    zvstrt(kIdentity, "TESTNOTE ", 1, 0, "PQPROG", 41000, err);
    if (!err.isError()) run(err);
    zvstop(err);
}
