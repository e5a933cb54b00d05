// The toy manifest's head and tables are written and read back by the
// Auxiliary-file readers with every count equal.
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxcheck.hpp"
#include "command/install.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/modeltables.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqtpei.hpp"
#include "standin/axwrite.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "sets/elementfile.hpp"
#include "sets/setstatements.hpp"
#include "statements/tokens.hpp"
#include "tables/statementrecords.hpp"
#include "tables/runtables.hpp"
#include "tables/startup.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

class WriterTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // The readers open work files (zvxx1.el2 ...) in the current
        // directory: keep them out of the build tree.
        enterTempDir();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("on", err);
        clearOutput();
    }
    // Writes the toy's pair (a damaged variant when named) as toy.axs, toy.axt.
    void writeToy(std::string_view variant = "", const std::string& model = "toy-basic",
                  void (*change)(Manifest&) = nullptr)
    {
        ErrMsg err;
        loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + model, m_, err);
        ASSERT_OK(err);
        if (change != nullptr) change(m_);
        deriveAll(m_, d_, err);
        ASSERT_OK(err);
        int u = harray::testing::openUnit(tempPath("toy.axs"), true, false);
        map_.clear();
        writeStatementHead(u, m_, d_, variant, map_, err);
        if (!err.isError()) writeStatementRecords(u, m_, d_, map_, err);
        harray::testing::closeUnit(u);
        ASSERT_OK(err);
        u = harray::testing::openUnit(tempPath("toy.axt"), true);
        writeTableFile(u, m_, d_, variant, err);
        harray::testing::closeUnit(u);
        ASSERT_OK(err);
    }
    // Opens the pair written and reads it as a program's start-up does: the
    // head, the tables allocated from its counts, the model tables.
    void readPair(int& s, int& t, auxfiles::AuxStatementHead& head, std::int32_t& nucs, ErrMsg& err)
    {
        s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
        t = harray::testing::openUnit(tempPath("toy.axt"), false);
        bool approx = false;
        auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
        if (!err.isError()) tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
        std::string creation(40, ' ');
        if (!err.isError()) auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
        if (!err.isError()) {
            EXPECT_EQ(creation, head.creation);
        }
    }
    // Writes a toy's true pair and reads it up to pqrxt1; err carries the
    // readers' verdict.
    void writeAndRead(const std::string& model, int& s, int& t, auxfiles::AuxStatementHead& head, ErrMsg& err,
                      void (*change)(Manifest&) = nullptr)
    {
        writeToy("", model, change);
        std::int32_t nucs = -1;
        readPair(s, t, head, nucs, err);
    }
    // Writes a simulating toy's whole Statement file (changed first when
    // asked) and returns its bytes; the map is in map_.
    std::vector<std::byte> writeSimulation(const std::string& model, void (*change)(Manifest&) = nullptr)
    {
        ErrMsg err;
        loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + model, m_, err);
        EXPECT_OK(err);
        if (change != nullptr) change(m_);
        deriveAll(m_, d_, err);
        EXPECT_OK(err);
        const std::string path = tempPath(model + ".axs");
        const int u = harray::testing::openUnit(path, true, false);
        map_.clear();
        writeStatementHead(u, m_, d_, "", map_, err);
        if (!err.isError()) writeStatementRecords(u, m_, d_, map_, err);
        if (!err.isError()) writeSimulationPhases(u, m_, d_, map_, err);
        harray::testing::closeUnit(u);
        EXPECT_OK(err);
        std::ifstream in(path, std::ios::binary);
        const std::string chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::byte> bytes;
        for (char c : chars) bytes.push_back(static_cast<std::byte>(c));
        return bytes;
    }
    // The bodies of the records the map lists for a statement of a phase.
    std::vector<std::span<const std::byte>> mapped(const std::vector<std::byte>& bytes, const std::string& phase,
                                                   const std::string& kind, const std::string& what) const
    {
        std::vector<std::span<const std::byte>> out;
        for (const auto& e : map_)
            if (e.phase == phase && e.kind == kind && e.what == what)
                out.emplace_back(bytes.data() + e.offset + 4, static_cast<std::size_t>(e.length));
        return out;
    }
    Manifest m_;
    Derived d_;
    RecordMap map_;
};

TEST_F(WriterTest, ToyIsReadBackWithEqualCounts)
{
    writeToy();
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    readPair(s, t, head, nucs, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(head.numig, 5);
    EXPECT_EQ(head.csrigCount, 5);   // two reads, then SHARE := f(FLOW, POP)
    EXPECT_EQ(head.numfm, 1);
    EXPECT_EQ(head.numcs, 3);
    EXPECT_EQ(head.numst, 2);
    EXPECT_EQ(head.numfl, 2);
    EXPECT_EQ(head.numrd, 2);
    EXPECT_EQ(head.ncsstn, 3);
    EXPECT_TRUE(head.switchOn(1));
    EXPECT_EQ(head.creation, services::padded("at 10:00:00 on 20-MAY-2014", 40));
    EXPECT_EQ(nucs, 3);
    const auto& mt = tables::hsinc1();
    const auto& rt = tables::hsinc5();
    EXPECT_EQ(mt.rdcsn(1), 2);   // FLOW read first
    EXPECT_EQ(mt.rdcsn(2), 1);
    EXPECT_EQ((std::vector<std::int32_t>{mt.csstnp(1), mt.csstnp(2), mt.csstnp(3)}),
              (std::vector<std::int32_t>{1, 1, 3}));
    EXPECT_EQ(services::trimmed(mt.csnam(3)), "SHARE");
    EXPECT_EQ(services::trimmed(rt.stnm(2)), "MRG");
    auxfiles::pqrxt2(t, "pq", head, err);
    EXPECT_OK(err);
    // The release and compiler recorded are this library's.
    auxfiles::pqcgrn(t, err);
    EXPECT_OK(err) << terminalText();
    std::string tableCreation(40, ' ');
    auxfiles::pqcaxd("pq", head.creation, tableCreation, t, head.creation, err);
    EXPECT_OK(err) << terminalText();
    // The headers the main program and the run files read themselves.
    bool found = false;
    std::string stamp(40, ' '), longName(70, ' ');
    harray::rdtmdt(t, "unformatted", "XXTT", found, stamp, longName, err);
    ASSERT_OK(err);
    EXPECT_TRUE(found);
    EXPECT_EQ(stamp, head.creation);
    std::vector<std::string> names(2, std::string(256, ' '));
    harray::getcvc(t, "TSFN", names, 256, 1, 2, 256, longName, err);
    ASSERT_OK(err);
    EXPECT_EQ(services::trimmed(names[0]), "toy.zqd");
    EXPECT_TRUE(services::isBlank(names[1]));
    std::vector<std::int32_t> pgcn(20, -1);
    harray::getimc(t, "PGCN", pgcn, 20, 1, 13, 1, longName, err);
    ASSERT_OK(err);
    EXPECT_EQ(pgcn[10], 0);   // no update statements
    std::int32_t width = 0;
    {
        std::string dataType(2, ' ');
        std::int32_t rows = 0, cols = 0;
        harray::fndarr(t, "QBFL", dataType, rows, cols, longName, found, err);
        ASSERT_OK(err);
        EXPECT_TRUE(found);
        EXPECT_EQ(rows, 5);   // one line per statement
        width = cols;
    }
    EXPECT_GT(width, 0);
    // The start-up parks the fixed sets' names from "STEL" at their ELAD
    // positions; a Table file without them stops every program there.
    command::install();   // the elements file is opened through the run's file services
    tables::hsinc5().numst = head.numst;   // as the start-up copies the head's counts
    int elements = 0;
    sets::pqrfe(t, elements, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(blocks::pqtpei().namesInUse, static_cast<std::int32_t>(d_.sets.stel.size()));
    EXPECT_GT(d_.sets.stel.size(), 0u);
    harray::testing::closeUnit(elements);
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

// Each damaged pair is refused by the reader that checks what it damages.
TEST_F(WriterTest, DamagedVariantsAreRefused)
{
    struct Case {
        const char* variant;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"version61", "E-Incompatible Auxiliary files"},
        {"version63", "E-Incompatible Auxiliary files"},
        {"nobenf", "E-Header \"BENF\" not found"},
        {"creation-axt", "E-AX date problem"},
        {"creation-axs", "E-AX date problem"},
        {"90cd-n", "E-Older model code linked with newer libraries"},
        {"", "E-PG date problem"},   // the true pair, against another program's creation text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_TRUE(knownVariant(c.variant));
        writeToy(c.variant);
        const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
        const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
        auxfiles::AuxStatementHead head;
        bool approx = false;
        ErrMsg err;
        auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
        if (!err.isError()) {
            std::string tableCreation(40, ' ');
            auxfiles::pqcaxd("pq", head.creation, tableCreation, t, services::padded(m_.program.creation, 40), err);
        }
        if (!err.isError()) {
            std::string tableCreation(40, ' ');
            auxfiles::pqcaxd("pq", head.creation, tableCreation, t, "at 11:32:05 on 20-MAY-2014", err);
        }
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
        harray::testing::closeUnit(s);
        harray::testing::closeUnit(t);
    }
    EXPECT_FALSE(knownVariant("version64"));
}

// An argument count one too many is the loader's internal error.
TEST_F(WriterTest, ArgumentCountSlipIsRefusedByTheLoader)
{
    EXPECT_TRUE(knownVariant("cnin"));
    writeToy("cnin");
    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
    auxfiles::AuxStatementHead head;
    bool approx = false;
    ErrMsg err;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    ASSERT_OK(err);
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    ASSERT_OK(err);
    std::string creation(40, ' ');
    std::int32_t nucs = 0;
    auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    EXPECT_TRUE(err.startsWith("E-Argument counts do not add up on the Auxiliary Table file")) << err.trimmed();
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

// No coefficients and no files: the empty tables are written and read.
TEST_F(WriterTest, EmptyTablesAreReadBack)
{
    writeToy("", "toy-empty");
    EXPECT_EQ(m_.program.name, "toyempty");
    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    const int t = harray::testing::openUnit(tempPath("toy.axt"), false);
    auxfiles::AuxStatementHead head;
    bool approx = false;
    ErrMsg err;
    auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
    ASSERT_OK(err);
    EXPECT_EQ(head.numig, 1);
    EXPECT_EQ(head.csrigCount, 0);
    EXPECT_EQ(head.numcs, 0);
    EXPECT_EQ(head.numfl, 0);
    EXPECT_EQ(head.numst, 1);
    EXPECT_FALSE(head.switchOn(1));
    tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
    ASSERT_OK(err);
    std::string creation(40, ' ');
    std::int32_t nucs = -1;
    auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nucs, 0);
    EXPECT_EQ(services::trimmed(tables::hsinc5().stnm(1)), "STG");
    auxfiles::pqrxt2(t, "pq", head, err);
    EXPECT_OK(err);
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace

namespace {

// The statement records after "BCBC" are read by the library's own
// readers: the set reader's look-ahead, the data statements' head and
// argument records, and the formula's token group up to its ":=".
TEST_F(WriterTest, StatementRecordsAreReadByTheLibraryReaders)
{
    writeToy();
    ErrMsg err;
    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    std::string label(4, ' ');
    harray::posfil(s, "BCBC", label, err);
    ASSERT_OK(err);
    for (std::int32_t expected : {1, 2}) {
        std::int32_t setno = 0, szcn = -1, iscn = -1, iecn = -1;
        sets::pqrsti("pq", s, setno, szcn, iscn, iecn, err);   // reads ahead and steps back
        ASSERT_OK(err);
        EXPECT_EQ(setno, expected);
        tables::TypeRecord type;
        tables::SetRecord set;
        ASSERT_TRUE(tables::readStatementRecord(s, type, tables::RecordReadReport::Plain, err));
        ASSERT_TRUE(tables::readStatementRecord(s, set, tables::RecordReadReport::Plain, err));
        EXPECT_EQ(set.n1, expected);
        EXPECT_EQ(set.elst, expected == 1 ? 'r' : 'f');
        EXPECT_EQ(set.szst, expected == 1 ? 'e' : 'f');
        EXPECT_EQ(set.elhd, expected == 1 ? "REGS" : "    ");
        EXPECT_EQ(set.szub0, expected == 1 ? 3 : 2);
    }
    for (std::int32_t ig : {3, 4}) {
        tables::WriteKindRecord head;
        tables::WriteObjectRecord arg;
        ASSERT_TRUE(tables::readStatementRecord(s, head, tables::RecordReadReport::Plain, err));
        ASSERT_TRUE(tables::readStatementRecord(s, arg, tables::RecordReadReport::Plain, err));
        EXPECT_EQ(head.kind, "rd");
        EXPECT_EQ(head.statement, ig);
        EXPECT_EQ(arg.objectKind, 's');
        EXPECT_EQ(arg.object, ig == 3 ? 2 : 1);   // FLOW, then POP
        EXPECT_EQ(arg.nargs, ig == 3 ? 2 : 0);
        EXPECT_EQ(arg.file, 2);
        EXPECT_EQ(arg.fileForm, 'h');
        EXPECT_EQ(arg.header, ig == 3 ? "FLOW" : "POPL");
        EXPECT_EQ(arg.csow, 0);
        EXPECT_EQ(arg.readFlag, 'y');
        EXPECT_EQ(arg.textOrder, "row");
        EXPECT_EQ(arg.separator, ',');
        EXPECT_EQ(arg.readNumber, ig - 2);
        EXPECT_EQ(arg.headerExists, 'n');
    }
    std::int32_t total = 0;
    harray::rhmd1v2(s, 1, 1, total, err);
    ASSERT_OK(err);
    ASSERT_EQ(total, 14);   // (ALL i in REG) SHARE(i) := FLOW(i,j) + POP
    std::vector<std::string> recs(static_cast<std::size_t>(total), std::string(4, ' '));
    std::string buffer(4, ' ');
    std::int32_t read = 0;
    harray::rd1c1b(s, recs, 4, 1, read, "    ", buffer, err);
    ASSERT_OK(err);
    EXPECT_EQ(recs, (std::vector<std::string>{"OBFM", "OALL", "I1  ", "S1  ", "C3  ", "I1  ", "O:= ", "C2  ", "I1  ",
                                              "I2  ", "OR+ ", "C1  ", "XEAL", "OEFM"}));
    statements::TokenRecords list;
    ASSERT_TRUE(list.allocate({total}, std::string(4, ' ')));
    for (std::int32_t k = 1; k <= total; ++k) list(k) = recs[static_cast<std::size_t>(k - 1)];
    statements::Token tok;
    statements::qbnxpt2(0, list, 7, total, tok, err);
    ASSERT_OK(err);
    EXPECT_EQ(tok.tktp, "op");
    EXPECT_EQ(services::trimmed(tok.tkcha), ":=");
    // Nothing follows the last statement's records.
    tables::TypeRecord after;
    EXPECT_FALSE(tables::readStatementRecord(s, after, tables::RecordReadReport::Plain, err));
    harray::testing::closeUnit(s);
}

// A token group of 7500 records is split 7499 + 1, records left 2 then 1,
// and the map says so; the reader takes it back whole.
TEST_F(WriterTest, TokenGroupsSplitAt7499)
{
    for (std::int32_t n : {1, 7499, 7500}) {
        SCOPED_TRACE(n);
        statements::TokenRecords recs;
        ASSERT_TRUE(recs.allocate({n}, std::string("C1  ")));
        recs(n) = "O:= ";
        const int u = harray::testing::openUnit(tempPath("group.axs"), true, false);
        RecordMap map;
        ErrMsg err;
        writeTokenGroup(u, recs, n, MapEntry{}, map, err);
        harray::testing::closeUnit(u);
        ASSERT_OK(err);
        const std::size_t groups = n > 7499 ? 2 : 1;
        ASSERT_EQ(map.size(), groups);
        EXPECT_EQ(map[0].left, static_cast<std::int32_t>(groups));
        EXPECT_EQ(map[0].length, 16 + 4LL * std::min(n, 7499));
        EXPECT_EQ(map.back().left, 1);
        if (groups == 2) {
            EXPECT_EQ(map[1].length, 20);
            EXPECT_EQ(map[1].offset, map[0].offset + map[0].length + 8);
        }
        const int r = harray::testing::openUnit(tempPath("group.axs"), false, false);
        std::vector<std::string> back(static_cast<std::size_t>(n), std::string(4, ' '));
        std::string buffer(4, ' ');
        std::int32_t total = 0;
        harray::rd1c1b(r, back, 4, 1, total, "    ", buffer, err);
        harray::testing::closeUnit(r);
        ASSERT_OK(err);
        EXPECT_EQ(total, n);
        EXPECT_EQ(back.back(), "O:= ");
    }
}

}  // namespace

namespace {

// The bytes of a token group holding the integer and operator edges: 999
// in one record, 1000 and -99999 in two, "RSUM" as a long word, ":=".
TEST_F(WriterTest, TokenGroupBytesAtTheTokenEdges)
{
    statements::TokenRecords recs;
    ASSERT_TRUE(recs.allocate({16}, std::string(4, ' ')));
    std::int32_t top = 0;
    ErrMsg err;
    auto token = [&](std::string_view tktp, std::int32_t tkint, std::string_view text) {
        std::int32_t n = 0;
        statements::qbttk0(0, 16, "MMREC", recs, top + 1, tktp, tkint, text, n, false, err);
        top += n;
    };
    token("rv", 999, "");
    token("op", 0, ":=");
    token("rv", 1000, "");
    token("op", 0, "RSUM");
    token("rv", -99999, "");
    ASSERT_OK(err);
    const int u = harray::testing::openUnit(tempPath("edges.axs"), true, false);
    RecordMap map;
    writeTokenGroup(u, recs, top, MapEntry{}, map, err);
    harray::testing::closeUnit(u);
    ASSERT_OK(err);
    const auto bytes = harray::testing::readFile(tempPath("edges.axs"));
    const std::string body = "    " + std::string("\x01\0\0\0\x07\0\0\0\x07\0\0\0", 12) +
                             "C999O:= C10*00  XRSUC-9*9999";
    const std::string length("\x2c\0\0\0", 4);   // 44 bytes of body
    ASSERT_EQ(bytes.size(), body.size() + 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), length + body + length);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].length, 44);
}

}  // namespace

namespace {

// A read set without its own file and header takes the sets file and its
// name's first four letters in capitals, where the data generator writes
// the names.
TEST_F(WriterTest, ReadSetNamesDefaultToTheSetsFile)
{
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-basic", m_, err);
    ASSERT_OK(err);
    m_.sets[0].elfn = 0;
    m_.sets[0].elhd.clear();
    deriveAll(m_, d_, err);
    ASSERT_OK(err);
    const tables::SetRecord r = setRecordOf(m_, d_, 0);
    EXPECT_EQ(r.elfn, 1);
    EXPECT_EQ(r.elhd, "REG ");
    EXPECT_EQ(setHeader(m_.sets[0]), "REG ");
}

}  // namespace

namespace {

// L1 finds a Statement file that is not what its map says: a record moved,
// a tag where a statement record should be, a token count, a record left
// over at the end.
TEST_F(WriterTest, RereadFindsEveryMisplacedRecord)
{
    writeToy("", "toy-data");
    ErrMsg err;
    rereadStatementFile(tempPath("toy.axs"), map_, err);
    ASSERT_OK(err);
    std::size_t token = 0;
    while (token < map_.size() && map_[token].left == 0) ++token;
    ASSERT_LT(token, map_.size());
    struct Case {
        const char* what;
        std::function<void(RecordMap&)> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a record moved", [](RecordMap& m) { m[20].offset += 4; }, "E-L1 record 21 (st 2): not at offset"},
        {"a length", [](RecordMap& m) { m[21].length -= 1; }, "E-L1 record 22 (rd 3): length differs"},
        {"a statement record taken for a tag",
         [](RecordMap& m) {
             m[21].kind = "tag";
             m[21].what = "st";
         },
         "E-L1 record 22 (tag st): tag is blank"},
        {"a tag taken for a record", [](RecordMap& m) { m[0].kind = "head"; },
         "E-L1 record 1 (head XSVN): begins with a tag"},
        {"token records left", [token](RecordMap& m) { m[token].left = 2; }, "E-L1 record"},
        {"a record left over", [](RecordMap& m) { m.pop_back(); }, "E-L1: records after the last one mapped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordMap map = map_;
        c.change(map);
        err.clear();
        rereadStatementFile(tempPath("toy.axs"), map, err);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

}  // namespace

namespace {

// The set expressions reach the run-time store through the start-up reader.
TEST_F(WriterTest, SetExpressionsAreReadBackIntoTheStore)
{
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    writeAndRead("toy-sets", s, t, head, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(head.numss, 3);
    const auto& b = blocks::pqbas1();
    EXPECT_EQ(b.nTermsSetExp(10), 7);
    EXPECT_EQ(b.numSetSingleton(10), 1);
    std::vector<std::int32_t> codes;
    for (std::int64_t k = 1; k <= 7; ++k) codes.push_back(b.setExpArray(k));
    EXPECT_EQ(codes, (std::vector<std::int32_t>{-1, 1, -6, 9, -2, -3, -21}));
    EXPECT_EQ(services::trimmed(b.setSingletonArray(1)), "r01");
    EXPECT_EQ(tables::hsinc5().ssltsn(2), 9);   // DST within REG
    EXPECT_EQ(tables::hsinc5().ssenhd(2), "DSTN");
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace

namespace {

// A post-simulation coefficient and the CSNU and CSRC overrides reach the
// coefficient table as written.
TEST_F(WriterTest, CoefficientLettersFromTheManifest)
{
    writeToy("", "toy-basic", [](Manifest& m) {
        m.coefficients[2].postsim = true;
        m.coefficients[0].csnu = 'y';
        m.coefficients[1].csrc = 'y';
    });
    EXPECT_EQ(d_.csrc, (std::vector<std::string>{"n", "y", "n"}));
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    readPair(s, t, head, nucs, err);
    ASSERT_OK(err) << terminalText();
    const auto& mt = tables::hsinc1();
    EXPECT_EQ(std::string({mt.cspostsim(1), mt.cspostsim(2), mt.cspostsim(3)}), "nny");
    EXPECT_EQ(std::string({mt.csnud(1), mt.csnud(2), mt.csnud(3)}), "ynn");
    std::vector<std::string> csrc(3, " ");
    std::string longName(70, ' ');
    harray::getcvc(t, "CSRC", csrc, 1, 1, 3, 1, longName, err);
    ASSERT_OK(err);
    EXPECT_EQ(csrc, (std::vector<std::string>{"n", "y", "n"}));
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

// D7: a coefficient passed to a backsolve routine is needed on every pass
// (the per-pass selection would otherwise skip the formula that gives
// it), as are the updated ones; the routine's and factor's arrays are not.
TEST_F(WriterTest, BacksolveArraysAreNeededEveryPass)
{
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    writeAndRead("toy-sim", s, t, head, err, [](Manifest& m) { m.backsolves[0].arrays = {3}; });
    ASSERT_OK(err) << terminalText();
    const auto& mt = tables::hsinc1();
    EXPECT_EQ(std::string({mt.csnud(1), mt.csnud(2), mt.csnud(3), mt.csnud(4)}), "ynyy");
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

// The table of variables with results holds the condensed and backsolved
// variables only: one substituted out ("B") is neither counted in the
// head nor given a change type in BVTP, so the entries after it keep
// their variables.
TEST_F(WriterTest, SubstitutedVariablesHaveNoResults)
{
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    writeAndRead("toy-sim", s, t, head, err, [](Manifest& m) {
        VariableRow sub = m.variables[1];
        sub.vcno = 3;
        sub.name = "s_y";
        sub.status = 'B';
        sub.change = 'c';
        m.variables.insert(m.variables.begin() + 2, sub);
        for (std::size_t k = 3; k < m.variables.size(); ++k) m.variables[k].vcno = static_cast<std::int32_t>(k) + 1;
        for (auto& b : m.submatrices)
            if (b.variable >= 3) ++b.variable;
        for (auto& e : m.equations)
            if (e.backsolved >= 3) ++e.backsolved;
    });
    ASSERT_OK(err) << terminalText();
    auxfiles::pqrxt2(t, "pq", head, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(head.numvc, 5);
    EXPECT_EQ(head.numbvc, 4);   // p_x, p_y, f_z, a_y
    EXPECT_EQ(head.bvcstnSize, 6);
    EXPECT_EQ(tables::hsinc1().vcstat(3), 'B');
    std::string longName(70, ' ');
    std::vector<std::string> bvtp(5, " ");
    harray::getcvc(t, "BVTP", bvtp, 1, 1, 4, 1, longName, err);
    ASSERT_OK(err);
    EXPECT_EQ((std::vector<std::string>{bvtp[0], bvtp[1], bvtp[2], bvtp[3]}),
              (std::vector<std::string>{"p", "p", "p", "p"}));
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace

namespace {

// The row order of a simple submatrix.  The loop nest over the row indices
// advances the row with the last-listed index fastest; the equation
// numbers its components with the first argument fastest.  On E_x over
// (COM, REG), sizes 2 and 3, the description lists its rows as (REG, COM),
// so the entry of component (i, j) lands on row i + (j - 1) * 2, and the
// variable's arguments take the loop indices of their own sets.
TEST(SimpleSubmatrix, RowsFollowTheEquationsComponentOrder)
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m, err);
    ASSERT_OK(err);
    const tables::SimpleSubmatrixRecord r = simpleSubmatrixRecordOf(m, m.simple[0]);
    ASSERT_EQ(r.nrow, 2);
    ASSERT_EQ(r.ninner, 0);
    EXPECT_EQ(r.indexSets, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(r.variablePositions, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(r.variableSets, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(simpleRowSets({1, 2}), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(simpleRowSets({4, 1, 3}), (std::vector<std::int32_t>{3, 1, 4}));

    const std::vector<std::int32_t> sizes = {2, 3};   // COM, REG
    auto size = [&](std::int32_t set) { return sizes[static_cast<std::size_t>(set - 1)]; };
    // The nest: first-listed index outermost, the row counting up by one
    // per innermost step.
    std::int32_t row = 0;
    for (std::int32_t l1 = 1; l1 <= size(r.indexSets[0]); ++l1)
        for (std::int32_t l2 = 1; l2 <= size(r.indexSets[1]); ++l2) {
            ++row;
            const std::int32_t loop[2] = {l1, l2};
            const std::int32_t i = loop[r.variablePositions[0] - 1];   // the variable's COM argument
            const std::int32_t j = loop[r.variablePositions[1] - 1];   // its REG argument
            EXPECT_EQ(row, i + (j - 1) * 2) << "component (" << i << ", " << j << ")";
        }
    EXPECT_EQ(row, 6);
}

}  // namespace

namespace {

// The simulation toy is read with switches 2 and 5 on: the variable and
// equation tables, the per-variable coefficient lists and the occurrence
// tables land in the programs' tables with the head's counts.
TEST_F(WriterTest, SimulationTablesAreReadBack)
{
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    writeAndRead("toy-sim", s, t, head, err);
    ASSERT_OK(err) << terminalText();
    auxfiles::pqrxt2(t, "pq", head, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(head.switchOn(2));
    EXPECT_TRUE(head.switchOn(5));
    EXPECT_EQ(head.numvc, 4);
    EXPECT_EQ(head.numeq, 3);
    EXPECT_EQ(head.numcvc, 3);   // p_x, p_y, a_y
    EXPECT_EQ(head.numbvc, 4);   // and the backsolved f_z
    EXPECT_EQ(head.cvcstnSize, 4);
    EXPECT_EQ(head.bvcstnSize, 6);
    EXPECT_EQ(head.numcp, 0);
    const auto& mt = tables::hsinc1();
    EXPECT_EQ(services::trimmed(mt.vcnam(3)), "f_z");
    EXPECT_EQ(mt.vcstat(3), 'b');
    EXPECT_EQ(services::trimmed(mt.eqnam(2)), "E_y");
    EXPECT_EQ(mt.eqstat(3), 'b');
    // p_x's submatrices use SHR (the routine of E_y), p_y's the factor PRICE.
    EXPECT_EQ((std::vector<std::int32_t>{mt.ncsmvc(1), mt.ncsmvc(2), mt.ncsmvc(3), mt.ncsmvc(4)}),
              (std::vector<std::int32_t>{1, 1, 0, 0}));
    EXPECT_EQ((std::vector<std::int32_t>{mt.csmvc(1), mt.csmvc(2)}), (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ((std::vector<std::int32_t>{mt.eqnsubmat(1), mt.eqnsubmat(2), mt.eqnsubmat(3)}),
              (std::vector<std::int32_t>{2, 3, 0}));
    // Per submatrix (variable, occurrences, start); per occurrence argument
    // its index: E_y over COM meets p_x's REG as a new inner index 2.
    std::vector<std::int32_t> eoin, voin, vosi;
    for (std::int32_t k = 1; k <= head.topeqoccinfo; ++k) eoin.push_back(mt.eqoccinfo(k));
    for (std::int32_t k = 1; k <= head.topvcoccinfo; ++k) {
        voin.push_back(mt.vcoccinfo(k));
        vosi.push_back(mt.vcoccsinfo(k));
    }
    EXPECT_EQ(eoin, (std::vector<std::int32_t>{1, 1, 1, 2, 1, 3, 1, 1, 4, 2, 1, 6, 4, 1, 7}));
    EXPECT_EQ(voin, (std::vector<std::int32_t>{1, 2, 1, 1, 2, 1, 1}));
    EXPECT_EQ(vosi, (std::vector<std::int32_t>{1, 2, 1, 1, 2, 1, 1}));
    EXPECT_EQ(tables::hsinc1().cvctp(1), 'p');
    // The levels: p_x from VOM (updated), p_y from PRICE, a_y the constant 1
    // declared with it, f_z none.
    EXPECT_EQ((std::vector<std::int32_t>{mt.vclev(1), mt.vclev(2), mt.vclev(3), mt.vclev(4)}),
              (std::vector<std::int32_t>{1, 2, 0, -1}));
    EXPECT_EQ(services::trimmed(mt.vclevc(4)), "1");
    EXPECT_TRUE(services::isBlank(mt.vclevc(1)));
    // The update tables: VOM updated from p_x, STK from p_y.
    std::string longName(70, ' ');
    std::vector<std::int32_t> udnc(4, -1), udcv(4, -9), pgcn(20, -1);
    harray::getimc(t, "UDNC", udnc, 4, 1, 2, 1, longName, err);
    harray::getimc(t, "UDCV", udcv, 4, 1, 4, 1, longName, err);
    harray::getimc(t, "PGCN", pgcn, 20, 1, 13, 1, longName, err);
    ASSERT_OK(err);
    EXPECT_EQ((std::vector<std::int32_t>{udnc[0], udnc[1]}), (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(udcv, (std::vector<std::int32_t>{1, -1, 4, -2}));
    EXPECT_EQ(pgcn[10], 2);
    // STK is read back (I6): the terminal, RDIN "f"; VOM and PRICE from
    // the data file.
    const auto& rt = tables::hsinc1();
    EXPECT_EQ((std::vector<std::int32_t>{rt.rdfln(1), rt.rdfln(2), rt.rdfln(3)}), (std::vector<std::int32_t>{1, 1, -1}));
    EXPECT_EQ((std::string{rt.rdinit(1), rt.rdinit(2), rt.rdinit(3)}), "yyf");
    EXPECT_EQ(mt.csiufm(4), 'y');
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace

namespace {

// A write of a set mapping carries the "wm" head and the mapping record
// before its object, and the coefficient table names the mapped sets.
TEST_F(WriterTest, SetMappingWriteHasItsMappingRecord)
{
    writeToy("", "toy-data", [](Manifest& m) {
        m.coefficients[0].mapFrom = 2;
        m.coefficients[0].mapTo = 1;
        m.data[2].mapForm = 'c';
    });
    std::size_t at = 0;
    while (at < map_.size() && !(map_[at].phase == "BCBC" && map_[at].kind == "wr")) ++at;
    ASSERT_LT(at, map_.size());
    ErrMsg err;
    const int s = harray::testing::openUnit(tempPath("toy.axs"), false, false);
    std::vector<std::byte> body;
    for (std::size_t k = 0; k < at; ++k)
        ASSERT_TRUE(tables::readStatementBody(s, body, tables::RecordReadReport::Plain, err)) << k;
    tables::WriteKindRecord head;
    tables::WriteMappingRecord mapping;
    tables::WriteObjectRecord arg;
    ASSERT_TRUE(tables::readStatementRecord(s, head, tables::RecordReadReport::Plain, err));
    ASSERT_TRUE(tables::readStatementRecord(s, mapping, tables::RecordReadReport::Plain, err));
    ASSERT_TRUE(tables::readStatementRecord(s, arg, tables::RecordReadReport::Plain, err));
    harray::testing::closeUnit(s);
    EXPECT_EQ(head.kind, "wm");
    EXPECT_EQ(head.statement, std::stoi(map_[at].what));
    EXPECT_EQ(mapping.form, 'c');
    EXPECT_EQ(mapping.coefficient, 1);
    EXPECT_EQ(mapping.name, services::padded("VOM", 12));
    EXPECT_EQ(mapping.domain, 2);
    EXPECT_EQ(mapping.codomain, 1);
    EXPECT_EQ(mapping.longNameLength, arg.longNameLength);
    EXPECT_EQ(arg.object, 1);
    EXPECT_EQ(arg.header, "VOMW");
}

}  // namespace

namespace {

// The records of formula-initial data in the simulation toy: STK's
// read-back (statement 7), its update-mode write after UPDATE 12 and its
// entry in the extra-data block of "BUDX"; VOM's update-mode write goes
// back to its Header Array file.  Each record decoded where the map puts it.
TEST_F(WriterTest, ReadBackAndUpdateModeWritesOfFormulaInitialData)
{
    const std::vector<std::byte> bytes = writeSimulation("toy-sim");
    auto records = [&](const std::string& phase, const std::string& kind, const std::string& what) {
        return mapped(bytes, phase, kind, what);
    };
    auto object = [](std::span<const std::byte> body) {
        tables::WriteObjectRecord r;
        r.sets.resize(7);
        EXPECT_TRUE(tables::decodeRecord(body, r));
        return r;
    };

    const auto readBack = records("BCBC", "rd", "7");
    ASSERT_EQ(readBack.size(), 2u);   // head and object
    const tables::WriteObjectRecord rd = object(readBack[1]);
    EXPECT_EQ(rd.object, 4);
    EXPECT_EQ(rd.fileForm, 't');
    EXPECT_EQ(rd.file, -1);
    EXPECT_EQ(rd.file2, 0);
    EXPECT_EQ(rd.readFlag, 'n');
    EXPECT_EQ(rd.csiufm, 'y');
    EXPECT_EQ(rd.header2, "STK_");
    EXPECT_EQ(rd.readNumber, 3);
    EXPECT_EQ(rd.updateMode, 0);

    const auto stk = records("BUPD", "ud", "12");
    ASSERT_EQ(stk.size(), 3u);   // head, object, long name
    tables::WriteKindRecord head;
    ASSERT_TRUE(tables::decodeRecord(stk[0], head));
    EXPECT_EQ(head.kind, "wr");
    EXPECT_EQ(head.statement, 12);
    const tables::WriteObjectRecord ud = object(stk[1]);
    EXPECT_EQ(ud.updateMode, 1);
    EXPECT_EQ(ud.fileForm, 't');
    EXPECT_EQ(ud.file2, 0);
    EXPECT_EQ(ud.header, rd.header2);
    EXPECT_EQ(ud.readFlag, 'n');
    EXPECT_EQ(ud.readNumber, 3);
    EXPECT_EQ(ud.longNameLength, 0);
    EXPECT_EQ(stk[2].size(), 4u);   // the empty long name: its lead only

    const auto vom = records("BUPD", "ud", "11");
    ASSERT_EQ(vom.size(), 3u);
    const tables::WriteObjectRecord uv = object(vom[1]);
    EXPECT_EQ(uv.fileForm, 'h');
    EXPECT_EQ(uv.file, 1);
    EXPECT_EQ(uv.header, "VOM_");
    EXPECT_EQ(uv.readFlag, 'y');
    EXPECT_EQ(uv.readNumber, 1);

    // PRICE is read from the same file but never updated: its update-mode
    // write follows VOM's, so that the per-calculation files hold it too.
    const auto price = records("BUPD", "uw", "11");
    ASSERT_EQ(price.size(), 3u);
    ASSERT_TRUE(tables::decodeRecord(price[0], head));
    EXPECT_EQ(head.statement, 11);
    const tables::WriteObjectRecord up = object(price[1]);
    EXPECT_EQ(up.object, 2);
    EXPECT_EQ(up.updateMode, 1);
    EXPECT_EQ(up.csiufm, 'n');
    EXPECT_EQ(up.fileForm, 'h');
    EXPECT_EQ(up.file, 1);
    EXPECT_EQ(up.header, "PRIC");
    EXPECT_EQ(up.readNumber, 2);

    // "BUDX": the data file's block (VOM checked, then PRICE), the
    // extra-data block with STK under its HDUPD and INREAD "n", "dn" last.
    std::vector<std::string> actions;
    for (const auto& e : map_)
        if (e.phase == "BUDX" && e.length == 6) actions.push_back(e.kind + " " + e.what);
    EXPECT_EQ(actions, (std::vector<std::string>{"st ", "sf 1", "cv 3", "wr 3", "wr 4", "ef 1", "sf 0", "wr 7",
                                                 "ef 0", "dn "}));
    const auto extra = records("BUDX", "wr", "7");
    ASSERT_EQ(extra.size(), 3u);   // action, object, long name
    const tables::WriteObjectRecord wr = object(extra[1]);
    EXPECT_EQ(wr.header, "STK_");
    EXPECT_EQ(wr.file, -1);
    EXPECT_EQ(wr.readFlag, 'n');
    EXPECT_EQ(wr.readNumber, 3);
    EXPECT_EQ(wr.csiufm, 'y');
}

// A read of part of a coefficient is listed in "BUDX" with the index
// record the extrapolation reads after the long name.
// A further update-mode write must name data that are read and never
// updated: anything else would write a header twice or one never read.
TEST_F(WriterTest, FurtherUpdateModeWritesNameReadDataNotUpdated)
{
    struct Case {
        const char* what;
        std::int32_t coefficient;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"an updated coefficient", 4, "E-bupd.tsv line 2: writes names an updated coefficient"},
        {"a coefficient never read", 3, "E-bupd.tsv line 2: writes names a coefficient never read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ErrMsg err;
        loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m_, err);
        ASSERT_OK(err);
        m_.updates[0].writes = {c.coefficient};
        deriveAll(m_, d_, err);
        ASSERT_OK(err);
        const int u = harray::testing::openUnit(tempPath("toy.axs"), true, false);
        map_.clear();
        writeStatementHead(u, m_, d_, "", map_, err);
        if (!err.isError()) writeStatementRecords(u, m_, d_, map_, err);
        if (!err.isError()) writeSimulationPhases(u, m_, d_, map_, err);
        harray::testing::closeUnit(u);
        EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
    }
}

TEST_F(WriterTest, ExtrapolationOfAnElementSelectedRead)
{
    const std::vector<std::byte> bytes = writeSimulation("toy-sim", [](Manifest& m) {
        m.data[0].actp = 'c';
        m.data[0].ieint = {0, 2};
    });
    const auto vom = mapped(bytes, "BUDX", "wr", "3");
    ASSERT_EQ(vom.size(), 4u);   // action, object, long name, index
    tables::UpdateIndexRecord index;
    index.nind = 2;
    ASSERT_TRUE(tables::decodeRecord(vom[3], index));
    EXPECT_EQ(index.ieint, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(vom[3].size(), 12u);
    EXPECT_EQ(mapped(bytes, "BUDX", "wr", "4").size(), 3u);   // PRICE whole: no index
}

// The complementarity toy loads through the start-up readers with its
// complementarity in CPINT and CPCHAR and NUMCP in the head.
TEST_F(WriterTest, ComplementarityTablesAreReadBack)
{
    ErrMsg err;
    int s = 0, t = 0;
    auxfiles::AuxStatementHead head;
    writeAndRead("toy-cp", s, t, head, err);
    ASSERT_OK(err) << terminalText();
    auxfiles::pqrxt2(t, "pq", head, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(head.numcp, 1);
    const auto& cp = tables::hscomp();
    std::vector<std::int32_t> column;
    for (std::int32_t k = 1; k <= 11; ++k) column.push_back(cp.cpint(k, 1));
    EXPECT_EQ(column, (std::vector<std::int32_t>{1, 2, 1, 2, 0, 0, 3, 0, 4, 0, 0}));
    const std::string text = cp.cpchar(1);
    ASSERT_EQ(text.size(), 63u);
    EXPECT_EQ(text.substr(0, 3), "Lss");
    EXPECT_EQ(services::trimmed(text.substr(3, 20)), "CP1");
    EXPECT_EQ(services::trimmed(text.substr(23, 20)), "0.0");
    EXPECT_TRUE(services::isBlank(text.substr(43, 20)));
    EXPECT_EQ(tables::hsinc1().csdif(2), 2);   // ELEV holds the levels of $cp1_e
    // and is also the variable's levels coefficient, as XLEV is x's.
    EXPECT_EQ(tables::hsinc1().vclev(1), 1);
    EXPECT_EQ(tables::hsinc1().vclev(2), 2);
    EXPECT_EQ(tables::hsinc1().vclev(5), 0);
    EXPECT_EQ(services::trimmed(tables::hsinc1().vcnam(5)), "$del_Comp");
    harray::testing::closeUnit(s);
    harray::testing::closeUnit(t);
}

}  // namespace
