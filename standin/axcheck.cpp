#include "standin/axcheck.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "blocks/fstpas.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqrcw2.hpp"
#include "auxfiles/auxhead.hpp"
#include "linear/generated.hpp"
#include "harray/recordgroups.hpp"
#include "modelaccess/pqscrs.hpp"
#include "multistep/updateextrapolation.hpp"
#include "services/core/bytes.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "standin/axwrite.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/toolfiles.hpp"
#include "standin/tsv.hpp"
#include "statements/rangecheck.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace standin {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"AXCHECK"};

// The map's records grouped into statements: consecutive records of the
// same phase, driver, ordinal, kind and object.
struct Unit {
    std::string phase, driver, kind, what;
    std::int32_t ordinal = 0;
    std::size_t records = 0;      // records the map gives it
    std::int64_t end = 0;         // where the next statement starts
};

[[nodiscard]] bool loadMap(const std::string& path, std::vector<Unit>& units, ErrMsg& err)
{
    TsvTable t;
    readTsv(path, t, err);
    if (kTrace.failed(err)) return false;
    for (const char* c : {"offset", "length", "phase", "driver", "ordinal", "kind", "what", "left"})
        if (t.column(c) < 0) {
            kTrace.fail("E-" + path + ": no column " + c, err);
            return false;
        }
    long long offset = 0, ordinal = 0;
    for (const auto& r : t.rows) {
        if (!parseInt(field(t, r, "offset"), offset) ||
            !parseInt(field(t, r, "ordinal"), ordinal)) {
            rowError(t, r.line, "bad number", err);
            return false;
        }
        Unit u{field(t, r, "phase"), field(t, r, "driver"), field(t, r, "kind"), field(t, r, "what"),
               static_cast<std::int32_t>(ordinal), 1, 0};
        if (!units.empty()) units.back().end = offset;
        const Unit* last = units.empty() ? nullptr : &units.back();
        if (last != nullptr && u.kind != "tag" && last->kind == u.kind && last->phase == u.phase &&
            last->driver == u.driver && last->ordinal == u.ordinal && last->what == u.what) {
            ++units.back().records;
        } else {
            units.push_back(std::move(u));
        }
    }
    return true;
}

// What the per-driver counts are kept of: "st", "ss", "data" (reads,
// writes, displays, update-mode writes), "tk", "sf", "cv"; the actions of
// "BUDX" by their own letters.
std::string countedAs(const std::string& phase, const std::string& kind)
{
    if (phase == "BUDX") return kind == "wr" ? "data" : kind;
    if (kind == "rd" || kind == "wr" || kind == "wm" || kind == "ds" || kind == "ud") return "data";
    return kind;
}

// One statement as the counts see it.
struct Counted {
    std::string phase, driver, kind, what;
    std::int32_t ordinal = 0;
};
using CountKey = std::tuple<std::string, std::string, std::string>;   // phase, driver, counted kind
using CountLists = std::map<CountKey, std::vector<Counted>>;

void add(CountLists& lists, Counted c)
{
    lists[{c.phase, c.driver, countedAs(c.phase, c.kind)}].push_back(std::move(c));
}

// The statements the manifest asks the writer for, per phase and driver.
CountLists expectedCounts(const Manifest& m, const Derived& d)
{
    CountLists out;
    for (std::size_t r = 0; r < m.statements.size(); ++r) {
        const StatementRow& s = m.statements[r];
        const std::int32_t ig = d.igOfRow[r];
        if (ig == 0 || s.kind == StatementKind::ZeroDivide) continue;
        std::string kind = "tk";
        if (s.kind == StatementKind::Set) kind = "st";
        else if (s.kind == StatementKind::Subset) kind = "ss";
        else if (s.kind == StatementKind::Data) kind = d.statements[static_cast<std::size_t>(ig - 1)].igtp;
        else if (s.kind == StatementKind::Restriction) kind = "cv";
        add(out, {"BCBC", s.driver, kind, std::to_string(ig), s.ordinal});
    }
    if (!m.simulates()) return out;
    for (const auto& b : m.submatrices)
        add(out, {"BEQS", b.driver, b.simple ? "sf" : "tk", std::to_string(b.subm), b.subm});
    std::int32_t ordinal = 0;
    for (const auto& b : m.backsolves) add(out, {"BBSL", b.driver, "tk", b.tag, ++ordinal});
    ordinal = 0;
    for (std::size_t k = 0; k < m.updates.size(); ++k) {
        const UpdateRow& u = m.updates[k];
        const std::string ig = std::to_string(u.ig);
        ++ordinal;
        add(out, {"BUPD", u.driver, "tk", ig, ordinal});
        // The earlier statement of a routine's two of one coefficient: its
        // group only, the write and check come after the later one.
        if (updateContinues(m, k)) continue;
        add(out, {"BUPD", u.driver, "ud", ig, ordinal});
        for (std::size_t k = 0; k < u.writes.size(); ++k) add(out, {"BUPD", u.driver, "uw", ig, ordinal});
        if (u.rangeChecked) add(out, {"BUPD", u.driver, "cv", ig, ordinal});
    }
    // "BUDX": a block per data file and one for the extra data, each with
    // its reads (a range-checked one after its "cv").
    add(out, {"BUDX", "", "st", "", 0});
    for (const ExtrapolationBlock& b : extrapolationBlocks(m, d)) {
        add(out, {"BUDX", "", "sf", std::to_string(b.file), 0});
        for (const ExtrapolationItem& item : b.items) {
            const std::string ig = std::to_string(d.reads[item.read].ig);
            if (item.rangeChecked) add(out, {"BUDX", "", "cv", ig, 0});
            add(out, {"BUDX", "", "wr", ig, 0});
        }
        add(out, {"BUDX", "", "ef", std::to_string(b.file), 0});
    }
    add(out, {"BUDX", "", "dn", "", 0});
    return out;
}

// The first difference between the statements walked and those the
// manifest asks for, per phase, driver and kind, in file order; empty
// when none.
std::string countDifference(const CountLists& walked, const CountLists& expected)
{
    static const std::vector<Counted> none;
    auto listOf = [](const CountLists& lists, const CountKey& k) -> const std::vector<Counted>& {
        const auto it = lists.find(k);
        return it == lists.end() ? none : it->second;
    };
    auto name = [](const Counted& c) {
        return c.phase + " " + c.driver + " #" + std::to_string(c.ordinal) + " " + c.kind + " " + c.what;
    };
    CountLists all = expected;
    for (const auto& [k, v] : walked) all.try_emplace(k);
    for (const auto& [k, unused] : all) {
        const auto& w = listOf(walked, k);
        const auto& e = listOf(expected, k);
        std::size_t j = 0;
        while (j < w.size() && j < e.size() && w[j].ordinal == e[j].ordinal && w[j].what == e[j].what) ++j;
        if (j == w.size() && j == e.size()) continue;
        if (w.size() == e.size())   // as many, but another in its place
            return name(e[j]) + ": the file has #" + std::to_string(w[j].ordinal) + " " + w[j].what + " here";
        return (j < e.size() ? name(e[j]) : name(w[j])) + ": " + std::to_string(w.size()) + " " + std::get<2>(k) +
               " in the file, " + std::to_string(e.size()) + " in the manifest";
    }
    return {};
}

// The readers' pass: the first pass of a run whose preliminary pass has
// fixed the layout, with no post-simulation part, no statement selected
// and no range test of initial or updated values.  Every reader then reads
// its statement's records and carries nothing out, which leaves model
// storage untouched.
void enterSkipMode()
{
    blocks::fstpas().firstPass = 1;
    auto& p = blocks::pqprei();
    p.hasPreliminaryPass = 1;
    p.inPreliminaryPass = 0;
    p.layoutFixed = 1;
    auto& post = blocks::pqpostsim1();
    post.postsimPass1 = post.postsimStatements = post.postsimPass3 = 0;
    blocks::pqrcw2().initialValues = 'n';
    blocks::pqrcw2().updatedValues = 'n';
    auto& t5 = tables::hsinc5();
    for (std::int32_t ig = 1; ig <= t5.mmnig; ++ig) t5.doig(ig) = 'n';
}

// The reason a reader gives, without its "E-" (and the dashes of a run
// time's read report).
std::string readerSays(const ErrMsg& err)
{
    const std::string text = err.trimmed();
    std::size_t k = text.starts_with("E-") ? 2 : 0;
    while (k < text.size() && text[k] == '-') ++k;
    return text.substr(k);
}

// Walks one statement from the file's current position.
class Walker {
public:
    Walker(int unit, const Manifest& m, const Derived& d)
        : unit_(unit), m_(m), d_(d), f_(services::unitFile(unit)),
          lfnord_(tables::hsinc5().lfnord), lfnowr_(tables::hsinc5().lfnowr), lffowr_(tables::hsinc5().lffowr)
    {
    }

    std::int64_t position() const { return f_->position(); }

    // The next record raw; false at the end or on a read error.
    [[nodiscard]] bool raw(std::vector<std::byte>& body)
    {
        services::IoStatus st;
        return f_->readRecord(body, st);
    }

    // The record `skip` records ahead through a layout, the file left
    // where it was: a statement's identity is checked before its reader
    // consumes it.  `found` is false when there is no such record or it is
    // short (the reader then reports it); false only when the file could
    // not be put back.
    template <class Record>
    [[nodiscard]] bool peek(std::size_t skip, Record& rec, bool& found, std::string& why)
    {
        std::vector<std::byte> body;
        std::size_t read = 0;
        found = true;
        while (found && read <= skip) {
            found = raw(body);
            if (found) ++read;
        }
        found = found && tables::decodeRecord(body, rec);
        services::IoStatus st;
        for (std::size_t k = 0; k < read; ++k)
            if (!f_->backspace(st)) {
                why = "the file cannot step back";
                return false;
            }
        return true;
    }

    // The next record through a layout; with exactLength it must be just
    // the layout's length (a record that a reader of another statement, of
    // a longer layout, could take too).
    template <class Record>
    [[nodiscard]] bool take(Record& rec, std::string& why, const char* what, bool exactLength = false)
    {
        std::vector<std::byte> body;
        if (!raw(body)) {
            why = std::string(what) + " missing";
            return false;
        }
        if (!tables::decodeRecord(body, rec)) {
            why = std::string(what) + " record short";
            return false;
        }
        if (exactLength && body.size() != tables::encodeRecord(rec).size()) {
            why = std::string(what) + " record of another length";
            return false;
        }
        return true;
    }

    [[nodiscard]] bool type(const char* letters, std::string& why)
    {
        tables::TypeRecord t;
        if (!take(t, why, letters)) return false;
        if (t.lead != "    " || t.type != services::padded(letters, 2)) {
            why = "not a \"" + std::string(letters) + "\" record";
            return false;
        }
        return true;
    }

    [[nodiscard]] bool tokens(std::string& why)
    {
        ErrMsg err;
        std::string buffer(4, ' ');
        harray::skarb(unit_, 1, "    ", buffer, err);
        return succeeded(err, why);
    }

    // A set statement through its own reader, out of its pass.
    [[nodiscard]] bool set(const StatementRow& s, std::string& why)
    {
        std::int32_t expected = 0;
        for (const auto& x : m_.sets)
            if (x.name == s.ref) expected = x.setno;
        ErrMsg err;
        std::int32_t setno = 0;
        sets::pqst("pq", unit_, setno, err);
        if (!succeeded(err, why)) return false;
        if (setno != expected) {
            why = "set " + std::to_string(setno) + " found";
            return false;
        }
        return true;
    }

    // A subset statement through its own reader, out of its pass.
    [[nodiscard]] bool subset(const StatementRow& s, std::string& why)
    {
        const SubsetRow* ss = nullptr;
        for (const auto& x : m_.subsets)
            if (std::to_string(x.ssno) == s.ref) ss = &x;
        if (ss == nullptr) {
            why = "subset unknown";
            return false;
        }
        const bool intertemporal = m_.sets[static_cast<std::size_t>(ss->small - 1)].kind == SetKind::Intertemporal;
        std::int32_t ssno = ss->ssno;
        bool found = false;
        auto number = [&](auto record) {
            if (!peek(1, record, found, why)) return false;
            if (found) ssno = record.ssno;
            return true;
        };
        if (!(intertemporal ? number(tables::IntertemporalSubsetRecord{}) : number(tables::SubsetRecord{})))
            return false;
        if (ssno != ss->ssno) {
            why = "subset " + std::to_string(ssno) + " found";
            return false;
        }
        ErrMsg err;
        if (intertemporal) sets::pqiss("pq", unit_, ss->ssno, err);
        else sets::pqniss("pq", unit_, ss->ssno, err);
        return succeeded(err, why);
    }

    // A read, write or display through pqscrs, selected for no pass.
    [[nodiscard]] bool data(std::int32_t ig, bool isWrite, std::string& why)
    {
        tables::WriteKindRecord head;
        bool found = false;
        if (!peek(0, head, found, why)) return false;
        if (found && head.statement != ig) {
            why = "statement " + std::to_string(head.statement) + " found";
            return false;
        }
        bool wrote = false;
        std::int32_t wroteStatement = 0;
        modelaccess::PqscrsArgs a{lfnord_, lfnowr_, lffowr_, wrote, wroteStatement};
        a.statementUnit = unit_;
        a.nfl = tables::hsinc5().numfl;
        ErrMsg err;
        modelaccess::pqscrs(a, err);
        if (!succeeded(err, why)) return false;
        if (wrote != isWrite || (wrote && wroteStatement != ig)) {
            why = wrote ? "a write found" : "no write found";
            return false;
        }
        return true;
    }

    // A range restriction through pqpcuv, with no test due.
    [[nodiscard]] bool restriction(std::string& why)
    {
        ErrMsg err;
        std::int32_t inRange = 1, rtsiok = 1;
        statements::pqpcuv({}, unit_, {}, inRange, rtsiok, err);
        return succeeded(err, why);
    }

    // One statement of the reads-and-formulas phase.
    [[nodiscard]] bool bcbc(const Unit& u, std::string& why)
    {
        long long ig = 0;
        if (!parseInt(u.what, ig) || ig < 1 || ig > static_cast<long long>(d_.statements.size())) {
            why = "no statement " + u.what;
            return false;
        }
        const StatementEntry& e = d_.statements[static_cast<std::size_t>(ig - 1)];
        if (e.row < 0) {
            why = "a filler has no records";
            return false;
        }
        const StatementRow& s = m_.statements[static_cast<std::size_t>(e.row)];
        if (u.kind == "tk") return tokens(why);
        if (u.kind == "st") return set(s, why);
        if (u.kind == "ss") return subset(s, why);
        if (u.kind == "cv") return restriction(why);
        return data(static_cast<std::int32_t>(ig), u.kind == "wr" || u.kind == "wm", why);
    }

    // One unit of the simulation phases.
    [[nodiscard]] bool simulation(const Unit& u, std::string& why)
    {
        if (u.kind == "tk") return tokens(why);
        if (u.phase == "BEQS" && u.kind == "sf") {
            // The layout's own length first (the program's reader would
            // take a longer record too), the file put back; then the
            // program's own reader, computing nothing.
            const std::int64_t start = position();
            tables::SimpleSubmatrixRecord r;
            if (!type("sf", why) || !take(r, why, "sf", true)) return false;
            services::IoStatus st;
            if (!f_->seek(start, st)) {
                why = "the file cannot step back";
                return false;
            }
            linear::AssemblyContext cx;
            ErrMsg err;
            linear::pqcsm2(cx, "pq", false, unit_, ' ', 0, 0, true, {}, false, false, 0, err);
            return succeeded(err, why);
        }
        if (u.phase == "BUPD" && (u.kind == "ud" || u.kind == "uw")) {
            long long ig = 0;
            if (!parseInt(u.what, ig)) {
                why = "no statement " + u.what;
                return false;
            }
            tables::WriteObjectRecord obj;
            bool found = false;
            if (!peek(1, obj, found, why)) return false;
            if (found && obj.updateMode == 0) {
                why = "not in update mode";
                return false;
            }
            return data(static_cast<std::int32_t>(ig), true, why);
        }
        if (u.phase == "BUPD" && u.kind == "cv") return restriction(why);
        if (u.phase != "BUDX") {
            why = "unknown kind " + u.kind;
            return false;
        }
        // The extrapolation's own walk, in its read-only form: one
        // calculation, no update unit opened, nothing carried out.
        tables::TypeRecord t;
        bool found = false;
        if (!peek(0, t, found, why)) return false;
        if (!found || t.type != services::padded(u.kind, 2)) {
            why = "not a \"" + u.kind + "\" record";
            return false;
        }
        ErrMsg err;
        if (!udex_) {
            udexCall_.statementUnit = unit_;
            udex_ = std::make_unique<multistep::UpdateExtrapolation>(udexCall_, contsi_);
            udex_->begin(multistep::kAgreementCodes, multistep::kMostFigures, err);
            if (!succeeded(err, why)) return false;
        }
        bool done = false;
        udex_->action(done, err);
        if (!succeeded(err, why)) return false;
        if (done != (u.kind == "dn")) {
            why = "the group does not end here";
            return false;
        }
        return true;
    }

private:
    [[nodiscard]] static bool succeeded(const ErrMsg& err, std::string& why)
    {
        if (!err.isError()) return true;
        why = readerSays(err);
        return false;
    }

    int unit_;
    const Manifest& m_;
    const Derived& d_;
    services::RecordFile* f_;
    // pqscrs's current data files: none is ever attached in skip mode.
    std::int32_t lfnord_, lfnowr_;
    char lffowr_;
    // The "BUDX" walk, from its first action to "dn".
    multistep::UpdateExtrapolationCall udexCall_ = [] {
        multistep::UpdateExtrapolationCall c;
        c.recordsOnly = true;
        return c;
    }();
    std::int32_t contsi_ = 1;
    std::unique_ptr<multistep::UpdateExtrapolation> udex_;
};

}  // namespace

void axcheck(const AxcheckOptions& opt, ErrMsg& err)
{
    Manifest m;
    loadManifest(opt.manifest, m, err);
    if (kTrace.failed(err)) return;
    if (m.program.name != opt.program) return kTrace.fail("E-The manifest is of program " + m.program.name, err);
    Derived d;
    deriveAll(m, d, err);
    if (kTrace.failed(err)) return;
    const std::string base = opt.dir + "/" + opt.program;
    std::vector<Unit> units;
    if (!loadMap(base + ".axs.map", units, err)) return;

    // The head and the tables through the start-up readers, every count
    // compared; the readers below take their sizes from these tables.
    auxfiles::AuxStatementHead head;
    rereadTableFile(base + ".axs", base + ".axt", m, d, head, err);
    if (kTrace.failed(err)) return;
    // The head's counts into the run tables, as a program's start-up
    // stores them: the readers check set, subset and file numbers against
    // them.
    auxfiles::storeHeadCounts(head);
    enterSkipMode();

    OpenUnit in(base + ".axs", false, false, err);
    if (err.isError()) return kTrace.trace();
    Walker w(in.unit(), m, d);
    CountLists walked;
    std::vector<std::byte> body;
    bool walking = false;   // past the head
    for (std::size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        auto fault = [&](const std::string& why) {
            kTrace.fail("E-" + u.phase + " " + u.driver + " #" + std::to_string(u.ordinal) + " " + u.kind + " " +
                            u.what + ": " + why,
                        err);
        };
        if (u.kind == "tag") {
            // Read raw, never searched for: the phase before must end here.
            if (!w.raw(body) || body.size() < 4 || services::getChars(body, 0, 4) != u.what)
                return kTrace.fail("E-" + u.what + ": the next record is not its tag", err);
            walking = walking || u.what == "BCBC";
            continue;
        }
        if (!walking) {   // head records: checked by the start-up readers
            for (std::size_t r = 0; r < u.records; ++r)
                if (!w.raw(body)) return fault("head record missing");
            continue;
        }
        std::string why;
        const bool ok = u.phase == "BCBC" ? w.bcbc(u, why) : w.simulation(u, why);
        if (!ok) return fault(why);
        // The further update-mode writes after an update's own share its
        // statement's map key, so the map joins them into one unit: each
        // is read and counted on its own.
        if (u.phase == "BUPD" && u.kind == "uw")
            while (k + 1 < units.size() && w.position() < u.end) {
                add(walked, {u.phase, u.driver, u.kind, u.what, u.ordinal});
                if (!w.simulation(u, why)) return fault(why);
            }
        if (k + 1 < units.size() && w.position() != u.end)
            return fault("ends at " + std::to_string(w.position()) + " not " + std::to_string(u.end));
        add(walked, {u.phase, u.driver, u.kind, u.what, u.ordinal});
    }
    if (w.raw(body)) return kTrace.fail("E-Records after the last statement", err);
    in.close(err);
    if (kTrace.failed(err)) return;

    // What was walked is what the manifest asks for, driver by driver.
    const std::string difference = countDifference(walked, expectedCounts(m, d));
    if (!difference.empty()) return kTrace.fail("E-" + difference, err);
}

}  // namespace standin
