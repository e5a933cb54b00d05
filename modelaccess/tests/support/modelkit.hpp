// Test kit of the model access layer: a small model in the run tables, a
// hand-made storage on FArray behind the StorageProcedures, and the files
// the read, write and display statements work on.
//
//     class MyTest : public modelaccess::testing::ModelKitFixture {};
//     TEST_F(MyTest, Something) {
//         storage.allocateAll();                    // every array of the model
//         storage.real(kit.r3)(2, 1, 4) = 7.0f;     // values by FArray index
//         ...  // call the routine under test; it finds the arrays through ssctp
//     }
//
// The model (numbers are fields of `kit`, names as below):
//   sets       s3 "S3"  {"r1","r2","r3"}          size 3, names known
//              s2 "S2"  size 2, names unknown
//              s0 "S0"  size 0
//              a  "A"   {"t2","t3"}               A is a subset of B (subset abSubset)
//              b  "B"   {"t1","t2","t3"}          B is a subset of C (subset bcSubset)
//              c  "C"   {"t0","t1","t2","t3"}     intertemporal (STTP "i")
//   coefficients (hsinc1, all CSPOSTSIM "n" but ps)
//              scalar "SCAL"   real, no arguments
//              r3     "R3"     real over (s3, s2, c)
//              map    "MAP"    integer over (s3), values elements of s2 (CSMPDM s3, CSMPCD s2)
//              i2     "I2"     integer over (s3, s2)
//              i3     "I3"     integer over (s3, s2, b)
//              upd    "UPD"    real over (s3, s2), updated (CSIUFM "y"): has an update array
//              ps     "PS"     real over (s2), post-simulation (CSPOSTSIM "y")
//              empty  "EMPTY"  real over (s3, s0): no elements
//   variables  vc "VC" status c over (s3); vb "VB" b over (s3, s2);
//              vB "VBIG" B over (s2); vs "VS" s over (s3); vo "VO" o, no
//              arguments.  vo has no value array: ssvtp refuses it.
//   equations  e1 "EQ1" status c over (s3); e2 "EQ2" status o over (s2).
// Statement records are built with tables::testing::StatementFileBuilder
// (the one record layout of tables/statementrecords.hpp) and opened with
// openStatements(); terminal answers are typed with typeLines() of
// RunFixture, stored-input answers with useStoredInput().
// Start positions CSWKST, UCWKST and VCWKST lay the objects one after the
// other from 1 in RCMEM/ICMEM, UCMEM and SIMRES (for caller kind "hs").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modelaccess/storage.hpp"
#include "services/core/farray.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace modelaccess::testing {

using services::FArray;

struct KitModel {
    std::int32_t s3 = 0, s2 = 0, s0 = 0, a = 0, b = 0, c = 0;
    std::int32_t abSubset = 0, bcSubset = 0;
    std::int32_t scalar = 0, r3 = 0, map = 0, i2 = 0, i3 = 0, upd = 0, ps = 0, empty = 0;
    std::int32_t vc = 0, vb = 0, vB = 0, vs = 0, vo = 0;
    std::int32_t e1 = 0, e2 = 0;
};

// Builds the model above in the run tables (allocating them) and the
// stores RCMEM, ICMEM, UCMEM and SIMRES large enough for every object.
KitModel buildKitModel();

// Numbers the model's coefficients up to `last` (above the kit's own),
// without an array for each: the coefficient tables grow to `last`
// entries, keeping the kit's, and the new ones are real scalars "C<number>"
// that are not calculated (CSCALC "n"), all but `last` itself, which is
// calculated.  Returns `last`.  For tests of coefficient numbers that
// need more than four digits.
std::int32_t numberCoefficientsUpTo(std::int32_t last);

// The model's storage: one FArray per coefficient, update array and
// variable, found by the lookups it installs as the program's
// StorageProcedures for its lifetime (zveqn1: the empty one; the earlier
// procedures come back on destruction).  Lookups follow the contract in
// storage.hpp, trace names blank-padded to ten characters.
class HandStorage {
public:
    HandStorage();
    ~HandStorage();
    HandStorage(const HandStorage&) = delete;
    HandStorage& operator=(const HandStorage&) = delete;

    // Allocates the coefficient's array at the current set sizes (one
    // dimension of 1 without arguments), every element `fill`; false when
    // it is allocated already or memory is short.
    bool allocateCoefficient(std::int32_t csno, float fill = 0.0f);
    // Every coefficient that is not post-simulation, every update array and
    // every variable array, at the current set sizes.
    void allocateAll();
    void releaseCoefficient(std::int32_t csno);
    void releaseAll();

    // The arrays themselves (allocated or not).
    FArray<float>& real(std::int32_t csno) { return reals_[csno]; }
    FArray<std::int32_t>& integer(std::int32_t csno) { return ints_[csno]; }
    FArray<float>& update(std::int32_t csno) { return updates_[csno]; }
    FArray<float>& variable(std::int32_t vcno) { return variables_[vcno]; }
    // Storage-order values 1, 2, 3 ... (times `scale`) in every allocated array.
    void numberAll(float scale = 1.0f);

    // How many lookups were made, by name ("ssctp", "ssutp", "ssvtp").
    std::map<std::string, int> lookups;

private:
    std::map<std::int32_t, FArray<float>> reals_;
    std::map<std::int32_t, FArray<std::int32_t>> ints_;
    std::map<std::int32_t, FArray<float>> updates_;
    std::map<std::int32_t, FArray<float>> variables_;
    StorageProcedures saved_;
};

// Allocates `a` over the given sets at their current sizes (rank 1 of
// extent 1 for none); false when memory is short.
template <class T>
bool allocateOver(FArray<T>& a, const std::vector<std::int32_t>& sets, const T& fill = T());

// The argument sets of a coefficient or variable, from the tables.
std::vector<std::int32_t> coefficientSets(std::int32_t csno);
std::vector<std::int32_t> variableSets(std::int32_t vcno);

// A fresh run (RunFixture, in a private directory that is the current
// one), the kit's model in the tables, its storage installed, and helpers
// for the files the statements read and write.
class ModelKitFixture : public services::testing::RunFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the records to a new file in the temporary directory and opens
    // it for reading on a new unit; returns the unit.
    int openStatements(const tables::testing::StatementFileBuilder& records, const std::string& name = "model.axs");
    // A small Header Array file written with the harray/ writers: "SCAL"
    // (1 real: 2.5), "I2" (3 x 2 integers 1..6), "UPD" (3 x 2 reals 0.5,
    // 1.5 ... 5.5), "NMS3" (the names of S3).  Returns its path.
    std::string writeSmallHarFile(const std::string& name = "small.har");
    // A new Header Array file in the temporary directory, open for writing
    // on a new unit (returns the unit), and an existing one opened for
    // reading; closeFile closes a unit and releases it.
    int newHarFile(const std::string& name);
    int openHarFile(const std::string& path);
    void closeFile(int unit);
    // A text data file of the given lines (use the array-header form
    // "3 2 real row_order;" then the values); returns its path.
    std::string writeTextData(const std::string& name, const services::testing::Lines& lines);
    // A stored-input file of the given answers, made the run's stored input
    // (letter "u"); terminal answers go through typeLines() instead.
    void useStoredInput(const services::testing::Lines& answers, const std::string& name = "answers.sti");

    KitModel kit;
    HandStorage storage;
};

}  // namespace modelaccess::testing
