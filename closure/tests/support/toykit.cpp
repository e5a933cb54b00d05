#include "closure/tests/support/toykit.hpp"

#include <cstddef>
#include <fstream>
#include <sstream>
#include <vector>

#include "auxfiles/modeltables.hpp"
#include "blocks/fstpas.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "harray/recordgroups.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/recfile.hpp"
#include "services/core/context.hpp"
#include "services/units.hpp"
#include "sets/elementfile.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"
#include "tables/startup.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"

namespace closure::testing {

using services::ErrMsg;

std::string toyKitDir() { return ZV_TOYCLOSURE_DIR; }

namespace {

// One statement of the record map: its kind and how many records it has.
struct MappedStatement {
    std::string kind;
    int records = 0;
};

std::vector<MappedStatement> statementsAfterBcbc(const std::string& mapPath)
{
    std::vector<MappedStatement> out;
    std::ifstream map(mapPath);
    std::string previous;
    for (std::string line; std::getline(map, line);) {
        std::vector<std::string> f;
        std::stringstream in(line);
        for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
        if (f.size() < 8 || f[2] != "BCBC" || f[5] == "tag") continue;
        const std::string key = f[3] + "/" + f[4];
        if (key != previous) out.push_back({f[5], 0});
        previous = key;
        ++out.back().records;
    }
    return out;
}

[[nodiscard]] bool stepBack(int unit, int records)
{
    services::IoStatus st;
    for (int k = 0; k < records; ++k)
        if (!services::unitFile(unit)->backspace(st)) return false;
    return true;
}

// A subset statement through the reader of its kind: between intertemporal
// sets the offset, else the mapping (its room reserved first).
void subsetStatement(int unit, ErrMsg& err)
{
    tables::TypeRecord type;
    std::vector<std::byte> body;
    tables::IntertemporalSubsetRecord head;   // ssno and small set lead both layouts
    if (!tables::readStatementRecord(unit, type, tables::RecordReadReport::Plain, err) ||
        !tables::readStatementBody(unit, body, tables::RecordReadReport::Plain, err) ||
        !tables::decodeRecord(body, head) || !stepBack(unit, 2)) {
        if (!err.isError()) err.set("E-Subset statement unreadable");
        return;
    }
    if (tables::hsinc5().sttp(head.smallSet) == 'i') sets::pqiss("pq", unit, head.ssno, err);
    else {
        // The mapping's room, made in the preliminary pass as the program's
        // drivers make it before the statement fills it.
        sets::reserveSubsetRoom(head.ssno, head.smallSet, err);
        if (!err.isError()) sets::pqniss("pq", unit, head.ssno, err);
    }
}

void runSetStatements(int unit, const std::string& mapPath, ErrMsg& err)
{
    std::string label(4, ' ');
    harray::posfil(unit, "BCBC", label, err);
    if (err.isError()) return;
    for (const MappedStatement& s : statementsAfterBcbc(mapPath)) {
        if (s.kind == "st") {
            std::int32_t setno = 0;
            sets::pqst("pq", unit, setno, err);
        } else if (s.kind == "ss") {
            subsetStatement(unit, err);
        } else {
            std::vector<std::byte> body;
            for (int k = 0; k < s.records && !err.isError(); ++k)
                if (!tables::readStatementBody(unit, body, tables::RecordReadReport::Plain, err) && !err.isError())
                    err.set("E-Statement record unreadable");
        }
        if (err.isError()) return;
    }
}

}  // namespace

void loadToyPair(const std::string& dir, const std::string& program, auxfiles::AuxStatementHead& head, ErrMsg& err)
{
    const std::string base = dir + "/" + program;
    const int s = harray::testing::openUnit(base + ".axs", false, false);
    const int t = harray::testing::openUnit(base + ".axt", false);
    // The preliminary pass of a program whose set sizes are found at run
    // time, as the main program sets it up.
    blocks::pqprei().hasPreliminaryPass = 1;
    blocks::pqprei().inPreliminaryPass = 1;
    blocks::pqtpei().makeRoom = 1;
    blocks::pqtpei().noFixedMaximum = 1;
    blocks::pqtpsi().advanceByActualSize = 1;
    blocks::fstpas().firstPass = 0;
    bool approx = false;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    if (!err.isError()) tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    if (!err.isError()) auxfiles::storeHeadCounts(head);
    std::string creation(40, ' ');
    std::int32_t nucs = 0;
    if (!err.isError()) auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    if (!err.isError() && head.switchOn(2)) auxfiles::pqrxt2(t, "pq", head, err);
    if (!err.isError()) tables::pqaiinsvsk("p", 1, 1, err);
    int elementsUnit = 0;
    if (!err.isError()) sets::pqrfe(t, elementsUnit, err);
    if (!err.isError()) tables::pqtem(elementsUnit, err);
    if (!err.isError()) tables::pqmels(err);   // names of all but size-only sets known
    // The preliminary pass starts with a subset-mapping store of one entry,
    // grown as subsets take their room.
    if (!err.isError()) tables::allssm("p", 1, err);
    if (!err.isError()) runSetStatements(s, base + ".axs.map", err);
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace closure::testing
