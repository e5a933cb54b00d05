/*
 * Builds a small complete model in the global run tables and supplies hand-written storage for its
 * arrays. buildKitModel fills sets, subsets, coefficients, variables and equations in that order,
 * since later entries refer to earlier ones, and then allocates the stores from the positions it
 * counted. HandStorage installs lookup procedures that consult those tables on every call, so it
 * may be constructed before the model exists, but its arrays can be allocated only afterwards.
 * ModelKitFixture joins the two for each test and adds helpers that write and open input files.
 */
#include "modelaccess/tests/support/modelkit.hpp"

#include <stdexcept>

#include "blocks/pqtpei.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace modelaccess::testing {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// Turns a table error into an exception, so a kit that could not be built stops at once instead of
// leaving half-filled tables to the test.
void check(const ErrMsg& err, const char* what)
{
    if (err.isError()) throw std::runtime_error(std::string("model kit: ") + what + ": " + err.trimmed());
}

// Multiplies the set sizes, counting a negative size as 0. No sets gives 1, the single value of a
// scalar, while S3 by S0 gives 3 * 0 = 0.
std::int64_t sizeOf(const std::vector<std::int32_t>& sets)
{
    std::int64_t n = 1;
    for (const std::int32_t s : sets) n *= std::max(tables::hsinc5().ssz(s), 0);
    return n;
}

// Lookup trace names are blank-padded to ten characters, as generated
// storage procedures pass them.
constexpr RoutineTrace kSsctp{"SSCTP     "};
constexpr RoutineTrace kSsutp{"SSUTP     "};
constexpr RoutineTrace kSsvtp{"SSVTP     "};

}  // namespace

// Arguments of all coefficients lie end to end in csstn. csstnp holds the 1-based start for this
// coefficient and csnind the number of entries, so the result is in argument order and empty for a
// scalar.
std::vector<std::int32_t> coefficientSets(std::int32_t csno)
{
    const auto& m = tables::hsinc1();
    std::vector<std::int32_t> sets;
    for (std::int32_t k = 0; k < m.csnind(csno); ++k) sets.push_back(m.csstn(m.csstnp(csno) + k));
    return sets;
}

std::vector<std::int32_t> variableSets(std::int32_t vcno)
{
    const auto& m = tables::hsinc1();
    std::vector<std::int32_t> sets;
    for (std::int32_t k = 0; k < m.vcnind(vcno); ++k) sets.push_back(m.vcstn(m.vcstnp(vcno) + k));
    return sets;
}

template <class T>
bool allocateOver(FArray<T>& a, const std::vector<std::int32_t>& sets, const T& fill)
{
    // A scalar has no sets but still needs room for its value, so it becomes a rank 1 array of
    // extent 1. An empty set keeps extent 0, giving an array that is allocated yet has no
    // elements.
    std::vector<std::int64_t> ext;
    for (const std::int32_t s : sets) ext.push_back(std::max(tables::hsinc5().ssz(s), 0));
    if (ext.empty()) ext.push_back(1);
    return a.allocateN(ext.data(), static_cast<int>(ext.size()), fill);
}
// The template body is visible only here, so other sources can link against just these two element
// types. Another type needs its own line.
template bool allocateOver<float>(FArray<float>&, const std::vector<std::int32_t>&, const float&);
template bool allocateOver<std::int32_t>(FArray<std::int32_t>&, const std::vector<std::int32_t>&,
                                         const std::int32_t&);

KitModel buildKitModel()
{
    tables::testing::SmallModel model;
    ErrMsg err;
    tables::allssm("p", 16, err);
    tables::allfl(4, err);
    tables::allig(40, err);
    tables::allrd(8, err);
    check(err, "tables");
    KitModel k;
    k.s3 = model.set("S3", {"r1", "r2", "r3"});
    k.s2 = model.set("S2", {}, 2);
    k.s0 = model.set("S0", {}, 0);
    k.a = model.set("A", {"t2", "t3"});
    k.b = model.set("B", {"t1", "t2", "t3"});
    k.c = model.set("C", {"t0", "t1", "t2", "t3"});
    auto& t = tables::hsinc5();
    std::int32_t names = 0;
    // Gives every set plain defaults first. The type of C is changed after this loop, because the
    // loop would overwrite it.
    for (std::int32_t s = 1; s <= t.numst; ++s) {
        t.sttp(s) = 'n';
        t.stpostsim(s) = 'n';
        t.szub(s) = std::max(t.ssz(s), 0);
        // Only sets with stelst 'k' add to the count of element names in use.
        if (t.stelst(s) == 'k') names += t.ssz(s);
    }
    blocks::pqtpei().namesInUse = names;
    t.sttp(k.c) = 'i';
    // The chain A -> B -> C: element positions of the small set in the big one.
    t.numss = 2;
    k.abSubset = 1;
    k.bcSubset = 2;
    // A is t2, t3, which are elements 2 and 3 of B. B is t1, t2, t3, which are elements 2, 3 and 4
    // of C.
    const std::int32_t ab[] = {2, 3};
    const std::int32_t bc[] = {2, 3, 4};
    t.ssltsn(1) = k.a;
    t.ssbgsn(1) = k.b;
    t.ssltsn(2) = k.b;
    t.ssbgsn(2) = k.c;
    // Start of each subset's run in ssmp: A in B takes positions 1 and 2, B in C takes 3 to 5. The
    // third entry is one past the end, so a run's length is the difference of neighbouring starts.
    // Changing a subset's size means changing the later starts and the copy loops below.
    t.ssmpst(1) = 1;
    t.ssmpst(2) = 3;
    t.ssmpst(3) = 6;
    for (std::int32_t s = 1; s <= 2; ++s) {
        t.ssios(s) = 0;
        t.sspostsim(s) = 'n';
    }
    for (int i = 0; i < 2; ++i) tables::hsinc6().ssmp(1 + i) = ab[i];
    for (int i = 0; i < 3; ++i) tables::hsinc6().ssmp(3 + i) = bc[i];

    k.scalar = model.coefficient("SCAL", {});
    k.r3 = model.coefficient("R3", {k.s3, k.s2, k.c});
    k.map = model.coefficient("MAP", {k.s3}, 'i');
    k.i2 = model.coefficient("I2", {k.s3, k.s2}, 'i');
    k.i3 = model.coefficient("I3", {k.s3, k.s2, k.b}, 'i');
    k.upd = model.coefficient("UPD", {k.s3, k.s2});
    k.ps = model.coefficient("PS", {k.s2}, 'r', 'y', 'y');
    k.empty = model.coefficient("EMPTY", {k.s3, k.s0});
    auto& m = tables::hsinc1();
    std::int32_t rpos = 1, ipos = 1, upos = 1;
    for (std::int32_t c = 1; c <= m.numcs; ++c) {
        m.csiufm(c) = c == k.upd ? 'y' : 'n';
        m.csmpdm(c) = 0;
        m.csmpcd(c) = 0;
        m.csmptp(c) = "  ";
        const auto n = static_cast<std::int32_t>(sizeOf(coefficientSets(c)));
        // Real and integer coefficients are numbered in separate stores, each with its own running
        // position.
        std::int32_t& pos = m.cstp(c) == 'i' ? ipos : rpos;
        m.cswkst(c) = pos;
        // An empty coefficient still takes one position, so EMPTY does not share its start with
        // whatever follows. In the integer store MAP takes 3 positions and I2 takes 6, so with MAP
        // at 1, I2 starts at 4 and I3 at 10.
        pos += std::max(n, 1);
        m.ucwkst(c) = 0;
        // A ucwkst of 0 means no place in the update store. UPD alone gets one, and takes 3 * 2 =
        // 6 positions.
        if (c == k.upd) {
            m.ucwkst(c) = upos;
            upos += n;
        }
    }
    // Set after the loop above, which zeroes both fields for every coefficient.
    m.csmpdm(k.map) = k.s3;
    m.csmpcd(k.map) = k.s2;
    k.vc = model.variable("VC", {k.s3}, 'c');
    k.vb = model.variable("VB", {k.s3, k.s2}, 'b');
    k.vB = model.variable("VBIG", {k.s2}, 'B');
    k.vs = model.variable("VS", {k.s3}, 's');
    k.vo = model.variable("VO", {}, 'o');
    // The loop below reads ncp for each variable, so the variables have to be sized before it.
    model.sizeVariables();
    std::int32_t vpos = 1;
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        m.vcwkst(v) = vpos;
        vpos += std::max<std::int32_t>(m.ncp(v), 1);
    }
    k.e1 = model.equation("EQ1", {k.s3}, 'c');
    k.e2 = model.equation("EQ2", {k.s2}, 'o');

    // The stores come last because their sizes are known only now. Each counter holds the next
    // free position, one more than the positions handed out.
    tables::allrcm("p", rpos, err);
    tables::allicm("p", ipos, err);
    tables::allucm("p", upos, err);
    tables::allsmr(vpos, err);
    check(err, "stores");
    return k;
}

namespace {

// A coefficient table of one entry per coefficient (and, for CSDIM, the
// argument sizes after them) grown to `n` coefficients, its entries kept.
template <class T>
void growTable(FArray<T>& a, std::int64_t n, std::int64_t extra, const T& fill)
{
    FArray<T> grown;
    bool ok = false;
    // A rank 2 table is copied by index, because a longer first dimension moves every later
    // column. Going from 2 to 5 rows, element (1, 2) shifts from offset 2 to offset 5, so a flat
    // copy would misplace it.
    if (a.rank() == 2) {
        ok = grown.allocate({n, a.extent(2)}, fill);
        for (std::int64_t j = 1; ok && j <= a.extent(2); ++j)
            for (std::int64_t i = 1; i <= std::min(a.extent(1), n); ++i) grown(i, j) = a(i, j);
    } else {
        ok = grown.allocate({n + extra}, fill);
        if (ok) std::copy_n(a.data(), std::min(a.size(), n + extra), grown.data());
    }
    if (!ok) throw std::runtime_error("model kit: no memory for the coefficient tables");
    // Replaces the table only after the copy has succeeded, so a failed allocation leaves the old
    // one as it was.
    a = std::move(grown);
}

}  // namespace

// Adds real scalar coefficients named C followed by their number until numcs equals last, which
// must be above the present count. It extends the tables but allocates no arrays; HandStorage does
// that on request.
std::int32_t numberCoefficientsUpTo(std::int32_t last)
{
    auto& m = tables::hsinc1();
    if (last <= m.numcs) throw std::runtime_error("model kit: coefficients are numbered that far already");
    const std::int64_t n = last;
    // Taken before mmncs changes, since it measures the surplus against the old limit. With mmncs
    // 8 and 9 entries the surplus is 1, and growing to 20 coefficients gives 21 entries.
    const std::int64_t ucExtra = m.ucwkst.size() - m.mmncs;   // UCWKST may hold one entry more
    for (FArray<std::int32_t>* a : {&m.csnind, &m.csstnp, &m.cswkst, &m.csdim, &m.dwkpos, &m.csdif, &m.csow,
                                    &m.csmpdm, &m.csmpcd, &m.csvrp})
        growTable(*a, n, 0, std::int32_t{0});
    growTable(m.ucwkst, n, std::max<std::int64_t>(ucExtra, 0), std::int32_t{0});
    for (FArray<char>* a : {&m.cstp, &m.csas, &m.csiufm, &m.cssmch, &m.cscalc, &m.csnud, &m.cspostsim})
        growTable(*a, n, 0, ' ');
    growTable(m.csnam, n, 0, services::blanks(12));
    growTable(m.cslb, n, 0, services::blanks(80));
    growTable(m.csmptp, n, 0, services::blanks(2));
    m.mmncs = last;
    for (std::int32_t c = m.numcs + 1; c <= last; ++c) {
        m.csnam(c) = services::padded("C" + std::to_string(c), 12);
        m.csnind(c) = 0;
        // With no arguments there is nothing to read from csstn, so the start is simply one past
        // the last used entry.
        m.csstnp(c) = m.ncsstn + 1;
        m.cstp(c) = 'r';
        m.cssmch(c) = 'n';
        m.cspostsim(c) = 'n';
        m.csiufm(c) = 'n';
        // Marks just the highest number as calculated; the ones between serve to push the
        // numbering up.
        m.cscalc(c) = c == last ? 'y' : 'n';
        m.csmptp(c) = "  ";
    }
    m.numcs = last;
    return last;
}

// ---- HandStorage -------------------------------------------------------------

HandStorage::HandStorage()
{
    // Kept for the destructor. Two of these objects alive together must be destroyed in reverse
    // order, or the wrong procedures come back.
    saved_ = storageProcedures();
    StorageProcedures p;
    // The procedures capture this object's address, so it must stay in place for as long as they
    // are installed. A number out of range fails before the slots are cleared. A valid coefficient
    // without an allocated array yields a null view, not an error.
    p.ssctp = [this](std::int32_t csno, CoefficientSlots& slots, ErrMsg& err) {
        ++lookups["ssctp"];
        const auto& m = tables::hsinc1();
        if (csno < 1 || csno > m.numcs) return kSsctp.fail("E-Unexpected CSNO", err);
        slots.clear();
        const int rank = slotRank(m.csnind(csno));
        if (m.cstp(csno) == 'i') slots.integer(rank) = ArrayRef::of(ints_[csno]);
        else slots.real(rank) = ArrayRef::of(reals_[csno]);
    };
    // The range check comes before the clear and the update check after it, so a coefficient that
    // exists but has no update array leaves the slots empty.
    p.ssutp = [this](std::int32_t csno, RealSlots& slots, ErrMsg& err) {
        ++lookups["ssutp"];
        const auto& m = tables::hsinc1();
        if (csno < 1 || csno > m.numcs) return kSsutp.fail("E-Unexpected CSNO", err);
        slots.clear();
        if (m.csiufm(csno) != 'y' || m.cstp(csno) != 'r' || m.cspostsim(csno) != 'n')
            return kSsutp.fail("E-Unexpected CSNO", err);
        slots.real(slotRank(m.csnind(csno))) = ArrayRef::of(updates_[csno]);
    };
    p.ssvtp = [this](std::int32_t vcno, RealSlots& slots, ErrMsg& err) {
        ++lookups["ssvtp"];
        const auto& m = tables::hsinc1();
        if (vcno < 1 || vcno > m.numvc || m.vcstat(vcno) == 'o') return kSsvtp.fail("E-Unexpected VCNO", err);
        // The slot of the array's own rank, as a model declares it (a
        // variable may carry a leading dimension fixed at 1).
        FArray<float>& a = variables_[vcno];
        // An unallocated variable has no rank of its own, so the slot is then chosen from its
        // argument count.
        slots.real(a.allocated() ? a.rank() : slotRank(m.vcnind(vcno))) = ArrayRef::of(a);
    };
    p.zveqn1 = zveqn1Empty;
    setStorageProcedures(std::move(p));
}

HandStorage::~HandStorage() { setStorageProcedures(saved_); }

// Returns false both when memory runs out and when the coefficient is already allocated, in which
// case its values are kept. For an integer coefficient the fill loses its fraction: 2.7 becomes 2.
bool HandStorage::allocateCoefficient(std::int32_t csno, float fill)
{
    const auto sets = coefficientSets(csno);
    if (tables::hsinc1().cstp(csno) == 'i') {
        if (ints_[csno].allocated()) return false;
        return allocateOver(ints_[csno], sets, static_cast<std::int32_t>(fill));
    }
    if (reals_[csno].allocated()) return false;
    return allocateOver(reals_[csno], sets, fill);
}

// Needs the model tables to be filled. Coefficients with cspostsim 'y' and variables with status
// 'o' get no array. A second call without releaseAll in between throws, because
// allocateCoefficient refuses an array that already exists.
void HandStorage::allocateAll()
{
    const auto& m = tables::hsinc1();
    for (std::int32_t c = 1; c <= m.numcs; ++c) {
        if (m.cspostsim(c) == 'y') continue;
        if (!allocateCoefficient(c)) throw std::runtime_error("model kit: coefficient not allocated");
        if (m.csiufm(c) == 'y' && !allocateOver(updates_[c], coefficientSets(c), 0.0f))
            throw std::runtime_error("model kit: update array not allocated");
    }
    for (std::int32_t v = 1; v <= m.numvc; ++v)
        if (m.vcstat(v) != 'o' && !allocateOver(variables_[v], variableSets(v), 0.0f))
            throw std::runtime_error("model kit: variable not allocated");
}

// Frees whichever type is held without consulting the tables. The coefficient's update array stays
// allocated, and views taken earlier must no longer be used.
void HandStorage::releaseCoefficient(std::int32_t csno)
{
    reals_[csno].deallocate();
    ints_[csno].deallocate();
}

void HandStorage::releaseAll()
{
    for (auto& [n, a] : reals_) a.deallocate();
    for (auto& [n, a] : ints_) a.deallocate();
    for (auto& [n, a] : updates_) a.deallocate();
    for (auto& [n, a] : variables_) a.deallocate();
}

// Sets every element to its 1-based position in storage order times scale, so a test can tell from
// a value which element it came from. Numbering restarts in each array. Integers lose the
// fraction: with scale 0.5 the third element is 1.5, stored as 1.
void HandStorage::numberAll(float scale)
{
    auto number = [scale](auto& arrays) {
        for (auto& [n, a] : arrays) {
            using T = std::remove_reference_t<decltype(*a.data())>;
            for (std::int64_t i = 1; i <= a.size(); ++i) a.flat(i) = static_cast<T>(static_cast<float>(i) * scale);
        }
    };
    number(reals_);
    number(ints_);
    number(updates_);
    number(variables_);
}

// ---- ModelKitFixture ----------------------------------------------------------

void ModelKitFixture::SetUp()
{
    // The base fixture and the run must be up before the tables are built, because the kit reports
    // through their services.
    RunFixture::SetUp();
    startRun();
    enterTempDir();
    ErrMsg err;
    services::zvseha("off", err);
    kit = buildKitModel();
    // Drops whatever the setup printed, so checks on terminal text see only what the test itself
    // caused.
    clearOutput();
}

void ModelKitFixture::TearDown()
{
    // Releases the arrays while the run is still up, before the base class takes it down.
    storage.releaseAll();
    RunFixture::TearDown();
}

int ModelKitFixture::openStatements(const tables::testing::StatementFileBuilder& records, const std::string& name)
{
    const std::string path = tempPath(name);
    EXPECT_TRUE(records.write(path));
    return attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
}

// Writes headers whose 3 by 2 shapes match I2 and UPD in the kit, so tests can read them into the
// model's arrays. The file is closed before its path is returned, and the caller opens it again.
std::string ModelKitFixture::writeSmallHarFile(const std::string& name)
{
    const int unit = newHarFile(name);
    ErrMsg err;
    const float scalar[] = {2.5f};
    harray::putrv(unit, "SCAL", scalar, 1, 1, 1, "a scalar", err);
    const std::int32_t i2[] = {1, 2, 3, 4, 5, 6};
    harray::putiv(unit, "I2", i2, 1, 3, 2, "integers", err);
    const float upd[] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    harray::putrv(unit, "UPD", upd, 1, 3, 2, "updated", err);
    // Each name is padded to 12 characters, the width passed to putcv.
    const std::vector<std::string> names = {"r1          ", "r2          ", "r3          "};
    harray::putcv(unit, "NMS3", names, 12, 1, 3, 12, "Set S3", err);
    EXPECT_TRUE(err.blank()) << err.text();
    closeFile(unit);
    return tempPath(name);
}

int ModelKitFixture::newHarFile(const std::string& name)
{
    const int unit = harray::testing::openUnit(tempPath(name), true);
    // A function that returns a value cannot use ASSERT_NE, so a failure is recorded and 0 still
    // reaches the caller, who has to check it.
    EXPECT_NE(unit, 0);
    return unit;
}

int ModelKitFixture::openHarFile(const std::string& path)
{
    const int unit = harray::testing::openUnit(path, false);
    EXPECT_NE(unit, 0);
    return unit;
}

void ModelKitFixture::closeFile(int unit) { harray::testing::closeUnit(unit); }

std::string ModelKitFixture::writeTextData(const std::string& name, const services::testing::Lines& lines)
{
    const std::string path = tempPath(name);
    writeTextFile(path, lines);
    return path;
}

void ModelKitFixture::useStoredInput(const services::testing::Lines& answers, const std::string& name)
{
    const std::string path = tempPath(name);
    writeTextFile(path, answers);
    const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read);
    // A failed assertion here leaves only this helper, not the calling test, which carries on
    // without stored input.
    ASSERT_NE(unit, 0);
    ErrMsg err;
    services::zvssti("u", unit, err);
    ASSERT_TRUE(err.blank()) << err.text();
}

}  // namespace modelaccess::testing
