/*
 * Parses one extra write or display statement with a token-driven state machine and builds two
 * results side by side: the fields of the WriteStatement and a token list that qbcd3t replays
 * later. State 1 reads quantifiers, object and arguments; states 30 and 31 read write qualifiers
 * and 41 and 42 the display one, then go back to 1, except that ALLSETS goes straight to the
 * location. State 2 reads the location of a write, and state 7 takes the labelling text and the
 * closing ';'. The order in which tokens are appended is the order qbcd3t checks, so the two must
 * be changed together.
 */
#include "statements/writeparser.hpp"

#include <algorithm>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "statements/arguments.hpp"
#include "statements/diagnostics.hpp"
#include "statements/location.hpp"
#include "statements/parsecontext.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/transferparser.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kRwd{"QBSRWD"};

// The size test comes before the caseless compare, so a word counts only at its full length: "set"
// matches SET, while "sets" or "se" does not.
[[nodiscard]] bool isWord(const LexToken& t, std::string_view word)
{
    return t.kind == 'n' && t.word().size() == word.size() && services::equalTrimmedNoCase(t.word(), word);
}

}  // namespace

// A return before the ';' means the statement was given up. In that case stnum and tklast keep the
// 0 they get from the reset of out, and tokens appended so far stay in the list.
void qbsrwd(std::string_view kind, StatementTokens& tokens, std::int32_t& displays, WriteStatement& out,
            const StatementText& st, ErrMsg& err)
{
    const tables::Hsinc1& c = tables::hsinc1();
    tables::Hsinc5& t = tables::hsinc5();
    Qbsdec& q = qbsdec();
    ParseContext pc(st, "QBSRWD");
    const bool write = kind == "wr";
    const std::string_view verb = write ? " write" : " display";
    out = WriteStatement{};
    // wrtype is 'c' for a coefficient or variable, 's' after SET and 'S' after ALLSETS. wrmapc
    // turns from 'i' to 'c' after BY_ELEMENTS. A display leaves both at their start values, since
    // its qualifier states do not touch them.
    char wrtype = 'c', wrmapc = 'i';
    bool typeGiven = false, postsimGiven = false, qualifiersDone = false, infoGiven = false;
    bool variableWritten = false, variableDisplayed = false;
    // The qualifier POSTSIM changes this copy and q.currentPostsim, not the default. Both restart
    // from dfPostsim here, so a qualifier on one statement does not carry over to the next.
    char statementPostsim = q.dfPostsim;
    q.currentPostsim = q.dfPostsim;
    std::int32_t object = 0;
    ActiveIndices active;
    Location location;
    LexToken tok;
    // State 1 fetches its own tokens inside objectStep; the other states are handed one token per
    // turn by the main loop.
    int state = 1;
    bool needToken = true;

    if (pflgl().noerr != 0) {
        // The begin token lands at count + 1, so that position is noted before the append. With
        // noerr 0 no begin token is made and tkfirst stays 0.
        out.tkfirst = tokens.count + 1;
        if (!tokens.append("op", 0, write ? "BWRIT" : "BDISP", err)) return kRwd.trace();
    }

    // Reports at the column of the current token. A true result lets parsing go on so that further
    // errors can be found; on false the callers leave the routine at once.
    auto semantic = [&](std::string_view f1, std::string_view f2 = kNoSegment, std::string_view text = "",
                        std::int32_t value = 0) { return pc.semantic(tok.column, f1, f2, text, value, err); };
    // The statement cannot be read further: a syntax error and the line of
    // the state it ended in.
    auto abandon = [&] {
        // The syntax error is put out first and then one line that says what the current state was
        // waiting for. If the first report fails, the second is not tried.
        if (!pc.syntaxAt(tok.column, err)) return;
        std::string_view f1, f2 = kNoSegment, text;
        switch (state) {
        case 1: f1 = " Looking for a quantifier or a coefficient name."; break;
        case 7:
            text = ";";
            if (!write) {
                f1 = " Expected information or '%s'.";
            } else if (wrtype == 'S') {
                f1 = " Expected labelling information or '%s'.";
                f2 = R"(\n (Neither header nor long name allowed here.))";
            } else {
                f1 = " Expected information, '%s' or 'LONGNAME'.";
            }
            break;
        case 30:
            f1 = " Expecting a WRITE qualifier %t.";
            text = "SET/ALLSETS/BY_ELEMENTS/POSTSIM";
            break;
        case 31: f1 = " Expecting ')' to end WRITE qualifier SET."; break;
        default:
            // States 2, 41 and 42 share this branch. End of file is tested first, so a display cut
            // off inside its qualifier gets the end-of-file line and not the one about POSTSIM or
            // ')'.
            if (tok.kind == 'f') {
                f1 = " End of file reached while still processing statement.";
            } else if (state == 41) {
                f1 = " Expecting the DISPLAY qualifier POSTSIM.";
            } else if (state == 42) {
                f1 = " Expecting '%s' to end a DISPLAY qualifier.";
                text = ")";
            } else {
                return kRwd.internal("E-Unexpected message state", err);
            }
        }
        (void)pc.say(f1, f2, text, 0, err);
    };

    // The "ar" token of an object without quantifiers, kept to be rewritten
    // once its arguments are known.
    std::int32_t arPosition = 0, arRecords = 0;
    // Turns the "ar" token, which means the whole object, into an "rv" or "vv" token in the same
    // place once arguments have been found. The new form may take fewer records than the old one
    // but not more, because the argument tokens already follow it.
    auto rewriteAr = [&](std::string_view type, std::int32_t value) {
        TokenRecords fresh;
        if (!fresh.allocate({8})) return kRwd.noMemory(err), false;
        std::int32_t nrec = 0;
        qbttk1(0, 8, "MMREC", fresh, 1, type, value, " ", nrec, err);
        if (kRwd.failed(err)) return false;
        if (nrec > arRecords) {
            ErrMsg print;
            services::zvto2i("NREC=%i, NSAVE=%i", kNoSegment, nrec, arRecords, print);
            return kRwd.internal("E-NREC mismatch", err), false;
        }
        // A shorter token (a displayed variable's number loses its sign):
        // the later records move down.
        const std::int32_t shift = arRecords - nrec;
        // Example: with arPosition 5, arRecords 2 and nrec 1, shift is 1. Record 5 is overwritten,
        // records 7 and up move to 6 and up, and count drops by one, so no stale record is left
        // between the object and its arguments. Copying upwards from the lowest position keeps the
        // overlapping move correct.
        for (std::int32_t k = 0; k < nrec; ++k) tokens.records(arPosition + k) = fresh(1 + k);
        for (std::int32_t p = arPosition + arRecords; p <= tokens.count; ++p) tokens.records(p - shift) = tokens.records(p);
        tokens.count -= shift;
        return true;
    };

    // State 1: quantifiers, a qualifier list, the object and its arguments.
    auto objectStep = [&]() -> bool {   // false: the call ends
        for (;;) {
            // The look-ahead of qbsiq is bracketed by qbssrp and qbsrrp. A nonzero lexical ends
            // the statement, and next at 0 means that no further quantifier follows, so the object
            // or a qualifier list is read instead.
            qbssrp(err);
            if (kRwd.failed(err)) return false;
            int lexical = 0, next = 0;
            qbsiq(3, lexical, next, st, err);
            if (kRwd.failed(err)) return false;
            if (lexical != 0) {
                (void)pc.say(" Looking for a quantifier or a coefficient name.", kNoSegment, "", 0, err);
                return false;
            }
            qbsrrp(err);
            if (kRwd.failed(err)) return false;
            if (next == 0) break;
            Quantifier qf;
            // Quantifiers read before and after a qualifier list are counted together, since this
            // loop runs again when state 1 is entered a second time and neither active nor the
            // count is reset.
            qbsgq(kind, false, active, tokens, qf, st, err);
            if (kRwd.failed(err)) return false;
            if (qf.error || qf.endOfText) return false;
            ++out.quantifiers;
        }
        if (!pc.next(tok, err)) return false;
        // A qualifier list is accepted once. After it has been closed, a second "(" in this place
        // is no name and so ends in abandon.
        if (!qualifiersDone && tok.isOperator("(")) {
            state = write ? 30 : 41;
            return true;
        }
        if (tok.kind != 'n') {
            abandon();
            return false;
        }
        char which = ' ';
        // Without SET the name is looked up among coefficients and variables; with SET it is
        // looked up among the sets below. ALLSETS does not come here, as it names no object.
        if (wrtype == 'c') {
            bool found = false;
            char k = ' ', postsim = ' ';
            qbsmcv(tok.word(), found, k, object, postsim, err);
            if (kRwd.failed(err)) return false;
            if (found && k == 'c') {
                which = 'c';
                const std::int32_t cn = object;
                // A Postsim coefficient needs a Postsim statement, made so by the default or by
                // the qualifier. After the report object is set to 0, which switches off the later
                // checks that look up table rows by object.
                if (q.currentPostsim == 'n' && postsim == 'y') {
                    if (!semantic(R"( This coefficient "%t" is a Postsim one, so is)",
                                  "  only allowed in Postsim statements.", services::trimmed(c.csnam(cn))))
                        return false;
                    object = 0;
                } else {
                    if (wrmapc == 'c') {
                        // BY_ELEMENTS needs a set mapping, that is a coefficient with both a
                        // domain and a codomain set. The codomain is looked at only after that
                        // test, because its number is used as a row of the set table.
                        if (c.csmpdm(cn) < 1 || c.csmpcd(cn) < 1) {
                            if (!semantic(" Only set mappings can be read/written BY_ELEMENTS.")) return false;
                        } else if (t.stelst(c.csmpcd(cn)) == 'u' &&
                                   !semantic(R"( Elements of codomain set "%t" are not known.)",
                                             R"(\n  Hence cannot read/write values of mapping BY_ELEMENTS.)",
                                             services::trimmed(t.stnm(c.csmpcd(cn))))) {
                            return false;
                        }
                    }
                    // An integer coefficient with two arguments may be written under quantifiers,
                    // one with three may not. Without quantifiers the dimension is not limited
                    // here. qbcd3t repeats this rule as an internal check.
                    if (write && out.quantifiers > 0 && c.cstp(cn) == 'i' && c.csnind(cn) > 2 &&
                        !semantic(" Only simple writes are allowed from integer",
                                  R"(\n    coefficients of dimension 3 or more.)"))
                        return false;
                }
            } else if (found) {
                // A variable is accepted only when the default or this statement's qualifier is
                // Postsim. The flag set here later picks the "vv" token, the variable tables and
                // the sign of dsobj.
                which = 'v';
                if (q.dfPostsim == 'y' || statementPostsim == 'y') {
                    (write ? variableWritten : variableDisplayed) = true;
                } else {
                    if (!semantic(" A variable must not occur here.")) return false;
                    object = 0;
                }
            } else {
                if (!semantic(" Unknown coefficient.")) return false;
                object = 0;
            }
        } else {
            std::int32_t found = 0, s = 0;
            // With no sets there is no element 1 to take the address of, so the search is skipped
            // and the name is reported as unknown.
            if (t.numst > 0) {
                services::gicfd(tok.word(), t.numst,
                                std::span<const std::string>(&t.stnm(1), static_cast<std::size_t>(t.numst)), 1,
                                t.numst, found, s, err);
                if (kRwd.failed(err)) return false;
            }
            if (found != 0) {
                // Sets are carried as negative numbers so that they cannot be mixed up with
                // coefficients: set 4 gives object -4. The tests for object > 0 further down
                // therefore leave sets out.
                object = -s;
                if (t.stelst(s) == 'u') {
                    if (!semantic(" The elements of this set have not been specified.")) return false;
                } else if (q.currentPostsim == 'n' && t.stpostsim(s) == 'y') {
                    if (!semantic(R"( This set "%t" is a Postsim one, so is)", "  only allowed in Postsim statements.",
                                  services::trimmed(t.stnm(s))))
                        return false;
                    object = 0;
                }
            } else {
                if (!semantic(" Unknown set.")) return false;
                object = 0;
            }
        }
        // In a display, a variable is told from a coefficient by its sign: variable 12 gives dsobj
        // -12. In a write wrobj stays positive, because a negative number there means a set, and
        // wrvt tells the variable apart.
        const bool variable = variableWritten || variableDisplayed;
        if (write) out.wrobj = object;
        else out.dsobj = variableDisplayed ? -object : object;

        // Coefficient values must exist and be in memory before an extra statement can use them.
        // State 'n' of csas is an error, while 's' gives a warning and the statement goes on.
        if (object > 0 && !variable) {
            const char as = c.csas(object);
            const std::string name = services::trimmed(c.csnam(object));
            const std::string_view first = R"x( Coefficient '%t' cannot be written %s in an "extra")x";
            if (as == 'n') {
                qbsme2(placeAt(tok.column, st.statement), err);
                if (kRwd.failed(err)) return false;
                services::zvtog("b", units1().information, first,
                                R"(\n  statement since no values have been assigned to it.)", kNoSegment, name,
                                "or displayed", "", 0, 0, 0.0f, 0.0f, err);
                if (kRwd.failed(err)) return false;
            } else if (as == 's') {
                services::zvtog("b", units1().information, R"(\n %sOnly some values have been assigned %s)",
                                R"(\n '%t' which is being written or displayed in )", R"(an "extra" statement.\n)",
                                "%%WARNING.  ", "to coefficient", name, 0, 0, 0.0f, 0.0f, err);
                if (kRwd.failed(err)) return false;
                services::zvwrnAdd();
                // The warning text stays in err while parsing continues and reaches the caller
                // unless a later call replaces it.
                err.set(R"(W-Only some values assigned to coefficient in "extra" write/display)");
            }
            // A separate ErrMsg is used here because err may already hold the warning about partly
            // assigned values. It is copied to err only when it is an error. State 'n' is left out
            // since that coefficient has been reported already.
            if (c.csow(object) != 0 && as != 'n') {
                ErrMsg inner;
                qbsme2(placeAt(tok.column, st.statement), inner);
                if (inner.isError()) return err = inner, kRwd.trace(), false;
                services::zvtog("b", units1().information, first, R"(\n  statement since it is not in memory.)",
                                kNoSegment, name, "or displayed", "", 0, 0, 0.0f, 0.0f, inner);
                if (inner.isError()) return err = inner, kRwd.trace(), false;
            }
        }

        if (pflgl().noerr != 0) {
            // A write carries two marker tokens before its object, first the type and then the
            // mapping form, and qbcd3t takes them in that order. A plain coefficient gives "rv"
            // and "in", a mapping BY_ELEMENTS "rv" and "el".
            if (write && wrtype != 'S') {
                const std::string_view objectKind = wrtype == 's' ? "st" : variableWritten ? "vv" : "rv";
                if (!tokens.append("op", 0, objectKind, err) || !tokens.append("op", 0, wrmapc == 'c' ? "el" : "in", err))
                    return kRwd.trace(), false;
            }
            // Under quantifiers the object is known to be indexed, so its final token is appended
            // at once. Without them it may be the whole object, and "ar" is appended until the
            // arguments have been read.
            if (out.quantifiers > 0) {
                if (!tokens.append(variable ? "vv" : "rv", object, " ", err)) return kRwd.trace(), false;
            } else {
                const std::int32_t before = tokens.count;
                arPosition = before + 1;
                // The negative number is how qbcd3t recognises a displayed variable in an "ar"
                // token. The difference in count gives the number of records the token took, which
                // rewriteAr needs.
                if (!tokens.append("ar", variableDisplayed ? -object : object, " ", err)) return kRwd.trace(), false;
                arRecords = tokens.count - before;
            }
        }

        // A set is written whole, so it takes no arguments and its cover is 'a'. Quantifiers
        // before it are a syntax error.
        if (wrtype == 's') {
            if (out.quantifiers > 0 &&
                !pc.syntax(tok.column, " No quantifiers are allowed when writing a set.", kNoSegment, "", 0, err))
                return false;
            out.wrcover = 'a';
        } else {
            ArgumentList args;
            qbsga(kind, which, object > 0 ? object : 0, active, tokens, args, st, err);
            if (kRwd.failed(err)) return false;
            if (args.endOfText) out.eofhit = true;
            if (args.abandon || args.endOfText) return false;
            // Cover 'a' stands for the whole object and needs both no quantifiers and no
            // arguments. In the other cases the argument reader decides.
            const char cover = out.quantifiers == 0 && args.count == 0 ? 'a' : args.cover;
            (write ? out.wrcover : out.dscover) = cover;
            // arRecords is 0 when no "ar" token was appended, for example because noerr was 0, and
            // then there is nothing to rewrite.
            if (out.quantifiers == 0 && args.count > 0 && pflgl().noerr != 0 && arRecords > 0 &&
                !rewriteAr(variable ? "vv" : "rv", object))
                return false;
            if (q.zvok && object > 0) {
                const std::int32_t nind = variable ? c.vcnind(object) : c.csnind(object);
                if (nind > 7) {
                    qbsme2(placeAt(q.rdcpos, st.statement), err);
                    if (kRwd.failed(err)) return false;
                    if (!pc.say(" Cannot %t coefficients with more than 7 arguments.", kNoSegment, verb, 0, err))
                        return false;
                }
            }
            if (pflgl().noerr != 0 && out.quantifiers > 0) {
                // Each open quantifier is closed by one "EALL" token after the object, and qbcd3t
                // counts them down. The active indices must agree with the quantifiers read, or
                // the closing tokens would not match the opening ones.
                if (active.count != out.quantifiers) return kRwd.internal("E-Unexpected value of TPINSK", err), false;
                for (std::int32_t k = 0; k < out.quantifiers; ++k)
                    if (!tokens.append("op", 0, "EALL", err)) return kRwd.trace(), false;
            }
        }
        if (write) {
            state = 2;
            location = Location{};
            location.kind = wrtype == 'S' ? 'S' : 'w';
            location.headerArrayRequired = wrtype == 'S';
        } else {
            state = 7;
        }
        return true;
    };

    // The checks of a write once its location is known.
    auto writeChecks = [&]() -> bool {
        // The terminal is file -1, so the file number is tested before it is used as a table row.
        const bool ha = out.wrfile > 0 && t.flfm(out.wrfile) == 'h';
        if (ha && pflgl().noerr != 0) {
            // The table holds earlier writes only, because numwr is not raised until the ';' of
            // this one. WRITE(ALLSETS) needs a file with no earlier write, and after it no other
            // write may follow. Such an entry is known by its header "xXaS".
            for (std::int32_t j = 1; j <= t.numwr; ++j) {
                if (t.wrfln(j) != out.wrfile) continue;
                if (wrtype == 'S') {
                    if (!semantic(" Cannot WRITE(ALLSETS) to this file since is", R"(\n  an earlier write to this same file.)"))
                        return false;
                } else if (t.wrhd(j) == "xXaS" &&
                           !semantic(" Cannot write again to this file since is an.",
                                     R"(\n  an earlier WRITE(ALLSETS) to this file.)")) {
                    return false;
                }
            }
        }
        // A file of form 'g' takes no quantified write and no write where Postsim is the default.
        // The element lists of the coefficient's argument sets must also be known.
        if (out.wrfile > 0 && t.flfm(out.wrfile) == 'g') {
            if (out.quantifiers > 0 && !semantic(" No ALL quantifiers are allowed in WRITEs to a GAMS file.")) return false;
            if (q.dfPostsim == 'y' &&
                !semantic(" Writes to a GAMS file are not allowed in the Postsim %t.", kNoSegment, "of a ZQD file"))
                return false;
            if (object > 0 && !variableWritten) {
                // The argument sets of a coefficient lie side by side in csstn from csstnp(object)
                // on, so argument k, counted from 0, is at that start plus k.
                for (std::int32_t k = 0; k < c.csnind(object); ++k) {
                    const std::int32_t s = c.csstn(c.csstnp(object) + k);
                    if (s <= 0 || t.stelst(s) != 'u') continue;
                    qbsme2(placeAt(tok.column, st.statement), err);
                    if (kRwd.failed(err)) return false;
                    services::zvtog("b", units1().information, " Elements have not been specified for the set '%t' over",
                                    R"(\n  which one of the arguments of the coefficient '%t' %s.)", kNoSegment,
                                    services::trimmed(t.stnm(s)), services::trimmed(c.csnam(object)), "range", 0, 0,
                                    0.0f, 0.0f, err);
                    if (kRwd.failed(err)) return false;
                }
            }
        }
        if (ha && pflgl().noerr != 0) {
            int duplicate = 0;
            qbswtr(out.wrfile, out.wrhead, 'w', tok.column, st, duplicate, err);
            if (kRwd.failed(err)) return false;
            // The search covers the earlier writes to this file and compares headers without
            // regard to case or trailing blanks. It stops at the first match, so this loop gives
            // at most one message.
            for (std::int32_t j = 1; j <= t.numwr; ++j) {
                if (t.wrfln(j) != out.wrfile || !services::equalTrimmedNoCase(t.wrhd(j), out.wrhead)) continue;
                qbsme2(placeAt(tok.column, st.statement), err);
                if (kRwd.failed(err)) return false;
                services::zvtog("b", units1().information, " Header '%s' has already been used on the WRITE ",
                                "file with", R"(\n  logical name '%s'.)", out.wrhead, t.fllnam(out.wrfile), "", 0, 0,
                                0.0f, 0.0f, err);
                if (kRwd.failed(err)) return false;
                break;
            }
        }
        return true;
    };

    for (;;) {
        if (state == 1) {
            if (!objectStep()) return;
            continue;
        }
        if (needToken) {
            if (!pc.next(tok, err)) return;
        }
        needToken = true;
        // End of file is an error in whatever state it comes, since only the ';' in state 7
        // completes a statement. eofhit tells the caller that no more text is left.
        if (tok.kind == 'f') {
            out.eofhit = true;
            return abandon();
        }
        if (tok.kind == 'e') return;
        switch (state) {
        case 2: {
            // The location is read one token at a time, with its progress kept in location between
            // turns. A token that it did not use, such as the ';' after a file name, is kept and
            // handed to the next state.
            qbsloc(location, tok, st, err);
            if (kRwd.failed(err)) return;
            if (location.bad) return;
            if (!location.used) needToken = false;
            if (!location.done) break;
            state = 7;
            out.wrfile = location.file;
            // WRITE(ALLSETS) stores the marker "xXaS" in place of a header, which the checks on
            // later writes look for. Padding to 4 gives other headers the same width.
            out.wrhead = wrtype == 'S' ? std::string("xXaS") : services::padded(location.header, 4);
            out.wrlname = services::padded(location.longName, 70);
            // The checks need wrfile and wrhead, so they come after both are set and before the
            // location tokens are appended.
            if (!writeChecks()) return;
            if (pflgl().noerr != 0) {
                if (!tokens.append("ln", out.wrfile, " ", err)) return kRwd.trace();
                // The header token is made for a header array file alone. qbcd3t expects "hd" and
                // later "lg" under the same condition and treats another token there as an
                // internal error.
                if (out.wrfile > 0 && t.flfm(out.wrfile) == 'h') {
                    const std::string_view head = std::string_view(out.wrhead).substr(0, services::sigLen(out.wrhead));
                    if (!tokens.append("hd", 0, head, err)) return kRwd.trace();
                }
            }
            break;
        }
        case 7:
            if (tok.kind == 'i') {
                // The first labelling text is kept, cut or padded to 80 characters. A further one
                // is a syntax error but does not stop the parse.
                if (!infoGiven) {
                    infoGiven = true;
                    (write ? out.wrinfo : out.dsinfo) = services::padded(tok.word().substr(0, std::min<std::size_t>(tok.word().size(), 80)), 80);
                } else if (!pc.syntax(tok.column, " More than one lot of information given.",
                                      "  All but the first are ignored.", "", 0, err)) {
                    return;
                }
                break;
            }
            if (!tok.isOperator(";")) return abandon();
            // Numbers are given out only at the ';', so a statement abandoned earlier uses none.
            // Displays count in the caller's counter and writes in the table's numwr.
            if (!write) {
                out.stnum = ++displays;
            } else {
                if (pflgl().noerr != 0 && out.wrfile > 0 && t.flfm(out.wrfile) == 'h') {
                    // A missing long name still gives a token of one blank, because the length is
                    // raised to at least 1 and the reader requires the token.
                    const std::size_t n = std::max<std::size_t>(1, services::sigLen(out.wrlname));
                    if (!tokens.append("lg", 0, std::string_view(out.wrlname).substr(0, n), err)) return kRwd.trace();
                }
                out.wrvt = variableWritten ? 'v' : wrtype;
                out.stnum = ++t.numwr;
            }
            if (statementPostsim == 'y') out.psflag = 'y';
            if (pflgl().noerr != 0) {
                if (!tokens.append("op", 0, write ? "EWRIT" : "EDISP", err)) return kRwd.trace();
                // The end token is the last one of the statement, so count after the append closes
                // the range that began at tkfirst.
                out.tklast = tokens.count;
            }
            return;
        case 30:
            if (tok.kind != 'n') return abandon();
            if (isWord(tok, "SET") || isWord(tok, "ALLSETS") || isWord(tok, "BY_ELEMENTS")) {
                // SET, ALLSETS and BY_ELEMENTS exclude one another: the first stands, and a second
                // is reported and ignored. POSTSIM is tracked apart and may be combined with any
                // of them.
                if (typeGiven) {
                    if (!semantic(" WRITE type [SET or ALLSETS or BY_ELEMENTS] has %s.", kNoSegment,
                                  "already been specified"))
                        return;
                } else {
                    if (isWord(tok, "SET")) wrtype = 's';
                    else if (isWord(tok, "ALLSETS")) wrtype = 'S';
                    else wrmapc = 'c';
                    typeGiven = true;
                }
            } else if (isWord(tok, "POSTSIM")) {
                if (!postsimGiven) {
                    postsimGiven = true;
                    statementPostsim = q.currentPostsim = 'y';
                } else if (!semantic(R"(Qualifier "PostSim" has already been specified.)")) {
                    return;
                }
            } else {
                return abandon();
            }
            state = 31;
            break;
        case 31:
            if (tok.isOperator(",")) {
                state = 30;
            } else if (tok.isOperator(")")) {
                qualifiersDone = true;
                // ALLSETS has no object to read, so state 1 is skipped. The token "ar" with -1
                // shows qbcd3t a set write without marker tokens, while out.wrobj keeps its 0.
                if (wrtype == 'S') {
                    object = -1;
                    if (!tokens.append("ar", -1, " ", err)) return kRwd.trace();
                    state = 2;
                    location = Location{};
                    location.kind = 'S';
                    location.headerArrayRequired = true;
                } else {
                    state = 1;
                }
            } else {
                return abandon();
            }
            break;
        case 41:
            // A display has one possible qualifier, so there is no list with commas: state 42
            // accepts nothing but the closing ')'.
            if (!isWord(tok, "POSTSIM")) return abandon();
            statementPostsim = q.currentPostsim = 'y';
            state = 42;
            break;
        case 42:
            if (!tok.isOperator(")")) return abandon();
            qualifiersDone = true;
            state = 1;
            break;
        default: return kRwd.internal("E-Unexpected state", err);
        }
    }
}

}  // namespace statements
