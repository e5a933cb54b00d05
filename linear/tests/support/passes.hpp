// A pass harness for the one-pass solve: a run with the simulation arrays,
// the nonzero arrays, the pivot work file and the E2K file set up for a
// small system, so that tests (and the main-program tests) can place a
// chosen pattern in the nonzero arrays pass after pass, calculation after
// calculation, run pqsim on it and check the solution against the dense
// oracle.  The left-hand side is given directly (FMRHSC), its right-hand
// side in CUMCOL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linear/pqsim.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/errmsg.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear::testing {

// The run of passes itself, for tests and benchmarks: the simulation
// arrays, the nonzero arrays and the work files of a run for systems of
// order n, files made in `dir`.  start() expects a run context already
// started (run control, units).
class PassRun {
public:
    struct Options {
        bool use48 = true;
        bool reuse = true;     // NRP off
        bool refine = true;    // NIR off
        bool warn = true;      // NWE off
    };
    // False (with why) when a table or file could not be had.
    bool start(std::int32_t order, std::int32_t room, const std::string& dir, const Options& options, std::string& why);
    // Closes the files of the run.
    void stop();
    void setCalculation(std::int32_t kmstsl, std::int32_t nmstsl = 1, std::int32_t subint = 1, std::int32_t nsub = 1);
    // The entries of t, in its order, into the nonzero arrays and b into
    // CUMCOL(., 1); then pqsim with args.
    services::ErrMsg runPass(const Triplets& t, const std::vector<float>& b, PqsimArgs& args);
    std::vector<float> solution() const;
    // An existing Equations file holding t (all its columns endogenous),
    // on the run's Equations channel; false with why when not written.
    bool writeEquationsFile(const Triplets& t, const std::string& path, std::string& why);

    int pwkUnit = 0;
    int e2kUnit = 0;
    int solUnit = 0;
    int swkUnit = 0;
    int ewkUnit = 0;
    int eqUnit = 0;
    std::int32_t n = 0;

private:
    int runs_ = 0;
};

class PassFixture : public services::testing::RunFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A run for systems of order n: nonzero arrays of `room` entries each
    // (grown by the solve as it needs), MA48 or MA28, reuse of pivots on
    // or off, refinement and equation warnings as given.
    void startPasses(std::int32_t n, std::int32_t room, bool use48 = true, bool reuse = true, bool refine = true,
                     bool warn = true);
    // The run's Equations channel holds t (see PassRun::writeEquationsFile).
    void equationsFile(const Triplets& t);
    // Ends the run and starts a new one (for a table of cases in one
    // test): units closed, run context back to its start.
    void freshRun();
    // Sets the calculation numbers of the run (pqpf1 words 6 and 7) and
    // the subinterval (words 1, 2).
    void setCalculation(std::int32_t kmstsl, std::int32_t nmstsl = 1, std::int32_t subint = 1,
                        std::int32_t nsub = 1);

    // One pass: the entries of t, in its order, into the nonzero arrays and
    // b into CUMCOL(., 1); then pqsim with args (pass, npass ... as set).
    services::ErrMsg runPass(const Triplets& t, const std::vector<float>& b, PqsimArgs& args);

    // CUMCOL(1..n, 1) after a pass.
    std::vector<float> solution() const;
    // The dense solution of A x = -b (the sign the solve works with), in
    // double precision.
    static std::vector<double> oracle(const Triplets& t, const std::vector<float>& b);
    // Largest |x - want| / (1 + |want|).
    static double mismatch(const std::vector<double>& want, const std::vector<float>& got);

    // Arguments of a pass with the run's defaults.
    static PqsimArgs args(std::int32_t pass, std::int32_t npass = 3);

    // The pass record of the last pass.
    const PassRecord& record() const { return pqsimState().last; }

    int pwkUnit = 0;
    int e2kUnit = 0;
    int solUnit = 0;
    std::int32_t n = 0;

private:
    PassRun run_;
};

// A small system with a chosen pattern: order n, the diagonal, a band
// below and, for the CGE shape, a few dense blocks.  `extra` entries (row,
// column) are added with the value 0.25.
Triplets bandedSystem(std::int32_t n, std::uint64_t seed, const std::vector<std::pair<std::int32_t, std::int32_t>>& extra = {});
// The same pattern with the values scaled by (1 + eps k) for entry k.
Triplets perturbed(const Triplets& t, double eps);
// b(i) = i-th value of a seeded sequence.
std::vector<float> rhsFor(std::int32_t n, std::uint64_t seed);

}  // namespace linear::testing
