#include "command/pqondf.hpp"

namespace command {

void pqondf(MethodAndFiles& run, ErrMsg& err)
{
    RunFileArgs& files = run.files;
    pqonru(files, err);
    if (err.isError()) return;
    pqondfMethods(files.equations, files.simulating, run.overrides, run.method, run.accuracy,
                  run.dataWorkRecordLength, err);
    if (err.isError()) return;
    // The files depend on the method: extrapolation adds its accuracy file,
    // Newton corrections their work files.
    files.extrapolating = run.method.extrapolating;
    files.newtonMethod = run.method.newton;
    pqonrf(files, err);
    if (err.isError()) return;
    finishMethodAfterFiles(run.method);
}

}  // namespace command
