// Placing one collected entry, shared by the row collector (pqanz2) and the
// simple-submatrix builder (pqcsm2), so that both follow one rule: an
// endogenous column's entry becomes a nonzero (in memory while the arrays
// have room, else an E2K record), a shocked column's entry is added times
// its per-pass shocks into the right-hand sides.  The running count is kept
// in 64 bits and written back once, at the end of the caller's call.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "linear/generated.hpp"
#include "linear/nzfile.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace linear::detail {

class Placer {
public:
    Placer(AssemblyContext& cx, const services::RoutineTrace& trace, bool sayCount)
        : cx_(cx), sim_(cx.sim), nz_(cx.nz), trace_(trace), sayCount_(sayCount), start_(cx.nz.eqnz),
          count_(cx.nz.eqnz), capacity_(cx.nz.minmmnz)
    {
        second_ = cx.calculations > 1;
        third_ = cx.calculations > 2;
    }

    // Second and third right-hand sides are formed only at the first step
    // (or pass) of the first calculation.
    void firstStep(bool first)
    {
        second_ = first && cx_.calculations > 1;
        third_ = first && cx_.calculations > 2;
    }

    // One more nonzero (value, row, column).  False after a report: the
    // count would pass the largest integer (pqnztl with `description`) or
    // the E2K write failed.
    [[nodiscard]] bool nonzero(float x, std::int32_t row, std::int32_t column, std::string_view description,
                               services::ErrMsg& err)
    {
        if (count_ >= std::numeric_limits<std::int32_t>::max()) {
            pqnztl(description, err);
            trace_.trace();
            return false;
        }
        ++count_;
        if (count_ <= capacity_) {
            nz_.eqcoef(count_) = x;
            nz_.eqrow(count_) = row;
            nz_.eqcol(count_) = column;
            return true;
        }
        return write(cx_.e2kUnit, e2k_, NzRecord{x, row, column}, err);
    }

    // x times the column's per-pass shocks into the cumulative right-hand
    // side and every subtotal in which column u is shocked.
    void rightHandSides(float x, std::int32_t row, std::int32_t u)
    {
        add(x, row, u, 1);
        for (std::int32_t t = 1; t <= sim_.nsubto; ++t)
            if (sim_.shenv(u, 1 + t) == 's') add(x, row, u, 1 + t);
    }

    // The coefficient of a shocked column kept on the EWK file.
    [[nodiscard]] bool keep(float x, std::int32_t row, std::int32_t u, services::ErrMsg& err)
    {
        if (!write(cx_.ewkUnit, ewk_, NzRecord{x, row, u}, err)) return false;
        ++cx_.strhnz;
        return true;
    }

    // Nonzeros placed so far by this call; the count goes back to EQNZ.
    std::int64_t added() const { return count_ - start_; }
    void commit() { nz_.eqnz = static_cast<std::int32_t>(count_); }

private:
    void add(float x, std::int32_t row, std::int32_t u, std::int32_t col)
    {
        sim_.cumcol(row, col) += x * sim_.xshock(u);
        if (second_) sim_.mstsol(row, col, 2) += x * sim_.xshoc2(u);
        if (third_) sim_.mstsol(row, col, 3) += x * sim_.xshoc3(u);
    }

    [[nodiscard]] bool write(int unit, services::RecordFile*& file, const NzRecord& rec, services::ErrMsg& err)
    {
        if (file == nullptr) file = nzFile(unit);
        int code = services::kNotConnected;
        if (file != nullptr && writeNz(*file, rec, code)) return true;
        if (sayCount_)
            services::zvto1(R"(At write error, TOTNZ=%i (may not be quite up-to-date))", "",
                            static_cast<std::int32_t>(start_), err);
        services::zvwerr(unit, code, err);
        trace_.trace();
        return false;
    }

    AssemblyContext& cx_;
    tables::Hsinc5& sim_;
    Pqmnz& nz_;
    const services::RoutineTrace& trace_;
    bool sayCount_;
    std::int64_t start_;
    std::int64_t count_;
    std::int64_t capacity_;
    bool second_ = false;
    bool third_ = false;
    services::RecordFile* e2k_ = nullptr;
    services::RecordFile* ewk_ = nullptr;
};

}  // namespace linear::detail
