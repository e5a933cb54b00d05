#include "driver/shapes.hpp"

#include <cstdio>

#include "services/errors.hpp"

namespace driver {

namespace {

std::int32_t countOf(const GroupShape& s, DriverGroup g)
{
    switch (g) {
    case DriverGroup::first: return s.first;
    case DriverGroup::second: return s.second;
    case DriverGroup::equations: return s.equations;
    case DriverGroup::backsolves: return s.backsolves;
    case DriverGroup::updates: return s.updates;
    }
    return 0;
}

// A driver the program does not provide: the pass that reaches it stops
// with an internal error naming it, so that no pass skips a driver silently.
template <typename Arguments>
std::function<void(Arguments&, services::ErrMsg&)> missingDriver(std::string_view tag)
{
    return [tag](Arguments&, services::ErrMsg& err) {
        services::RoutineTrace{tag}.internal("E-Driver " + std::string(tag) + " is not built", err);
    };
}

// The group's entries from its map, in increasing number; the numbers of
// the map outside the group are noted as misplaced.
template <typename Arguments, typename Entry, typename Fn>
void layOut(const GroupShape& shape, DriverGroup group, const std::map<std::int32_t, Fn>& given,
            const std::vector<std::string>& tags, std::vector<Entry>& out, std::vector<std::int32_t>& misplaced)
{
    const std::int32_t from = firstDriverOf(shape, group), to = lastDriverOf(shape, group);
    for (std::int32_t n = from; n <= to; ++n) {
        const std::string_view tag = tags[static_cast<std::size_t>(n - 1)];
        const auto found = given.find(n);
        out.push_back({tag, found != given.end() && found->second ? found->second : Fn(missingDriver<Arguments>(tag))});
    }
    for (const auto& [n, fn] : given)
        if (n < from || n > to) misplaced.push_back(n);
}

}  // namespace

std::int32_t firstDriverOf(const GroupShape& shape, DriverGroup group)
{
    std::int32_t number = 1;
    for (DriverGroup g = DriverGroup::first; g != group; g = static_cast<DriverGroup>(static_cast<int>(g) + 1))
        number += countOf(shape, g);
    return number;
}

std::int32_t lastDriverOf(const GroupShape& shape, DriverGroup group)
{
    return firstDriverOf(shape, group) + countOf(shape, group) - 1;
}

std::string driverTag(std::int32_t number)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, "M%05d", static_cast<int>(number));
    return tag;
}

GroupShape shapeOf(const DriverGroups& groups)
{
    const auto n = [](std::size_t size) { return static_cast<std::int32_t>(size); };
    return {n(groups.first.size()), n(groups.second.size()), n(groups.equations.size()), n(groups.backsolves.size()),
            n(groups.updates.size())};
}

const ProgramInstance& korvaneInstance()
{
    static const ProgramInstance instance{blocks::findProgramIdentity("korvane"), kKorvaneShape};
    return instance;
}

const ProgramInstance& tessalyInstance()
{
    static const ProgramInstance instance{blocks::findProgramIdentity("tessaly"), kTessalyShape};
    return instance;
}

ShapedGroups::ShapedGroups(const GroupShape& shape, const NumberedDrivers& drivers) : shape_(shape)
{
    for (std::int32_t n = 1; n <= shape.drivers(); ++n) tags_.push_back(driverTag(n));
    // The statement drivers of both reads-and-formulas groups come from one
    // map: lay them out as one run, then split it at the second shock place.
    GroupShape reads = shape;
    reads.first += reads.second;
    reads.second = 0;
    layOut<PassArguments>(reads, DriverGroup::first, drivers.statements, tags_, statements_, misplaced_);
    layOut<EquationArguments>(shape, DriverGroup::equations, drivers.equations, tags_, equations_, misplaced_);
    layOut<BacksolveArguments>(shape, DriverGroup::backsolves, drivers.backsolves, tags_, backsolves_, misplaced_);
    layOut<UpdateArguments>(shape, DriverGroup::updates, drivers.updates, tags_, updates_, misplaced_);
    const std::span<const DriverEntry> all(statements_);
    groups_ = {all.first(static_cast<std::size_t>(shape.first)), all.subspan(static_cast<std::size_t>(shape.first)),
               equations_, backsolves_, updates_};
}

}  // namespace driver
