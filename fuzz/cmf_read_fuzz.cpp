// Fuzz target: a Command file read as a simulating program reads it at
// start-up.  The input is the file.  After both passes of the reader, the
// statement readers run in start-up order: debug options, general options,
// the scans for extra, closure, shock and subtotal statements, the sizes of
// the nonzero arrays, and the accuracy and method statements; before them
// the Solution file's name as the lock takes it.  The readers
// that open the run's files are left out: they would create files named by
// the input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command/accuracy.hpp"
#include "command/cmfreader.hpp"
#include "command/debugopts.hpp"
#include "command/genopts.hpp"
#include "command/methods.hpp"
#include "command/nzsizes.hpp"
#include "command/runfiles.hpp"
#include "command/scans.hpp"
#include "fuzz/fuzz_run.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

using services::ErrMsg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zvfuzz::FuzzRun run;
    zvfuzz::FuzzRun::guarded([&] {
        const std::string path = zvfuzz::FuzzRun::writeInput(data, size, "run.cmf");
        const int unit = zvfuzz::openTextUnit(path, services::FileAction::Read);
        if (unit == 0) return;
        services::pqdebg()(130) = size > 0 && (data[0] & 1) != 0 ? 1 : 0;
        ErrMsg err;
        command::readCommandFile(unit, err);
        if (err.isError()) return;
        services::zvscmf(1);
        services::assign(services::zvbas1().cmdfil, path);
        // The names the run learns before its locks (no lock is taken here),
        // each with the lock file that keeps it apart.
        (void)command::commandFileSolutionName();
        for (const services::RunName& name : command::commandFileRunNames()) (void)services::runLockFile(name);

        std::vector<std::int32_t> debg(400, 0);
        command::cmdbop(400, debg, err);
        if (err.isError()) return;

        // The general options may start a log by a name from the input: only
        // names that stay inside the private directory are let through.
        if (size == 0 || std::memchr(data, '/', size) == nullptr) {
            command::GeneralOptions options;
            command::pqopcf(options, "FUZZ identity", err);
            if (err.isError()) return;
        }

        command::ExtraStatementCounts counts;
        command::pqcexs(1, counts, services::pqdebg(), err);
        if (err.isError()) return;
        int closure = 0, shock = 0, dataShock = 0;
        command::pqclos(closure, shock, dataShock, err);
        if (err.isError()) return;
        std::int32_t nsubto = 0;
        command::pqcsbt(1, 1, nsubto, services::pqdebg(), err);
        if (err.isError()) return;
        std::int32_t mmnz = 0, mmnz1 = 0, mmnz2 = 0;
        command::pqsnz("pq", 1, mmnz, mmnz1, mmnz2, err);
        if (err.isError()) return;

        services::zvsrec(0);
        command::RunOverrides overrides;
        command::MethodSettings method;
        command::AccuracySettings accuracy;
        std::int32_t recl = 0;
        command::pqondfMethods(1, 1, overrides, method, accuracy, recl, err);
    });
    return 0;
}
