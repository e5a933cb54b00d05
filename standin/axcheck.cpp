#include "standin/axcheck.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harray/recordgroups.hpp"
#include "services/core/bytes.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "standin/axwrite.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/toolfiles.hpp"
#include "standin/tsv.hpp"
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

bool loadMap(const std::string& path, std::vector<Unit>& units, ErrMsg& err)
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

// Walks one statement from the file's current position.
class Walker {
public:
    Walker(int unit, const Manifest& m, const Derived& d) : unit_(unit), m_(m), d_(d), f_(services::unitFile(unit)) {}

    std::int64_t position() const { return f_->position(); }

    // The next record raw; false at the end or on a read error.
    bool raw(std::vector<std::byte>& body)
    {
        services::IoStatus st;
        return f_->readRecord(body, st);
    }

    // The next record through a layout; with exactLength it must be just
    // the layout's length (a record that a reader of another statement, of
    // a longer layout, could take too).
    template <class Record>
    bool take(Record& rec, std::string& why, const char* what, bool exactLength = false)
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

    bool type(const char* letters, std::string& why)
    {
        tables::TypeRecord t;
        if (!take(t, why, letters)) return false;
        if (t.lead != "    " || t.type != services::padded(letters, 2)) {
            why = "not a \"" + std::string(letters) + "\" record";
            return false;
        }
        return true;
    }

    bool tokens(std::string& why)
    {
        ErrMsg err;
        std::string buffer(4, ' ');
        harray::skarb(unit_, 1, "    ", buffer, err);
        if (err.isError()) {
            why = "token group unreadable";
            return false;
        }
        return true;
    }

    // A data statement's records: head, object, long name, index.
    bool data(std::int32_t ig, bool updateMode, std::string& why)
    {
        tables::WriteKindRecord head;
        tables::WriteObjectRecord obj;
        if (!take(head, why, "data head")) return false;
        if (head.kind == "wm") {
            tables::WriteMappingRecord map;
            if (!take(map, why, "mapping")) return false;
            head.kind = "wr";
        }
        if (!take(obj, why, "object")) return false;
        if (head.statement != ig) {
            why = "statement " + std::to_string(head.statement) + " found";
            return false;
        }
        if ((obj.updateMode != 0) != updateMode) {
            why = "update mode differs";
            return false;
        }
        if (head.kind == "wr") {   // update mode too: every write has its long name
            tables::LongNameRecord name;
            name.length = obj.longNameLength;
            if (!take(name, why, "long name")) return false;
        }
        if (obj.objectKind != 's') {
            tables::WriteIndexRecord index;
            index.maps = obj.objectKind == 'S';
            index.nargs = obj.nargs;
            if (!take(index, why, "index")) return false;
        }
        return true;
    }

    // One statement of the reads-and-formulas phase.
    bool bcbc(const Unit& u, std::string& why)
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
        if (u.kind == "st") {
            tables::SetRecord set;
            if (!type("st", why) || !take(set, why, "set")) return false;
            if (services::trimmed(set.name) != s.ref) {
                why = "set " + services::trimmed(set.name) + " found";
                return false;
            }
            return true;
        }
        if (u.kind == "ss") {
            const SubsetRow* ss = nullptr;
            for (const auto& x : m_.subsets)
                if (std::to_string(x.ssno) == s.ref) ss = &x;
            if (ss == nullptr) {
                why = "subset unknown";
                return false;
            }
            if (!type("ss", why)) return false;
            if (m_.sets[static_cast<std::size_t>(ss->small - 1)].kind == SetKind::Intertemporal) {
                tables::IntertemporalSubsetRecord r;
                return take(r, why, "subset", true);
            }
            tables::SubsetRecord r;
            return take(r, why, "subset", true);
        }
        if (u.kind == "cv") {
            tables::RangeRestrictionRecord r;
            return type("cv", why) && take(r, why, "restriction");
        }
        return data(static_cast<std::int32_t>(ig), false, why);
    }

    // One unit of the simulation phases.
    bool simulation(const Unit& u, std::string& why)
    {
        if (u.kind == "tk") return tokens(why);
        if (u.phase == "BEQS" && u.kind == "sf") {
            tables::SimpleSubmatrixRecord r;
            return type("sf", why) && take(r, why, "sf", true);
        }
        if (u.phase == "BUPD" && u.kind == "ud") {
            long long ig = 0;
            return parseInt(u.what, ig) && data(static_cast<std::int32_t>(ig), true, why);
        }
        if (u.phase == "BUPD" && u.kind == "cv") {
            tables::RangeRestrictionRecord r;
            return type("cv", why) && take(r, why, "restriction");
        }
        if (u.phase != "BUDX") {
            why = "unknown kind " + u.kind;
            return false;
        }
        if (!type(u.kind.c_str(), why)) return false;
        if (u.kind == "sf") {
            tables::UpdateFileRecord r;
            return take(r, why, "file start", true);
        }
        if (u.kind == "cv") {
            tables::UpdateRangeRecord r;
            return take(r, why, "range", true);
        }
        if (u.kind == "ef") {
            tables::UpdateFileEndRecord r;
            return take(r, why, "file end", true);
        }
        if (u.kind == "wr") {
            tables::WriteObjectRecord obj;
            tables::LongNameRecord name;
            name.length = 70;
            if (!take(obj, why, "write") || !take(name, why, "long name", true)) return false;
            if (obj.objectKind == 's') return true;
            tables::UpdateIndexRecord index;
            index.maps = obj.objectKind == 'S';
            index.nind = obj.nargs;
            return take(index, why, "index");
        }
        if (u.kind != "st" && u.kind != "dn") {
            why = "unknown action " + u.kind;
            return false;
        }
        return true;
    }

private:
    int unit_;
    const Manifest& m_;
    const Derived& d_;
    services::RecordFile* f_;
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

    // The head and the tables through the start-up readers, every count compared.
    rereadTableFile(base + ".axs", base + ".axt", m, d, err);
    if (kTrace.failed(err)) return;

    OpenUnit in(base + ".axs", false, false, err);
    if (err.isError()) return kTrace.trace();
    Walker w(in.unit(), m, d);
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
        if (k + 1 < units.size() && w.position() != u.end)
            return fault("ends at " + std::to_string(w.position()) + " not " + std::to_string(u.end));
    }
    if (w.raw(body)) return kTrace.fail("E-Records after the last statement", err);
    in.close(err);
}

}  // namespace standin
