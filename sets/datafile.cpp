#include "sets/datafile.hpp"

#include "blocks/pqun1.hpp"
#include "harray/statementfiles.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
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
    // A logical file that was never given an actual name is the user's to
    // mend (a file statement without one, and none in the Command file):
    // said with its logical name, not as a fault of the program.
    if (fileNo >= 1 && fileNo <= t.mmnfl && t.afnTable.allocated() && version >= 1 &&
        version <= tables::kFileVersions && services::isBlank(t.afn(fileNo, version))) {
        const std::string name = services::trimmed(t.fllnam(fileNo));
        ErrMsg print;
        services::zvto2(R"(\n  No actual file name has been given for logical file '%t',)",
                        R"(\n  which a set or subset statement reads.)", name, "", 0, 0, print);
        return err.set("E-No actual name for logical file " + name);
    }
    harray::pqcfn(fileNo, version, err);
    if (err.isError()) return;
    harray::pqcofl(t.afn(fileNo, version), readUnit(), t.lfnord, t.rdfsno, ' ', 'r', 'h', fileNo, version, 0, err);
}

}  // namespace sets
