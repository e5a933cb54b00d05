#include "statements/subsetparser.hpp"

#include <vector>

#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "statements/location.hpp"
#include "statements/parsecontext.hpp"
#include "statements/qbsdec.hpp"
#include "statements/subsetsearch.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"
#include "tables/modelaccess.hpp"
#include "tables/namehash.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kMst{"QBSMST"};
constexpr services::RoutineTrace kSs{"QBSSS"};
constexpr std::int32_t kChainRoom = 200;

[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

std::string setName(std::int32_t s) { return services::trimmed(tables::hsinc5().stnm(s)); }

// The names of set s, read once from the elements file.
[[nodiscard]] bool readNames(std::int32_t s, std::vector<std::string>& names, ErrMsg& err)
{
    const tables::Hsinc5& t = tables::hsinc5();
    const std::int32_t n = t.szub(s);
    if (!services::tryAllocate(names, n, std::string(12, ' '))) {
        kSs.noMemory(err);
        return false;
    }
    for (std::int32_t j = 0; j < n; ++j) {
        tables::qbgtrc(units1().directWork, t.elad(s) + j, names[static_cast<std::size_t>(j)], err);
        if (kSs.failed(err)) return false;
    }
    return true;
}

}  // namespace

void qbsmst(std::string_view name, std::int32_t column, std::int32_t* keep, const StatementText& st,
            std::int32_t& setno, services::ErrMsg& err)
{
    setno = 0;
    const tables::Hsinc5& t = tables::hsinc5();
    ParseContext pc(st, "QBSMST");
    std::int32_t found = 0, position = 0;
    if (t.numst > 0) {
        services::gicfd(name, t.numst, std::span<const std::string>(&t.stnm(1), std::size_t(t.numst)), 1, t.numst,
                        found, position, err);
        if (kMst.failed(err)) return;
    }
    if (found == 0) {
        if (keep != nullptr) *keep = -1;
        (void)pc.semantic(column, R"( Unknown set.)", kNoSegment, "", 0, err);
        return;
    }
    setno = position;
    if (keep != nullptr) *keep = position;
    const char status = qbsdec().currentPostsim;
    if (status == 'y') return;
    if (status != 'n') {
        kMst.unexpected("value of CurrentPostsim:", std::string(1, status), err);
        if (units1().information != 0) services::zvpger(units1().information);
        return;
    }
    char flag = 'n';
    tables::modelAccessServices().qbsstp(position, flag, err);
    if (kMst.failed(err)) return;
    if (flag == 'y')
        (void)pc.semantic(column, R"( This set "%t" is a Postsim one, so is)", R"(  only allowed in Postsim statements.)",
                    services::trimmed(name), 0, err);
}

void qbsss(SubsetStatement& out, const StatementText& st, services::ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    ParseContext pc(st, "QBSSS");
    out = SubsetStatement{};
    const std::int32_t row = t.numss + 1;
    if (row > t.mmnss) return kSs.internal("E-No room in the subset table", err);
    t.ssltsn(row) = 0;
    t.ssbgsn(row) = 0;
    Qbsdec& q = qbsdec();
    q.currentPostsim = q.dfPostsim;
    bool qualifierSeen = false;
    int state = 1;
    LexToken tok;
    Location location;
    location.kind = 'r';
    location.headerArrayRequired = true;
    bool reexamine = false;   // the location left its last token to state 6

    auto stateLine = [&](ErrMsg& e) {
        switch (state) {
        case 1: return pc.say(R"( Expecting name of the small set.)", kNoSegment, "", 0, e);
        case 5: return pc.say(R"( Expecting name of the big set.)", kNoSegment, "", 0, e);
        case 6: return pc.say(R"( Expecting '%s'.)", kNoSegment, ";", 0, e);
        case 21: return pc.say(R"( Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS).)", kNoSegment, "", 0, e);
        case 22: return pc.say(R"( Expecting '%s'.)", kNoSegment, ")", 0, e);
        default: return true;
        }
    };
    auto syntax = [&](ErrMsg& e) {
        if (pc.syntaxAt(tok.column, e)) stateLine(e);
    };
    auto semantic = [&](std::string_view f1, std::string_view f2 = kNoSegment, std::string_view text = "") {
        return pc.semantic(tok.column, f1, f2, text, 0, err);
    };
    // The checks of one set of the pair.
    auto setChecks = [&](std::int32_t s) {
        if (out.kind == 'e' && t.stelst(s) == 'u')
            return semantic(R"( Cannot be a subset (BY_ELEMENTS) as no elements )", R"(of it have been specified.)");
        if (out.kind == 'n' && t.sttp(s) == 'i')
            return semantic(R"( Intertemporal sets are not allowed in SUBSET (BY_NUMBERS).)");
        return true;
    };
    auto keyword = [&](std::string_view word, int nextState) {
        int mismatch = 0;
        qbsxw(tok, word, mismatch, st, err);
        if (kSs.failed(err) || mismatch != 0) return false;
        state = nextState;
        return true;
    };

    for (;;) {
        if (!reexamine && !pc.next(tok, err)) return;
        reexamine = false;
        if (tok.kind == 'f') {
            out.endOfText = true;
            return syntax(err);
        }
        if (tok.kind == 'e') {
            stateLine(err);
            return;
        }
        switch (state) {
        case 1:
            if (tok.isOperator("(") && !qualifierSeen) {
                state = 21;
            } else if (tok.kind == 'n') {
                std::int32_t s = 0;
                qbsmst(tok.word(), tok.column, nullptr, st, s, err);
                if (kSs.failed(err)) return;
                if (s > 0) {
                    t.ssltsn(row) = s;
                    if (!setChecks(s)) return;
                }
                state = 2;
            } else {
                return syntax(err);
            }
            break;
        case 21:
            if (isWord(tok, "BY_ELEMENTS")) {
                out.kind = 'e';
            } else if (isWord(tok, "BY_NUMBERS")) {
                out.kind = 'n';
            } else {
                return syntax(err);
            }
            state = 22;
            break;
        case 22:
            if (!tok.isOperator(")")) return syntax(err);
            qualifierSeen = true;
            state = 1;
            break;
        case 2:
            if (!keyword("IS", 3)) return;
            break;
        case 3:
            if (!keyword("SUBSET", 4)) return;
            break;
        case 4:
            if (!keyword("OF", 5)) return;
            break;
        case 5: {
            if (tok.kind != 'n') return syntax(err);
            std::int32_t b = 0;
            qbsmst(tok.word(), tok.column, nullptr, st, b, err);
            if (kSs.failed(err)) return;
            if (b > 0) {
                t.ssbgsn(row) = b;
                if (!setChecks(b)) return;
            }
            const std::int32_t s = t.ssltsn(row);
            if (q.zvok && s > 0 && b > 0) {
                if (t.sttp(s) != t.sttp(b) && (t.sttp(s) == 'i' || t.sttp(b) == 'i') &&
                    !pc.semantic3(tok.column, R"( Sets '%t' and '%t' are of different types; one is)",
                                  R"(\n  intertemporal, the other is not.)", kNoSegment, setName(s), setName(b), "",
                                  err))
                    return;
                if (out.kind == 'n' && t.stelst(s) != 'u' && t.stelst(b) != 'u' &&
                    !semantic(R"( Cannot be 'BY_NUMBERS' as both sets have elements )", R"(specified.)"))
                    return;
                if (t.stelst(s) == 'f' && t.stelst(b) == 'f') {
                    // The big set's names are read once and hashed; the first
                    // match in set order is the one a scan would find.
                    std::vector<std::string> big, small;
                    if (!readNames(b, big, err) || !readNames(s, small, err)) return;
                    tables::FoldedNameIndex index;
                    if (!index.reset(static_cast<std::int64_t>(big.size()))) return kSs.noMemory(err);
                    auto at = [&](std::int64_t p) { return std::string_view(big[static_cast<std::size_t>(p - 1)]); };
                    for (std::size_t k = 0; k < big.size(); ++k) index.insertFirst(big[k], std::int64_t(k + 1), at);
                    std::int64_t previous = 0;
                    bool gapShown = false;
                    for (const std::string& e : small) {
                        const std::int64_t k = index.find(e, at);
                        if (k == 0) {
                            if (!semantic(R"( Element '%t' of the first set is not in this set.)", kNoSegment,
                                          services::trimmed(e)))
                                return;
                            continue;
                        }
                        if (t.sttp(s) == 'i' && previous != 0 && k != previous + 1 && !gapShown) {
                            gapShown = true;
                            if (!semantic(R"( This intertemporal set has a gap in its elements.)")) return;
                        }
                        previous = k;
                    }
                } else if (t.stelst(s) == 'i' && t.stelst(b) == 'i') {
                    if (!services::equalTrimmedNoCase(t.stistm(s), t.stistm(b)) &&
                        !semantic(R"( The sets have different intertemporal elements stems.)"))
                        return;
                    auto terminalOnly = [&](std::string_view f) {
                        qbsme2(placeAt(tok.column, st.statement), err);
                        if (kSs.failed(err)) return false;
                        services::zvto2(f, kNoSegment, setName(s), setName(b), 0, 0, err);
                        return !kSs.failed(err);
                    };
                    if (t.stiscn(s) >= 0 && t.stiscn(s) == t.stiscn(b) && t.stisin(s) < t.stisin(b) &&
                        !terminalOnly(R"( The first element of '%t' is not in '%t'.)"))
                        return;
                    if (t.stiecn(s) >= 0 && t.stiecn(s) == t.stiecn(b) && t.stiein(s) > t.stiein(b) &&
                        !terminalOnly(R"( The last element of '%t' is not in '%t'.)"))
                        return;
                }
            }
            state = out.kind == 'e' ? 6 : 11;
            break;
        }
        case 11:
            if (!keyword("READ", 12)) return;
            break;
        case 12:
            if (!keyword("ELEMENT", 13)) return;
            break;
        case 13:
            if (!keyword("NUMBERS", 14)) return;
            location.substate = 1;
            break;
        case 14:
            qbsloc(location, tok, st, err);
            if (kSs.failed(err)) return;
            if (location.bad) return;
            if (!location.done) break;
            out.file = location.file;
            out.header = location.header;
            state = 6;
            reexamine = !location.used;
            break;
        case 6: {
            if (!tok.isOperator(";")) return syntax(err);
            if (!q.zvok) return;
            const std::int32_t s = t.ssltsn(row);
            const std::int32_t b = t.ssbgsn(row);
            for (std::int32_t i = 1; i <= t.numss; ++i)
                if (t.ssltsn(i) == s && t.ssbgsn(i) == b &&
                    !semantic(R"( This subset declaration has been made before.)"))
                    return;
            if (!q.zvok) return;
            bool found = false;
            std::int32_t depth = 0;
            if (!runTableChain(s, b, t.numss, q.currentPostsim == 'n', kChainRoom, "MSSDEC declared locally in QBSSS",
                               found, depth, nullptr, err))
                return kSs.trace();
            if (found) {
                services::zvtog("b", units1().information, R"(Declaration of '%t' as a SUBSET of '%t'.)",
                                R"(\n%s Information only. \n    This subset relation is a)",
                                R"( consequence of earlier subset declarations.)", setName(s), setName(b), "%%", 0, 0,
                                0.0f, 0.0f, err);
                if (kSs.failed(err)) return;
            }
            if (!q.zvok) return;
            t.numss = row;
            out.newSubset = row;
            return;
        }
        default: return kSs.internal("E-Unexpected state", err);
        }
    }
}

}  // namespace statements
