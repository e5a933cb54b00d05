/*
 * Two kinds of test file are written here: the statement head goes record by record through the
 * record layer, and the table headers go through the Header Array writers. One ModelTablesSpec
 * feeds both, since head() derives the counts of the statement head from the same vectors that
 * writeModelTables writes, so the pair agrees unless a caller changes one side. The caller opens
 * and closes the unit, and an error in err stops the writing that follows it.
 */
#include "auxfiles/tests/support/auxbuilder.hpp"

#include <array>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include <string_view>

namespace auxfiles::testing {

using harray::detail::RecOut;
using services::ErrMsg;

namespace {

bool put(int unit, const RecOut& rec, ErrMsg& err) { return harray::detail::writeRec(unit, rec, err); }

// Returns false only when a write fails, which is the callers' sign to stop.
bool tag(int unit, std::string_view name, const StatementHeadLayout& s, ErrMsg& err)
{
    // This comes before the test for a left-out tag, so the stray record is written even where the
    // tag itself is not.
    if (s.strayRecords) {
        RecOut other;
        other.text("ZZZZ", 4).i32(99);
        if (!put(unit, other, err)) return false;
    }
    // True, so that the caller carries on: the data records of the section are still written, only
    // without their tag.
    if (name == s.missingTag) return true;
    RecOut t;
    t.text(name, 4);
    return put(unit, t, err);
}

}  // namespace

void writeStatementHead(int unit, const StatementHeadLayout& s, ErrMsg& err)
{
    // Refusing a record leaves err alone, so a head cut short is no error for the caller. Tags do
    // not pass through here: with endBefore = 7 the file ends after the "HSEN" tag, and with
    // endBefore = 4 after record 3.
    auto record = [&](int number, const RecOut& rec) {
        if (s.endBefore != 0 && number >= s.endBefore) return false;
        return put(unit, rec, err);
    };
    // Four blanks stand where a record has its label; each call gives a new record to which the
    // fields are added.
    auto data = [] {
        RecOut r;
        r.text("    ", 4);
        return r;
    };
    // Without the version both its tag and record 1 are absent, but the later records keep their
    // numbers, so endBefore means the same either way.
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
    // Each switch takes a whole integer in the record, not a byte.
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
    // The width is that of "DTXT" in the Table file, and the layouts share one default text, so
    // files built from the defaults carry the same creation time.
    r12.text(s.creation, 40);
    // No record follows, so the result is not needed; a failed write is reported through err.
    record(12, r12);
}

// Each text is padded to the width that is also passed to putcv. Each write after the first is
// made only while err is clear, so the first failure is the one reported.
void writeTableIdentity(int unit, const TableIdentityLayout& s, ErrMsg& err)
{
    const std::vector<std::string> creation{services::padded(s.creation, 40)};
    harray::putcv(unit, "DTXT", creation, 40, 1, 1, 40, "Creation time of the Auxiliary files", err);
    const std::vector<std::string> kind{services::padded(s.codeKind, 1)};
    if (!err.isError()) harray::putcv(unit, "90CD", kind, 1, 1, 1, 1, "Code form of the model program", err);
    // The release sits in the second element, and the first stays 0.
    const std::array<std::int32_t, 2> release{0, s.release};
    if (!err.isError()) harray::putiv(unit, "XXPR", release, 1, 2, 1, "Release of the model compiler", err);
    const std::vector<std::string> compiler{services::padded(s.compiler, 6)};
    if (!err.isError()) harray::putcv(unit, "XXCP", compiler, 6, 1, 1, 6, "Compiler of the model compiler", err);
}

// For example, igtp {"rd", "xx"} with ncsrig {2, 1} gives statements {2, 3, 0} and one read in
// counts.
StatementHeadLayout ModelTablesSpec::head() const
{
    auto n = [](const auto& v) { return static_cast<std::int32_t>(v.size()); };
    // The total comes from ncsrig and not from the size of csrig, so the caller must give csrig
    // one value for each entry counted there.
    std::int32_t entries = 0;
    for (auto k : ncsrig) entries += k;
    std::int32_t reads = 0;
    for (const auto& t : igtp) reads += t == "rd" ? 1 : 0;
    StatementHeadLayout h;
    h.statements = {n(igtp), entries, 0};
    // Index 1 is switch 2 of the layout, which counts from 1.
    h.switches[1] = simulationPart;
    // The positions are fixed, and the zeros hold places for counts these tables do not use. Leave
    // the variable and equation vectors empty when simulationPart is off, or the head counts
    // tables that writeModelTables does not write.
    h.counts = {n(csnam), n(vcnam), n(eqnam), n(fileNames), n(stnm), numss, reads, 0, 0,
                n(vcstn), n(eqstn), n(csstn), 0, 0, numcp};
    h.creation = creation;
    return h;
}

void writeModelTables(int unit, const ModelTablesSpec& s, ErrMsg& err)
{
    // A header left out is passed over without an error, and the ones after it are still written.
    auto skip = [&](std::string_view header) {
        for (const auto& m : s.missing)
            if (m == header) return true;
        return false;
    };
    // The vector is a copy because its strings are padded in place. The count n is taken before
    // the blank string is added, so an empty table goes out with count 0 but still has one element
    // behind it.
    auto strings = [&](std::string_view header, std::vector<std::string> v, std::int32_t length) {
        if (err.isError() || skip(header)) return;
        for (auto& x : v) x = services::padded(x, static_cast<std::size_t>(length));
        const auto n = static_cast<std::int32_t>(v.size());
        if (v.empty()) v.push_back(std::string(static_cast<std::size_t>(length), ' '));   // declared size 1
        harray::putcv(unit, header, v, length, 1, n, length, "table", err);
    };
    auto fill = [](std::size_t n, std::string value) { return std::vector<std::string>(n, value); };
    // An empty vector gets one zero as storage, while rows and cols go out as given.
    auto ints = [&](std::string_view header, const std::vector<std::int32_t>& v, std::int32_t rows,
                    std::int32_t cols) {
        if (err.isError() || skip(header)) return;
        const std::vector<std::int32_t> room = v.empty() ? std::vector<std::int32_t>{0} : v;
        harray::putiv(unit, header, room, 1, rows, cols, "table", err);
    };
    auto list = [&](std::string_view header, const std::vector<std::int32_t>& v) {
        ints(header, v, static_cast<std::int32_t>(v.size()), 1);
    };
    auto zeros = [](std::size_t n) { return std::vector<std::int32_t>(n, 0); };
    // The given letters come first and the default fills the rest: "n" for three items with
    // default 'y' gives "n", "y", "y".
    auto letters = [](const std::string& given, std::size_t n, char otherwise) {
        std::vector<std::string> out;
        for (std::size_t k = 0; k < n; ++k) out.emplace_back(1, k < given.size() ? given[k] : otherwise);
        return out;
    };
    const std::size_t nig = s.igtp.size(), ncs = s.csnam.size(), nst = s.stnm.size();
    const std::size_t nss = static_cast<std::size_t>(s.numss), nfl = s.fileNames.size();
    std::size_t nrd = 0;
    for (const auto& t : s.igtp) nrd += t == "rd" ? 1 : 0;

    strings("DTXT", {s.creation}, 40);
    strings("IGTP", s.igtp, 2);
    list("IGLN", zeros(nig));
    list("NCSR", s.ncsrig);
    list("CSRI", s.csrig);
    strings("IGPS", fill(nig, "n"), 1);
    list("IGTN", zeros(nig));
    // These two are written even though they are empty, unlike the coefficient, set and file
    // tables, which are left out altogether when there is nothing to describe.
    strings("FMHR", {}, 1);
    strings("INNM", {}, 12);
    if (ncs >= 1) {
        strings("CSNM", s.csnam, 12);
        list("CNIN", s.csnind);
        list("CSTN", s.csstn);
        strings("CSOW", letters(s.csow, ncs, 'y'), 1);
        for (const char* h : {"CSSM", "CSTP", "CSAS", "CSNU"}) strings(h, fill(ncs, "r"), 1);
        list("CSMD", zeros(ncs));
        list("CSMC", zeros(ncs));
        strings("CSIU", fill(ncs, "n"), 1);
        list("CSDI", zeros(ncs));
        strings("CSLB", fill(ncs, "label"), 80);
        list("CSRP", zeros(ncs));
        ints("TPCR", {0}, 1, 1);
        strings("CSRT", {}, 1);
        ints("NUCS", {static_cast<std::int32_t>(ncs)}, 1, 1);
        strings("CSPI", fill(ncs, "n"), 1);
        strings("CSMT", fill(ncs, "  "), 2);
    }
    if (nst >= 1) {
        strings("STNM", s.stnm, 12);
        list("SZUB", zeros(nst));
        list("ELAD", std::vector<std::int32_t>(nst, 1));
        strings("STLB", fill(nst, "set"), 80);
        strings("STEH", fill(nst, ""), 4);
        list("STEF", zeros(nst));
        strings("ELST", fill(nst, "u"), 1);
        strings("STTP", fill(nst, "n"), 1);
        for (const char* h : {"STIS", "STIE", "STSI", "STEI"}) list(h, zeros(nst));
        strings("STTM", fill(nst, ""), 6);
        strings("STPS", fill(nst, "n"), 1);
    }
    // Every subset points to set 1 on both sides, so a spec with subsets needs at least one set.
    // With numss = 0 these headers are still written, with count 0.
    list("SSLS", std::vector<std::int32_t>(nss, 1));
    list("SSBS", std::vector<std::int32_t>(nss, 1));
    list("SSEF", zeros(nss));
    strings("SSEH", fill(nss, ""), 4);
    strings("SSPS", fill(nss, "n"), 1);
    if (nfl >= 1) {
        strings("FLSM", letters(s.flsm, nfl, 'n'), 1);
        strings("FLTP", fill(nfl, "old"), 3);
        strings("FLST", fill(nfl, "a"), 1);
        strings("FLFM", fill(nfl, "h"), 1);
        strings("FLLN", s.fileNames, 20);
        strings("FLAN", fill(nfl, ""), 40);
        strings("FLTO", fill(nfl, ""), 3);
        strings("FLSP", fill(nfl, "n"), 1);
    }
    // One entry more than there are files, hence outside the test above: two files give three
    // entries, and no files give one.
    strings("FLUS", fill(nfl + 1, "n"), 1);
    if (nrd >= 1) {
        list("RDFN", std::vector<std::int32_t>(nrd, 1));
        // Seven values for each read: two reads give 14 zeros, declared as 2 by 7.
        ints("RDAG", zeros(nrd * 7), static_cast<std::int32_t>(nrd), 7);
        strings("RDIN", fill(nrd, "n"), 1);
        strings("RDHD", fill(nrd, "HEAD"), 4);
        strings("RDLN", fill(nrd, "read"), 70);
    }
    // pqrxt2
    const std::size_t nvc = s.vcnam.size(), neq = s.eqnam.size();
    // Both the switch and at least one name are needed; names given with the switch off are not
    // written.
    if (s.simulationPart && nvc >= 1) {
        strings("VCNM", s.vcnam, 15);
        strings("VCST", fill(nvc, "c"), 1);
        list("VNIN", s.vcnind);
        list("VSTN", s.vcstn);
        strings("VCPG", fill(nvc, "n"), 1);
        strings("VCLB", fill(nvc, "variable"), 80);
        list("NCSV", zeros(nvc));
        list("CSMV", {});
        list("VCLV", zeros(nvc));
        strings("VCLC", fill(nvc, ""), 16);
        strings("VCTP", fill(nvc, "p"), 1);
    }
    if (s.simulationPart && neq >= 1) {
        strings("EQNM", s.eqnam, 20);
        strings("EQLB", fill(neq, "equation"), 80);
        strings("EQST", fill(neq, "n"), 1);
        list("ENIN", s.eqnind);
        list("ESTN", s.eqstn);
        strings("EQPG", fill(neq, "n"), 1);
        list("ENSB", zeros(neq));
        list("EOIN", {});
        list("VOIN", {});
        list("VOSI", {});
    }
    // Written whatever numcp is: 0 declares 11 by 0 over the one placeholder zero.
    ints("CPIN", zeros(11 * static_cast<std::size_t>(s.numcp)), 11, s.numcp);
    strings("CPCH", fill(static_cast<std::size_t>(s.numcp), ""), 63);
}

}  // namespace auxfiles::testing
