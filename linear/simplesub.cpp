// Simple submatrices from their descriptions (pqcsm2): every entry a
// constant or plus or minus one coefficient element, the entries following
// from loops over sets.  The description is read whether or not anything
// is computed, so that the statement file stays in step with the
// statements.  It is checked whole before any loop runs: a malformed
// record would otherwise index outside the loops, the variable or the
// coefficient.
#include <array>
#include <cstdint>
#include <string>

#include "linear/codes.hpp"
#include "linear/generated.hpp"
#include "linear/placement.hpp"
#include "services/core/context.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"
#include "statements/progress.hpp"
#include "tables/statementrecords.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr int kSlots = 8;

struct Description {
    const tables::SimpleSubmatrixRecord& r;
    const tables::Hsinc5& sim;
};

// The size of set s, or -1 when s names no set of the run.
std::int64_t setSize(const tables::Hsinc5& sim, std::int32_t s)
{
    if (s < 1 || s > sim.ssz.size()) return -1;
    return sim.ssz(s);
}

// a x b for sizes, held at 2^40 (beyond any row or column count) so that
// the product of a description's set sizes cannot wrap.
std::int64_t capped(std::int64_t a, std::int64_t b)
{
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    return a == 0 || b == 0 ? 0 : (a >= kCap / b ? kCap : a * b);
}

// Checks a description before its loops run (the record comes from a file:
// every count, position and set number is tested against what it indexes).
// Returns the name of the first field found out of range, or an empty view.
std::string_view badField(const tables::SimpleSubmatrixRecord& r, const tables::Hsinc5& sim,
                          const CoefficientValues& coef, bool isCoefficient, std::int32_t rowbf, std::int32_t colbf,
                          bool direct, bool newtonError)
{
    if (r.nrow < 0 || r.nrow > 4) return "row-index count";
    if (r.ninner < 0 || r.ninner > 4) return "inner-index count";
    if (r.nv < 0 || r.nc < 0) return "argument count";
    std::array<std::int64_t, kSlots> loopSize{};
    std::int64_t rows = 1;
    for (std::int32_t k = 0; k < r.nindex; ++k) {
        loopSize[static_cast<std::size_t>(k)] = setSize(sim, r.indexSets[static_cast<std::size_t>(k)]);
        if (loopSize[static_cast<std::size_t>(k)] < 0) return "index set";
        if (k < r.nrow) rows = capped(rows, loopSize[static_cast<std::size_t>(k)]);
    }
    // Largest value an argument can take: its loop index's set size, or the
    // fixed element.
    auto reach = [&](std::int32_t p, std::int64_t& most) {
        if (p == 0 || p > r.nindex) return false;
        most = p > 0 ? loopSize[static_cast<std::size_t>(p - 1)] : -static_cast<std::int64_t>(p);
        return true;
    };
    std::int64_t components = 1;
    for (std::int32_t i = 0; i < r.nv; ++i) {
        std::int64_t most = 0;
        if (!reach(r.variablePositions[static_cast<std::size_t>(i)], most)) return "variable argument position";
        const std::int64_t size = setSize(sim, r.variableSets[static_cast<std::size_t>(i)]);
        if (size < 0) return "variable argument set";
        if (most > size) return "variable argument element";
        components = capped(components, size);
    }
    if (isCoefficient) {
        if (coef.values == nullptr) return "coefficient";
        for (std::int32_t i = 0; i < r.nc; ++i) {
            std::int64_t most = 0;
            if (!reach(r.coefficientPositions[static_cast<std::size_t>(i)], most)) return "coefficient argument position";
            if (most > coef.extents[static_cast<std::size_t>(i)]) return "coefficient argument element";
        }
    }
    // The rows and columns the loops can reach, against the arrays they index.
    if (rows > 0 && components > 0) {
        if (static_cast<std::int64_t>(colbf) + components > sim.shenv.extent(1) || colbf < 0) return "variable columns";
        if (rowbf < 0) return "equation rows";
        if (direct && static_cast<std::int64_t>(rowbf) + rows > sim.cumcol.extent(1)) return "equation rows";
        if (newtonError && static_cast<std::int64_t>(rowbf) + rows > sim.newterr.size()) return "equation rows";
    }
    return {};
}

}  // namespace

void pqcsm2(AssemblyContext& cx, std::string_view caller, bool compute, int unit, char smnd, std::int32_t rowbf,
            std::int32_t colbf, bool skpsmd, const CoefficientValues& coefficient, bool ndcwk, bool newtonError,
            std::int32_t newtonVariable, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCSM2"};
    static_cast<void>(caller);
    const bool timed = cx.echo && services::pqdebg()(kDebugTimeSimpleSub) != 0;
    const float started = timed ? services::zvcpu() : 0.0f;
    if (cx.strhs && cx.ndewk) return kTrace.internal("E-STRHS/NDEWK problem", err);

    tables::TypeRecord type;
    if (!tables::readStatementRecord(unit, type, tables::RecordReadReport::Stop, err)) return kTrace.trace();
    if (type.type != "sf") return kTrace.internal("E-Expected SF", err);
    tables::SimpleSubmatrixRecord r;
    if (!tables::readStatementRecord(unit, r, tables::RecordReadReport::Stop, err)) return kTrace.trace();
    if (r.nrow + r.ninner != r.nindex) return kTrace.internal("E-NALL problem", err);
    if (r.nindex > kSlots) return kTrace.internal("E-MMALL too small", err);
    if (r.nv > 7 || r.nc > 7) return kTrace.internal("E-VCNIND/CSNIND problem", err);
    if (!compute || smnd == 'n') return;

    tables::Hsinc5& sim = cx.sim;
    const bool isCoefficient = r.kind == "cf";
    const std::string_view bad =
        badField(r, sim, coefficient, isCoefficient, rowbf, colbf, cx.direct, newtonError);
    if (!bad.empty()) return kTrace.unexpected("simple submatrix description, ", bad, err);
    if (isCoefficient && ndcwk) return kTrace.internal("E-Expect NDCWK false", err);

    float constant = 0.0f;
    if (!isCoefficient) {
        const std::size_t length = static_cast<std::size_t>(std::clamp(r.constantLength, 0, 20));
        int ok = 0;
        services::zvchtr(std::string_view(r.constant).substr(0, length), ok, constant, err);
        if (ok == 0) return kTrace.internal("E-Conversion to real failed", err);
        if (r.sign == '-')
            constant = -constant;
        else if (r.sign != '+')
            return kTrace.unexpected("SIGN", "", err);
    }

    detail::Placer place(cx, kTrace, false);
    place.firstStep(cx.pass == 1);
    std::int32_t shocked = 0;
    if (cx.echo) {
        services::zvto1(R"(    Submatrix for variable '%t')", services::trimmedView(r.variableName), 0, err);
        if (kTrace.failed(err)) return;
    }

    // Loop ranges: row slots 1..nrow, inner slots 5..4 + ninner; the other
    // slots run once.
    std::array<std::int32_t, kSlots> hi{1, 1, 1, 1, 1, 1, 1, 1};
    for (std::int32_t k = 0; k < r.nrow; ++k)
        hi[static_cast<std::size_t>(k)] = sim.ssz(r.indexSets[static_cast<std::size_t>(k)]);
    for (std::int32_t k = 0; k < r.ninner; ++k)
        hi[static_cast<std::size_t>(4 + k)] = sim.ssz(r.indexSets[static_cast<std::size_t>(r.nrow + k)]);
    // Loop index p of the description (1..nindex) lives in slot slotOf[p - 1].
    std::array<std::size_t, kSlots> slotOf{};
    for (std::int32_t p = 0; p < r.nindex; ++p)
        slotOf[static_cast<std::size_t>(p)] = p < r.nrow ? static_cast<std::size_t>(p) : static_cast<std::size_t>(4 + p - r.nrow);

    // Component strides of the variable, first argument fastest.
    std::array<std::int64_t, 7> stride{};
    std::int64_t s = 1;
    for (std::int32_t i = 0; i < r.nv; ++i) {
        stride[static_cast<std::size_t>(i)] = s;
        s *= sim.ssz(r.variableSets[static_cast<std::size_t>(i)]);
    }
    std::array<std::int64_t, 7> cstride{};
    s = 1;
    for (std::int32_t i = 0; i < 7; ++i) {
        cstride[static_cast<std::size_t>(i)] = s;
        s *= coefficient.extents[static_cast<std::size_t>(i)];
    }

    std::array<std::int32_t, kSlots> at{};
    auto argument = [&](std::int32_t p) -> std::int64_t {
        return p > 0 ? at[slotOf[static_cast<std::size_t>(p - 1)]] : -static_cast<std::int64_t>(p);
    };

    std::int32_t rowCounter = 0;
    bool failed = false;
    auto body = [&]() -> bool {
        float x = constant;
        if (isCoefficient) {
            std::int64_t pos = 0;
            for (std::int32_t i = 0; i < r.nc; ++i)
                pos += (argument(r.coefficientPositions[static_cast<std::size_t>(i)]) - 1) * cstride[static_cast<std::size_t>(i)];
            x = coefficient.values[pos];
            if (r.sign == '-')
                x = -x;
            else if (r.sign != '+') {
                kTrace.unexpected("SIGN", "", err);
                return false;
            }
        }
        if (x == 0.0f && !cx.kzc) return true;
        std::int64_t c = 1;
        for (std::int32_t i = 0; i < r.nv; ++i)
            c += (argument(r.variablePositions[static_cast<std::size_t>(i)]) - 1) * stride[static_cast<std::size_t>(i)];
        const std::int32_t row = rowbf + rowCounter;
        const std::int32_t u = colbf + static_cast<std::int32_t>(c);
        if (newtonError && r.variable == newtonVariable) sim.newterr(row) = x;
        if (cx.ndewk) {
            kTrace.internal("E-Expect NDEWK false", err);
            return false;
        }
        if (cx.direct) {
            const char letter = sim.shenv(u, 1);
            if (letter == 'n') return place.nonzero(x, row, sim.lhsmap(u), "lhs", err);
            if (letter == 's') {
                ++shocked;
                place.rightHandSides(x, row, u);
                if (cx.strhs && x != 0.0f) return place.keep(x, row, u, err);
            }
            return true;
        }
        if (!place.nonzero(x, row, u, "eq", err)) return false;
        if (cx.strhs && x != 0.0f && sim.shenv(u, 1) == 's') return place.keep(x, row, u, err);
        return true;
    };

    for (at[0] = 1; at[0] <= hi[0] && !failed; ++at[0])
        for (at[1] = 1; at[1] <= hi[1] && !failed; ++at[1])
            for (at[2] = 1; at[2] <= hi[2] && !failed; ++at[2])
                for (at[3] = 1; at[3] <= hi[3] && !failed; ++at[3]) {
                    ++rowCounter;
                    for (at[4] = 1; at[4] <= hi[4] && !failed; ++at[4])
                        for (at[5] = 1; at[5] <= hi[5] && !failed; ++at[5])
                            for (at[6] = 1; at[6] <= hi[6] && !failed; ++at[6])
                                for (at[7] = 1; at[7] <= hi[7] && !failed; ++at[7])
                                    if (!body()) failed = true;
                }
    if (failed) {
        // Whatever was placed before the failure stays counted.
        place.commit();
        return;
    }
    const std::int32_t added = static_cast<std::int32_t>(place.added());
    place.commit();
    if (!skpsmd) return kTrace.internal("E-Expect SKPSMD true", err);
    if (cx.echo) {
        if (cx.direct)
            statements::pqenz2(added, shocked, err);
        else
            statements::qbecnz(added, err);
        if (kTrace.failed(err)) return;
        if (timed) {
            services::zvtog("t", 0, R"( [CPU time is %r seconds.])", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
                            services::zvcpu() - started, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    }
}

}  // namespace linear
