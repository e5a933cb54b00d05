// The left-hand side a run factorises at its first step, as a Matrix
// Market file for the sparse LU benchmark (LINEAR_MATRIX_DIR):
//
//   auxfiles_eqlhs <Equations file> <Environment or LU file> <out.mtx>
//
// The Equations file comes from a one-step Johansen run ("equations file =
// <name> ;"), the closure from the same run ("save environment file <name>
// ;").  Prints the rows, columns and entries of the matrix written, the
// figures the run's log gives as "Total number of endogenous variables" and
// "Total number of nonzero entries".  Exit code 1 when a file cannot be read
// or the matrix cannot be formed, 2 on wrong arguments.
#include <cstdio>
#include <string>

#include "auxfiles/tests/support/lhsmatrix.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: auxfiles_eqlhs <Equations file> <Environment or LU file> <out.mtx>\n");
        return 2;
    }
    services::resetRunContext();
    services::ErrMsg err;
    services::zvinitRunControl("eqlhs", 1, err);
    services::zvseha("off", err);
    if (err.isError()) {
        std::fprintf(stderr, "auxfiles_eqlhs: cannot start: %s\n", std::string(err.text()).c_str());
        return 1;
    }
    auxfiles::testing::LhsMatrix lhs;
    std::string why;
    if (!auxfiles::testing::equationsLhs(argv[1], argv[2], lhs, why) ||
        !auxfiles::testing::writeMatrixMarket(argv[3], lhs, why)) {
        std::fprintf(stderr, "auxfiles_eqlhs: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s: rows %d columns %d entries %zu\n", argv[3], lhs.rows, lhs.columns, lhs.value.size());
    return 0;
}
