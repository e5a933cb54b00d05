// The whole of one axwrite run: load, check against the compiled program
// identities, derive, and write every output under a temporary name that is
// renamed only when all outputs are complete.
#pragma once

#include <string>

#include "services/core/errmsg.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"

namespace standin {

struct AxwriteOptions {
    std::string program, manifest, out, variant;
};

// The manifest's program texts equal the compiled identity of its program.
void checkIdentity(const Manifest& m, services::ErrMsg& err);

// The report text: counts per kind and driver, each invention with its rule.
std::string manifestReport(const Manifest& m, const Derived& d);

void axwrite(const AxwriteOptions& opt, services::ErrMsg& err);

}  // namespace standin
