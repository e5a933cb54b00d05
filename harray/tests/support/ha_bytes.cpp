/*
 * Builds the bytes of Header Array files field by field and connects files on disk to units of the
 * unit table. A Body collects the fields of one record and FileBytes::add copies it in with its
 * framing, so a record has to be complete before it is added. The free add functions append whole
 * records in the order they are called, which puts a header call ahead of the call for its data.
 * writeFile stores the result, and openUnit and closeUnit bracket its use through a unit.
 */
#include "harray/tests/support/ha_bytes.hpp"

#include <cstring>
#include <fstream>
#include <iterator>

#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"
#include "services/units.hpp"

namespace harray::testing {

Body& Body::i32(std::int32_t v)
{
    // The shifts work on the unsigned form, lowest byte first, so the result does not depend on
    // the byte order of the machine: 258 gives 02 01 00 00 and -2 gives FE FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) b_.push_back(static_cast<unsigned char>((u >> (8 * k)) & 0xFF));
    return *this;
}

Body& Body::f32(float v)
{
    std::int32_t i;
    // Copies the bit pattern rather than converting the value: 1.0f is written as 00 00 80 3F.
    std::memcpy(&i, &v, 4);
    return i32(i);
}

Body& Body::text(std::string_view s, std::size_t width)
{
    // Cuts a longer string at width and pads a shorter one with blanks, so that the fields after
    // it keep their offsets.
    for (std::size_t k = 0; k < width; ++k) b_.push_back(static_cast<unsigned char>(k < s.size() ? s[k] : ' '));
    return *this;
}

FileBytes& FileBytes::add(const Body& body)
{
    Body len;
    len.i32(static_cast<std::int32_t>(body.bytes().size()));
    // The length counts the body alone and is repeated behind it: a body of 8 bytes takes 16 in
    // the file.
    b_.insert(b_.end(), len.bytes().begin(), len.bytes().end());
    b_.insert(b_.end(), body.bytes().begin(), body.bytes().end());
    b_.insert(b_.end(), len.bytes().begin(), len.bytes().end());
    return *this;
}

void addV1Header(FileBytes& f, std::string_view header, std::string_view type, std::string_view storage,
                 std::string_view longName, std::initializer_list<std::int32_t> sizes)
{
    f.add(Body().text(header, 4));
    Body t;
    t.blanks4().text(type, 2).text(storage, 4).text(longName, 70).i32(static_cast<std::int32_t>(sizes.size()));
    for (std::int32_t s : sizes) t.i32(s);
    f.add(t);
}

static std::size_t significant(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    // A wholly blank text still counts as one character, so the records sized by this are not left
    // without text.
    return n == 0 ? 1 : n;
}

void addV2Header(FileBytes& f, std::string_view header, std::string_view type, std::string_view storage,
                 std::string_view longName, std::initializer_list<std::int32_t> sizes, V2Lengths lengths)
{
    const std::size_t lh = significant(header);
    const std::size_t ll = significant(longName);
    f.add(Body().text(header, 4));
    f.add(Body().blanks4().text("02").text(storage, 4).text(longName, 70).i32(1).i32(2));
    // lh and ll announce the widths of the two text records added further down; both places must
    // use the same values.
    f.add(Body().blanks4().i32(5).i32(static_cast<std::int32_t>(lh)).i32(static_cast<std::int32_t>(ll))
              .i32(lengths.setName).i32(lengths.eltName).i32(lengths.coefName));
    f.add(Body().blanks4().i32(1).i32(2).i32(lengths.lists).i32(lengths.names));
    f.add(Body().blanks4().i32(0).i32(1));
    f.add(Body().blanks4().text(header, lh));
    Body t;
    t.blanks4().text(type, 2).text(storage, 4).i32(static_cast<std::int32_t>(sizes.size()));
    for (std::int32_t s : sizes) t.i32(s);
    f.add(t);
    f.add(Body().blanks4().text(longName, ll));
    f.add(Body().blanks4().i32(type == "1C" ? 1 : 4));
}

void addFullOneChunk(FileBytes& f, const std::vector<std::int32_t>& n, const std::vector<float>& values)
{
    Body d;
    // The leading numbers of the three records run 3, 2, 1: the records still to come, the current
    // one included. The 7 is written whatever the length of n, so n has to hold seven sizes to
    // agree with it.
    d.blanks4().i32(3).i32(7);
    for (std::int32_t s : n) d.i32(s);
    f.add(d);
    Body idx;
    idx.blanks4().i32(2);
    for (std::int32_t s : n) idx.i32(1).i32(s);
    f.add(idx);
    Body v;
    v.blanks4().i32(1);
    for (float x : values) v.f32(x);
    f.add(v);
}

void addSparse(FileBytes& f, const std::vector<std::int32_t>& positions, const std::vector<float>& values)
{
    const auto nnz = static_cast<std::int32_t>(positions.size());
    f.add(Body().blanks4().i32(nnz).i32(4).i32(4).text("", 80));
    const std::int32_t per = 3996;
    // Rounds up without a remainder test: 4000 pairs give 3999 / 3996 + 1 = 2 records, of 3996 and
    // 4 pairs. It then counts down to 1 in the last record.
    std::int32_t left = nnz == 0 ? 1 : (nnz - 1) / per + 1;
    std::int32_t at = 0;
    // The body runs once even for no pairs, which leaves one record with a count of 0 after the
    // count record.
    do {
        const std::int32_t m = std::min(per, nnz - at);
        Body p;
        p.blanks4().i32(left).i32(nnz).i32(m);
        for (std::int32_t k = 0; k < m; ++k) p.i32(positions[static_cast<std::size_t>(at + k)]);
        for (std::int32_t k = 0; k < m; ++k) p.f32(values[static_cast<std::size_t>(at + k)]);
        f.add(p);
        at += m;
        --left;
    } while (at < nnz);
}

void addStrings(FileBytes& f, const std::vector<std::string>& strings, std::size_t w, std::size_t perRecord)
{
    const std::size_t n = strings.size();
    // Seven strings at three a record give 6 / 3 + 1 = 3 records, holding 3, 3 and 1. perRecord
    // must be at least 1.
    std::size_t left = n == 0 ? 1 : (n - 1) / perRecord + 1;
    std::size_t at = 0;
    do {
        const std::size_t m = std::min(perRecord, n - at);
        Body b;
        b.blanks4().i32(static_cast<std::int32_t>(left)).i32(static_cast<std::int32_t>(n)).i32(static_cast<std::int32_t>(m));
        for (std::size_t k = 0; k < m; ++k) b.text(strings[at + k], w);
        f.add(b);
        at += m;
        --left;
    } while (at < n);
}

void addMatrixOneRecord(FileBytes& f, std::int32_t m, std::int32_t k, const std::vector<float>* reals,
                        const std::vector<std::int32_t>* ints)
{
    Body b;
    // The ranges 1 to m and 1 to k say that the one record covers the whole matrix. The number of
    // values is not checked against m * k.
    b.blanks4().i32(1).i32(m).i32(k).i32(1).i32(m).i32(1).i32(k);
    if (reals != nullptr)
        for (float x : *reals) b.f32(x);
    if (ints != nullptr)
        for (std::int32_t x : *ints) b.i32(x);
    f.add(b);
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes; a file that does not open gives an empty
    // result.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int openUnit(const std::string& path, bool create, bool ha)
{
    services::ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    if (err.isError()) return 0;
    services::OpenRequest request;
    request.path = path;
    request.status = create ? services::FileStatus::Replace : services::FileStatus::Old;
    services::IoStatus st;
    auto file = services::RecordFile::open(request, st);
    if (!file) return 0;
    // The table is indexed from kFirstUnit, and its entry takes over ownership of the file until
    // closeUnit resets it.
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file = std::move(file);
    services::setzvishafile(unit, ha ? 1 : 0, err);
    return err.isError() ? 0 : unit;
}

void closeUnit(int unit)
{
    // The unit must be one that openUnit returned, not its failure value 0. The file is closed and
    // dropped before the unit number is given back.
    auto& entry = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    if (entry.file) {
        services::IoStatus st;
        (void)entry.file->close(true, st);
        entry.file.reset();
    }
    services::ErrMsg err;
    services::zvunit("end", unit, err);
}

Labelling labelled(std::string_view coefName, std::span<const std::string> sets,
                   std::span<const std::string> status, std::span<const std::int32_t> numbers,
                   std::span<const std::int32_t> elad, std::span<const std::string> stel)
{
    Labelling l;
    l.labelling = true;
    l.argCountIsDims = true;
    l.acdim = static_cast<std::int32_t>(sets.size());
    l.coefName = coefName;
    l.setInfo = true;
    l.stname = sets;
    l.stelst = status;
    l.eltNumbers = numbers;
    l.elad = elad;
    l.mmel = static_cast<std::int32_t>(stel.size());
    l.stel = stel;
    return l;
}

}  // namespace harray::testing
