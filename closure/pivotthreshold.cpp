/*
 * Settles the pivot threshold U and leaves it in block pqpf1. xqusp takes U from an LU file when
 * given a nonzero unit, otherwise from the command file or a prompt, and clampPivotThreshold
 * brings it into range. A value out of range is no error: it is replaced, and a warning is handed
 * back in err.
 */
#include "closure/pivotthreshold.hpp"

#include <array>
#include <cmath>
#include <string>

#include "blocks/pqpf1.hpp"
#include "command/cmfaccess.hpp"
#include "command/prompts.hpp"
#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"

namespace closure {

using services::RoutineTrace;

float clampPivotThreshold(float u, bool& clamped)
{
    constexpr float kLow = 0.01f;
    constexpr float kHigh = 1.0f;
    clamped = true;
    // Must be tested by itself, since both comparisons below are false for NaN and it would pass
    // as unclamped.
    if (std::isnan(u)) return kHigh;   // no value at all is no usable threshold
    if (u < kLow) return kLow;
    if (u > kHigh) return kHigh;
    clamped = false;
    return u;
}

namespace {

constexpr RoutineTrace kTrace{"XQUSP"};

// U at "UVAL" of an LU file in either write type.
bool readFromLuFile(int unit, float& u, ErrMsg& err)
{
    std::string writeType(2, ' ');
    harray::zvflwt("rd", unit, writeType, err);
    if (kTrace.failed(err)) return false;
    if (writeType == "ha") {
        std::array<float, 1> value{};
        std::string longName(70, ' ');
        harray::getrmc(unit, "UVAL", value, 1, 1, 1, 1, longName, err);
        if (kTrace.failed(err)) return false;
        u = value[0];
        return true;
    }
    std::string label(4, ' ');
    harray::posfil(unit, "UVAL", label, err);
    if (kTrace.failed(err)) return false;
    harray::detail::RecIn rec;
    int code = 0;
    const harray::detail::ReadStatus st = harray::detail::readRec(unit, rec, code);
    if (st == harray::detail::ReadStatus::Ok) {
        // The four characters in front of the value are read only to reach it. One isShort test
        // after both reads covers either running past the record.
        rec.text(4);
        u = rec.f32();
        if (!rec.isShort()) return true;
    }
    // A record that was read but is too short has status Ok, so it is reported as a read error
    // instead.
    harray::detail::reportRead(unit, st == harray::detail::ReadStatus::Ok ? harray::detail::ReadStatus::Error : st,
                               code, err);
    kTrace.report(err);
    return false;
}

}  // namespace

void xqusp(int luUnit, ErrMsg& err)
{
    float u = 0.1f;
    bool check = true;
    if (luUnit != 0) {
        if (!readFromLuFile(luUnit, u, err)) return;
        services::zvtog("t", 0, R"(\n Value of U from old LU file is %r)", R"(\x)", R"(\x)", " ", " ", " ", 0, 0, u,
                        0.0f, err);
        if (kTrace.failed(err)) return;
    } else {
        int commandFile = 0;
        services::zvcmdf(commandFile, err);
        if (kTrace.failed(err)) return;
        if (commandFile != 0) {
            int found = 0;
            float value = -1.0f;
            if (!command::realValue(kTrace, "Harwell parameter =", 4, found, value, err)) return;
            if (found != 0) u = value;
            else check = false;   // the default needs no check
        } else {
            services::zvtog("t", 0, R"(\n  Type in the value of the Harwell parameter %s.)", R"(\x)", R"(\x)",
                            "for the sparse matrix routines", " ", " ", 0, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            services::zvto("  (It must be between zero and one.)", err);
            if (kTrace.failed(err)) return;
            command::zvinrl(u, err);
            if (kTrace.failed(err)) return;
        }
    }
    // Kept apart from err, which the calls below still use, and copied there only once everything
    // has succeeded.
    ErrMsg warning;
    if (check) {
        bool clamped = false;
        u = clampPivotThreshold(u, clamped);
        if (clamped) {
            services::zvto(R"( \%\%WARNING:  value of U must be between 0.01 and one.)", err);
            if (kTrace.failed(err)) return;
            services::zvwrnAdd();
            warning.set("W-U must be between 0.01 and one");
        }
    }
    services::zvtog("t", 0, R"(\n (Value of Harwell parameter U to be used is  %r.))", R"(\x)", R"(\x)", " ", " ", " ",
                    0, 0, u, 0.0f, err);
    if (kTrace.failed(err)) return;
    // Reached only when no step failed; after a failure the block keeps its earlier value.
    blocks::pqpf1().pivotThreshold = u;
    if (warning.isWarning()) err = warning;
}

}  // namespace closure
