/*
 * Parses the bracketed argument list after a name in a write or display statement and checks it
 * against the sets declared for that name. The entry point is qbsga, which walks the tokens,
 * compares each index with its declared set through qbsitch and the subset search, and turns
 * quoted element names into numbers through qbscen. The results go into an ArgumentList and a
 * token list. The routines share the set and subset tables of hsinc5, and qbscen may add entries
 * to them, so set counts can grow during a parse. A semantic mistake is reported and parsing goes
 * on, a syntax error abandons the list, and a failure in err stops at once.
 */
#include "statements/arguments.hpp"

#include <algorithm>
#include <vector>

#include "blocks/pqtpei.hpp"
#include "manref/zvmanref.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "statements/diagnostics.hpp"
#include "statements/parsecontext.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/subsetsearch.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"
#include "tables/modelaccess.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kGa{"QBSGA"};
constexpr services::RoutineTrace kItch{"QBSITCH"};
constexpr services::RoutineTrace kCen{"QBSCEN"};
constexpr std::int32_t kChainRoom = 200;
// Set and element names are handled as blank-padded fields of this width, so a key must be cut and
// padded to it before it is looked up or stored.
constexpr std::size_t kName = 12;

std::string setName(std::int32_t s) { return services::trimmed(tables::hsinc5().stnm(s)); }

// Whether `small` is `big` or leads up to it through declared subsets
// (those of the post-simulation part only in a post-simulation statement).
[[nodiscard]] bool isSubset(std::int32_t small, std::int32_t big, std::string_view limitName, bool& found, ErrMsg& err)
{
    // The verdict comes back in found, while the return value says whether the search itself
    // worked, so a caller must test both. The argument order matters: the chain runs from small
    // upwards to big. The depth is demanded by the call and dropped here.
    std::int32_t depth = 0;
    return runTableChain(small, big, tables::hsinc5().numss, qbsdec().currentPostsim == 'n', kChainRoom, limitName,
                         found, depth, nullptr, err);
}

// The 12-character search key of an element name.
std::string elementKey(std::string_view name) { return services::padded(name.substr(0, std::min(name.size(), kName)), kName); }

}  // namespace

// Compares the set an index ranges over (e) with the set declared for the argument (d), first on
// being intertemporal or not, then on the form of their elements. It gives no verdict to the
// caller, just messages. A number of zero or less means an unknown index or an argument beyond the
// declared ones, and then nothing is compared.
void qbsitch(std::int32_t e, std::int32_t d, std::string_view name, std::int32_t column, const StatementText& st,
             ErrMsg& err)
{
    if (e <= 0 || d <= 0) return;
    const tables::Hsinc5& t = tables::hsinc5();
    const std::string index = services::trimmed(name);
    const bool ei = t.sttp(e) == 'i', di = t.sttp(d) == 'i';
    // The message is printed in two calls that share the texts out by position: f1 takes t1, f2
    // takes t2 and t3, and f3 takes t4. A new wording must keep this number of %t in each piece.
    auto report = [&](std::string_view f1, std::string_view f2, std::string_view f3, std::string_view t1,
                      std::string_view t2, std::string_view t3, std::string_view t4) {
        qbsme2(placeAt(column, st.statement), err);
        if (kItch.failed(err)) return false;
        services::zvtog("b", units1().information, f1, kNoSegment, kNoSegment, t1, "", "", 0, 0, 0.0f, 0.0f, err);
        if (kItch.failed(err)) return false;
        services::zvtog("b", units1().information, f2, f3, kNoSegment, t2, t3, t4, 0, 0, 0.0f, 0.0f, err);
        return !kItch.failed(err);
    };
    auto manual = [&] {
        manref::manreftt("zkd2.7.4", "[See section 7.4 of ZKD-2.]", err);
        if (err.isError()) kItch.trace();
    };
    if (ei && !di) {
        report(R"( Expected index "%t" to range over non-intertemporal set)",
               R"(    (either "%t" or a subset of "%t")\n)", R"(    but it is ranging over intertemporal set "%t".)",
               index, setName(d), setName(d), setName(e));
    } else if (!ei && di) {
        report(R"( Expected index "%t" to range over intertemporal set)", R"(    (either "%t" or a subset of "%t")\n)",
               R"(    but it is ranging over non-intertemporal set "%t".)", index, setName(d), setName(d), setName(e));
    } else if (ei && di) {
        // Both sets are intertemporal here, so the element form decides. Fixed against fixed needs
        // the subset search, 'i' against 'i' needs equal stems, and 'i' against fixed is reported
        // outright. A fixed index set against a declared set of form 'i' gets no message from this
        // routine.
        const char es = t.stelst(e), ds = t.stelst(d);
        bool fixedMismatch = false;
        if (es == 'f' && ds == 'f') {
            bool found = false;
            if (!isSubset(e, d, "DSSDEC", found, err)) return kItch.trace();
            fixedMismatch = !found;
        }
        if (es == 'i' && ds == 'i' && t.stistm(e) != t.stistm(d)) {
            qbsme2(placeAt(column, st.statement), err);
            if (kItch.failed(err)) return;
            services::zvtog("b", units1().information,
                            R"( Expected index "%t" to range over a set with intertemporal element)",
                            R"(  stem "%t" (the intertemporal element stem for set "%t"))", kNoSegment, index,
                            services::trimmed(t.stistm(d)), setName(d), 0, 0, 0.0f, 0.0f, err);
            if (kItch.failed(err)) return;
            services::zvtog("b", units1().information,
                            R"(   but it is ranging over the set "%t" with intertemporal element stem "%t".)",
                            kNoSegment, kNoSegment, setName(e), services::trimmed(t.stistm(e)), "", 0, 0, 0.0f, 0.0f,
                            err);
            if (kItch.failed(err)) return;
            manual();
        } else if ((es == 'i' && ds == 'f') || fixedMismatch) {
            qbsme2(placeAt(column, st.statement), err);
            if (kItch.failed(err)) return;
            services::zvtog("b", units1().information, R"( Expected index "%t")",
                            R"(  to range over "%t" or a subset of "%t")", kNoSegment, index, setName(d), setName(d), 0,
                            0, 0.0f, 0.0f, err);
            if (kItch.failed(err)) return;
            services::zvtog("b", units1().information, R"(   since set "%t" has fixed elements.)", kNoSegment,
                            kNoSegment, setName(d), "", "", 0, 0, 0.0f, 0.0f, err);
            if (kItch.failed(err)) return;
            manual();
        }
    }
}

// Turns an element name into a set number (found) and a position in that set. Both stay 0 when the
// name can't be resolved, after a message to the user. For a set with fixed elements found is
// exsetn itself; for a set of run-time elements it is a one-element set, reused or created here,
// with position 1.
void qbscen(std::string_view name, std::int32_t exsetn, std::int32_t column, std::int32_t& position,
            std::int32_t& found, ElementNames& cache, const StatementText& st, ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    ParseContext pc(st, "QBSCEN");
    position = 0;
    found = 0;
    const std::string key = elementKey(name);
    const int unit = units1().directWork;
    std::string record(kName, ' ');
    auto nameAt = [&](std::int32_t r) {
        tables::qbgtrc(unit, r, record, err);
        return !kCen.failed(err);
    };
    const char state = t.stelst(exsetn);
    if (state == 'f') {
        // The names are read from the work file once and kept while the same set is asked for. The
        // owner is cleared before loading and set after the last name, so a failure halfway can't
        // leave a partly filled cache that looks complete. With elad 40 and 3 elements, records 40
        // to 42 become positions 1 to 3.
        if (cache.set != exsetn) {
            cache.set = 0;
            const std::int32_t n = t.szub(exsetn);
            if (!services::tryAllocate(cache.names, n, std::string(kName, ' ')) || !cache.index.reset(n))
                return kCen.noMemory(err);
            auto cached = [&](std::int64_t p) { return std::string_view(cache.names[static_cast<std::size_t>(p - 1)]); };
            for (std::int32_t k = 1; k <= n; ++k) {
                if (!nameAt(t.elad(exsetn) + k - 1)) return;
                cache.names[static_cast<std::size_t>(k - 1)] = record;
                // The name is stored before its position is entered, because the index holds
                // positions and reads the text back through the callback.
                cache.index.insertFirst(record, k, cached);
            }
            cache.set = exsetn;
        }
        const std::int64_t p = cache.index.find(
            key, [&](std::int64_t q) { return std::string_view(cache.names[static_cast<std::size_t>(q - 1)]); });
        if (p > 0) {
            position = static_cast<std::int32_t>(p);
            found = exsetn;
            return;
        }
        (void)pc.semantic(column, " Expected an element of the set '%t'.", kNoSegment, setName(exsetn), 0, err);
        return;
    }
    if (state == 'i') {
        if (!pc.semantic(column, " Intertemporal elements of intertemporal sets are not",
                         R"(\n  allowed as arguments.)", "", 0, err))
            return;
        manref::manreftt("zkd2.4.2.4", "[See Section 4.2.4 of ZKD-2.]", err);
        if (err.isError()) kCen.trace();
        return;
    }
    if (state == 'u') {
        (void)pc.semantic(column, " No elements of the set '%t' have been declared.", kNoSegment, setName(exsetn), 0,
                    err);
        return;
    }
    // The comparison is case-sensitive: 'F' belongs to the accepted states here, while 'f' was
    // dealt with above.
    if (std::string_view("r=EpRF").find(state) == std::string_view::npos) {
        // The diagnostic prints use their own error object, so trouble in printing doesn't disturb
        // err, which carries the internal error to the caller.
        ErrMsg print;
        services::zvto1(R"(EXSETN=%i, stnam(exsetn)="%t")", setName(exsetn), exsetn, print);
        services::zvto1(R"(\n \%\% STELST(EXSETN)=%t)", std::string(1, state), 0, print);
        return kCen.internal("E-Unexpected STELST", err);
    }

    // A set of run-time elements: a one-element set of that name.
    const bool ordinary = qbsdec().currentPostsim == 'n';
    // The return value is false just on failure; the answer is in is. A candidate has fixed
    // elements and exactly one of them. In an ordinary statement a set that qbsstp flags 'y' is
    // passed over as well, while a post-simulation statement takes it.
    auto candidate = [&](std::int32_t s, bool& is) {
        is = false;
        if (t.stelst(s) != 'f' || t.szub(s) != 1) return true;
        if (ordinary) {
            char flag = ' ';
            tables::modelAccessServices().qbsstp(s, flag, err);
            if (kCen.failed(err)) return false;
            if (flag == 'y') return true;
        }
        is = true;
        return true;
    };
    std::int32_t single = 0;
    // The first pass looks for a one-element set that already leads up to exsetn, which can be
    // used without touching the tables. The second accepts one of that name anywhere, whose subset
    // relation must still be recorded below. Say "food" is the element of set 8, not yet a subset
    // of set 5: pass 1 skips it, pass 2 picks 8, and 8 is then entered as a subset of 5.
    for (int pass = 1; pass <= 2 && single == 0; ++pass) {
        for (std::int32_t s = 1; s <= t.numst; ++s) {
            bool is = false;
            if (!candidate(s, is)) return;
            if (!is) continue;
            if (pass == 1) {
                bool sub = false;
                if (!isSubset(s, exsetn, "MSSDEC declared locally in QBSCEN", sub, err)) return kCen.trace();
                if (!sub) continue;
            }
            if (!nameAt(t.elad(s))) return;
            if (!services::equalTrimmedNoCase(record, key)) continue;
            if (pass == 1) {
                position = 1;
                found = s;
                return;
            }
            single = s;
            break;
        }
    }
    if (single == 0) {
        // Room is requested and the name written to the work file before a counter moves, so a
        // failure in these steps leaves the counts as they were. With 120 names in use the name
        // goes to record 121, which becomes the new set's elad.
        services::incpar(t.numst + 1, t.mmnst, "MMNST", err);
        if (kCen.failed(err)) return;
        services::incpar(t.numig + 1, t.mmnig, "MMNIG", err);
        if (kCen.failed(err)) return;
        blocks::Pqtpei& store = blocks::pqtpei();
        tables::qbptrc(unit, store.namesInUse + 1, key, err);
        if (kCen.failed(err)) return;
        const std::int32_t s = ++t.numst;
        ++store.namesInUse;
        ++t.numig;
        t.stelst(s) = 'f';
        t.szub(s) = 1;
        t.elad(s) = store.namesInUse;
        // The type is inherited from exsetn, so the new set counts as intertemporal exactly when
        // the set it will be a subset of does.
        t.sttp(s) = t.sttp(exsetn);
        t.stistm(s) = std::string(6, ' ');
        t.stiscn(s) = t.stiecn(s) = -1;
        t.stisin(s) = t.stiein(s) = 0;
        t.stelfn(s) = 0;
        t.stelhd(s) = std::string(4, ' ');
        t.stpostsim(s) = qbsdec().currentPostsim;
        // "S@" and the name; when taken, "S@" and a counter ending at the
        // seventh character.
        auto taken = [&](const std::string& n) {
            // The new set is already counted in numst but has no name yet, so the search stops
            // before s.
            for (std::int32_t k = 1; k < s; ++k)
                if (services::equalTrimmedNoCase(t.stnm(k), n)) return true;
            return false;
        };
        std::string setname = services::padded("S@" + std::string(name), kName);
        for (std::int32_t counter = 1; taken(setname); ++counter) {
            if (counter > 99999) {
                ErrMsg print;
                services::zvto(" Too many elements of run-time sets used in QUENDIL Input file", print);
                return kCen.fail("E - Element set names exhausted", err);
            }
            std::string digits(12, ' ');
            std::int32_t length = 0;
            services::zvpitc(counter, digits, length, err);
            if (kCen.failed(err)) return;
            // The digits are right-aligned over the five x places: counter 42 has length 2, lands
            // on characters 6 and 7 and gives "S@xxx42". A sixth digit would overwrite the prefix,
            // hence the limit of 99999.
            setname = services::padded("S@xxxxx", kName);
            std::copy(digits.begin(), digits.begin() + length, setname.begin() + (7 - length));
        }
        t.stnm(s) = setname;
        t.stlb(s) = services::padded("Set " + services::trimmed(setname) + "for element " + std::string(name), 80);
        t.igtp(t.numig) = "st";
        single = s;
    }
    // Reached for a reused set from the second pass as well as for a new one. The counter numig
    // runs over sets and subsets together, so a new set takes two places, say 31 for "st" and 32
    // for "ss", while a reused one takes just the "ss" place.
    services::incpar(t.numss + 1, t.mmnss, "MMNSS", err);
    if (kCen.failed(err)) return;
    services::incpar(t.numig + 1, t.mmnig, "MMNIG", err);
    if (kCen.failed(err)) return;
    const std::int32_t k = ++t.numss;
    ++t.numig;
    t.ssltsn(k) = single;
    t.ssbgsn(k) = exsetn;
    t.ssenfn(k) = 0;
    t.ssenhd(k) = std::string(4, ' ');
    t.sspostsim(k) = qbsdec().currentPostsim;
    t.igtp(t.numig) = "ss";
    position = 1;
    found = single;
}

// Reads the list for entry cvno of the variable tables ('v') or the coefficient tables ('c'). With
// cvno of zero or less the list is still parsed, but nothing is compared with declared sets or
// their number. The active indices are those of the statement's ALL quantifiers, and each is
// expected to appear as an argument.
void qbsga(std::string_view igtype, char which, std::int32_t cvno, const ActiveIndices& active,
           StatementTokens& tokens, ArgumentList& out, const StatementText& st, ErrMsg& err)
{
    out = ArgumentList{};
    std::string_view kindText;
    if (igtype == "wr") kindText = "Write statement";
    else if (igtype == "ds") kindText = "Display statement";
    else return kGa.internal("E-Unexpected IGTYPE", err);
    if (which != 'c' && which != 'v' && which != ' ') return kGa.internal("E-Unexpected WHICH", err);
    if (which == ' ' && cvno > 0) return kGa.internal("E-Unexpected value of WHICH", err);
    const tables::Hsinc1& c = tables::hsinc1();
    const tables::Hsinc5& t = tables::hsinc5();
    Qbsdec& q = qbsdec();
    ParseContext pc(st, "QBSGA");
    const std::int32_t nind = cvno <= 0 ? 0 : which == 'v' ? c.vcnind(cvno) : c.csnind(cvno);
    auto declaredSet = [&](std::int32_t k) -> std::int32_t {
        // The declared sets of one name stand side by side in the table, k counting from 1: with a
        // start of 17, argument 3 is entry 19. The result 0 means that no set is declared there
        // and switches off the checks that depend on it.
        if (cvno <= 0 || nind < k) return 0;
        return which == 'v' ? c.vcstn(c.vcstnp(cvno) + k - 1) : c.csstn(c.csstnp(cvno) + k - 1);
    };
    LexToken tok;
    // Looks one token ahead. The reading position is saved before and restored after, so the main
    // loop meets the same token again.
    auto peek = [&](LexToken& ahead) {
        qbssrp(err);
        if (kGa.failed(err) || !pc.next(ahead, err)) return false;
        qbsrrp(err);
        return !kGa.failed(err);
    };
    // A syntax error that ends the list.
    auto abandon = [&](std::string_view f1, std::string_view text) {
        // The message is placed at the current tok, which is why the offset checks copy the token
        // they peeked at into tok before calling this.
        out.abandon = true;
        if (tok.kind == 'f') out.endOfText = true;
        if (tok.kind == 'e') {
            (void)pc.say(f1, kNoSegment, text, 0, err);
        } else {
            (void)pc.syntax(tok.column, f1, kNoSegment, text, 0, err);
        }
    };

    // Is there a list?
    qbssrp(err);
    if (kGa.failed(err) || !pc.next(tok, err)) return;
    bool part = false;
    bool limitReported = false;
    ElementNames names;   // of the statement's element arguments
    if (tok.isOperator("(")) {
        qbsrrp(err);
        if (kGa.failed(err) || !pc.next(tok, err)) return;   // the "(" again
        out.count = 1;
        std::int32_t argSet = declaredSet(1);
        std::int32_t elementSet = 0;   // set returned by the element check
        // The loop alternates between the two states, and the count rises at a comma, so "(i,j)"
        // gives 2. An empty "()" fails in state 2, since an argument must follow the bracket.
        int state = 2;   // 2 argument, 3 end of argument
        for (;;) {
            if (!pc.next(tok, err)) return;
            // Arguments beyond the maximum are still parsed and counted, with one message for the
            // whole list, but slot must not be used for them: guard each access with inRange.
            const std::size_t slot = static_cast<std::size_t>(out.count - 1);
            const bool inRange = out.count <= kMaxArguments;
            if (state == 2) {
                if (tok.kind != 'n' && tok.kind != 'q')
                    return abandon(" Expecting a set mapping, index or element name.", "");
                if (inRange) {
                    out.kinds[slot] = tok.kind == 'n' ? 'i' : 'e';
                    out.numbers[slot] = 0;
                } else if (!limitReported) {
                    limitReported = true;
                    if (!pc.semantic(tok.column, " Number of arguments must not exceed %i.", kNoSegment, "",
                                     kMaxArguments, err))
                        return;
                }
                if (tok.kind == 'n') {
                    std::int32_t a = 0;
                    // The search runs to the end without a break, so when two active indices have
                    // the same name the later one wins. Here a counts from 1, and 0 means not
                    // active.
                    for (std::int32_t k = 0; k < active.count; ++k)
                        if (services::equalTrimmedNoCase(active.names[static_cast<std::size_t>(k)],
                                                         elementKey(tok.word())))
                            a = k + 1;
                    if (a == 0) {
                        bool found = false;
                        char kind = ' ', postsim = ' ';
                        std::int32_t number = 0;
                        qbsmcv(tok.word(), found, kind, number, postsim, err);
                        if (kGa.failed(err)) return;
                        if (found) return abandon(" Set Mappings not allowed in %t.", kindText);
                        if (!pc.semantic(tok.column, " Index is not active (or unknown set mapping).", kNoSegment, "",
                                         0, err))
                            return;
                    }
                    if (inRange) {
                        const std::int32_t number = a > 0 ? active.numbers[static_cast<std::size_t>(a - 1)] : 0;
                        const std::int32_t indexSet = a > 0 ? active.sets[static_cast<std::size_t>(a - 1)] : 0;
                        out.numbers[slot] = number;
                        // An unknown index has number 0 and is left out of this test, otherwise
                        // two unknown names would also be reported as a repeated index.
                        if (number > 0) {
                            for (std::size_t k = 0; k < slot; ++k) {
                                if (out.kinds[k] != 'i' || out.numbers[k] != number) continue;
                                if (!pc.semantic(tok.column, " Repeated indices not allowed here.", kNoSegment, "", 0,
                                                 err))
                                    return;
                                break;
                            }
                        }
                        const std::string innam = number > 0 ? t.innam(number) : std::string(kName, ' ');
                        qbsitch(indexSet, argSet, innam, tok.column, st, err);
                        if (kGa.failed(err)) return;
                        LexToken ahead;
                        if (!peek(ahead)) return;
                        if (ahead.isOperator("+") || ahead.isOperator("-")) {
                            tok = ahead;
                            return abandon(" Index offsets not allowed in %t.", kindText);
                        }
                        if (cvno > 0 && indexSet > 0 && argSet > 0) {
                            bool sub = false;
                            if (!isSubset(indexSet, argSet, "DSSDEC", sub, err)) return kGa.trace();
                            if (!sub) {
                                qbsme2(placeAt(tok.column, st.statement), err);
                                if (kGa.failed(err)) return;
                                services::zvtog("b", units1().information,
                                                R"( Expected index "%t" to range over (a subset of) "%t".)",
                                                kNoSegment, kNoSegment, services::trimmed(innam), setName(argSet), "",
                                                0, 0, 0.0f, 0.0f, err);
                                if (kGa.failed(err)) return;
                            } else if (q.zvok && !part) {
                                // The index set is known to lie within the declared set; the
                                // reverse search finds out whether they are the same. An index
                                // over a smaller set reaches just some of the values, so the whole
                                // list then counts as partial.
                                bool back = false;
                                if (!isSubset(argSet, indexSet, "DSSDEC", back, err)) return kGa.trace();
                                if (!back) part = true;
                            }
                        }
                    }
                } else {
                    const std::string_view text = tok.word();
                    if (text.find_first_not_of(' ') == std::string_view::npos) {
                        if (!pc.semantic(tok.column, R"x( Expected an element name between the quotes "".)x",
                                         kNoSegment, "", 0, err))
                            return;
                    }
                    LexToken ahead;
                    if (!peek(ahead)) return;
                    if (ahead.isOperator("+") || ahead.isOperator("-")) {
                        tok = ahead;
                        return abandon(" Integer offset not allowed after set element.", "");
                    }
                    part = true;
                    elementSet = 0;
                    if (cvno > 0 && argSet > 0 && inRange) {
                        qbscen(text, argSet, tok.column, out.numbers[slot], elementSet, names, st, err);
                        if (kGa.failed(err)) return;
                    }
                }
                state = 3;
                continue;
            }
            // End of an argument.
            if (!tok.isOperator(",") && !tok.isOperator(")"))
                return abandon(" Expecting ',' or ')' to end an argument.", "");
            if (inRange) {
                if (out.kinds[slot] == 'e') {
                    // An element is written as its position followed by the set the position
                    // refers to, for example "el" 3 and "st" 5, or "el" 1 with a one-element set
                    // 8. Without a resolved set the second token is left out.
                    if (!tokens.append("el", out.numbers[slot], " ", err)) return kGa.trace();
                    if (argSet > 0 && elementSet > 0 && !tokens.append("st", elementSet, " ", err)) return kGa.trace();
                } else {
                    std::int32_t nrec = 0;
                    if (pflgl().noerr != 0) {
                        qbtio(units1().tokenRecords, StatementTokens::kRoom, "MMREC", tokens.records,
                              tokens.count + 1, false, out.numbers[slot], 0, nrec, err);
                        if (kGa.failed(err)) return;
                        tokens.count += nrec;
                    }
                }
            }
            if (tok.isOperator(")")) break;
            ++out.count;
            argSet = declaredSet(out.count);
            elementSet = 0;
            state = 2;
        }
    } else if (tok.kind == 'e') {
        out.abandon = true;
    } else {
        // There is no list, so the token is given back for the caller to read. The count stays 0,
        // which the check on the number of arguments accepts, but active indices are still
        // reported below as unused.
        qbsrrp(err);
        if (kGa.failed(err)) return;
    }

    // End checks.
    if (cvno > 0 && out.count != nind && out.count != 0) {
        qbsme2(placeAt(tok.column, st.statement), err);
        if (kGa.failed(err)) return;
        services::zvtog("b", units1().information, " Expected %i argument(s), but found %i.", kNoSegment, kNoSegment,
                        "", "", "", nind, out.count, 0.0f, 0.0f, err);
        if (kGa.failed(err)) return;
    }
    out.cover = q.zvok && !part ? 'a' : 's';
    // Past the maximum the numbers of the extra arguments were not kept, so an index used there
    // would be wrongly reported as absent; the check is skipped. Otherwise, with i and j active
    // and the list (i,"food"), j is reported.
    if (out.count <= kMaxArguments) {
        for (std::int32_t a = 0; a < active.count; ++a) {
            const std::int32_t number = active.numbers[static_cast<std::size_t>(a)];
            bool used = false;
            for (std::int32_t k = 0; k < std::min(out.count, kMaxArguments); ++k)
                used = used || (out.kinds[static_cast<std::size_t>(k)] == 'i' &&
                                out.numbers[static_cast<std::size_t>(k)] == number);
            if (used) continue;
            if (!pc.semantic(tok.column, " ALL index '%s' expected in one argument.", kNoSegment,
                             active.names[static_cast<std::size_t>(a)], 0, err))
                return;
        }
    }
}

}  // namespace statements
