// Stand-ins for the closure and equation-assembly routines of the upper
// services table, written from those routines' own descriptions, so that
// the callers' tests keep holding when the real routines are installed.
// The object installs them for its lifetime and puts the previous table
// back afterwards.
#pragma once

#include "tables/upperservices.hpp"

namespace tables::testing {

class UpperServicesDouble {
public:
    UpperServicesDouble();
    ~UpperServicesDouble();
    UpperServicesDouble(const UpperServicesDouble&) = delete;
    UpperServicesDouble& operator=(const UpperServicesDouble&) = delete;

private:
    UpperServices saved_;
};

}  // namespace tables::testing
