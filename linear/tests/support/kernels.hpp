// Drivers of the sparse LU kernels for tests and benchmarks: they lay a
// column-form matrix out in the arrays a kernel takes, call it (enlarging
// the arrays and resuming when it asks for room) and return what it gave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linear/analyse.hpp"
#include "linear/controls.hpp"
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

}  // namespace linear::testing
