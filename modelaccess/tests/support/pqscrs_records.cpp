/*
 * Builds the statement records that pqscrs reads and runs pqscrs on them against the kit's model.
 * A test makes a record with coefficientStatement(), may narrow it with fixElements() or
 * mapSubsets(), and passes a list to open(), which writes it through addTo() and keeps the unit.
 * run() then calls pqscrs on that unit, and nextHead() reads on from where it stopped. The
 * settings in args_ last from call to call, so a test can follow one file over several runs. The
 * close helpers come before a test reads back what was written.
 */
#include "modelaccess/tests/support/pqscrs_records.hpp"

#include "blocks/pqdspi.hpp"
#include "command/install.hpp"
#include "harray/headerlist.hpp"
#include "harray/install.hpp"
#include "modelaccess/install.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace modelaccess::testing {

// The kind and the object kind alone decide which records follow the head, so a field set for a
// record that is not due, such as mapping for "rd", never reaches the file.
void StatementRecords::addTo(tables::testing::StatementFileBuilder& b) const
{
    b.add(head);
    if (head.kind == "wm") b.add(mapping);
    b.add(object);
    if (head.kind == "wr" || head.kind == "wm") {
        // The length comes from object.longNameLength and not from the text, so a test that sets
        // longName has to set that field too; coefficientStatement() leaves it 0.
        tables::LongNameRecord name;
        name.length = object.longNameLength;
        name.text = longName;
        b.add(name);
    }
    if (object.objectKind == 'c' || object.objectKind == 'S') {
        // Works on a copy because addTo() is const. The flag and the argument count are taken from
        // the object record here, so the two records cannot disagree.
        tables::WriteIndexRecord idx = index;
        idx.maps = object.objectKind == 'S';
        idx.nargs = object.nargs;
        b.add(idx);
    }
}

StatementRecords coefficientStatement(const std::string& kind, std::int32_t ig, std::int32_t csno, std::int32_t file,
                                      char fileKind)
{
    const auto& m = tables::hsinc1();
    StatementRecords s;
    s.head.kind = kind;
    s.head.statement = ig;
    auto& o = s.object;
    o.objectKind = 's';
    o.object = csno;
    o.nargs = m.csnind(csno);
    o.sets = coefficientSets(csno);
    o.file = file;
    o.file2 = 0;
    o.fileForm = fileKind;
    // A header is exactly four characters: "EMPTY" is cut to "EMPT" and "I2" is filled up with two
    // blanks.
    o.header = services::padded(services::trimmed(m.csnam(csno)).substr(0, 4), 4);
    o.header2 = "UPDH";
    o.longNameLength = 0;
    o.objectType = m.cstp(csno);
    o.name = services::padded(m.csnam(csno), 15);
    o.readFlag = 'y';
    o.textOrder = "row";
    o.separator = ',';
    o.readNumber = 1;
    o.csiufm = m.csiufm(csno);
    o.label = services::padded("", 80);
    if (kind == "wm") {
        s.mapping.form = 'i';
        s.mapping.coefficient = csno;
        s.mapping.name = services::padded(m.csnam(csno), 12);
        s.mapping.domain = m.csmpdm(csno);
        s.mapping.codomain = m.csmpcd(csno);
    }
    return s;
}

void fixElements(StatementRecords& s, const std::vector<std::int32_t>& elements)
{
    // Without this kind addTo() would leave out the index record and the elements would be lost.
    s.object.objectKind = 'c';
    s.index.elements = elements;
}

void mapSubsets(StatementRecords& s, const std::vector<std::int32_t>& elements,
                const std::vector<std::int32_t>& ranging, const std::vector<std::int32_t>& counts,
                const std::vector<std::int32_t>& list)
{
    s.object.objectKind = 'S';
    s.index.elements = elements;
    s.index.smallSets = ranging;
    s.index.mapCounts = counts;
    // Taken from the length of the list; the counts are stored as given and not compared with it.
    s.index.totalMaps = static_cast<std::int32_t>(list.size());
    s.index.chains = list;
}

void PqscrsFixture::SetUp()
{
    ModelKitFixture::SetUp();
    // The text readers reach the Command-file layer's line readers.
    command::install();
    harray::install();
    modelaccess::install();
    ErrMsg err;
    int u = 0;
    // The unit comes back in u, so it is copied into args_ before the second call overwrites it.
    // Errors of both calls are looked at together below.
    services::zvunit("new", u, err);
    args_.readUnit = u;
    services::zvunit("new", u, err);
    args_.writeUnit = u;
    args_.displayUnit = openTextUnit("display.txt", 200);
    // As the main program leaves the Display file before the first display.
    blocks::pqdspi()(4) = 1;
    blocks::pqdspi()(5) = 15;
    args_.nfl = 2;
    args_.firstPass = true;
    args_.writeNow = true;
    ASSERT_TRUE(err.blank()) << err.text();
    doAll('y');
}

void PqscrsFixture::TearDown()
{
    ModelKitFixture::TearDown();
}

services::testing::Lines PqscrsFixture::displayLines()
{
    services::testing::Lines all = unitLines(args_.displayUnit);
    // The minimum keeps the start inside the list if the file now has fewer lines than were seen,
    // which then gives no lines. With 7 seen of 10, the last 3 are returned.
    return services::testing::Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(displaySeen_, all.size())), all.end());
}

void PqscrsFixture::clearDisplay() { displaySeen_ = unitLines(args_.displayUnit).size(); }

void PqscrsFixture::doAll(char letter)
{
    auto& t = tables::hsinc5();
    for (std::int32_t g = 1; g <= t.mmnig; ++g) {
        t.doig(g) = letter;
        t.igtp(g) = "  ";
    }
    t.numig = t.mmnig;
}

int PqscrsFixture::open(const std::vector<StatementRecords>& statements, std::int32_t sentinel)
{
    tables::testing::StatementFileBuilder b;
    for (const auto& s : statements) s.addTo(b);
    // A lone head after the statements, with no records behind it, gives nextHead() a known number
    // to find once pqscrs has read just its own records.
    if (sentinel > 0) {
        tables::WriteKindRecord head;
        head.kind = "ds";
        head.statement = sentinel;
        b.add(head);
    }
    statementUnit = openStatements(b);
    args_.statementUnit = statementUnit;
    return statementUnit;
}

void PqscrsFixture::run(ErrMsg& err, std::int32_t n)
{
    args_.n = n;
    pqscrs(args_, err);
}

std::int32_t PqscrsFixture::nextHead()
{
    tables::WriteKindRecord head;
    ErrMsg err;
    // A read that fails for whatever reason gives -1, and its error text is dropped. A successful
    // call uses up the head it reports.
    if (!tables::readStatementRecord(statementUnit, head, tables::RecordReadReport::Plain, err)) return -1;
    return head.statement;
}

void PqscrsFixture::nameFile(std::int32_t lf, const std::string& path, char form)
{
    auto& t = tables::hsinc5();
    for (int v = 1; v <= tables::kFileVersions; ++v) {
        t.afn(lf, v) = services::padded(path, tables::kFileNameLength);
        t.afs(lf, v) = 'n';
    }
    t.flfm(lf) = form;
    t.flrls(lf) = 0;
}

std::string PqscrsFixture::emptyHarFile(const std::string& name)
{
    closeFile(newHarFile(name));
    return tempPath(name);
}

void PqscrsFixture::closeReadFile()
{
    ErrMsg err;
    if (readFile != 0) services::clseq(args_.readUnit, "keep", err);
    EXPECT_TRUE(err.blank()) << err.text();
    readFile = 0;
}

void PqscrsFixture::closeWriteFile()
{
    ErrMsg err;
    // A Header Array file is closed by its own routine, other forms by the sequential one. With
    // writeFile 0 neither is called.
    if (writeFile != 0 && writeKind == 'h') harray::clnwhf(args_.writeUnit, "keep", err);
    else if (writeFile != 0) services::clseq(args_.writeUnit, "keep", err);
    EXPECT_TRUE(err.blank()) << err.text() << terminalText();
    writeFile = 0;
}

}  // namespace modelaccess::testing
