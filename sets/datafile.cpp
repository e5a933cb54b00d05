#include "sets/datafile.hpp"

#include "blocks/pqun1.hpp"
#include "harray/statementfiles.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"

namespace sets {

using services::ErrMsg;

int readUnit() { return blocks::pqun1()(6); }

void attachReadFile(std::int32_t fileNo, ErrMsg& err)
{
    // Set and subset statements both come here: each adds its own trace
    // line on a failure.
    auto& t = tables::hsinc5();
    if (t.lfnord == fileNo) return;
    const std::int32_t version = t.rdfsno;
    harray::pqcfn(fileNo, version, err);
    if (err.isError()) return;
    harray::pqcofl(t.afn(fileNo, version), readUnit(), t.lfnord, t.rdfsno, ' ', 'r', 'h', fileNo, version, 0, err);
}

}  // namespace sets
