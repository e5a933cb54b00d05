// The instances of the simulating main program: what a simulating program
// fills into the template besides its storage, namely its identity texts
// and how many statement drivers it has in each group of a pass.  korvane
// and tessaly run the same template; only these values differ.  A
// program's drivers are numbered m00001, m00002, ... through the groups in
// call order, so the shape alone says where each group starts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/identities.hpp"
#include "driver/program.hpp"

namespace driver {

// The number of drivers in each group of a pass: the reads and formulas
// before the second shock place (`first`) and after it up to the placement
// checkpoint (`second`), the equations, the backsolves (all of them for
// each solution column) and the updates.
struct GroupShape {
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t equations = 0;
    std::int32_t backsolves = 0;
    std::int32_t updates = 0;

    friend bool operator==(const GroupShape&, const GroupShape&) = default;
    std::int32_t drivers() const { return first + second + equations + backsolves + updates; }
};

inline constexpr GroupShape kKorvaneShape{7, 5, 14, 1, 3};
inline constexpr GroupShape kTessalyShape{6, 5, 18, 3, 2};

// The groups of a pass, in call order.
enum class DriverGroup { first, second, equations, backsolves, updates };

// The number of a group's first driver (1 for `first`) and its last (one
// below the first when the group is empty).
std::int32_t firstDriverOf(const GroupShape& shape, DriverGroup group);
std::int32_t lastDriverOf(const GroupShape& shape, DriverGroup group);

// "M00012": the trace name of driver 12.
std::string driverTag(std::int32_t number);

// The shape of a descriptor's driver groups.
GroupShape shapeOf(const DriverGroups& groups);

// What a simulating program's instance fills into the template: its
// identity (name, program stamp, creation text) and its group shape.
struct ProgramInstance {
    const blocks::ProgramIdentity* identity = nullptr;
    GroupShape shape;
};

const ProgramInstance& korvaneInstance();
const ProgramInstance& tessalyInstance();

// A program's drivers by number, as its generated code provides them.
struct NumberedDrivers {
    using Statements = std::function<void(PassArguments&, services::ErrMsg&)>;
    using Equations = std::function<void(EquationArguments&, services::ErrMsg&)>;
    using Backsolves = std::function<void(BacksolveArguments&, services::ErrMsg&)>;
    using Updates = std::function<void(UpdateArguments&, services::ErrMsg&)>;
    std::map<std::int32_t, Statements> statements;   // the first and second groups
    std::map<std::int32_t, Equations> equations;
    std::map<std::int32_t, Backsolves> backsolves;
    std::map<std::int32_t, Updates> updates;
};

// The descriptor's driver groups laid out by a shape: each group holds the
// drivers of its numbers, tagged "M000nn".  A number of the shape whose
// driver was not given stops the pass that reaches it with an internal
// error naming the driver, so that a pass never skips one silently; a
// driver given in the wrong group or beyond the shape is never called and
// is listed by `misplaced()` (the programs' tests check it is empty).
class ShapedGroups {
public:
    ShapedGroups(const GroupShape& shape, const NumberedDrivers& drivers);
    ShapedGroups(const ShapedGroups&) = delete;
    ShapedGroups& operator=(const ShapedGroups&) = delete;

    const DriverGroups& groups() const { return groups_; }
    const GroupShape& shape() const { return shape_; }
    const std::vector<std::int32_t>& misplaced() const { return misplaced_; }

private:
    GroupShape shape_;
    std::vector<std::int32_t> misplaced_;
    std::vector<std::string> tags_;   // by number - 1; the entries' tags point here
    std::vector<DriverEntry> statements_;
    std::vector<GroupDriver<EquationArguments>> equations_;
    std::vector<GroupDriver<BacksolveArguments>> backsolves_;
    std::vector<GroupDriver<UpdateArguments>> updates_;
    DriverGroups groups_;
};

}  // namespace driver
