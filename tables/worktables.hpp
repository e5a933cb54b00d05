// Small shared modules: the three work arrays that one operation allocates,
// uses and frees again (zvrwk, zviwk, zvcwk), the list of names tested for
// duplicates (zvdup1; its hash table is services::dupNameHash), and the
// lines of the two accuracy summaries (zvaccsum).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace tables {

using services::ErrMsg;
using services::FArray;

inline constexpr int kWorkLineLength = 1024;
inline constexpr int kSummaryLineLength = 132;

struct Zvrwk {
    std::int32_t drwork = 0;        // DRWORK
    FArray<float> rwork;            // RWORK
};
struct Zviwk {
    std::int32_t diwork = 0;        // DIWORK
    FArray<std::int32_t> iwork;     // IWORK
};
struct Zvcwk {
    std::int32_t dcwork = 0;        // DCWORK
    FArray<std::string> cwork;      // CWORK, 1024
};

// Module zvdup1: the names of a duplicate test (12 characters).
struct Zvdup1 {
    std::int32_t dimDupTestStrings = 0;      // DIMDUPTESTSTRINGS
    FArray<std::string> dupTestStrings;      // DUPTESTSTRINGS
};

// Module zvaccsum: the lines of the variables' and the updated data's
// accuracy summaries, the number in use and the kind ("1" or "o", blank
// when none).
struct Zvaccsum {
    FArray<std::string> varAccSumStrings;    // VARACCSUMSTRINGS, 132
    std::int32_t numVarSumStrings = 0;       // NUMVARSUMSTRINGS
    char varAccSumType = ' ';                // VARACCSUMTYPE
    FArray<std::string> dataAccSumStrings;   // DATAACCSUMSTRINGS, 132
    std::int32_t numDataSumStrings = 0;      // NUMDATASUMSTRINGS
    char dataAccSumType = ' ';               // DATAACCSUMTYPE
};

Zvrwk& zvrwk();
Zviwk& zviwk();
Zvcwk& zvcwk();
Zvdup1& zvdup1();
Zvaccsum& zvaccsum();

// Allocate a work array with n elements (an array still allocated is the
// allocation failure, 5014), and free it (one not allocated is the
// deallocation failure with code 1).
void zvarw(std::int32_t n, ErrMsg& err);
void zvdrw(ErrMsg& err);
void zvaiw(std::int32_t n, ErrMsg& err);
void zvdiw(ErrMsg& err);
void zvacw(std::int32_t n, ErrMsg& err);
void zvdcw(ErrMsg& err);

// "p" allocates the list with n names; "d" resizes it keeping the names
// that fit.  Any other letter: "E-Unexpected ACTION".
void alldup1(std::string_view action, std::int32_t n, ErrMsg& err);
// Frees the list when allocated.
void dalldup1(ErrMsg& err);
// Frees the hash table, then the list.
void zvedp1(ErrMsg& err);

// Type "v" (the variables' lines) or "d" (the data lines): n blank lines,
// none in use, kind blank.  Other types: "E-Unexpected SumType".
void pqacsall(std::string_view type, std::int32_t n, ErrMsg& err);

}  // namespace tables
