// Keeps the floating-point exception flags as the caller had them: the
// arithmetic checks read those flags after every statement, and a flag
// raised by reading, printing or summing for a report would be blamed on
// the model's own computation.
#pragma once

#include <cfenv>

namespace services {

// Saves the flags when made and puts them back when it goes out of scope.
class FpFlagsKept {
public:
    FpFlagsKept() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
    ~FpFlagsKept() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
    FpFlagsKept(const FpFlagsKept&) = delete;
    FpFlagsKept& operator=(const FpFlagsKept&) = delete;

private:
    std::fexcept_t saved_{};
};

}  // namespace services
