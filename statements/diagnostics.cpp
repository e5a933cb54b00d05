/*
 * Shows mistakes in statements, records them in the shared flags and counters, and looks up names
 * in the model. A parser builds a place with placeAt, hands it to qbsse2 for syntax or qbsme2 for
 * meaning, and then adds its reason through explain or explain3. A mistake in an extra statement
 * leaves err clear, so callers must test zvok or noerr to notice it.
 */
#include "statements/diagnostics.hpp"

#include <span>

#include "command/cmfaccess.hpp"
#include "services/sysconst.hpp"
#include "tables/modelaccess.hpp"
#include "tables/runtables.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "statements/pflgl.hpp"
#include "statements/placeholders.hpp"
#include "statements/qbsdec.hpp"
#include "statements/units1.hpp"

namespace statements {

namespace {

// Shows the statement with the "?" under the position.  The kind is "sm"
// for syntax errors too, so both are announced as "Semantic".
void showAndFail(const StatementPlace& place, const services::RoutineTrace& trace, ErrMsg& err)
{
    command::cmsep("sm", place.statement, place.position, err);
    if (trace.failed(err)) return;
    // Cleared only after the place was shown: zvok drops this statement and noerr makes pqpend
    // stop the run at the end.
    qbsdec().zvok = false;
    pflgl().noerr = 0;
}

}  // namespace

StatementPlace placeAt(std::int32_t position, std::int32_t statement)
{
    StatementPlace p;
    p.lineNumber = qbsdec().rdlno;
    p.position = position;
    p.statement = statement;
    // Places built here take the branch for extra statements in qbsse2 and qbsme2.
    p.extras = 1;
    return p;
}

void qbsse2(const StatementPlace& place, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"QBSSE2"};
    if (place.extras == 0) {
        qbsse(err);
        kTrace.trace();
        return;
    }
    showAndFail(place, kTrace, err);
    if (err.isError()) return;
    // Unlike a semantic mistake, this also clears zvsyok, and it has a counter of its own.
    qbsdec().zvsyok = false;
    ++qbsdec().nsyer;
}

void qbsme2(const StatementPlace& place, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"QBSME2"};
    if (pflgl().semchk == 0) {
        kTrace.internal("E-Cannot be semantic error if SEMCHK is FALSE", err);
        if (units1().information != 0) services::zvpger(units1().information);
        return;
    }
    if (place.extras == 0) {
        qbsme(err);
        kTrace.trace();
        return;
    }
    showAndFail(place, kTrace, err);
    if (err.isError()) return;
    ++qbsdec().nsmer;
}

// Searches coefficients first, then variables, so a name in both tables comes back as kind 'c'. If
// neither holds it, found stays false and number 0.
void qbsmcv(std::string_view name, bool& found, char& kind, std::int32_t& number, char& postsim, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"QBSMCV"};
    found = false;
    kind = ' ';
    number = 0;
    postsim = ' ';
    const tables::Hsinc1& m = tables::hsinc1();
    std::int32_t hit = 0, position = 0;
    // An empty table is skipped because its first element, whose address is taken below, need not
    // exist.
    if (m.numcs > 0) {
        services::gicfd(name, m.numcs, std::span<const std::string>(&m.csnam(1), std::size_t(m.numcs)), 1, m.numcs,
                        hit, position, err);
        if (kTrace.failed(err)) return;
    }
    if (hit != 0) {
        found = true;
        kind = 'c';
        number = position;
        // Only a coefficient gets a letter here; for a variable postsim stays blank.
        tables::modelAccessServices().qbscsp(position, postsim, err);
        if (kTrace.failed(err)) return;
        return;
    }
    if (m.numvc > 0) {
        services::gicfd(name, m.numvc, std::span<const std::string>(&m.vcnam(1), std::size_t(m.numvc)), 1, m.numvc,
                        hit, position, err);
        if (kTrace.failed(err)) return;
    }
    if (hit != 0) {
        found = true;
        kind = 'v';
        number = position;
    }
}

// Saves the current reading position and line in the matching st fields; stok marks the saved copy
// as usable.
void qbssrp(ErrMsg&)
{
    Qbsdec& q = qbsdec();
    q.stlno = q.rdlno;
    q.stcpos = q.rdcpos;
    q.stlin = q.rdlin;
    q.stlen = q.rdlen;
    q.stok = true;
}

// Returns true when the caller may go on. On failure it adds the trace line under the caller's
// routine name, so the caller just returns.
bool explain(std::string_view routine, std::string_view fmt1, std::string_view fmt2,
             std::string_view text, std::int32_t value, ErrMsg& err)
{
    services::zvtog("b", units1().information, fmt1, fmt2, R"(\x)", text, "", "", value, 0, 0.0f, 0.0f, err);
    if (!err.isError()) return true;
    services::RoutineTrace{routine}.trace();
    return false;
}

bool explain3(std::string_view routine, std::string_view fmt1, std::string_view fmt2, std::string_view fmt3,
              std::string_view text1, std::string_view text2, std::string_view text3, ErrMsg& err)
{
    services::zvtog("b", units1().information, fmt1, fmt2, fmt3, text1, text2, text3, 0, 0, 0.0f, 0.0f, err);
    if (!err.isError()) return true;
    services::RoutineTrace{routine}.trace();
    return false;
}

}  // namespace statements
