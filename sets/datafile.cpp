#include "sets/datafile.hpp"

#include "command/blocks/pqun1.hpp"
#include "command/runfiles.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace sets {

using services::ErrMsg;

int readUnit() { return command::pqun1()(6); }

void attachReadFile(std::int32_t fileNo, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ATTACHREADFILE"};
    auto& t = tables::hsinc5();
    if (t.lfnord == fileNo) return;
    command::pqcfn(fileNo, t.rdfsno, err);
    if (kTrace.failed(err)) return;
    const int unit = readUnit();
    if (services::unitFile(unit) != nullptr) {
        services::clseq(unit, "keep", err);
        if (kTrace.failed(err)) return;
    }
    t.lfnord = 0;
    int opened = 0;
    services::opflpn(unit, services::trimmed(t.afn(fileNo, t.rdfsno)), "old", "header", opened, err);
    if (kTrace.failed(err)) return;
    if (opened == 0) return kTrace.fail("E-Unable to open file", err);
    t.afs(fileNo, t.rdfsno) = 'r';
    t.lfnord = fileNo;
}

}  // namespace sets
