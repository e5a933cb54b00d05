// Test support of the results folder: the kit's model with every
// coefficient calculated and labelled ("label of R3" ...), its storage
// allocated and numbered 1, 2, 3 ... (ModelKitFixture), the SLC file of a
// run's first pass, and a new Data Work file.
#pragma once

#include <string>

#include "modelaccess/tests/support/modelkit.hpp"
#include "services/core/errmsg.hpp"

namespace results::testing {

class CoefficientFilesFixture : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override;

    // A new SLC file in the temporary directory, open as the run's SLC
    // file (block pqslc1), with its first pass's arrays written; it stays
    // open.  Returns its path.
    std::string writeFirstPassSlc(const std::string& name, services::ErrMsg& err);
};

// A new direct-access file of records of `recordLength` 4-byte words on a
// new unit; 0 when it cannot be opened.
int openDataWorkFile(const std::string& path, int recordLength);

}  // namespace results::testing
