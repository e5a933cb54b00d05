/*
 * Checks the binary layout of the statement records and the reading of them back in order. A
 * record type lists its fields once, and encodeRecord, decodeRecord and readStatementRecord work
 * from that list, so size, order and content have to agree in both directions. On the file a
 * two-letter TypeRecord announces the data records after it. Some lengths are not stored in the
 * record they describe, so the reader sets them from an earlier record before it reads. The tests
 * build a file with StatementFileBuilder, open it and walk it in that same order.
 */
#include "tables/statementrecords.hpp"

#include <gtest/gtest.h>

#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using tables::RecordReadReport;

class StatementRecordsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // Writes the records and opens them for reading, returning the unit number, which callers
    // compare with 0. The path is the same on each call, so a test that calls this twice closes
    // the first unit before it builds the next file.
    int openRecords(const tables::testing::StatementFileBuilder& b)
    {
        const std::string path = tempPath("records.axs");
        // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot be used in a
        // function that returns int.
        EXPECT_TRUE(b.write(path));
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
    }
};

TEST_F(StatementRecordsTest, SetRecordHasItsLayoutOnTheFile)
{
    tables::SetRecord r;
    r.n1 = 7;
    r.name = services::padded("REG", 12);
    r.szub0 = 3;
    r.type = 'n';
    r.szst = 'f';
    r.elst = 'r';
    r.elfn = 2;
    r.elhd = "H1  ";
    r.istem = services::padded("t", 6);
    r.iscomp = ' ';
    r.setcnd = 1;
    r.postsim = 'n';
    const auto body = tables::encodeRecord(r);
    // 4 + 4 + 12 + 4 + 1 + 1 + 1 + 4 + 4 + 5 * 4 + 6 + 1 + 4 + 4 + 4 + 1 bytes.
    ASSERT_EQ(body.size(), 75u);
    EXPECT_EQ(services::getInt32(body, 4), 7);
    EXPECT_EQ(services::getChars(body, 8, 12), services::padded("REG", 12));
    EXPECT_EQ(services::getInt32(body, 20), 3);
    EXPECT_EQ(static_cast<char>(body[24]), 'n');
    EXPECT_EQ(static_cast<char>(body[26]), 'r');
    // elfn takes bytes 27 to 30, so elhd starts at the odd offset 31; nothing is aligned or padded
    // between fields.
    EXPECT_EQ(services::getChars(body, 31, 4), "H1  ");
    // The last of the three integers that follow iscomp: 4 + 4 + 12 + 4 + 3 + 4 + 4 + 20 + 6 + 1 =
    // 62, plus two integers is 70.
    EXPECT_EQ(services::getInt32(body, 70), 1);
    EXPECT_EQ(static_cast<char>(body[74]), 'n');
}

TEST_F(StatementRecordsTest, RecordsReadBackFromTheirFieldLists)
{
    tables::SetRecord set;
    set.n1 = 4;
    set.name = services::padded("COM", 12);
    set.iscomp = 'p';
    set.opset1 = 1;
    set.opset2 = 2;
    tables::ComplementRecord comp;
    comp.bigSet = 5;
    comp.outSet = 3;
    // The count is stored apart from the list and tells the reader how many entries to take, so
    // the two have to be set together.
    comp.nchain = 2;
    comp.chain = {4, 9};
    comp.smallName = services::padded("REST", 12);
    comp.bigName = services::padded("ALL", 12);
    tables::SubsetHeaderRecord head;
    head.ssno = 6;
    head.settp = 'n';
    head.smallSet = 8;
    head.kind = 'C';

    tables::testing::StatementFileBuilder b;
    // The "ss" type is followed by two records, the header and then the complement. The reads
    // below have to keep this order, as data records carry no type of their own.
    b.type("st").add(set).type("ss").add(head).add(comp).type("dn");
    const int unit = openRecords(b);
    ASSERT_NE(unit, 0);

    ErrMsg err;
    tables::TypeRecord t;
    tables::SetRecord setIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
    EXPECT_EQ(t.type, "st");
    ASSERT_TRUE(tables::readStatementRecord(unit, setIn, RecordReadReport::Plain, err));
    EXPECT_EQ(setIn.n1, 4);
    EXPECT_EQ(setIn.iscomp, 'p');
    EXPECT_EQ(setIn.opset2, 2);
    ASSERT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
    EXPECT_EQ(t.type, "ss");
    tables::SubsetHeaderRecord headIn;
    // The report mode changes how a failed read is reported; a good record reads the same way in
    // either.
    ASSERT_TRUE(tables::readStatementRecord(unit, headIn, RecordReadReport::Stop, err));
    EXPECT_EQ(headIn.ssno, 6);
    EXPECT_EQ(headIn.kind, 'C');
    tables::ComplementRecord compIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, compIn, RecordReadReport::Stop, err));
    EXPECT_EQ(compIn.chain, (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(compIn.bigName, services::padded("ALL", 12));
    ASSERT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
    EXPECT_EQ(t.type, "dn");
    EXPECT_TRUE(err.blank());
}

TEST_F(StatementRecordsTest, ShortRecordAndEndOfFileAreReadErrors)
{
    struct Case {
        RecordReadReport report;
        const char* shortMessage;
    };
    for (const Case& c : {Case{RecordReadReport::Plain, "E-Read error"}, Case{RecordReadReport::Stop, "E--READ ERROR"}}) {
        tables::testing::StatementFileBuilder b;
        // Two bytes are fewer than the four lead bytes, so the record ends inside its first field.
        b.raw({std::byte{' '}, std::byte{' '}});
        const int unit = openRecords(b);
        ASSERT_NE(unit, 0);
        ErrMsg err;
        tables::SetRecord r;
        EXPECT_FALSE(tables::readStatementRecord(unit, r, c.report, err));
        EXPECT_EQ(err.trimmed(), c.shortMessage);
        EXPECT_TRUE(terminalHas("**STOP since error during read from unit number"));
        // Cleared so that the next message is known to come from the second read.
        err.clear();
        // The failed read has still used up the one record, so this read meets the end of the
        // file. That message is the same in both report modes.
        EXPECT_FALSE(tables::readStatementRecord(unit, r, c.report, err));
        EXPECT_EQ(err.trimmed(), "E--END OF FILE DURING READ");
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
    }
}

// Guards the order of work in the decoder. The count says 2000000000 entries, which would take 8
// GB, while no bytes are left after it. The count has to be compared with the remaining bytes
// before the list is resized.
TEST_F(StatementRecordsTest, ChainLongerThanTheRecordIsShortNotAHugeAllocation)
{
    tables::ComplementRecord in;
    std::vector<std::byte> bytes;
    services::putChars(bytes, "    ");
    services::putInt32(bytes, 1);
    services::putInt32(bytes, 2);
    services::putInt32(bytes, 2000000000);
    EXPECT_FALSE(tables::decodeRecord(bytes, in));
    EXPECT_TRUE(in.chain.empty());
}

// A reader that takes only the first fields of a mapping record.
struct MappingPrefix {
    std::string lead = "    ";
    char form = ' ';
    std::int32_t coefficient = 0;
    // The same kind of field list that the real records have. The order has to match
    // WriteMappingRecord, because the position of a field on the file follows from the fields
    // before it. These three take the first 4 + 1 + 4 = 9 bytes of 33.
    template <class V> void fields(V& v)
    {
        v.text(lead, 4);
        v.ch(form);
        v.i32(coefficient);
    }
};

// Every record of the extra-statement file: its size on the file, read back
// field for field, a reader that reads only a prefix of a longer record,
// and a set record read twice (a check that steps back, then the set
// routine).
TEST_F(StatementRecordsTest, ExtraStatementRecordsRoundTrip)
{
    tables::TransferRecord tr;
    tr.header = " % r";
    tr.fromFile = 3;
    tr.toFile = -3;
    tr.ifHeaderExists = 'n';
    // Four lead bytes, the 4-character header, two integers and one letter.
    EXPECT_EQ(tables::encodeRecord(tr).size(), 17u);

    tables::WriteKindRecord kind;
    kind.kind = "wm";
    kind.statement = 9;
    // 4 + 2 + 4: the lead, the two-letter kind and the statement number.
    EXPECT_EQ(tables::encodeRecord(kind).size(), 10u);
    tables::WriteMappingRecord map;
    map.form = 'c';
    map.coefficient = 4;
    map.name = services::padded("MAP", 12);
    map.domain = 2;
    map.codomain = 5;
    map.longNameLength = 7;
    // 4 + 1 + 4 + 12 and three more integers.
    EXPECT_EQ(tables::encodeRecord(map).size(), 33u);
    tables::WriteObjectRecord obj;
    obj.objectKind = 'S';
    obj.object = 4;
    obj.nargs = 2;
    // As many entries as nargs says. Each set adds 4 bytes, so the 162 below holds for two sets.
    obj.sets = {2, 3};
    obj.file = 1;
    obj.file2 = 1;
    obj.fileForm = 'h';
    obj.header = obj.header2 = "ABCD";
    obj.longNameLength = 7;
    obj.name = services::padded("MAP", 15);
    obj.label = services::padded("labelled", 80);
    obj.postsim = 'y';
    // 4 + 1 + 4 + 4 + 8 + 4 + 4 + 1 + 4 + 4 + 4 + 1 + 4 + 15 + 4 + 1 + 3 + 1 + 4 + 1 + 80 + 1 + 4 + 1.
    EXPECT_EQ(tables::encodeRecord(obj).size(), 162u);
    tables::LongNameRecord name;
    name.length = 7;
    name.text = "my name";
    // The lead and the seven characters, 4 + 7. The length itself is not on the file.
    EXPECT_EQ(tables::encodeRecord(name).size(), 11u);
    tables::WriteIndexRecord idx;
    idx.maps = true;
    idx.nargs = 2;
    idx.elements = {0, 3};
    idx.smallSets = {6, 3};
    idx.mapCounts = {2, 0};
    // The sum of mapCounts, 2 + 0, and also the number of entries in chains.
    idx.totalMaps = 2;
    idx.chains = {7, 8};
    // 44 bytes in all. maps and nargs are not among them, so a reader has to know both beforehand.
    EXPECT_EQ(tables::encodeRecord(idx).size(), 4u + 8 + 8 + 8 + 4 + 8 + 4);

    tables::SetRecord set;
    set.n1 = 4;
    set.postsim = 'y';
    tables::ComplementRecord comp;
    comp.nchain = 2;
    comp.chain = {4, 9};
    comp.postsim = 'n';
    // 41 bytes are fixed: the lead, three integers, two 12-character names and the closing letter.
    // The two chain entries add 8.
    EXPECT_EQ(tables::encodeRecord(comp).size(), 41u + 8);

    tables::testing::StatementFileBuilder b;
    b.type("tr").add(tr).type("3t").add(kind).add(map).add(obj).add(name).add(idx);
    b.type("st").add(set).type("ss").add(comp).type("dn");
    const int unit = openRecords(b);
    ASSERT_NE(unit, 0);
    ErrMsg err;
    tables::TypeRecord t;
    // Reads the next type record and returns its two letters. It uses EXPECT because the lambda
    // returns a value. After a failed read t may still hold the type read before.
    auto type = [&] {
        EXPECT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
        return t.type;
    };
    EXPECT_EQ(type(), "tr");
    tables::TransferRecord trIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, trIn, RecordReadReport::Plain, err));
    EXPECT_EQ(trIn.header, " % r");
    EXPECT_EQ(trIn.toFile, -3);
    EXPECT_EQ(trIn.ifHeaderExists, 'n');
    EXPECT_EQ(type(), "3t");
    tables::WriteKindRecord kindIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, kindIn, RecordReadReport::Plain, err));
    EXPECT_EQ(kindIn.kind, "wm");
    EXPECT_EQ(kindIn.statement, 9);
    // The reader of the mapping record does not read the long-name length.
    MappingPrefix prefix;
    // Leaves 24 bytes of the record unread. The next read still starts at the next record, not at
    // the rest of this one.
    ASSERT_TRUE(tables::readStatementRecord(unit, prefix, RecordReadReport::Plain, err));
    EXPECT_EQ(prefix.form, 'c');
    EXPECT_EQ(prefix.coefficient, 4);
    tables::WriteObjectRecord objIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, objIn, RecordReadReport::Plain, err));
    EXPECT_EQ(objIn.sets, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(objIn.label, obj.label);
    EXPECT_EQ(objIn.postsim, 'y');
    tables::LongNameRecord nameIn;
    // Taken from the object record just read, as the long-name record does not hold its own
    // length.
    nameIn.length = objIn.longNameLength;
    ASSERT_TRUE(tables::readStatementRecord(unit, nameIn, RecordReadReport::Plain, err));
    EXPECT_EQ(nameIn.text, "my name");
    tables::WriteIndexRecord idxIn;
    // Set by hand before the read: together they decide which lists the record has and how long
    // these are.
    idxIn.maps = true;
    idxIn.nargs = 2;
    ASSERT_TRUE(tables::readStatementRecord(unit, idxIn, RecordReadReport::Plain, err));
    EXPECT_EQ(idxIn.mapCounts, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(idxIn.chains, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(type(), "st");
    for (int twice = 0; twice < 2; ++twice) {
        // A new record on each pass, so the second read cannot pass on values left by the first.
        tables::SetRecord setIn;
        ASSERT_TRUE(tables::readStatementRecord(unit, setIn, RecordReadReport::Plain, err));
        EXPECT_EQ(setIn.n1, 4);
        EXPECT_EQ(setIn.postsim, 'y');
        services::IoStatus st;
        if (twice == 0) {
            // Steps back one record, so the second pass reads the same set record again. After
            // that pass the file is left in place for the "ss" type.
            ASSERT_TRUE(services::unitFile(unit)->backspace(st));
        }
    }
    EXPECT_EQ(type(), "ss");
    tables::ComplementRecord compIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, compIn, RecordReadReport::Plain, err));
    EXPECT_EQ(compIn.postsim, 'n');
    EXPECT_EQ(type(), "dn");
    EXPECT_TRUE(err.blank());
}

// The description of a simple submatrix, byte for byte and field by field,
// for every row and inner index count the loop nest allows, with seven
// variable arguments and a constant entry (no coefficient arguments).
TEST_F(StatementRecordsTest, SimpleSubmatrixRecordLayoutForEveryIndexCount)
{
    for (std::int32_t nrow = 0; nrow <= 4; ++nrow) {
        for (std::int32_t ninner = 0; ninner <= 4; ++ninner) {
            tables::SimpleSubmatrixRecord r;
            r.sign = '-';
            r.kind = "ct";
            r.constant = services::padded("1.0", 20);
            r.constantLength = 3;
            r.nrow = nrow;
            r.ninner = ninner;
            r.nindex = nrow + ninner;
            // Gives 11 up to 18 at most, which stays apart from the variable sets 21 to 27, so
            // entries read from the wrong list are noticed. The list length has to equal nindex.
            for (std::int32_t k = 1; k <= r.nindex; ++k) r.indexSets.push_back(10 + k);
            r.variable = 9;
            r.variableName = services::padded("p_x", 15);
            r.nv = 7;
            // Negative positions are included so that the sign has to survive the trip through
            // four bytes.
            r.variablePositions = {1, -2, 3, 4, -1, 2, 1};
            r.variableSets = {21, 22, 23, 24, 25, 26, 27};
            r.nc = 0;
            const auto body = tables::encodeRecord(r);
            const std::size_t n = static_cast<std::size_t>(r.nindex);

            // The whole record, byte for byte, written out by hand: blank
            // lead, sign, kind, constant length and text, the unused text,
            // the three counts, the index sets, the variable, its name, nv,
            // positions, sets and nc; integers four bytes, little-endian.
            std::vector<std::byte> expected;
            const auto text = [&](std::string_view t) {
                for (const char c : t) expected.push_back(static_cast<std::byte>(c));
            };
            const auto int32 = [&](std::int32_t value) {
                // Converted to unsigned first, so the shifts work on plain bits whatever the sign:
                // -2 gives the bytes FE FF FF FF.
                const auto u = static_cast<std::uint32_t>(value);
                for (int shift = 0; shift < 32; shift += 8)
                    expected.push_back(static_cast<std::byte>((u >> shift) & 0xFFu));
            };
            text("    -ct");
            int32(3);
            text("1.0                 ");
            // The unused second text still takes its 20 bytes, filled with blanks.
            text(std::string(20, ' '));
            int32(nrow);
            int32(ninner);
            int32(nrow + ninner);
            for (std::int32_t k = 1; k <= nrow + ninner; ++k) int32(10 + k);
            int32(9);
            text("p_x            ");
            int32(7);
            for (const std::int32_t p : {1, -2, 3, 4, -1, 2, 1}) int32(p);
            for (std::int32_t set = 21; set <= 27; ++set) int32(set);
            int32(0);
            // Compares the full contents; the single offsets after it help to find the field that
            // moved when this fails.
            EXPECT_EQ(body, expected) << "nrow " << nrow << ", ninner " << ninner;

            // 4 + 1 + 2 + 4 + 20 + 20 + 3 * 4 + 4n + 4 + 15 + 4 + 2 * 7 * 4 + 4 bytes.
            ASSERT_EQ(body.size(), 63u + 4u * n + 23u + 56u + 4u) << nrow << " " << ninner;
            EXPECT_EQ(static_cast<char>(body[4]), '-');
            EXPECT_EQ(services::getChars(body, 5, 2), "ct");
            EXPECT_EQ(services::getInt32(body, 7), 3);
            EXPECT_EQ(services::getChars(body, 11, 3), "1.0");
            EXPECT_EQ(services::getInt32(body, 51), nrow);
            EXPECT_EQ(services::getInt32(body, 55), ninner);
            EXPECT_EQ(services::getInt32(body, 59), nrow + ninner);
            // Without this test n - 1 would wrap round, because n is unsigned. With n = 3 the last
            // entry is at 63 + 8 = 71 and holds 13.
            if (n > 0) {
                EXPECT_EQ(services::getInt32(body, 63 + 4 * (n - 1)), 10 + r.nindex);
            }
            // Start of the part behind the index list, 63 with no index and 95 with eight. Later
            // offsets are counted from here.
            const std::size_t v = 63 + 4 * n;
            EXPECT_EQ(services::getInt32(body, v), 9);
            EXPECT_EQ(services::getChars(body, v + 4, 15), services::padded("p_x", 15));
            EXPECT_EQ(services::getInt32(body, v + 19), 7);
            // The second position: the list starts at v + 23, and one entry further on is the -2.
            EXPECT_EQ(services::getInt32(body, v + 23 + 4), -2);
            // Seven positions take 28 bytes, so the first variable set comes here, and nc follows
            // after another 28.
            EXPECT_EQ(services::getInt32(body, v + 23 + 28), 21);
            EXPECT_EQ(services::getInt32(body, v + 23 + 56), 0);

            tables::SimpleSubmatrixRecord back;
            ASSERT_TRUE(tables::decodeRecord(body, back));
            EXPECT_EQ(back.indexSets, r.indexSets);
            EXPECT_EQ(back.variablePositions, r.variablePositions);
            EXPECT_EQ(back.variableSets, r.variableSets);
            // nc is 0, so no coefficient lists follow and the reader must leave them empty.
            EXPECT_TRUE(back.coefficientPositions.empty());

            // One byte short is a short record, never a partial read taken as whole.
            const std::vector<std::byte> cut(body.begin(), body.end() - 1);
            tables::SimpleSubmatrixRecord shortRead;
            EXPECT_FALSE(tables::decodeRecord(cut, shortRead));
        }
    }
}

// A "BUDX" group as the extrapolation walks it: start, one file with a
// range-checked array (the test directly before its write), the file's
// end and the group's end, each data record read back through its layout.
TEST_F(StatementRecordsTest, UpdateGroupRecordsReadBackInOrder)
{
    tables::UpdateFileRecord file;
    file.readFile = 2;
    file.writeFile = 2;
    file.form = 'h';
    tables::UpdateRangeRecord range;
    range.relation = "GE";
    range.bound = services::padded("0.0", 20);
    tables::WriteObjectRecord wr;
    wr.objectKind = 'S';
    wr.nargs = 2;
    wr.sets = {3, 4};
    wr.file = 2;
    wr.header = "VOM ";
    // Shorter than the 70 characters of the long-name record written below; the reader goes by
    // this 10.
    wr.longNameLength = 10;
    wr.name = services::padded("VOM", 15);
    wr.readFlag = 'y';
    wr.readNumber = 5;
    wr.csiufm = 'y';
    tables::LongNameRecord longName;
    longName.length = 70;
    longName.text = services::padded("Output value", 70);
    tables::UpdateIndexRecord index;
    index.maps = true;
    index.nind = 2;
    index.ieint = {0, 1};
    index.subsets = {5, 0};
    index.nssmap = {61, 0};
    // The sum of nssmap, 61 + 0, chosen to be one more than the record can hold.
    index.totalMaps = 61;
    for (std::int32_t k = 1; k <= 61; ++k) index.mapList.push_back(k);
    tables::UpdateFileEndRecord end;
    end.action = 'k';

    // At most 60 map entries are on the file, whatever the total.
    EXPECT_EQ(tables::encodeRecord(index).size(), 4u + 6u * 4u + 4u + 60u * 4u);

    // "st" and "dn" enclose the group, "sf" and "ef" enclose the file, and the "cv" test stands
    // directly before the "wr" it belongs to. "wr" is followed by three data records, which have
    // to be read in this order.
    tables::testing::StatementFileBuilder b;
    b.type("st").type("sf").add(file).type("cv").add(range).type("wr").add(wr).add(longName).add(index);
    b.type("ef").add(end).type("dn");
    const int unit = openRecords(b);
    ASSERT_NE(unit, 0);

    ErrMsg err;
    tables::TypeRecord t;
    // Reads the next type record; the letters tell which data record, if any, comes next.
    auto action = [&] {
        EXPECT_TRUE(tables::readStatementRecord(unit, t, RecordReadReport::Plain, err));
        return t.type;
    };
    EXPECT_EQ(action(), "st");
    EXPECT_EQ(action(), "sf");
    tables::UpdateFileRecord fileIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, fileIn, RecordReadReport::Plain, err));
    EXPECT_EQ(fileIn.readFile, 2);
    EXPECT_EQ(fileIn.form, 'h');
    EXPECT_EQ(action(), "cv");
    tables::UpdateRangeRecord rangeIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, rangeIn, RecordReadReport::Plain, err));
    EXPECT_EQ(rangeIn.relation, "GE");
    EXPECT_EQ(rangeIn.bound, services::padded("0.0", 20));
    EXPECT_EQ(action(), "wr");
    tables::WriteObjectRecord wrIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, wrIn, RecordReadReport::Plain, err));
    EXPECT_EQ(wrIn.sets, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(wrIn.readNumber, 5);
    EXPECT_EQ(wrIn.csiufm, 'y');
    // The long name is read by its length from the write record.
    tables::LongNameRecord longIn;
    longIn.length = wrIn.longNameLength;
    ASSERT_TRUE(tables::readStatementRecord(unit, longIn, RecordReadReport::Plain, err));
    // The first ten characters of "Output value". The other 60 on the file are skipped.
    EXPECT_EQ(longIn.text, "Output val");
    tables::UpdateIndexRecord indexIn;
    indexIn.maps = true;
    // The number of indices is not in the index record and comes from nargs of the write record.
    indexIn.nind = wrIn.nargs;
    ASSERT_TRUE(tables::readStatementRecord(unit, indexIn, RecordReadReport::Plain, err));
    EXPECT_EQ(indexIn.nssmap, (std::vector<std::int32_t>{61, 0}));
    // The total read back is 61, but the reader has to apply the same limit of 60 as the writer.
    // Expecting 61 entries would make this a short record.
    EXPECT_EQ(indexIn.mapList.size(), 60u);
    EXPECT_EQ(indexIn.mapList.back(), 60);
    EXPECT_EQ(action(), "ef");
    tables::UpdateFileEndRecord endIn;
    ASSERT_TRUE(tables::readStatementRecord(unit, endIn, RecordReadReport::Plain, err));
    EXPECT_EQ(endIn.action, 'k');
    EXPECT_EQ(action(), "dn");
    EXPECT_TRUE(err.blank());
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
}

}  // namespace
