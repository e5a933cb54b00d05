#include "standin/toyvariants/toyvariants.hpp"

#include "standin/toysim/toysim.hpp"

namespace toyvariants {

namespace {

// The creation text is tessaly's: this toy stands for that instance, and
// it differs from toysim's, so each refuses the other's pair.
const blocks::ProgramIdentity kTs{"toyts", "<toyts 20-MAY-2014>                                                   ",
                                  driver::tessalyInstance().identity->creation, "toyts.tab"};

// The numbers toysim's four drivers take in tessaly's shape.
constexpr std::int32_t kReads = 1, kEquations = 12, kBacksolves = 30, kUpdates = 33;

template <typename Arguments>
void noStatements(Arguments&, services::ErrMsg&)
{
}

}  // namespace

const blocks::ProgramIdentity& tsIdentity() { return kTs; }

driver::NumberedDrivers tsDrivers()
{
    const driver::DriverGroups& toy = toysim::driverGroups(toysim::Toy::sim);
    const driver::GroupShape& shape = driver::kTessalyShape;
    using driver::DriverGroup;
    driver::NumberedDrivers d;
    const auto numbers = [&](DriverGroup g, auto& map, auto fill) {
        for (std::int32_t n = driver::firstDriverOf(shape, g); n <= driver::lastDriverOf(shape, g); ++n) map[n] = fill;
    };
    numbers(DriverGroup::first, d.statements, &noStatements<driver::PassArguments>);
    numbers(DriverGroup::second, d.statements, &noStatements<driver::PassArguments>);
    numbers(DriverGroup::equations, d.equations, &noStatements<driver::EquationArguments>);
    numbers(DriverGroup::backsolves, d.backsolves, &noStatements<driver::BacksolveArguments>);
    numbers(DriverGroup::updates, d.updates, &noStatements<driver::UpdateArguments>);
    d.statements[kReads] = toy.first[0].run;
    d.equations[kEquations] = toy.equations[0].run;
    d.backsolves[kBacksolves] = toy.backsolves[0].run;
    d.updates[kUpdates] = toy.updates[0].run;
    return d;
}

driver::ProgramDescriptor tsDescriptor(const driver::DriverGroups& groups)
{
    driver::ProgramDescriptor p = toysim::descriptor(toysim::Toy::sim);
    p.identity = &kTs;
    p.name = p.nameCopy = kTs.name;
    p.groups = groups;
    return p;
}

driver::ProgramDescriptor tsDescriptor()
{
    static const driver::ShapedGroups groups(driver::kTessalyShape, tsDrivers());
    return tsDescriptor(groups.groups());
}

}  // namespace toyvariants
