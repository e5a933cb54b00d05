// What the closure driver's tests set up around one call of pqen: the
// closure lists (every component undecided), the driver with its run's
// file unit, and the closing of the units the driver left open.  A
// fixture takes it as a second base and fills the tables of its own model
// (the driver's preparation, start and system) between reset and openRun.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "closure/closuredriver.hpp"
#include "services/core/errmsg.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"

namespace closure::testing {

class DriverBench {
protected:
    using Counts = std::vector<std::int32_t>;

    // The lists of `variables` variables over `columns` components, all
    // undecided, and a fresh driver; lengths left by an earlier attempt
    // stand in the lists and the run's block.
    void resetDriver(std::int64_t columns, std::size_t variables)
    {
        map = std::string(static_cast<std::size_t>(columns), 'u');
        exo.assign(variables, 0);
        endo.assign(variables, 0);
        lists = ClosureLists{map, exo, endo, exList, endList, 3, 5};
        blocks::closureListLengths() = {7, 9};
        d = ClosureDriver{};
    }
    // The run's part of the driver: its lists, sizes and texts, and a new
    // unit for the files it opens.
    void openRun(CondensedSystem& system, std::int64_t columns, std::int64_t rows, std::int32_t capacity,
                 std::string_view model, std::string_view identifier)
    {
        d.run.system = &system;
        d.run.closure = &lists;
        d.run.ncol = columns;
        d.run.totrow = rows;
        d.run.capacity = capacity;
        d.creationText = "closure driver test";
        d.model = model;
        d.identifier = identifier;
        services::ErrMsg err;
        services::zvunit("new", d.run.unit, err);
        EXPECT_OK(err);
    }
    // Closes the run's unit and the unit of a saved file, when open.
    void closeDriverUnits()
    {
        services::ErrMsg ignore;
        for (int* unit : {&d.run.unit, &d.saveUnit}) {
            if (*unit == 0) continue;
            services::clseq(*unit, "keep", ignore);
            services::zvunit("end", *unit, ignore);
            *unit = 0;
        }
    }

    std::string map;
    Counts exo, endo, exList = Counts(30, 0), endList = Counts(30, 0);
    ClosureLists lists;
    ClosureDriver d;
};

}  // namespace closure::testing
