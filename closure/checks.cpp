/*
 * Clears a closure and fixes the part that complementarities decide, compares equations with
 * endogenous variables type by type, and reports whether the number of exogenous components is
 * right. The public functions keep no state between calls: they work on spans that belong to the
 * caller, and only pqcpbc writes into those, filling the column map and the two counts per
 * variable. Numbers of variables, equations and sets are 1-based and become indexes through at().
 * A failure reported in err ends the function at once, so printed output may stop part way.
 */
#include "closure/checks.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "closure/componentlist.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// The parameter is 64-bit so that sums of offsets can be passed without narrowing. A number of 0
// would wrap to a huge index, so callers have to rule it out first.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Message numbers are 32-bit while the sums here are 64-bit. A value beyond the range is shown as
// the nearest limit, for example 3000000000 as 2147483647.
std::int32_t shown(std::int64_t v)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Callers pass \x as the second format when one part is enough, and must test err themselves
// afterwards.
void say(std::string_view f1, std::string_view f2, std::string_view t1, std::string_view t2, std::int64_t i1,
         std::int64_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, f1, f2, R"(\x)", t1, t2, " ", shown(i1), shown(i2), 0.0f, 0.0f, err);
}

}  // namespace

// The tests for a command file and for room come before the first write, so those two failures
// leave the closure as it was. A failure later on leaves the map cleared and possibly set for some
// of the variables.
void pqcpbc(const ClosureStart& s, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCPBC"};
    const Complementarities& cp = s.complementarities;
    if (cp.count > 0 && !s.commandFile) {
        say(R"(\n \%\% A Command file must be used when there are\n%s\n)", R"(\x)",
            "  Complementarity statements in the model.", " ", 0, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Command file must be used", err);
    }
    std::int64_t ncol = 0;
    for (std::int32_t v = 1; v <= s.numcvc; ++v) ncol += s.cvcncp[at(v)];
    // Tested against both the stated room and the real length of the span, because the fill below
    // writes without any bounds check of its own.
    if (s.offset + ncol > s.mapRoom || s.offset + ncol > static_cast<std::int64_t>(s.map.size()))
        return kTrace.internal("E-DSSET not large enough", err);
    std::fill_n(s.map.begin() + s.offset, ncol, 'u');
    std::fill_n(s.exo.begin(), s.numcvc, 0);
    std::fill_n(s.endo.begin(), s.numcvc, 0);
    if (cp.count <= 0) return;

    // One variable set exogenous ('x') or endogenous ('n') over all its
    // columns; `fromTable` for the variables the complementarities name.
    const auto fix = [&](bool fromTable, std::int32_t variable, char letter) -> bool {
        // A variable number outside the variable table names no variable
        // at all: the model's tables disagree.
        if (fromTable && (variable < 1 || variable > s.numvc || static_cast<std::size_t>(variable) > s.vcnam.size() ||
                          static_cast<std::size_t>(variable) > s.vcstat.size())) {
            kTrace.internal("E-Comp variable not found in condensed", err);
            return false;
        }
        const std::string_view name = fromTable ? std::string_view(s.vcnam[at(variable)]) : "$del_Comp";
        // A status other than 'c' means the variable has no columns in the closure that could be
        // set. The message explains this to the user, unlike the internal errors around it, which
        // point to tables that disagree.
        if (fromTable && s.vcstat[at(variable)] != 'c') {
            say(R"(\%\% System-initiated variables associated with\n%t.)", R"(\x)",
                "    complementarities must be left in the condensed system.", " ", 0, 0, err);
            if (kTrace.failed(err)) return false;
            services::zvto1(R"(  But variable "%t" is not in the condensed system.)", services::trimmedView(name), 0,
                            err);
            if (kTrace.failed(err)) return false;
            kTrace.fail("E-Complementarity variable condensed out", err);
            return false;
        }
        std::int32_t found = 0, v = 0;
        // The condensed table has its own numbering, so the variable's place v in it is found by
        // name and not taken from the number in the complementarity.
        services::gicfd(services::trimmedView(name), s.numcvc, s.cvcnam, 1, s.numcvc, found, v, err);
        if (kTrace.failed(err)) return false;
        if (found == 0) {
            kTrace.internal("E-Comp variable not found in condensed", err);
            return false;
        }
        const std::int32_t ncp = s.cvcncp[at(v)];
        // Both counts are replaced and not added to, so a variable named by several
        // complementarities is not counted twice; the last setting of it stands.
        s.exo[at(v)] = letter == 'x' ? ncp : 0;
        s.endo[at(v)] = letter == 'x' ? 0 : ncp;
        // The columns of a variable follow those of all earlier ones. With offset 0 and component
        // counts 3, 2 and 4, the third variable starts at index 5 and fills indexes 5 to 8.
        std::int64_t before = s.offset;
        for (std::int32_t k = 1; k < v; ++k) before += s.cvcncp[at(k)];
        std::fill_n(s.map.begin() + before, ncp, letter);
        say(R"( (All components of complementarity variable "%t")", R"(\n  automatically set %t.))",
            services::trimmedView(name), letter == 'x' ? "exogenous" : "endogenous", 0, 0, err);
        return !kTrace.failed(err);
    };
    if (static_cast<std::size_t>(cp.count) * 11 > cp.entries.size())
        return kTrace.internal("E-Comp variable not found in condensed", err);
    // This variable has no number in the complementarity entries, so it is set by its fixed name,
    // once for all of them.
    if (!fix(false, 0, 'x')) return;
    for (std::int32_t c = 1; c <= cp.count; ++c) {
        // Entry 7 of the second complementarity is number 1 * 11 + 7 = 18, which is index 17.
        const auto entry = [&](std::int32_t e) { return cp.entries[at((c - 1) * std::int64_t{11} + e)]; };
        if (!fix(true, entry(7), 'x')) return;
        for (std::int32_t e : {4, 9, 11}) {
            const std::int32_t v = entry(e);
            // A 0 in entry 9 or 11 means no variable and is skipped. A 0 in entry 4 goes on to
            // fix, which refuses it as an internal error.
            if (v == 0 && e != 4) continue;
            if (!fix(true, v, 'n')) return;
        }
    }
}

// Gives every condensed variable and every equation of status 'c' the number of its argument type,
// prints one group per type, and finally repeats the types marked 'b'. Groups come by rising
// number of arguments, and within one number in the order the types were first met.
void enecl(const BalanceTables& t, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENECL"};
    // The argument types, variables' first, each once: at most one per
    // condensed variable and equation, so the table is sized once.
    struct Type {
        // A view into the caller's tables, not a copy; an empty span is the scalar type.
        std::span<const std::int32_t> sets;
        char mark = ' ';
    };
    const std::int64_t nv = std::max(0, t.numcvc), ne = std::max(0, t.numeq);
    std::vector<Type> types;
    std::vector<std::int32_t> varType, eqType;
    std::vector<std::int64_t> exoAt, endoAt;
    // Equations start with type -1, which matches no type, so those without status 'c' stay out of
    // the counts below.
    if (!services::tryAllocate(types, nv + ne) || !services::tryAllocate(varType, nv) ||
        !services::tryAllocate(exoAt, nv) || !services::tryAllocate(endoAt, nv) ||
        !services::tryAllocate(eqType, ne, std::int32_t{-1}))
        return kTrace.noMemory(err);
    std::size_t ntypes = 0;
    // Returns the number of the type with exactly these sets in this order, adding it when new;
    // (1, 2) and (2, 1) are different types. The append needs no test for room because there is at
    // most one call per variable and per equation.
    const auto typeOf = [&](std::span<const std::int32_t> sets) {
        for (std::size_t k = 0; k < ntypes; ++k)
            if (std::equal(types[k].sets.begin(), types[k].sets.end(), sets.begin(), sets.end()))
                return static_cast<std::int32_t>(k);
        types[ntypes].sets = sets;
        return static_cast<std::int32_t>(ntypes++);
    };
    std::int64_t offset = 0, exoPointer = 0, endoPointer = 0;
    for (std::int32_t v = 1; v <= t.numcvc; ++v) {
        const std::int32_t n = t.cvcnin[at(v)];
        varType[at(v)] = typeOf(t.cvcstn.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n)));
        offset += n;
        // Where each variable's entries stand: the pointers pass every
        // partly chosen variable, whatever its type.
        const std::int32_t ncp = t.cvcncp[at(v)];
        exoAt[at(v)] = exoPointer;
        endoAt[at(v)] = endoPointer;
        // The component lists have entries only for partly chosen variables, so none or all moves
        // nothing. With 2 of 5, 5 of 5 and 3 of 4 exogenous, the starts are 0, 2 and 2.
        if (t.exo[at(v)] > 0 && t.exo[at(v)] < ncp) exoPointer += t.exo[at(v)];
        if (t.endo[at(v)] > 0 && t.endo[at(v)] < ncp) endoPointer += t.endo[at(v)];
    }
    offset = 0;
    for (std::int32_t e = 1; e <= t.numeq; ++e) {
        const std::int32_t n = t.eqnind[at(e)];
        if (t.eqstat[at(e)] == 'c')
            eqType[at(e)] = typeOf(t.eqstn.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n)));
        // Skipped equations advance the offset too, since their sets also take up places in eqstn.
        offset += n;
    }

    const auto namePart = [&](std::span<const std::int32_t> sets) {
        if (sets.empty()) return std::string("SCALARS (ie MACROS)");
        std::string text;
        for (std::size_t k = 0; k < sets.size(); ++k)
            text += (k == 0 ? "" : "*") + std::string(services::trimmedView(t.stnm[at(sets[k])]));
        return text;
    };
    std::size_t maxArgs = 0;
    for (std::size_t k = 0; k < ntypes; ++k) maxArgs = std::max(maxArgs, types[k].sets.size());
    std::int32_t problems = 0;
    for (std::size_t nargs = 0; nargs <= maxArgs; ++nargs) {
        for (std::size_t k = 0; k < ntypes; ++k) {
            const auto type = types[k].sets;
            if (type.size() != nargs) continue;
            const auto id = static_cast<std::int32_t>(k);
            std::int64_t neq = 0, nall = 0, nsome = 0, sumsome = 0, nexo = 0;
            for (std::int32_t e = 1; e <= t.numeq; ++e)
                if (eqType[at(e)] == id) ++neq;
            for (std::int32_t v = 1; v <= t.numcvc; ++v) {
                if (varType[at(v)] != id) continue;
                const std::int32_t ncp = t.cvcncp[at(v)], endo = t.endo[at(v)];
                if (endo == ncp) ++nall;
                else if (endo > 0) {
                    ++nsome;
                    sumsome += endo;
                }
                // Counted apart from the endogenous side: a variable with some components on each
                // side is in both nsome and nexo.
                if (t.exo[at(v)] > 0) ++nexo;
            }
            // Scalars keep the empty product 1. Sets of 3 and 4 elements give 12 and the text
            // "[Size: 3x4=12.]".
            std::int64_t size = 1;
            std::string heading = namePart(type);
            if (!type.empty()) {
                heading += "  [Size: ";
                for (std::size_t j = 0; j < type.size(); ++j) {
                    const std::int64_t s = t.ssz[at(type[j])];
                    size *= s;
                    heading += (j == 0 ? "" : "x") + std::to_string(s);
                }
                if (type.size() >= 2) heading += "=" + std::to_string(size);
                heading += ".]";
            }
            services::zvto1(R"(\n! %t)", heading, 0, err);
            if (kTrace.failed(err)) return;
            services::zvto1("! %i equations", " ", shown(neq), err);
            if (kTrace.failed(err)) return;
            say("! %i variables with ALL components %t", R"(\x)", "endogenous", " ", nall, 0, err);
            if (kTrace.failed(err)) return;
            if (nsome > 0) {
                say("! %i var with SOME endog components.%t", " (Total these endog comps is %i.)", "", " ", nsome,
                    sumsome, err);
                if (kTrace.failed(err)) return;
            }
            char mark = ' ';
            // With no partly endogenous variable, counting equations against variables is enough.
            // Otherwise components are compared: size 12, 3 equations, 2 whole variables and two
            // partial ones with 5 and 7 components give 36 on both sides. That earns only '?', as
            // equal totals do not prove that the components match one by one.
            if (nsome == 0) {
                mark = neq == nall ? 'o' : 'b';
            } else {
                const std::int64_t rows = size * neq, endog = size * nall + sumsome;
                say("! Total equations here is %i. Total endog comps here is %i.", R"(\x)", " ", " ", rows, endog, err);
                if (kTrace.failed(err)) return;
                mark = rows == endog ? '?' : 'b';
            }
            types[k].mark = mark;
            if (mark == 'b') {
                ++problems;
                services::zvto(" ?? Possible closure problem here ??", err);
                if (kTrace.failed(err)) return;
            }
            // The variables of the type, endogenous then exogenous.
            for (int side = 0; side < 2; ++side) {
                const bool endoSide = side == 0;
                if (endoSide ? nall + nsome == 0 : nexo == 0) continue;
                services::zvto(endoSide ? "Endogenous" : "Exogenous", err);
                if (kTrace.failed(err)) return;
                for (std::int32_t v = 1; v <= t.numcvc; ++v) {
                    if (varType[at(v)] != id) continue;
                    const std::int32_t count = endoSide ? t.endo[at(v)] : t.exo[at(v)];
                    if (count <= 0) continue;
                    services::zvto1("%t", services::trimmedView(std::string_view(t.cvcnam[at(v)]).substr(0, 15)), 0,
                                    err);
                    if (kTrace.failed(err)) return;
                    // A name alone stands for all components; numbers follow only for a partly
                    // chosen variable, which can appear under both headings.
                    if (count < t.cvcncp[at(v)]) {
                        const auto list = endoSide ? t.endList : t.exList;
                        const std::int64_t from = endoSide ? endoAt[at(v)] : exoAt[at(v)];
                        prcmp(0, list, count, static_cast<std::int32_t>(from), 78, err);
                        if (kTrace.failed(err)) return;
                    }
                }
                services::zvto(" ;", err);
                if (kTrace.failed(err)) return;
            }
        }
    }
    if (problems == 0) return;
    say(R"(\n There may be a problem with the following %i%t)", R"(\x)", " argument types:", " ", problems, 0, err);
    if (kTrace.failed(err)) return;
    for (std::size_t nargs = 0; nargs <= maxArgs; ++nargs)
        for (std::size_t k = 0; k < ntypes; ++k) {
            if (types[k].sets.size() != nargs || types[k].mark != 'b') continue;
            services::zvto1("  %t", namePart(types[k].sets), 0, err);
            if (kTrace.failed(err)) return;
        }
    services::zvto(" Of course there may be problems with other argument types.", err);
    if (kTrace.failed(err)) return;
    manref::manreftt("zkd3.5.2.6", "[See section 5.2.6 of ZKD-3 for more details.]", err);
    if (kTrace.failed(err)) return;
}

// Whatever is not exogenous counts as endogenous, including columns not chosen yet. With 10
// columns, 6 rows and 3 exogenous components, 4 are required, so the closure is not valid and one
// more exogenous is asked for.
void ensum(std::int64_t ncol, std::int64_t totrow, std::int32_t numcvc, std::span<const std::int32_t> exo, bool& valid,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ENSUM"};
    std::int64_t exog = 0;
    for (std::int32_t v = 1; v <= numcvc; ++v) exog += exo[at(v)];
    const std::int64_t endog = ncol - exog;
    const std::int64_t required = ncol - totrow;
    valid = exog == required;
    if (valid) {
        say(R"(\n [ Current closure is valid, namely,)", R"(\n   there are %i exogenous and %i endogenous.])", " ", " ",
            exog, endog, err);
        if (kTrace.failed(err)) return;
        return;
    }
    say(R"(\n [ Closure is not yet valid.)", R"(\n   Current closure : %i exog, %i endog.)", " ", " ", exog, endog, err);
    if (kTrace.failed(err)) return;
    say("   You require     : %i exog, %i endog.  ]", R"(\x)", " ", " ", required, totrow, err);
    if (kTrace.failed(err)) return;
    // Equality has already returned, so the else branch means too many exogenous. With 10 columns,
    // 6 rows and 5 exogenous, endog is 5 and the message asks for 1 more endogenous.
    if (exog < required) say("   (You require %i more exogenous.)", R"(\x)", " ", " ", required - exog, 0, err);
    else say("   (You require %i more endogenous.)", R"(\x)", " ", " ", totrow - endog, 0, err);
    if (kTrace.failed(err)) return;
}

}  // namespace closure
