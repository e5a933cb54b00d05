#include "standin/writer.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"

namespace standin {

using harray::detail::RecOut;
using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXWRITER"};

std::int32_t count(std::size_t n) { return static_cast<std::int32_t>(n); }

// The creation text of a damaged variant: another time on the same day.
constexpr std::string_view kOtherCreation = "at 00:00:01 on 20-MAY-2014";

}  // namespace

bool knownVariant(std::string_view v)
{
    for (std::string_view k : {"", "version61", "version63", "nobenf", "creation-axt", "creation-axs", "90cd-n", "cnin"})
        if (v == k) return true;
    return false;
}

HeadCounts headCounts(const Manifest& m, const Derived& d)
{
    HeadCounts h;
    std::int32_t entries = 0, displays = 0, assertions = 0;
    for (const auto& e : d.statements) {
        entries += count(e.csri.size());
        if (e.igtp == "ds") ++displays;
        if (e.row >= 0 && m.statements[static_cast<std::size_t>(e.row)].kind == StatementKind::Assertion) ++assertions;
    }
    h.statements = {count(d.statements.size()), entries, 0};
    h.numfm = d.numfm;
    h.counts = {count(m.coefficients.size()), 0, 0, count(m.files.size()), count(m.sets.size()), 0,
                count(d.reads.size()), count(d.writes.size()), displays, 0, 0, count(d.cstn.size()),
                assertions, 0, 0};
    return h;
}

void writeStatementHead(int unit, const Manifest& m, const Derived& d, std::string_view variant, ErrMsg& err)
{
    const HeadCounts h = headCounts(m, d);
    auto put = [&](const RecOut& r) { return harray::detail::writeRec(unit, r, err); };
    auto tag = [&](std::string_view name) {
        RecOut t;
        t.text(name, 4);
        return put(t);
    };
    auto data = [] {
        RecOut r;
        r.text("    ", 4);
        return r;
    };
    RecOut r1 = data(), r2 = data(), r3 = data(), r4 = data(), r5 = data(), r6 = data(), r7 = data();
    r1.i32(variant == "version61" ? 61 : variant == "version63" ? 63 : 62);
    r2.i32s(h.benf.data(), h.benf.size());
    r3.i32s(h.statements.data(), h.statements.size());
    r4.i32(h.numin);
    r5.i32(h.numfm);
    r6.i32s(h.occurrences.data(), h.occurrences.size());
    for (int k = 0; k < 8; ++k) r7.i32(100);
    RecOut r8 = data(), r9 = data(), r10 = data(), r11 = data(), r12 = data();
    for (bool b : m.program.switches) r8.i32(b ? 1 : 0);
    r9.i32s(h.counts.data(), h.counts.size());
    r10.i32s(m.program.counts.data(), m.program.counts.size());
    r11.text(m.program.name + ".inf", 512);
    r12.text(variant == "creation-axs" ? kOtherCreation : std::string_view(m.program.creation), 40);
    const bool ok = tag("XSVN") && put(r1) && (variant == "nobenf" || tag("BENF")) && put(r2) && put(r3) && put(r4) && put(r5) && put(r6) &&
                    tag("HSEN") && put(r7) && tag("BPNF") && put(r8) && put(r9) && put(r10) && put(r11) &&
                    put(r12);
    if (!ok) kTrace.trace();
}

void writeTableFile(int unit, const Manifest& m, const Derived& d, std::string_view variant, ErrMsg& err)
{
    // Strings of a declared length; an empty array is written with room for one.
    auto strings = [&](std::string_view header, std::vector<std::string> v, std::int32_t length) {
        if (err.isError()) return;
        for (auto& x : v) x = services::padded(x, static_cast<std::size_t>(length));
        const auto n = count(v.size());
        if (v.empty()) v.emplace_back(static_cast<std::size_t>(length), ' ');
        harray::putcv(unit, header, v, length, 1, n, length, header, err);
    };
    auto ints = [&](std::string_view header, const std::vector<std::int32_t>& v, std::int32_t rows,
                    std::int32_t cols) {
        if (err.isError()) return;
        const std::vector<std::int32_t> room = v.empty() ? std::vector<std::int32_t>{0} : v;
        harray::putiv(unit, header, room, 1, rows, cols, header, err);
    };
    auto list = [&](std::string_view header, const std::vector<std::int32_t>& v) { ints(header, v, count(v.size()), 1); };
    auto fill = [](std::size_t n, std::string value) { return std::vector<std::string>(n, value); };
    auto zeros = [](std::size_t n) { return std::vector<std::int32_t>(n, 0); };

    const std::size_t nig = d.statements.size(), ncs = m.coefficients.size(), nst = m.sets.size();
    const std::size_t nfl = m.files.size(), nrd = d.reads.size();

    strings("DTXT", {variant == "creation-axt" ? std::string(kOtherCreation) : m.program.creation}, 40);
    strings("90CD", {variant == "90cd-n" ? "n" : "y"}, 1);
    // The release and compiler this library records: the ones it compares.
    ints("XXPR", {0, services::kReleaseInteger}, 2, 1);
    std::string compiler = services::blanks(6);
    if (!err.isError()) services::zvccmp(compiler, err);
    strings("XXCP", {compiler}, 6);
    std::vector<std::string> igtp;
    std::vector<std::int32_t> igln, ncsr, csri, igtn;
    for (const auto& e : d.statements) {
        igtp.push_back(e.igtp);
        igln.push_back(e.igln);
        ncsr.push_back(count(e.csri.size()));
        csri.insert(csri.end(), e.csri.begin(), e.csri.end());
        igtn.push_back(e.igtn);
    }
    strings("IGTP", igtp, 2);
    list("IGLN", igln);
    list("NCSR", ncsr);
    list("CSRI", csri);
    strings("IGPS", fill(nig, "n"), 1);
    list("IGTN", igtn);
    strings("FMHR", fill(static_cast<std::size_t>(d.numfm), "n"), 1);
    strings("INNM", {}, 12);
    if (ncs >= 1) {
        std::vector<std::string> names, types, labels, updated;
        for (const auto& c : m.coefficients) {
            names.push_back(c.name);
            types.push_back(c.type);
            labels.push_back(c.label);
            updated.push_back(c.updated ? "y" : "n");
        }
        strings("CSNM", names, 12);
        std::vector<std::int32_t> cnin = d.cnin;
        if (variant == "cnin") cnin[0] += 1;   // argument counts no longer add up
        list("CNIN", cnin);
        list("CSTN", d.cstn);
        strings("CSOW", fill(ncs, "n"), 1);
        strings("CSSM", fill(ncs, "n"), 1);
        strings("CSTP", types, 1);
        strings("CSAS", fill(ncs, "n"), 1);
        strings("CSNU", updated, 1);
        list("CSMD", zeros(ncs));
        list("CSMC", zeros(ncs));
        strings("CSIU", fill(ncs, "n"), 1);
        list("CSDI", zeros(ncs));
        strings("CSLB", labels, 80);
        list("CSRP", zeros(ncs));
        ints("TPCR", {m.program.tpcr}, 1, 1);
        strings("CSRT", {}, 1);
        ints("NUCS", {count(ncs)}, 1, 1);
        strings("CSPI", fill(ncs, "n"), 1);
        strings("CSMT", fill(ncs, "  "), 2);
    }
    if (nst >= 1) {
        std::vector<std::string> names, labels;
        for (const auto& s : m.sets) {
            names.push_back(s.name);
            labels.push_back(s.label);
        }
        strings("STNM", names, 12);
        list("SZUB", d.sets.szub);
        list("ELAD", d.sets.elad);
        strings("STLB", labels, 80);
        strings("STEH", fill(nst, ""), 4);
        list("STEF", zeros(nst));
        strings("ELST", d.sets.elst, 1);
        strings("STTP", d.sets.sttp, 1);
        for (const char* h : {"STIS", "STIE", "STSI", "STEI"}) list(h, zeros(nst));
        strings("STTM", fill(nst, ""), 6);
        strings("STPS", d.sets.stps, 1);
    }
    list("SSLS", {});
    list("SSBS", {});
    list("SSEF", {});
    strings("SSEH", {}, 4);
    strings("SSPS", {}, 1);
    if (nfl >= 1) {
        std::vector<std::string> names, types, forms, actual;
        for (const auto& f : m.files) {
            names.push_back(f.name);
            types.push_back(f.type);
            forms.push_back(f.form);
            actual.push_back(f.name + (f.form == "h" ? ".har" : ".txt"));
        }
        strings("FLSM", fill(nfl, "y"), 1);
        strings("FLTP", types, 3);
        strings("FLST", fill(nfl, "?"), 1);
        strings("FLFM", forms, 1);
        strings("FLLN", names, 20);
        strings("FLAN", actual, 40);
        strings("FLTO", fill(nfl, "row"), 3);
        strings("FLSP", fill(nfl, ","), 1);
    }
    strings("FLUS", fill(nfl + 1, "n"), 1);
    if (nrd >= 1) {
        std::vector<std::int32_t> rdfn;
        std::vector<std::string> rdhd, rdln;
        for (const auto& r : d.reads) {
            rdfn.push_back(r.flno);
            rdhd.push_back(r.header);
            rdln.push_back(r.longName);
        }
        list("RDFN", rdfn);
        ints("RDAG", zeros(nrd * 7), count(nrd), 7);
        strings("RDIN", fill(nrd, "y"), 1);
        strings("RDHD", rdhd, 4);
        strings("RDLN", rdln, 70);
    }
    ints("CPIN", {}, 11, 0);
    strings("CPCH", {}, 63);
    if (err.isError()) kTrace.trace();
}

}  // namespace standin
