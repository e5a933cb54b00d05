/*
 * Fills the command store for tests that then compile it or read it with the lexer; readFrom
 * relies on the positions that putStatements recorded.
 */
#include "statements/tests/support/commandtext.hpp"

#include <gtest/gtest.h>

#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/units1.hpp"

namespace statements::testing {

std::vector<std::int32_t> putStatements(const std::vector<std::string>& statements)
{
    std::int32_t chars = 0;
    for (const auto& s : statements) chars += static_cast<std::int32_t>(s.size());
    services::ErrMsg err;
    command::zvalcm(command::zvcm().allocated() ? "d" : "p", static_cast<std::int32_t>(statements.size()),
                    chars, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    command::Zvcm& z = command::zvcm();
    std::vector<std::int32_t> starts;
    std::int32_t next = 1;
    for (const auto& s : statements) {
        ++z.ncm;
        // Positions count from 1 and the end is inclusive: in an empty store, texts of 5 and 7
        // characters start at 1 and 6 and end at 5 and 12.
        z.setCmst(z.ncm, next);
        starts.push_back(next);
        command::zvcsca(s, next - 1, err);
        next += static_cast<std::int32_t>(s.size());
        z.cmen(z.ncm) = next - 1;
    }
    EXPECT_FALSE(err.isError()) << err.trimmed();
    return starts;
}

StatementText readFrom(std::int32_t statement, std::int32_t skip)
{
    const command::Zvcm& z = command::zvcm();
    StatementText st;
    st.statement = statement;
    st.last = z.cmen(statement);
    // This is the position of the last skipped character: a start of 6 with a skip of 4 gives 9.
    qbsdec().rdcpos = z.start(statement) + skip - 1;
    return st;
}

void startCheck(int infUnit)
{
    pflgl().semchk = 1;
    pflgl().noerr = 1;
    qbsdec().zvok = true;
    units1().information = infUnit;
}

}  // namespace statements::testing
