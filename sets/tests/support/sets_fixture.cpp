/*
 * Builds the run state that set and subset tests start from, and carries statement records from a
 * file into the set tables. The helpers write straight into the shared tables behind hsinc5,
 * hsinc3 and hsinc6, so a test defines a set before naming it: defineSet would overwrite the room
 * and state that giveNames stores. Names lie end to end in one store with namesInUse as its top
 * mark, and a set finds its own by start position and size. The statement runner takes one type
 * record at a time and passes the statement on until "dn", the end of the file or an error.
 */
#include "sets/tests/support/sets_fixture.hpp"

#include "command/install.hpp"
#include "blocks/fstpas.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "harray/typedio.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "sets/due.hpp"
#include "sets/extrastatements.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"

namespace sets::testing {

using services::ErrMsg;

void SetsFixture::SetUp()
{
    RunFixture::SetUp();
    // Opening new files asks the Command-file subsystem's output check.
    command::install();
    startRun();
    enterTempDir();
    ErrMsg err;
    services::zvseha("off", err);
    tables::allst("p", 12, err);
    tables::allss("p", 12, err);
    tables::allfl(4, err);
    tables::allel("p", 1, err);
    tables::allssm("p", 1, err);
    tables::allicm("p", 1, err);
    tables::allrcm("p", 1, err);
    tables::pqantermnsing(12, err);
    tables::pqasetexpstack(0, err);
    tables::pqasetexparray(1, err);
    tables::pqasetsingletonarray(1, err);
    ASSERT_TRUE(err.blank()) << err.text();
    auto& t = tables::hsinc5();
    t.numst = 0;
    t.numss = 0;
    // Entries count from 1, and the bound comes from the table itself, not from the 12 asked for
    // above. State 'u' stands until defineSet or giveNames replaces it.
    for (std::int32_t i = 1; i <= t.mmnst; ++i) {
        t.szub(i) = 0;
        t.elad(i) = 0;
        t.stist(i) = 0;
        t.stnm(i) = std::string(12, ' ');
        t.sttp(i) = 'n';
        t.stelst(i) = 'u';
        t.stpostsim(i) = 'n';
    }
    for (std::int32_t s = 1; s <= t.mmnss; ++s) {
        t.ssltsn(s) = 0;
        t.ssbgsn(s) = 0;
        t.sspostsim(s) = 'n';
    }
    // runExtraStatements reads inPreliminaryPass again: with 0 there it would reserve no room for
    // subset mappings.
    blocks::pqprei().hasPreliminaryPass = 1;
    blocks::pqprei().inPreliminaryPass = 1;
    blocks::pqtpei().makeRoom = 1;
    blocks::pqtpei().noFixedMaximum = 1;
    blocks::pqtpsi().advanceByActualSize = 1;
    blocks::fstpas().firstPass = 0;
    int rdun = 0;
    services::zvuni2("new", rdun, "RDUN  ", err);
    blocks::pqun1()(6) = rdun;
    clearOutput();
}

void SetsFixture::TearDown() { RunFixture::TearDown(); }

void SetsFixture::defineSet(std::int32_t i, const std::string& name, char type, char state, std::int32_t room,
                            char postsim)
{
    auto& t = tables::hsinc5();
    // Sets may be defined in any order: entry 5 and then entry 2 leaves numst at 5.
    t.numst = std::max(t.numst, i);
    t.stnm(i) = services::padded(name, 12);
    t.sttp(i) = type;
    t.stelst(i) = state;
    t.szub(i) = room;
    t.stpostsim(i) = postsim;
}

void SetsFixture::giveNames(std::int32_t i, const Names& names)
{
    auto& t = tables::hsinc5();
    // A reference, so the addition at the end moves the shared mark itself.
    auto& top = blocks::pqtpei().namesInUse;
    const auto n = static_cast<std::int32_t>(names.size());
    ErrMsg err;
    // Room for at least one name is requested even for an empty list. With the mark at 6 and three
    // names, room up to 9 is requested, the set starts at 7, fills 7 to 9 and leaves the mark at
    // 9. An empty set also starts at 7 but leaves the mark at 6, so the next set starts there too.
    tables::pqincp(top + std::max(n, 1), tables::hsinc3().mmel, "MMEL", err);
    ASSERT_TRUE(err.blank()) << err.text();
    t.elad(i) = top + 1;
    for (std::int32_t k = 0; k < n; ++k) tables::hsinc3().stel(top + 1 + k) = services::padded(names[static_cast<std::size_t>(k)], 12);
    top += n;
    t.ssz(i) = n;
    t.szub(i) = n;
    t.stelst(i) = 'k';
}

Names SetsFixture::namesOf(std::int32_t i) const
{
    const auto& t = tables::hsinc5();
    Names out;
    for (std::int32_t k = 0; k < t.ssz(i); ++k)
        out.push_back(services::trimmed(tables::hsinc3().stel(static_cast<std::int64_t>(t.elad(i)) + k)));
    return out;
}

void SetsFixture::defineSubset(std::int32_t ss, std::int32_t small, std::int32_t big, char postsim)
{
    auto& t = tables::hsinc5();
    t.numss = std::max(t.numss, ss);
    t.ssltsn(ss) = small;
    t.ssbgsn(ss) = big;
    t.sspostsim(ss) = postsim;
}

std::vector<std::int32_t> SetsFixture::mappingOf(std::int32_t ss) const
{
    const auto& t = tables::hsinc5();
    std::vector<std::int32_t> out;
    // A mapping has one entry per element of the small set: for two elements and a start of 5,
    // entries 5 and 6 are read.
    for (std::int32_t k = 0; k < t.ssz(t.ssltsn(ss)); ++k) out.push_back(tables::hsinc6().ssmp(t.ssmpst(ss) + k));
    return out;
}

int SetsFixture::openStatements(const tables::testing::StatementFileBuilder& b, const std::string& name)
{
    const std::string path = tempPath(name);
    // A fatal ASSERT needs a void function, so a failed write is recorded here and the opening is
    // still tried.
    EXPECT_TRUE(b.write(path));
    return attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
}

std::string SetsFixture::nextType(int unit)
{
    tables::TypeRecord t;
    ErrMsg err;
    if (!tables::readStatementRecord(unit, t, tables::RecordReadReport::Plain, err)) return "";
    return t.type;
}

ErrMsg SetsFixture::runExtraStatements(int unit)
{
    ErrMsg err;
    for (;;) {
        tables::TypeRecord type;
        if (!tables::readStatementRecord(unit, type, tables::RecordReadReport::Plain, err)) return err;
        if (type.type == "dn") return err;
        std::int32_t number = 0;
        if (type.type == "st") {
            // The type record has been read already; stepping back one record lets pqst start from
            // it. The "ss" branch reads on from where it is.
            services::IoStatus st;
            (void)services::unitFile(unit)->backspace(st);
            pqst("pq", unit, number, err);
        } else if (type.type == "ss") {
            std::int32_t ssno = 0;
            std::int32_t small = 0;
            char settp = ' ';
            char kind = ' ';
            pqrssi(unit, 1, ssno, settp, small, kind, err);
            if (err.isError()) return err;
            const bool prelim = blocks::pqprei().inPreliminaryPass != 0;
            // Room for the mapping is reserved ahead of pqdeac, and just for subsets that are due
            // in the preliminary pass.
            if ((kind == 'C' || settp == 'n') && subsetStatementDue(tables::hsinc5().sspostsim(ssno)) && prelim)
                reserveSubsetRoom(ssno, small, err);
            if (err.isError()) return err;
            std::string done(2, ' ');
            pqdeac("pq", unit, "ss", ExtraStatementSettings{}, done, number, err);
        } else {
            err.set("E-Unexpected ThisACTP on extra (EXS) file");
        }
        if (err.isError()) return err;
    }
}

std::string SetsFixture::writeDataFile(const std::string& name, const std::vector<CharArray>& chars,
                                       const std::vector<IntArray>& ints)
{
    const std::string path = tempPath(name);
    const int unit = attachFile(path, services::FileStatus::New, services::FileAction::Write,
                                services::FileForm::Unformatted);
    EXPECT_NE(unit, 0);
    ErrMsg err;
    services::setzvishafile(unit, 1, err);
    for (const auto& c : chars) {
        // An empty list still needs an array to take its string length from.
        const Names strings = c.strings.empty() ? Names{std::string(static_cast<std::size_t>(c.width), ' ')} : c.strings;
        harray::putcv(unit, c.header, strings, c.width, 1, static_cast<std::int32_t>(c.strings.size()), c.width,
                      "names", err);
    }
    for (const auto& a : ints) harray::putiv(unit, a.header, a.values, 1, a.rows, a.cols, "numbers", err);
    EXPECT_TRUE(err.blank()) << err.text();
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
    int u = unit;
    services::zvunit("end", u, err);
    return path;
}

void SetsFixture::nameDataFile(std::int32_t f, const std::string& path)
{
    tables::hsinc5().afn(f, 1) = services::padded(path, 512);
    tables::hsinc5().rdfsno = 1;
}

}  // namespace sets::testing
