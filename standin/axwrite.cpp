/*
 * Builds a program's Statement and Table files from a manifest and compares them with it before
 * they get their final names. axwrite is the path through the code: load, cut down by
 * statementPart if asked, compare with the compiled identity, derive, validate, write, reread,
 * commit. The Manifest and the Derived worked out from it feed writers and rereaders alike, and
 * the RecordMap filled during writing is what the Statement file is then compared with. Errors
 * travel in err, and a failed step ends the run before the commit. startToolRun has to come first,
 * as it sets up run control and the unit table.
 */
#include "standin/axwrite.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <system_error>
#include <filesystem>
#include <unistd.h>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/install.hpp"
#include "command/install.hpp"
#include "harray/install.hpp"
#include "manref/install.hpp"
#include "services/core/platform.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/modeltables.hpp"
#include "blocks/identities.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/startup.hpp"
#include "standin/toolfiles.hpp"
#include "standin/validate.hpp"
#include "standin/writer.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXWRITE"};

std::string sourceText(const Source& s)
{
    switch (s.kind) {
    case Source::Kind::Given: return "given";
    case Source::Kind::Derived: return "derived";
    default: return "invented:" + s.rule;
    }
}

}  // namespace

void startToolRun(ErrMsg& err)
{
    manref::install();
    harray::install();
    command::install();
    auxfiles::install();
    services::setTerminalSink([](std::string_view) { return true; });
    services::zvinitRunControl("axwrite", 1, err);
    if (kTrace.failed(err)) return;
    int unit = 0;
    services::zvunit("begin", unit, err);
    if (kTrace.failed(err)) return;
}

void checkIdentity(const Manifest& m, ErrMsg& err)
{
    const auto* id = blocks::findProgramIdentity(m.program.name);
    if (id == nullptr) {
        // Toy models have no compiled program: their texts only need the widths.
        if (m.model.starts_with("toy-")) return;
        return kTrace.fail("E-Program " + m.program.name + " has no compiled identity", err);
    }
    // Both texts are compared at full width, 70 and 40 characters, so the manifest may leave out
    // trailing blanks. The model file is compared only if the manifest names one.
    if (services::padded(m.program.identity, 70) != id->identity ||
        services::padded(m.program.creation, 40) != id->creation ||
        (!m.program.modelFile.empty() && m.program.modelFile != id->modelFile))
        return kTrace.fail("E-program.tsv of " + m.program.name + " differs from its compiled identity", err);
}

// The two tallies count different things: derived statements by kind, fillers included, and the
// manifest's own rows by driver, so their sums need not agree. Ordered maps keep the lines in the
// same order from run to run.
std::string manifestReport(const Manifest& m, const Derived& d)
{
    std::string out = "Manifest report of model " + m.model + " (program " + m.program.name + ")\n\n";
    std::map<std::string, int> perKind;
    for (const auto& e : d.statements) ++perKind[e.igtp];
    out += "Statements: " + std::to_string(d.statements.size()) + "\n";
    for (const auto& [k, n] : perKind) out += "  " + k + " " + std::to_string(n) + "\n";
    std::map<std::string, int> perDriver;
    for (const auto& s : m.statements) ++perDriver[s.driver];
    out += "BCBC rows per driver:\n";
    for (const auto& [k, n] : perDriver) out += "  " + k + " " + std::to_string(n) + "\n";
    out += "Sets " + std::to_string(m.sets.size()) + ", coefficients " + std::to_string(m.coefficients.size()) +
           ", files " + std::to_string(m.files.size()) + ", reads " + std::to_string(d.reads.size()) + ", writes " +
           std::to_string(d.writes.size()) + "\n\nInventions:\n";
    auto invention = [&](const char* file, int line, const std::string& what, const Source& s) {
        if (s.kind == Source::Kind::Invented)
            out += "  " + std::string(file) + " line " + std::to_string(line) + " " + what + ": " + sourceText(s) + "\n";
    };
    for (const auto& s : m.sets) invention("sets.tsv", s.line, s.name, s.src);
    for (const auto& e : m.elements) invention("elements.tsv", e.line, e.name, e.src);
    for (const auto& c : m.coefficients) invention("coefficients.tsv", c.line, c.name, c.src);
    for (const auto& f : m.files) invention("files.tsv", f.line, f.name, f.src);
    for (const auto& s : m.statements) invention("bcbc.tsv", s.line, s.ref, s.src);
    for (const auto& x : m.data) invention("data.tsv", x.line, "slot " + std::to_string(x.slot), x.src);
    for (const auto& x : m.subsets) invention("subsets.tsv", x.line, std::to_string(x.ssno), x.src);
    for (const auto& x : m.variables) invention("variables.tsv", x.line, x.name, x.src);
    for (const auto& x : m.equations) invention("equations.tsv", x.line, x.name, x.src);
    for (const auto& x : m.submatrices) invention("beqs.tsv", x.line, std::to_string(x.subm), x.src);
    for (const auto& x : m.simple) invention("sf.tsv", x.line, std::to_string(x.subm), x.src);
    for (const auto& x : m.backsolves) invention("bbsl.tsv", x.line, x.tag, x.src);
    for (const auto& x : m.updates) invention("bupd.tsv", x.line, x.tag, x.src);
    // Warnings: what the checks let pass but a reviewer should see.
    std::string warnings;
    // A coefficient counts as used if a statement writes it or lists it among its arrays, or if a
    // data row names it, so one found only in data.tsv draws no warning.
    for (const auto& c : m.coefficients) {
        bool used = false;
        for (const auto& s : m.statements)
            used = used || s.written == c.csno ||
                   std::find(s.arrays.begin(), s.arrays.end(), c.csno) != s.arrays.end();
        for (const auto& x : m.data) used = used || x.csno == c.csno;
        if (!used) warnings += "  coefficient " + c.name + " is used by no statement\n";
    }
    // A simple submatrix's record still "auto" has been derived but not
    // reviewed: it is written, and named here.
    std::int32_t unreviewed = 0;
    for (const auto& f : m.simple) unreviewed += f.state == "auto" ? 1 : 0;
    if (unreviewed > 0) {
        warnings += "  " + std::to_string(unreviewed) + " sf records not reviewed (state auto):";
        for (const auto& f : m.simple)
            if (f.state == "auto") warnings += " " + std::to_string(f.subm);
        warnings += "\n";
    }
    std::int32_t fillers = 0;
    for (const auto& e : d.statements) fillers += e.row < 0 ? 1 : 0;
    if (fillers > 0) warnings += "  " + std::to_string(fillers) + " statement numbers are fillers (\"cd\")\n";
    out += "\nWarnings:\n" + (warnings.empty() ? std::string("  none\n") : warnings);
    return out;
}

// The map leads: one record is read per entry, and the first difference ends the check. Beyond its
// length, only a record's first eight bytes are looked at.
void rereadStatementFile(const std::string& path, const RecordMap& map, ErrMsg& err)
{
    OpenUnit in(path, false, false, err);
    if (err.isError()) return kTrace.trace();
    services::RecordFile* f = services::unitFile(in.unit());
    std::vector<std::byte> body;
    auto fault = [&](std::size_t k, const std::string& what) {
        kTrace.fail("E-L1 record " + std::to_string(k + 1) + " (" + map[k].kind + " " + map[k].what + "): " + what,
                    err);
    };
    for (std::size_t k = 0; k < map.size(); ++k) {
        const MapEntry& e = map[k];
        // Tested before the read, because readRecord moves the position on.
        if (f->position() != e.offset) return fault(k, "not at offset " + std::to_string(e.offset));
        services::IoStatus st;
        if (!f->readRecord(body, st)) return fault(k, "unreadable");
        if (static_cast<std::int64_t>(body.size()) != e.length) return fault(k, "length differs");
        // A record under four bytes gives a shorter lead, which cannot equal four blanks; an empty
        // record that is no tag is therefore reported as beginning with a tag.
        const std::string lead = services::getChars(body, 0, std::min<std::size_t>(4, body.size()));
        const bool isTag = e.kind == "tag";
        // Works in both directions: a tag may not be blank, and another record must start with
        // four blanks, or a search for a tag could stop at it.
        if (isTag != (lead != "    ")) return fault(k, isTag ? "tag is blank" : "begins with a tag");
        if (isTag && lead != e.what) return fault(k, "tag differs");
        // The count is the 32-bit integer right after the four leading characters, hence the eight
        // bytes. Entries with left at 0 or below are not compared.
        if (e.left > 0 && (body.size() < 8 || services::getInt32(body, 4) != e.left))
            return fault(k, "records left differ");
    }
    services::IoStatus st;
    // This extra read has to fail, and with end of file: a surplus record and a different read
    // failure are both refused.
    if (f->readRecord(body, st) || !st.endOfFile()) return kTrace.fail("E-L1: records after the last one mapped", err);
    in.close(err);
}

void rereadTableFile(const std::string& axs, const std::string& axt, const Manifest& m, const Derived& d,
                     ErrMsg& err)
{
    auxfiles::AuxStatementHead head;
    rereadTableFile(axs, axt, m, d, head, err);
}

// The order matters: the head is read and compared, the start-up tables are allocated from its
// counts, and then the two parts of the Table file are read in turn from one unit. A call
// therefore allocates tables as well as checking files.
void rereadTableFile(const std::string& axs, const std::string& axt, const Manifest& m, const Derived& d,
                     auxfiles::AuxStatementHead& head, ErrMsg& err)
{
    OpenUnit s(axs, false, false, err);
    if (err.isError()) return kTrace.trace();
    OpenUnit t(axt, false, true, err);
    if (err.isError()) return kTrace.trace();
    bool approximate = false;
    auxfiles::pqraxs(s.unit(), auxfiles::kAuxStatementVersion, head, approximate, err);
    if (kTrace.failed(err)) return;
    const HeadCounts h = headCounts(m, d);
    // The expected counts are worked out from the manifest. The array is indexed from 0, so count9
    // goes against counts[8] and count13 against counts[12]. One message covers all the fields and
    // does not say which differed.
    if (head.numig != h.statements[0] || head.csrigCount != h.statements[1] || head.numfm != h.numfm ||
        head.numcs != h.counts[0] || head.numfl != h.counts[3] || head.numst != h.counts[4] ||
        head.numss != h.counts[5] || head.numrd != h.counts[6] || head.numwr != h.counts[7] ||
        head.ncsstn != h.counts[11] || head.numvc != h.counts[1] || head.numeq != h.counts[2] ||
        head.nvcstn != h.counts[9] || head.neqstn != h.counts[10] || head.csmvcSize != h.statements[2] ||
        head.numcvc != h.benf[0] || head.cvcstnSize != h.benf[1] || head.numbvc != h.benf[2] ||
        head.bvcstnSize != h.benf[3] || head.topeqoccinfo != h.occurrences[0] ||
        head.topvcoccinfo != h.occurrences[1] || head.count9 != h.counts[8] || head.count13 != h.counts[12] ||
        head.numtr != h.counts[13] || head.numcp != h.counts[14])
        return kTrace.fail("E-L1: the Statement file head reads back other counts", err);
    // Comes after the comparison, so a head with wrong counts is refused before it sets a table
    // size.
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    if (kTrace.failed(err)) return;
    std::string creation(40, ' ');
    std::int32_t nucs = 0;
    auxfiles::pqrxt1(t.unit(), "pq", head, creation, nucs, err);
    if (kTrace.failed(err)) return;
    if (nucs != static_cast<std::int32_t>(m.coefficients.size()))
        return kTrace.fail("E-L1: the Table file reads back another coefficient count", err);
    auxfiles::pqrxt2(t.unit(), "pq", head, err);
    if (kTrace.failed(err)) return;
    s.close(err);
    if (!err.isError()) t.close(err);
}

void statementPart(Manifest& m)
{
    if (!m.simulates()) return;
    m.variables.clear();
    m.equations.clear();
    m.submatrices.clear();
    m.simple.clear();
    m.backsolves.clear();
    m.updates.clear();
    m.complementarities.clear();
    // The list holds switch numbers counted from 1 while the array starts at 0: switch 2 is
    // switches[1] and switch 14 is switches[13]. In the same way counts[3] below is count 4.
    for (int k : {2, 3, 4, 5, 10, 11, 12, 14}) m.program.switches[static_cast<std::size_t>(k - 1)] = false;
    m.program.counts[3] = 0;
    for (CoefficientRow& c : m.coefficients) c.updated = false;
    // If the manifest has several output files, the last one listed takes the writes.
    std::int32_t output = 0;
    for (const FileRow& f : m.files)
        if (f.role == FileRole::Output) output = f.flno;
    for (DataRow& r : m.data) {
        // File number -1 on a read row marks the read-backs to be turned into writes; other reads
        // stay as they are.
        if (r.role != DataRole::Read || r.flno != -1) continue;
        char header[8];
        // The remainder keeps the header to four characters: csno 7 gives W007 and csno 1234 gives
        // W234.
        std::snprintf(header, sizeof header, "W%03d", static_cast<int>(r.csno % 1000));
        r.role = DataRole::Write;
        r.flno = output;
        r.header = header;
        // csno counts from 1, so coefficient 1 is the first row of m.coefficients.
        r.longName = m.coefficients[static_cast<std::size_t>(r.csno - 1)].name + ", written by " + m.program.name;
        r.prelimrd = 'y';
        r.hdupd.clear();
        ++m.program.counts[2];
    }
}

void axwrite(const AxwriteOptions& opt, ErrMsg& err)
{
    if (!knownVariant(opt.variant)) return kTrace.fail("E-Unknown variant " + opt.variant, err);
    Manifest m;
    loadManifest(opt.manifest, m, err);
    if (kTrace.failed(err)) return;
    // Has to precede deriveAll, so that statements, reads and writes are derived from the reduced
    // tables.
    if (opt.statementsOnly) statementPart(m);
    if (m.program.name != opt.program)
        return kTrace.fail("E-Manifest is of program " + m.program.name + ", not " + opt.program, err);
    checkIdentity(m, err);
    if (kTrace.failed(err)) return;
    Derived d;
    deriveAll(m, d, err);
    if (kTrace.failed(err)) return;
    validate(m, d, err);
    if (kTrace.failed(err)) return;
    // The first change on disk: a manifest refused by a check above leaves the output folder as it
    // was.
    if (!makeOutputFolder(opt.out)) return kTrace.fail("E-No output folder " + opt.out, err);

    // A damaged pair carries the variant in its names, so that it can never
    // be taken for the true pair.
    const std::string base = opt.variant.empty() ? m.program.name : m.program.name + "-" + opt.variant;
    // The paths add returns are the ones written and reread below, so a return before commit
    // leaves nothing under the final names.
    PendingFiles pending(opt.out);
    const std::string axs = pending.add(base + ".axs"), axt = pending.add(base + ".axt");
    RecordMap map;
    {
        // The block ends this unit's life before the file is opened again for rereading.
        OpenUnit u(axs, true, false, err);
        if (err.isError()) return kTrace.trace();
        // The three writers share one unit and one map, so their order is the order of the file.
        // Only the head writer and writeTableFile are given the variant; the statement records and
        // simulation phases are written the same way for a damaged pair as for the true one.
        writeStatementHead(u.unit(), m, d, opt.variant, map, err);
        if (!err.isError()) writeStatementRecords(u.unit(), m, d, map, err);
        if (!err.isError()) writeSimulationPhases(u.unit(), m, d, map, err);
        if (!err.isError()) u.close(err);
        if (kTrace.failed(err)) return;
    }
    {
        OpenUnit u(axt, true, true, err);
        if (err.isError()) return kTrace.trace();
        writeTableFile(u.unit(), m, d, opt.variant, err);
        if (!err.isError()) u.close(err);
        if (kTrace.failed(err)) return;
    }
    // Every record where the map says, and (for the true pair) every count
    // read back by the library's own readers.
    rereadStatementFile(axs, map, err);
    if (kTrace.failed(err)) return;
    // A damaged pair is not put through the count comparison; its Statement file has still been
    // held against the map above.
    if (opt.variant.empty()) {
        rereadTableFile(axs, axt, m, d, err);
        if (kTrace.failed(err)) return;
    }
    if (!writeText(pending.add(base + ".axs.map"), recordMapText(map), err)) return;
    if (!opt.variant.empty()) {
        if (!pending.commit(kTrace, err)) return kTrace.trace();
        return;
    }
    if (!writeText(pending.add(m.model + ".manifest-report.txt"), manifestReport(m, d), err)) return;
    if (!pending.commit(kTrace, err)) return kTrace.trace();
}

}  // namespace standin
