// Copying arrays stored sparse with zvtrhd: the bytes of every copy, and the
// error of every damaged source, are kept in a golden file, so that the way
// the pairs travel to the target can change without the target changing.
// Sources are written by the library's writers (well-formed arrays) or by
// hand (pairs out of order, repeated, zero or not a number, damage).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "harray/transfer.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/buildkind.hpp"

namespace harray {
namespace {

using testing::Body;
using testing::Bytes;
using testing::FileBytes;
using Lines = std::vector<std::string>;

RealBlock block(const std::vector<float>& v, Sizes7 n)
{
    RealBlock b;
    b.array = v;
    b.dims = n;
    b.size = n;
    for (std::int32_t& d : b.dims) d = std::max(d, 1);
    return b;
}

std::uint64_t fnv1a(const Bytes& b)
{
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : b) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Values of a block with nonzeros at every `step`-th position from `from`.
std::vector<float> every(std::size_t count, std::size_t from, std::size_t step)
{
    std::vector<float> v(count, 0.0f);
    for (std::size_t k = from; k < count; k += step) v[k] = static_cast<float>(k % 97) - 40.5f;
    return v;
}

// Hand-made sparse source: an "RL" array stored "SPSE" with these pairs.
FileBytes sparseRL(std::string_view header, std::initializer_list<std::int32_t> sizes,
                   const std::vector<std::int32_t>& positions, const std::vector<float>& values)
{
    FileBytes f;
    testing::addV1Header(f, header, "RL", "SPSE", "hand made", sizes);
    testing::addSparse(f, positions, values);
    return f;
}

class SparseTransfer : public testing::HaReadFixture {
protected:
    void TearDown() override
    {
        services::zvbas1().writesparseha = true;
        services::zvbas1().echosparseheaderreadswrites = false;
        HaReadFixture::TearDown();
    }

    // Copies `header` from the fixture's file to a fresh target and notes
    // the outcome: the error, what was said, the target's bytes.
    void copy(const std::string& name, std::string_view header)
    {
        reopen();
        const std::string target = tempPath(name + ".har");
        std::remove(target.c_str());
        const int to = testing::openUnit(target, true);
        ASSERT_NE(to, 0);
        clearOutput();
        ErrMsg err;
        zvtrhd(header, unit_, to, err);
        testing::closeUnit(to);
        record(name, err, testing::readFile(target));
    }

    void record(const std::string& name, const ErrMsg& err, const Bytes& bytes)
    {
        std::ostringstream out;
        out << "== " << name << "\n";
        out << "error: " << err.trimmed() << "\n";
        std::istringstream said(terminalText());
        for (std::string line; std::getline(said, line);)
            if (!services::isBlank(line)) {
                // The fixture's folder changes from run to run.
                if (const auto at = line.find(tempDir()); at != std::string::npos)
                    line.replace(at, tempDir().size(), "<tmp>");
                out << "said: " << services::trimmed(line) << "\n";
            }
        char hash[40];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
        out << "bytes: " << bytes.size() << " fnv1a: " << hash << "\n";
        // Small targets are shown whole, to make a difference readable.
        if (bytes.size() <= 640) {
            for (std::size_t at = 0; at < bytes.size(); at += 32) {
                char line[8];
                for (std::size_t k = at; k < std::min(bytes.size(), at + 32); ++k) {
                    std::snprintf(line, sizeof line, "%02x", bytes[k]);
                    out << line;
                }
                out << "\n";
            }
        }
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) produced_.push_back(line);
    }

    // Writes an array through the library's writer (sparse when it chooses
    // so) as the only array of the fixture's file.
    void written(const std::function<void(ErrMsg&)>& write)
    {
        closeUnit();
        unit_ = testing::openUnit(path_, true);
        ASSERT_NE(unit_, 0);
        ErrMsg err;
        write(err);
        ASSERT_OK(err) << terminalText();
    }
    void closeUnit()
    {
        if (unit_ != 0) testing::closeUnit(unit_);
        unit_ = 0;
    }

    Lines produced_;
};

// A labelled array of rank r over sets of 3, 2, 2, ... elements, every
// `step`-th value nonzero.
void writeLabelled(int unit, std::string_view header, int r, std::size_t step, ErrMsg& err)
{
    static const std::vector<std::string> sets{"COM", "REG", "SRC", "USR", "MAR", "TYP", "PER"};
    static const std::vector<std::string> st(7, "k");
    static const std::vector<std::int32_t> nums(7, 0);
    static const std::vector<std::string> stel{"food", "mfg", "svcs", "a", "b", "c", "d", "e", "f", "g", "h",
                                               "i",    "j",   "k",    "l", "m", "n"};
    static const std::vector<std::int32_t> elad{1, 4, 6, 8, 10, 12, 14};
    Sizes7 n = kOnes7;
    std::size_t count = 1;
    for (int k = 0; k < r; ++k) {
        n[static_cast<std::size_t>(k)] = k == 0 ? 3 : 2;
        count *= static_cast<std::size_t>(n[static_cast<std::size_t>(k)]);
    }
    const auto a = static_cast<std::size_t>(r);
    const std::string coef = "COEF" + std::to_string(r);
    const Labelling lab =
        testing::labelled(coef, std::span(sets).first(a), std::span(st).first(a),
                          std::span(nums).first(a), std::span(elad).first(a), stel);
    put7re(unit, header, block(every(count, 1, step), n), lab, "rank " + std::to_string(r), false, err);
}

TEST_F(SparseTransfer, CopiesMatchTheGolden)
{
    // Labelled arrays of every rank, each stored sparse by the writer.
    for (int r = 1; r <= 7; ++r) {
        written([&](ErrMsg& err) { writeLabelled(unit_, "RANK", r, 3, err); });
        copy("re-rank-" + std::to_string(r), "RANK");
    }
    // Unlabelled arrays by the writer: one nonzero (the last element), all
    // zero, many nonzeros over several pair records.
    written([&](ErrMsg& err) {
        std::vector<float> v(24, 0.0f);
        v[23] = -1.25f;
        put7r(unit_, "ONE", block(v, {2, 3, 4, 1, 1, 1, 1}), "one nonzero", false, err);
    });
    copy("rl-one", "ONE");
    written([&](ErrMsg& err) {
        put7r(unit_, "ZERO", block(std::vector<float>(12, 0.0f), {3, 4, 1, 1, 1, 1, 1}), "all zero", false, err);
    });
    copy("rl-all-zero", "ZERO");
    written([&](ErrMsg& err) {
        put7r(unit_, "MANY", block(every(30000, 0, 3), {200, 150, 1, 1, 1, 1, 1}), "many", false, err);
        put7r(unit_, "SEVN", block(every(192, 5, 4), {2, 2, 2, 2, 2, 2, 3}), "seven", false, err);
    });
    copy("rl-many-records", "MANY");
    copy("rl-rank-7", "SEVN");
    // With announcements of sparse reads and writes on.
    services::zvbas1().echosparseheaderreadswrites = true;
    copy("rl-rank-7-echo", "SEVN");
    services::zvbas1().echosparseheaderreadswrites = false;
    // The target's storage is the writer's choice: full when sparse
    // writing is off.
    services::zvbas1().writesparseha = false;
    copy("rl-many-written-full", "MANY");
    copy("rl-rank-7-written-full", "SEVN");
    services::zvbas1().writesparseha = true;

    // Hand-made sources.
    struct Hand {
        const char* name;
        const char* header;
        FileBytes file;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::int32_t> denseAt;
    std::vector<float> denseVal;
    for (std::int32_t p = 2; p <= 10000; p += 2) {
        denseAt.push_back(p);
        denseVal.push_back(static_cast<float>(p) / 8.0f);
    }
    std::vector<std::int32_t> longAt;
    std::vector<float> longVal;
    for (std::int32_t p = 1; p <= 10000; p += 2) {
        longAt.push_back(p);
        longVal.push_back(static_cast<float>(p));
    }
    std::vector<Hand> hands;
    // Nonzeros over 40% of the elements: the target is stored full, in
    // chunks of a split dimension.
    hands.push_back({"dense-2d", "DENS", sparseRL("DENS", {100, 100, 1, 1, 1, 1, 1}, denseAt, denseVal)});
    hands.push_back({"dense-1d", "DENS", sparseRL("DENS", {10000, 1, 1, 1, 1, 1, 1}, longAt, longVal)});
    // Pairs out of order, a position stored more than once (the last
    // wins, also when it is zero), stored zeros and a value not a number.
    hands.push_back({"unordered", "ODD", sparseRL("ODD", {5, 4, 1, 1, 1, 1, 1}, {9, 2, 17, 5}, {9.0f, 2.0f, 17.0f, 5.0f})});
    hands.push_back({"repeated", "ODD", sparseRL("ODD", {5, 4, 1, 1, 1, 1, 1}, {3, 3, 7, 12, 3, 12, 20},
                                          {1.0f, 2.0f, 7.0f, 12.0f, 3.0f, 0.0f, 20.0f})});
    hands.push_back({"zeros-and-nan", "ODD", sparseRL("ODD", {5, 4, 1, 1, 1, 1, 1}, {1, 4, 6, 19},
                                               {0.0f, -0.0f, nan, 4.0f})});
    hands.push_back({"all-pairs-zero", "ODD", sparseRL("ODD", {5, 4, 1, 1, 1, 1, 1}, {4, 6}, {0.0f, 0.0f})});
    hands.push_back({"size-zero", "NONE", sparseRL("NONE", {3, 0, 2, 1, 1, 1, 1}, {}, {})});
    // Damaged sources.
    hands.push_back({"position-beyond", "BAD", sparseRL("BAD", {5, 4, 1, 1, 1, 1, 1}, {3, 21}, {1.0f, 2.0f})});
    hands.push_back({"position-zero", "BAD", sparseRL("BAD", {5, 4, 1, 1, 1, 1, 1}, {0, 3}, {1.0f, 2.0f})});
    hands.push_back({"count-beyond-elements", "BAD", sparseRL("BAD", {2, 2, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 4}, {1, 2, 3, 4, 5})});
    // Damaged records: a count record (count, the two widths, a text),
    // then pair records (records left, total, pairs here, positions, values).
    const auto damaged = [](std::string_view longName, std::int32_t size, std::initializer_list<Body> records) {
        FileBytes f;
        testing::addV1Header(f, "BAD", "RL", "SPSE", longName, {size, 1, 1, 1, 1, 1, 1});
        for (const Body& r : records) f.add(r);
        return f;
    };
    hands.push_back({"wrong-kind-int", "BAD",
                     damaged("wrong width", 5,
                             {Body().blanks4().i32(1).i32(8).i32(4).text("", 80),
                              Body().blanks4().i32(1).i32(1).i32(1).i32(2).f32(1.0f)})});
    hands.push_back({"count-beyond-file", "BAD",
                     damaged("more pairs than the file holds", 5000,
                             {Body().blanks4().i32(1000).i32(4).i32(4).text("", 80),
                              Body().blanks4().i32(1).i32(1000).i32(1).i32(2).f32(1.0f)})});
    hands.push_back({"total-not-count", "BAD",
                     damaged("count record says 3", 5,
                             {Body().blanks4().i32(3).i32(4).i32(4).text("", 80),
                              Body().blanks4().i32(1).i32(2).i32(2).i32(1).i32(2).f32(1.0f).f32(2.0f)})});
    hands.push_back({"pairs-short", "BAD",
                     damaged("pairs short of total", 9,
                             {Body().blanks4().i32(3).i32(4).i32(4).text("", 80),
                              Body().blanks4().i32(2).i32(3).i32(1).i32(1).f32(1.0f),
                              Body().blanks4().i32(1).i32(3).i32(1).i32(2).f32(2.0f)})});
    hands.push_back({"records-left", "BAD",
                     damaged("records left wrong", 9,
                             {Body().blanks4().i32(2).i32(4).i32(4).text("", 80),
                              Body().blanks4().i32(2).i32(2).i32(1).i32(1).f32(1.0f),
                              Body().blanks4().i32(2).i32(2).i32(1).i32(2).f32(2.0f)})});
    hands.push_back({"bad-label", "BAD",
                     damaged("label", 9,
                             {Body().blanks4().i32(1).i32(4).i32(4).text("", 80),
                              Body().text("XXXX").i32(1).i32(1).i32(1).i32(1).f32(1.0f)})});
    hands.push_back({"short-record", "BAD",
                     damaged("record cut short", 9,
                             {Body().blanks4().i32(2).i32(4).i32(4).text("", 80),
                              Body().blanks4().i32(1).i32(2).i32(2).i32(1).i32(2).f32(1.0f)})});
    hands.push_back({"end-of-file", "BAD",
                     damaged("file ends", 9,
                             {Body().blanks4().i32(2).i32(4).i32(4).text("", 80),
                              Body().blanks4().i32(2).i32(2).i32(1).i32(1).f32(1.0f)})});
    for (const Hand& h : hands) {
        useBytes(h.file);
        copy(h.name, h.header);
    }

    const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/sparse_transfer.golden";
    if (std::getenv("ZV_WRITE_GOLDEN") != nullptr) writeTextFile(golden, produced_);
    const Lines want = readTextFile(golden);
    ASSERT_EQ(produced_.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(produced_[k], want[k]) << "line " << k + 1;
}

// The copy of an array stored sparse is what the writer writes for the
// same array held whole, for chunks of every split dimension, both
// storages and the debug switches that cut finer chunks.
TEST_F(SparseTransfer, CopyIsWhatTheWriterWritesForTheWholeArray)
{
    struct Case {
        Sizes7 n;
        std::size_t step;     // every step-th value nonzero
        bool sparseWrites;
        int debug;            // debug switch set, 0 for none
    };
    const Case cases[] = {
        {{10, 1, 1, 1, 1, 1, 1}, 1, false, 214},     {{10, 1, 1, 1, 1, 1, 1}, 3, false, 0},
        {{100, 100, 1, 1, 1, 1, 1}, 2, true, 0},     {{100, 100, 1, 1, 1, 1, 1}, 2, true, 215},
        {{2, 2, 2, 2, 2, 2, 200}, 2, true, 0},       {{2, 2, 2, 2, 2, 2, 200}, 2, true, 218},
        {{2, 2, 2, 2, 2, 2, 200}, 7, false, 217},    {{10000, 1, 1, 1, 1, 1, 1}, 2, true, 0},
        {{3, 7, 5, 1, 9, 1, 1}, 11, false, 216},     {{3, 7, 5, 1, 9, 1, 1}, 11, true, 0},
        {{8000, 3, 1, 1, 1, 1, 1}, 9999, false, 0},  {{8000, 3, 1, 1, 1, 1, 1}, 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n[0] << "x" << c.n[1] << "x" << c.n[2] << " step " << c.step
                                          << " debug " << c.debug);
        std::size_t count = 1;
        for (std::int32_t v : c.n) count *= static_cast<std::size_t>(v);
        const std::vector<float> v = every(count, c.step - 1, c.step);
        std::vector<std::int32_t> at;
        std::vector<float> val;
        for (std::size_t k = 0; k < count; ++k)
            if (v[k] != 0.0f) {
                at.push_back(static_cast<std::int32_t>(k + 1));
                val.push_back(v[k]);
            }
        services::zvbas1().writesparseha = c.sparseWrites;
        if (c.debug != 0) services::pqdebg()(c.debug) = 1;
        // What the writer gives for the whole array.
        const std::string whole = tempPath("whole.har");
        const int w = testing::openUnit(whole, true);
        ASSERT_NE(w, 0);
        ErrMsg err;
        put7r(w, "ARR", block(v, c.n), "hand made", false, err);
        testing::closeUnit(w);
        ASSERT_OK(err);
        // The copy of the same array stored sparse.
        FileBytes f;
        testing::addV1Header(f, "ARR", "RL", "SPSE", "hand made", {c.n[0], c.n[1], c.n[2], c.n[3], c.n[4], c.n[5], c.n[6]});
        testing::addSparse(f, at, val);
        useBytes(f);
        const std::string target = tempPath("copy.har");
        const int to = testing::openUnit(target, true);
        ASSERT_NE(to, 0);
        zvtrhd("ARR", unit_, to, err);
        testing::closeUnit(to);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(testing::readFile(target), testing::readFile(whole));
        if (c.debug != 0) services::pqdebg()(c.debug) = 0;
    }
}

using services::testing::kAddressSanitizer;

// While alive, the process may take no more than `extra` bytes of address
// space beyond what it has now: an allocation past that fails.  Without
// effect under the address sanitizer, whose shadow memory takes terabytes
// of address space.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::int64_t extra)
    {
        if (kAddressSanitizer || getrlimit(RLIMIT_AS, &saved_) != 0) return;
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages <= 0) return;
        rlimit lower = saved_;
        lower.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         static_cast<rlim_t>(extra);
        active_ = setrlimit(RLIMIT_AS, &lower) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
    bool active_ = false;
};

// A sparse array declaring close to 2^31 elements (8 GB held whole) is
// copied from its pairs, in a process that could not hold it; the copy of
// a sparse array in the writer's own form is the source byte for byte.
// One declaring more than 2^31 elements (a damaged header) is refused
// before anything is read or written.
TEST_F(SparseTransfer, LargeDeclaredSizesTakeNoLargeMemory)
{
    const std::int32_t last = 65536 * 32767;
    const FileBytes big = sparseRL("BIG", {65536, 32767, 1, 1, 1, 1, 1}, {1, 1000000, last}, {1.5f, -2.0f, 3.0f});
    useBytes(big);
    const std::string target = tempPath("big.har");
    const int to = testing::openUnit(target, true);
    ASSERT_NE(to, 0);
    ErrMsg err;
    {
        const AddressSpaceLimit limit(std::int64_t{512} << 20);
        zvtrhd("BIG", unit_, to, err);
    }
    testing::closeUnit(to);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(testing::readFile(target), big.bytes());

    // The labelled 3 x 4 array of the slicing test, its header edited to
    // 3 x 4 x 65536 x 65536.
    const std::vector<std::string> sets{"COM", "REG"};
    const std::vector<std::string> st{"k", "k"};
    const std::vector<std::int32_t> nums{0, 0};
    const std::vector<std::int32_t> elad{1, 4};
    const std::vector<std::string> stel{"food", "mfg", "svcs", "usa", "eu", "row", "jpn"};
    const Labelling lab = testing::labelled("VALUE", sets, st, nums, elad, stel);
    written([&](ErrMsg& e) {
        put7re(unit_, "HUGE", block(every(12, 1, 4), {3, 4, 1, 1, 1, 1, 1}), lab, "declared huge", false, e);
    });
    closeUnit();
    Bytes bytes = testing::readFile(path_);
    const std::string name = services::padded("declared huge", 70);
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(at[-4], 'S');
    for (std::ptrdiff_t k : {2, 3}) {
        const auto where = at + 74 + 4 * k;
        ASSERT_EQ(where[0], 1);
        where[0] = 0;
        where[2] = 1;   // 65536
    }
    testing::writeFile(path_, bytes);
    unit_ = testing::openUnit(path_, false);
    ASSERT_NE(unit_, 0);
    const std::string target2 = tempPath("huge.har");
    const int to2 = testing::openUnit(target2, true);
    ASSERT_NE(to2, 0);
    clearOutput();
    {
        const AddressSpaceLimit limit(std::int64_t{512} << 20);
        zvtrhd("HUGE", unit_, to2, err);
    }
    testing::closeUnit(to2);
    EXPECT_EQ(err.trimmed(), "E-Array size exceeds the largest integer");
    EXPECT_EQ(exitCode(err), 1);
    EXPECT_TRUE(terminalHas(R"(  The array at header "HUGE" has more elements)")) << terminalText();
    EXPECT_TRUE(testing::readFile(target2).empty());
}

}  // namespace
}  // namespace harray
