/*
 * Checks that a program's drivers read exactly the Statement file records that a tab-separated
 * record map assigns to them. The map is parsed into statements, the record probe's events are
 * folded into the same shape, and the comparison functions return the first difference as text,
 * empty when there is none. LockstepProgram supplies the probed side by wrapping each driver: the
 * first one of a pass starts the probe, and the last or a failing one stores the result and stops
 * it. The probe is shared by the whole process, so one LockstepProgram may exist at a time. The
 * test fixture at the end ties this together: it generates a data base, runs the program and
 * compares its passes, arrays and transitions.
 */
#include "driver/tests/support/genlockstep.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "blocks/pqprei.hpp"
#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "harray/headerlist.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/recfile.hpp"
#include "services/recordprobe.hpp"
#include "services/tests/support/process_runner.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver::testing {

// Columns used, counted from 0, are 0 offset, 2 phase, 3 driver, 4 ordinal and 5 kind. Consecutive
// kept lines with the same driver and ordinal become one statement: D 1 at 100, D 1 at 180, D 2 at
// 260 gives {100,180} and {260}.
std::vector<MappedStatement> readRecordMap(const std::string& path, std::string_view phase)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("record map: cannot read " + path);
    std::vector<MappedStatement> out;
    std::string line;
    std::getline(in, line);   // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        // Checked before the phase filter, so a short or blank line throws whatever phase it
        // belongs to. getline yields no field after a final tab, so a line whose eighth column is
        // empty counts as short too.
        if (f.size() < 8) throw std::runtime_error("record map: short line: " + line);
        if (f[2] != phase || f[5] == "tag") continue;
        const auto ordinal = static_cast<std::int32_t>(std::stol(f[4]));
        // Only the last statement kept is looked at, so the lines of one statement must not be
        // interleaved with those of another of the same phase. Skipped lines between them do no
        // harm.
        if (out.empty() || out.back().driver != f[3] || out.back().ordinal != ordinal)
            out.push_back(MappedStatement{f[3], ordinal, f[5], {}});
        out.back().offsets.push_back(std::stoll(f[0]));
    }
    return out;
}

// Folds the flat event list into one offset list per begin mark. The events begin, 100, 180, 100,
// end, 260 give {100,180} and {-1,260}.
std::vector<std::vector<std::int64_t>> probedStatements()
{
    using services::ProbeEvent;
    std::vector<std::vector<std::int64_t>> out;
    bool inside = false;
    for (const ProbeEvent& e : services::recordProbeEvents()) {
        switch (e.kind) {
        case ProbeEvent::Kind::begin:
            out.emplace_back();
            inside = true;
            break;
        case ProbeEvent::Kind::end:
            inside = false;
            break;
        case ProbeEvent::Kind::record:
            if (!inside) {
                // Each stray record gets an entry of its own, without the duplicate check that
                // records inside a statement go through.
                out.push_back({-1, e.offset});
            } else if (std::find(out.back().begin(), out.back().end(), e.offset) == out.back().end()) {
                out.back().push_back(e.offset);
            }
            break;
        }
    }
    // A statement without records of the file (none is mapped) drops out.
    std::erase_if(out, [](const std::vector<std::int64_t>& s) { return s.empty(); });
    return out;
}

namespace {

std::string list(const std::vector<std::int64_t>& v)
{
    std::string s = "{";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + "}";
}

}  // namespace

// Statements are paired by position. One that read nothing is absent from the probed list, so the
// next statement's records are then reported against its place in the map.
std::string compareLockstep(const std::vector<MappedStatement>& map,
                            const std::vector<std::vector<std::int64_t>>& probed)
{
    // The common part is compared first, so a wrong record is reported ahead of a difference in
    // the number of statements.
    const std::size_t n = std::min(map.size(), probed.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (map[i].offsets != probed[i])
            return "statement " + std::to_string(i + 1) + " (" + map[i].driver + " " + std::to_string(map[i].ordinal) +
                   " " + map[i].kind + ") read " + list(probed[i]) + ", the map assigns " + list(map[i].offsets);
    }
    if (probed.size() > n) return "a statement beyond the map read " + list(probed[n]);
    if (map.size() > n)
        return "statement " + std::to_string(n + 1) + " (" + map[n].driver + " " + std::to_string(map[n].ordinal) +
               ") was not read";
    return "";
}

// With mapped sizes 2 and 3, six offsets are cut into 2, 3 and 1, and four into 2 and 2. The short
// or surplus piece then shows up as a difference in compareLockstep.
std::vector<std::vector<std::int64_t>> cutIntoStatements(const std::vector<MappedStatement>& map,
                                                         const std::vector<std::int64_t>& read)
{
    std::vector<std::vector<std::int64_t>> out;
    std::size_t at = 0;
    for (const MappedStatement& s : map) {
        if (at >= read.size()) break;
        const std::size_t n = std::min(s.offsets.size(), read.size() - at);
        out.emplace_back(read.begin() + static_cast<std::ptrdiff_t>(at),
                         read.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    if (at < read.size()) out.emplace_back(read.begin() + static_cast<std::ptrdiff_t>(at), read.end());
    return out;
}

// Returns at the first line of another driver after one of `driver`, so it relies on a driver's
// lines standing together. Tag lines count here, unlike in readRecordMap, and short lines are
// passed over. A driver that is not in the map gives -1 as well.
std::int64_t offsetAfter(const std::string& map, const std::string& driver)
{
    std::ifstream in(map);
    std::string line;
    std::getline(in, line);   // the header
    bool past = false;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        if (f.size() < 4) continue;
        if (f[3] == driver)
            past = true;
        else if (past)
            return std::stoll(f[0]);
    }
    return -1;
}

// A unit number out of range or a unit with no file attached gives false, not an error.
bool atEndOfFile(int unit)
{
    if (unit < services::kFirstUnit || unit > services::kLastUnit) return false;
    const auto& e = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    return e.file && e.file->position() == e.file->size();
}

namespace {

// Serves only to refuse a second LockstepProgram while one is alive.
LockstepProgram* g_lockstep = nullptr;

// Looked up at each use, so the wrappers take the unit number in force when they run, not the one
// at construction.
int statementUnit() { return blocks::pqun1()(blocks::un1::kAuxStatement); }

}  // namespace

// The wrappers capture `this`, and the wrapped descriptor's spans point into this object's
// vectors, so the object must outlive the run that uses program().
LockstepProgram::LockstepProgram(const ProgramDescriptor& program, LockstepMode mode)
    : wrapped_(program), real_(program.drivers.begin(), program.drivers.end()), mode_(mode)
{
    if (g_lockstep != nullptr) throw std::logic_error("lockstep: one program at a time");
    const DriverGroups& groups = program.groups;
    // A simulating program's reads and formulas: both groups in call order.
    real_.insert(real_.end(), groups.first.begin(), groups.first.end());
    // With 2 drivers in the first group and 3 in the second, the indices are 0-1 and 2-4. The
    // probe starts at 0 and is read at 4, so both groups together count as one pass.
    real_.insert(real_.end(), groups.second.begin(), groups.second.end());
    for (std::size_t k = 0; k < real_.size(); ++k)
        entries_.push_back(DriverEntry{real_[k].tag, [this, k](PassArguments& arguments, services::ErrMsg& err) {
                                           beforeDriver(k);
                                           driver(k)(arguments, err);
                                           afterDriver(k, err.isError());
                                       }});
    // The spans are taken only now that entries_ is full, since growth would move its storage and
    // leave them dangling. The split falls at the first group's size, so each group gets its own
    // wrappers back.
    if (program.drivers.empty() && !real_.empty()) {
        wrapped_.groups.first = std::span(entries_).first(groups.first.size());
        wrapped_.groups.second = std::span(entries_).subspan(groups.first.size());
    } else {
        wrapped_.drivers = entries_;
    }
    // The groups are read from the caller's descriptor, so replacing those of wrapped_ below does
    // not disturb the source.
    wrapGroup(groups.equations, equations_, "BEQS");
    wrapGroup(groups.backsolves, backsolves_, "BBSL");
    wrapGroup(groups.updates, updates_, "BUPD");
    wrapped_.groups.equations = equations_;
    wrapped_.groups.backsolves = backsolves_;
    wrapped_.groups.updates = updates_;
    // Set last: if the constructor throws earlier, no destructor runs to clear the pointer, and
    // every later construction would be refused.
    g_lockstep = this;
}

// Each run through a group is one probe: driver 0 starts it and the last driver stores it. In a
// group of one driver the same wrapper does both; an empty group adds no wrappers.
template <class Arguments>
void LockstepProgram::wrapGroup(std::span<const GroupDriver<Arguments>> real, std::vector<GroupDriver<Arguments>>& wrapped,
                                std::string_view phase)
{
    const std::size_t count = real.size();
    for (std::size_t k = 0; k < count; ++k) {
        auto run = real[k].run;
        // `run` is copied into the wrapper, while `phase` is only a view, so the caller must pass
        // text that lasts as long as the wrappers, as the string literals in the constructor do.
        wrapped.push_back(GroupDriver<Arguments>{
            real[k].tag, [this, k, count, run, phase](Arguments& arguments, services::ErrMsg& err) {
                if (k == 0 && !services::startRecordProbe(statementUnit()))
                    throw std::logic_error("lockstep: no Statement file to probe");
                run(arguments, err);
                // Neither the last driver nor a failure: the probe stays on for the next driver of
                // the group.
                if (k + 1 != count && !err.isError()) return;
                ProbedPass probe;
                probe.statements = probedStatements();
                // The position has to be taken here, before a following phase reads on in the same
                // file.
                probe.atEnd = atEndOfFile(statementUnit());
                probe.failed = err.isError();
                probe.phase = std::string(phase);
                phases_.push_back(std::move(probe));
                services::stopRecordProbe();
            }});
    }
}

std::vector<ProbedPass> LockstepProgram::phase(std::string_view tag) const
{
    std::vector<ProbedPass> out;
    for (const ProbedPass& p : phases_)
        if (p.phase == tag) out.push_back(p);
    return out;
}

// A run that ends in the middle of a pass never reaches the stop in afterDriver, so the probe is
// stopped here in any case.
LockstepProgram::~LockstepProgram()
{
    services::stopRecordProbe();
    g_lockstep = nullptr;
}

// Work is done only ahead of the first driver of a pass: the do/skip characters are overwritten as
// the mode asks, then the probe is started. In the preliminary pass the characters are left alone
// in every mode.
void LockstepProgram::beforeDriver(std::size_t index)
{
    if (index != 0) return;
    if (mode_ == LockstepMode::everythingSkipped && blocks::pqprei().inPreliminaryPass == 0) {
        auto& doig = tables::hsinc5().doig;
        for (std::int64_t k = 1; k <= doig.size(); ++k) doig.flat(k) = 'n';
    }
    if (mode_ == LockstepMode::everyFormulaCarriedOut && blocks::pqprei().inPreliminaryPass == 0) {
        // A set formula (its first statement entry -1) stays as the
        // selection made it: its marks are the preliminary pass's, where the
        // SET statement that reads them runs.
        auto& t = tables::hsinc5();
        // csrig holds the entries of all statements end to end, and this counts those of the
        // statements already passed. With ncsrig 2, 0, 3, statement 1 starts at csrig(1) and
        // statement 3 at csrig(3).
        std::int64_t entries = 0;
        for (std::int32_t ig = 1; ig <= t.numig; ++ig) {
            const std::int32_t n = ig <= t.ncsrig.size() ? t.ncsrig(ig) : 0;
            const bool setFormula = n > 0 && entries + 1 <= t.csrig.size() && t.csrig(entries + 1) == -1;
            // Added for every kind of statement, not only formulas, or the start of all later ones
            // would be off.
            entries += n;
            if ((t.igtp(ig) == "fm" && !setFormula) || t.igtp(ig) == "rd") t.doig(ig) = 'y';
        }
    }
    if (!services::startRecordProbe(statementUnit())) throw std::logic_error("lockstep: no Statement file to probe");
}

// Closes the pass after the last driver, or early after a failing one, and then takes the
// snapshots while the tables still hold what the pass left.
void LockstepProgram::afterDriver(std::size_t index, bool failed)
{
    if (index + 1 != real_.size() && !failed) return;
    // The three empty maps are arrays, elements and subsets, filled below through passes_.back();
    // the entry must therefore be pushed first.
    passes_.push_back(ProbedPass{probedStatements(), atEndOfFile(statementUnit()), failed, {}, {}, {}, "BCBC"});
    services::stopRecordProbe();
    if (!copies_.empty()) {
        const auto& t5 = tables::hsinc5();
        const auto& stel = tables::hsinc3().stel;
        for (std::int32_t set = 1; set <= t5.numst; ++set) {
            if (t5.stelst(set) != 'k' && t5.stelst(set) != 'f') continue;
            // Indexing creates the entry, so a set of size 0 is present with an empty list, unlike
            // a set passed over above.
            auto& names = passes_.back().elements[set];
            for (std::int32_t e = 0; e < t5.ssz(set); ++e) {
                // elad is the 1-based place of the set's first name: elad 11 with size 3 reads
                // stel(11) to stel(13). Places outside stel are left out, so the list can be
                // shorter than the set.
                const std::int64_t at = t5.elad(set) + e;
                if (at >= 1 && at <= stel.size()) names.emplace_back(services::trimmedView(stel(at)));
            }
        }
        const auto& ssmp = tables::hsinc6().ssmp;
        for (std::int32_t k = 1; k <= t5.numss && k <= t5.ssltsn.size() && k <= t5.ssmpst.size(); ++k) {
            const std::int32_t start = t5.ssmpst(k), small = t5.ssltsn(k);
            // A subset without a valid start or small set gets no entry at all.
            if (start < 1 || small < 1 || small > t5.ssz.size()) continue;
            // The mapping is a run in ssmp as long as the small set: start 5 with size 3 copies
            // ssmp(5) to ssmp(7).
            auto& map = passes_.back().subsets[k];
            for (std::int32_t e = 0; e < t5.ssz(small); ++e)
                if (start + e <= ssmp.size()) map.push_back(ssmp(start + e));
        }
    }
    for (const std::int32_t csno : copies_) {
        modelaccess::CoefficientSlots slots;
        services::ErrMsg err;
        modelaccess::ssctp(csno, slots, err);
        // The entry is made before a slot is found, so a coefficient without a usable real array
        // is still listed, with allocated false.
        CopiedArray& copy = passes_.back().arrays[csno];
        for (const modelaccess::ArrayRef& ref : slots.slot) {
            // The first non-null slot of real type is the one copied; the loop ends there.
            if (ref.null() || ref.type() != modelaccess::ElementType::real) continue;
            copy.allocated = true;
            for (int d = 1; d <= ref.rank(); ++d) copy.extents.push_back(ref.extent(d));
            copy.values.resize(static_cast<std::size_t>(ref.count()));
            for (std::int64_t k = 0; k < ref.count(); ++k)
                copy.values[static_cast<std::size_t>(k)] = ref.realAt(k);
            break;
        }
    }
}

// Record differences are tested before the failure flag, so a failed pass names the first record
// it got wrong or missed, if there is one. An empty list of passes gives "", so the caller has to
// check their number itself.
std::string compareLockstepPasses(const std::vector<MappedStatement>& map, const std::vector<ProbedPass>& passes,
                                  bool atEnd)
{
    for (std::size_t k = 0; k < passes.size(); ++k) {
        const std::string pass = "pass " + std::to_string(k) + ": ";
        const std::string difference = compareLockstep(map, passes[k].statements);
        if (!difference.empty()) return pass + difference;
        if (passes[k].failed) return pass + "a driver failed";
        if (atEnd && !passes[k].atEnd) return pass + "the Statement file is not at its end after the last driver";
    }
    return "";
}

void ProgramLockstepTest::setUpProgram(const std::string& program, const std::string& synthdb,
                                       const std::string& manifest, const std::string& map)
{
    name_ = program;
    enterTempDir();
    services::testing::ProcessStart start;
    start.program = synthdb;
    start.args = {"--program", program, "--manifest", manifest, "--variant", "micro", "--out", tempDir()};
    start.directory = tempDir();
    const auto r = services::testing::runProcess(start);
    // A failed ASSERT leaves only this function: map_ stays unread and the calling test goes on
    // unless it checks for the failure.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    mapPath_ = map;
    map_ = readRecordMap(map);
}

// The wrapper lives only in this function, so passes and phases are copied out before it returns.
int ProgramLockstepTest::run(const ProgramDescriptor& program, LockstepMode mode, std::vector<ProbedPass>& passes,
                             std::vector<std::int32_t> copies, std::vector<ProbedPass>* phases)
{
    services::setProgramArguments({"-cmf", name_ + ".cmf"});
    LockstepProgram lockstep(program, mode);
    lockstep.copyAfterEachPass(std::move(copies));
    transitions_.clear();
    observeTransitions(&transitions_);
    const int code = expectExit([&] { runProgram(lockstep.program()); });
    // Detached again so that a later run does not append to transitions_ through this pointer.
    observeTransitions(nullptr);
    passes = lockstep.passes();
    if (phases != nullptr) *phases = lockstep.phases();
    return code;
}

// ASSERT macros cannot be used in a function that returns a value, so a failed attach is only
// noted, and unit 0 is kept away from the calls below. The result is then 0.
std::int32_t ProgramLockstepTest::arraysWritten(const std::string& name)
{
    const int unit = attachFile(tempPath(name), services::FileStatus::Old, services::FileAction::Read,
                                services::FileForm::Unformatted);
    EXPECT_NE(unit, 0) << name << " was not left";
    std::vector<std::string> headers;
    services::ErrMsg err;
    if (unit != 0) harray::listHeaders(unit, headers, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    services::ErrMsg closing;
    if (unit != 0) services::clseq(unit, "keep", closing);
    // Headers XX01, A and B count as 2.
    return static_cast<std::int32_t>(
        std::count_if(headers.begin(), headers.end(), [](const std::string& h) { return !h.starts_with("XX"); }));
}

// A non-zero exit code does not stop the checks, so the differences behind it are reported too.
// The number of passes does, because an empty list would compare as equal.
void ProgramLockstepTest::expectBothPassesInLockstep(const ProgramDescriptor& program, LockstepMode mode,
                                                     std::int32_t arrays)
{
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(program, mode, passes), 0) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(compareLockstepPasses(map_, passes), "");
    EXPECT_EQ(arraysWritten(), arrays);
    EXPECT_EQ(formatTransitions(transitions_), dataRunTransitions());
}

std::vector<std::string> formatTransitions(const std::vector<Transition>& transitions)
{
    std::vector<std::string> lines;
    for (const Transition& t : transitions) lines.push_back(formatTransition(t));
    return lines;
}

// Compared as exact text, so a change in formatTransition's wording must be made here as well. The
// pass number steps up at "pass set-up" and the counter one line later, at "reads and formulas":
// -1/-1, then 0/-1, then 0/0. The multi-step head is met a second time, with kmstsl=2, just before
// the subinterval tail.
std::vector<std::string> dataRunTransitions()
{
    // One subinterval, one calculation: the preliminary pass ends in the
    // sizing, pass 1 in the pass tail; the loop ends at the normal end.
    return {
        "subinterval head ksint=0 kmstsl=0 pass=0 counter=0 isextp=0 entries=0",
        "subinterval body ksint=1 kmstsl=0 pass=0 counter=0 isextp=0 entries=0",
        "multi-step head ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "pass head ksint=1 kmstsl=1 pass=-1 counter=-1 isextp=0 entries=1",
        "pass entry ksint=1 kmstsl=1 pass=-1 counter=-1 isextp=0 entries=1",
        "pass set-up ksint=1 kmstsl=1 pass=0 counter=-1 isextp=0 entries=1",
        "reads and formulas ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "extra statements ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "memory sizing ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "pass tail ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "pass head ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "pass entry ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
        "pass set-up ksint=1 kmstsl=1 pass=1 counter=0 isextp=0 entries=1",
        "reads and formulas ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
        "extra statements ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
        "pass tail ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
        "multi-step tail ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
        "multi-step head ksint=1 kmstsl=2 pass=1 counter=1 isextp=0 entries=1",
        "subinterval tail ksint=1 kmstsl=2 pass=1 counter=1 isextp=0 entries=1",
        "normal end ksint=1 kmstsl=2 pass=1 counter=1 isextp=0 entries=1 entry=whole",
    };
}

}  // namespace driver::testing
