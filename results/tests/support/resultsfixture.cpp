/*
 * Prepares the tables and files that the results tests work on. SetUp marks and labels the
 * coefficients and fills storage, after which writeFirstPassSlc can write them out through the
 * unit held in block pqslc1. openDataWorkFile stands apart and needs no fixture.
 */
#include "results/tests/support/resultsfixture.hpp"

#include "blocks/pqslc1.hpp"
#include "results/coefficientfiles.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace results::testing {

void CoefficientFilesFixture::SetUp()
{
    ModelKitFixture::SetUp();
    auto& m = tables::hsinc1();
    for (std::int32_t c = 1; c <= m.numcs; ++c) {
        m.cscalc(c) = 'y';
        m.cslb(c) = services::padded("label of " + services::trimmed(m.csnam(c)), 80);
    }
    storage.allocateAll();
    storage.numberAll();
}

std::string CoefficientFilesFixture::writeFirstPassSlc(const std::string& name, services::ErrMsg& err)
{
    blocks::pqslc1().unit = newHarFile(name);
    blocks::pqslc1().open = 1;
    CoefficientFileCall call;
    call.firstPass = true;
    pqwacv(call, err);
    // The path comes back even when pqwacv has set err, so callers check err first.
    return tempPath(name);
}

int openDataWorkFile(const std::string& path, int recordLength)
{
    services::ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    services::OpenRequest request;
    request.path = path;
    request.access = services::FileAccess::Direct;
    request.status = services::FileStatus::Replace;
    // Length in bytes: 40 words give records of 160.
    request.recl = 4 * recordLength;
    services::IoStatus st;
    return !err.isError() && services::openUnit(unit, request, st) ? unit : 0;
}

}  // namespace results::testing
