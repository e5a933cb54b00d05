/*
 * Scans the manifest's simple entries again for each simple submatrix, so the records follow
 * submatrix order whatever the entries' order; a failed write leaves the earlier records on the
 * unit.
 */
#include "standin/tests/support/sfrecords.hpp"

#include "standin/writer.hpp"
#include "tables/statementrecords.hpp"

namespace standin::testing {

bool writeSimpleSubmatrixRecords(int unit, const Manifest& m, services::ErrMsg& err)
{
    for (const auto& b : m.submatrices)
        for (const auto& f : m.simple)
            if (b.simple && f.subm == b.subm) {
                if (!tables::writeTypeRecord(unit, "sf", err)) return false;
                if (!tables::writeStatementRecord(unit, simpleSubmatrixRecordOf(m, f), err)) return false;
            }
    return true;
}

}  // namespace standin::testing
