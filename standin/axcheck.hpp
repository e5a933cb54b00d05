// Walks a written Auxiliary pair with the library's own readers and proves
// that every statement consumes exactly its records: the programs find
// each phase by searching for its tag, so a statement that reads one
// record too many or too few would otherwise go unnoticed until a program
// reads the wrong data.
#pragma once

#include <string>

#include "services/core/errmsg.hpp"

namespace standin {

struct AxcheckOptions {
    std::string program, manifest, dir;
};

// Loads the manifest, reads the pair <dir>/<program>.axs/.axt back through
// the start-up readers with every count compared, then walks the
// Statement file statement by statement through the library's own readers
// on a pass where none of them carries anything out (set and subset
// statements by pqst, pqniss and pqiss, data statements by pqscrs, range
// restrictions by pqpcuv, token groups by skarb; "sf" records through the
// shared statement-record layouts; the "BUDX" actions by pqudex's walk with
// one calculation, which opens no file and changes no table), checking
// after each that the file stands at the end the record map
// <program>.axs.map gives it, and at each phase end that the next record,
// read raw, is the next tag.  Last, the statements walked per phase,
// driver and kind are those the manifest asks for, in order.  A failure
// names the phase, the driver, the statement's ordinal and its number.
void axcheck(const AxcheckOptions& opt, services::ErrMsg& err);

}  // namespace standin
