#include "auxfiles/tests/support/auxbuilder.hpp"

#include <array>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"

namespace auxfiles::testing {

using harray::detail::RecOut;
using services::ErrMsg;

namespace {

bool put(int unit, const RecOut& rec, ErrMsg& err) { return harray::detail::writeRec(unit, rec, err); }

bool tag(int unit, std::string_view name, const StatementHeadSpec& s, ErrMsg& err)
{
    if (s.strayRecords) {
        RecOut other;
        other.text("ZZZZ", 4).i32(99);
        if (!put(unit, other, err)) return false;
    }
    if (name == s.missingTag) return true;
    RecOut t;
    t.text(name, 4);
    return put(unit, t, err);
}

}  // namespace

void writeStatementHead(int unit, const StatementHeadSpec& s, ErrMsg& err)
{
    auto record = [&](int number, const RecOut& rec) {
        if (s.endBefore != 0 && number >= s.endBefore) return false;
        return put(unit, rec, err);
    };
    auto data = [] {
        RecOut r;
        r.text("    ", 4);
        return r;
    };
    if (s.withVersion) {
        if (!tag(unit, "XSVN", s, err)) return;
        RecOut r = data();
        r.i32(s.version);
        if (!record(1, r)) return;
    }
    if (!tag(unit, "BENF", s, err)) return;
    RecOut r2 = data();
    r2.i32s(s.benf.data(), s.benf.size());
    if (!record(2, r2)) return;
    RecOut r3 = data();
    r3.i32s(s.statements.data(), s.statements.size());
    if (!record(3, r3)) return;
    RecOut r4 = data();
    r4.i32(s.numin);
    if (!record(4, r4)) return;
    RecOut r5 = data();
    r5.i32(s.numfm);
    if (!record(5, r5)) return;
    RecOut r6 = data();
    r6.i32s(s.occurrences.data(), s.occurrences.size());
    if (!record(6, r6)) return;
    if (!tag(unit, "HSEN", s, err)) return;
    RecOut r7 = data();
    r7.i32s(s.stacks.data(), s.stacks.size());
    if (!record(7, r7)) return;
    if (!tag(unit, "BPNF", s, err)) return;
    RecOut r8;
    r8.text("SWCH", 4);   // labels are not checked
    for (bool b : s.switches) r8.i32(b ? 1 : 0);
    if (!record(8, r8)) return;
    RecOut r9 = data();
    r9.i32s(s.counts.data(), s.counts.size());
    if (!record(9, r9)) return;
    RecOut r10 = data();
    r10.i32s(s.runCounts.data(), s.runCounts.size());
    if (!record(10, r10)) return;
    RecOut r11 = data();
    r11.text(s.infoFile, 512);
    if (!record(11, r11)) return;
    RecOut r12 = data();
    r12.text(s.creation, 40);
    record(12, r12);
}

void writeTableIdentity(int unit, const TableIdentitySpec& s, ErrMsg& err)
{
    const std::vector<std::string> creation{services::padded(s.creation, 40)};
    harray::putcv(unit, "DTXT", creation, 40, 1, 1, 40, "Creation time of the Auxiliary files", err);
    const std::vector<std::string> kind{services::padded(s.codeKind, 1)};
    if (!err.isError()) harray::putcv(unit, "90CD", kind, 1, 1, 1, 1, "Code form of the model program", err);
    const std::array<std::int32_t, 2> release{0, s.release};
    if (!err.isError()) harray::putiv(unit, "XXPR", release, 1, 2, 1, "Release of the model compiler", err);
    const std::vector<std::string> compiler{services::padded(s.compiler, 6)};
    if (!err.isError()) harray::putcv(unit, "XXCP", compiler, 6, 1, 1, 6, "Compiler of the model compiler", err);
}

}  // namespace auxfiles::testing
