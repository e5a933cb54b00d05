// Drivers of the sparse LU kernels for tests and benchmarks: they lay a
// column-form matrix out in the arrays a kernel takes, call it (enlarging
// the arrays and resuming when it asks for room) and return what it gave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linear/analyse.hpp"
#include "linear/controls.hpp"
#include "linear/factorise.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/errmsg.hpp"

namespace linear::testing {

struct AnalyseOptions {
    Ma50Cntl cntl;
    Ma50Icntl icntl;
    std::int64_t la = 0;          // 0: 3*NE + 10*(M+N)
    std::int64_t growBy = -1;     // on INFO(1) = 11: -1 exactly the need, else need + growBy
    std::string compress = "no ";
    bool plain = false;
    std::vector<std::int32_t> ip;       // ICNTL(7) = 2: row ranking
    std::vector<std::int32_t> ifirst;   // ICNTL(7) = 2: column order
    std::int32_t compressFlag = 0;      // COMPRESS on the resumed calls
    int maxResumes = 1000;
    bool enlarge = true;                // false: call again with LA unchanged

    AnalyseOptions();
};

struct AnalyseResult {
    std::vector<std::int32_t> ip, iq;
    std::int32_t np = -1;
    Ma50Info info;
    float rinfo = 0;
    int resumes = 0;
    std::int64_t finalLa = 0;
    services::ErrMsg err;
};

AnalyseResult analyse(const Columns& c, const AnalyseOptions& options);

struct FactoriseOptions {
    Ma50Cntl cntl;
    Ma50Icntl icntl;
    std::int64_t lfact = 0;     // 0: room enough for any fill of the case
    std::int64_t growBy = -1;   // on INFO(1) = 11: -1 exactly the need, else need + growBy
    bool enlarge = true;
    bool plain = false;
    int maxResumes = 10000;

    FactoriseOptions();
};

// Factors of one block with everything the solve needs.
struct Factors {
    std::int32_t m = 0, n = 0, np = 0;
    std::vector<float> fact, w;
    std::vector<std::int32_t> irnf, iptrl, iptru, ip, iq, iw;
    Ma50Info info;
    float rinfo = 0;
    int resumes = 0;
    std::int64_t lfact = 0;
    Ma50bHold hold;
    services::ErrMsg err;
};

// JOB 1 along the pivot order of an analysis (ip: recommended positions).
Factors factorise(const Columns& c, const std::vector<std::int32_t>& ip,
                  const std::vector<std::int32_t>& iq, std::int32_t np, const FactoriseOptions& o);
// JOB 2 or 3 on factors held, with the values of c.
void refactorise(Factors& f, const Columns& c, std::int32_t job, const FactoriseOptions& o);
// x with A x = b (trans false) or A^T x = b; max(M, N) entries.
std::vector<float> solve(const Factors& f, const std::vector<float>& b, bool trans, std::int32_t method = 32);
// Rebuilds every column of A from the factors (the L and U parts, and the
// full part from its dense factors) and returns the largest difference to
// the given entries relative to the largest entry; -1 when the full part is
// rank deficient (its factors do not determine it).
double expandError(const Factors& f, const Columns& c);
// Analyse then factorise with the default controls.
Factors analyseAndFactorise(const Columns& c, const AnalyseOptions& a, const FactoriseOptions& o);

}  // namespace linear::testing
