/*
 * Gives a test a started run, a private current directory and one unit, which openOn() and
 * closeKeeping() work on.
 */
#include "services/tests/support/unit_fixture.hpp"

#include "services/core/errmsg.hpp"
#include "services/fileopen.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"

namespace services::testing {

void UnitFixture::SetUp()
{
    RunFixture::SetUp();
    startRun();
    enterTempDir();
    ErrMsg err;
    zvunit("new", unit_, err);
    // A fatal failure here keeps the test body from running without a unit.
    ASSERT_TRUE(err.blank()) << err.text();
}

void UnitFixture::TearDown()
{
    // Done first, while the directory entered in SetUp() is still current.
    discardStagedFiles();
    RunFixture::TearDown();
}

bool UnitFixture::openOn(const std::string& name, FileStatus status, FileAction action, IoStatus& st)
{
    OpenRequest r;
    r.path = name;
    r.form = FileForm::Formatted;
    r.status = status;
    r.action = action;
    return openUnit(unit_, r, st);
}

bool UnitFixture::closeKeeping(bool keep, IoStatus& st) { return closeUnit(unit_, keep, st); }

}  // namespace services::testing
