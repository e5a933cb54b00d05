/*
 * Writes data bases by running the generator as a separate process, and looks up coefficient
 * values by element name in copies taken from a statement pass. A lookup turns each name into its
 * position in the set's element list and combines the positions into one offset into the copied
 * values.
 */
#include "programs/tessaly/tests/support/snapshot.hpp"

#include <algorithm>

#include "driver/genframe.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"
#include "services/tests/support/process_runner.hpp"

namespace tessaly::testing {

driver::ProgramDescriptor statementProgram() { return driver::dataProgram<&storage>("tessaly", drivers()); }

std::vector<std::int32_t> everyCoefficient()
{
    std::vector<std::int32_t> all;
    for (std::int32_t c = 1; c <= kNumCoefficients; ++c) all.push_back(c);
    return all;
}

bool writeVariant(const std::string& dir, const std::string& variant, std::string& output,
                  const std::vector<std::string>& options)
{
    services::testing::ProcessStart start;
    start.program = ZV_SYNTHDB;
    start.args = {"--program", "tessaly", "--manifest", ZV_TESSALY_MANIFEST, "--variant", variant, "--out", dir};
    // The caller's options follow the fixed arguments on the command line.
    start.args.insert(start.args.end(), options.begin(), options.end());
    start.directory = dir;
    const auto r = services::testing::runProcess(start);
    output = r.output;
    return r.exitCode == 0;
}

// Copies both maps, so the snapshot stays usable after the pass it came from is gone.
PassSnapshot PassSnapshot::of(const driver::testing::ProbedPass& pass) { return {pass.arrays, pass.elements}; }

bool PassSnapshot::at(std::int32_t csno, const std::vector<std::string>& names, float& value) const
{
    const auto a = arrays.find(csno);
    // The range test on csno also guards the shape table's index csno - 1 on the next line. On
    // every false return, value is left as it was.
    if (a == arrays.end() || !a->second.allocated || csno < 1 || csno > kNumCoefficients) return false;
    const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(csno - 1)];
    if (static_cast<int>(names.size()) != shape.rank) return false;
    // The first dimension varies fastest. With extents 3 and 4, zero-based positions 1 and 2 give
    // 1 + 2 * 3 = 7. A scalar skips the loop and reads offset 0.
    std::int64_t offset = 0, stride = 1;
    for (int d = 0; d < shape.rank; ++d) {
        const auto set = elements.find(shape.extents[static_cast<std::size_t>(d)].set);
        if (set == elements.end()) return false;
        const auto& list = set->second;
        const auto it = std::find(list.begin(), list.end(), names[static_cast<std::size_t>(d)]);
        if (it == list.end()) return false;
        offset += (it - list.begin()) * stride;
        // The stride grows by the copied array's own extent, not by the length of the name list.
        stride *= a->second.extents[static_cast<std::size_t>(d)];
    }
    if (offset >= static_cast<std::int64_t>(a->second.values.size())) return false;
    value = a->second.values[static_cast<std::size_t>(offset)];
    return true;
}

}  // namespace tessaly::testing
