// Saving a valid closure on request: a new Environment file, the start of a
// new LU file (the same closure headers, the solver adds its decomposition
// and closes it), or both.
#pragma once

#include <string_view>

#include "closure/environment.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

struct SaveRequest {
    bool luInUse = false;             // an old LU file's decomposition is in use (pqlg1 flag 16)
    bool canSimulate = true;          // PGDSIM
    bool transposeLu = false;         // the run LU-decomposes the transpose
    int unit = 0;                     // the save channel, reserved by the caller
    std::string_view creationText;    // 70
    StoredClosure closure;
    std::string_view closureFile;     // the file the closure was read from
    bool modifyEnvironment = false;   // it was an Environment file modified by the statements
};

// Saves as the Command file or the terminal asks, in the run's Environment
// write type.  An Environment file is
// written, reported and closed; an LU file is left open on the save channel
// (pqun1 word 24) with pqlg1 flag 17 set.  A file opened here and not
// completed is deleted.  Names of the run's inputs are refused by the open.
void xqesv(const SaveRequest& request, ErrMsg& err);

}  // namespace closure
