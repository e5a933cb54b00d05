// A run with one unit of its own in a private directory, for the tests of
// the unit layer's file names (staged results, what a signal would
// remove): every test starts a run in a fresh directory with a new unit,
// and ends with the run's staged temporaries discarded.
#pragma once

#include <string>

#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services::testing {

class UnitFixture : public RunFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the fixture's unit on `name` as a formatted file; false with
    // the message in `st`.
    bool openOn(const std::string& name, FileStatus status, FileAction action, IoStatus& st);
    // Closes it, keeping or deleting the file.
    bool closeKeeping(bool keep, IoStatus& st);

    int unit_ = 0;
};

}  // namespace services::testing
