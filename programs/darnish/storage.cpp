#include "programs/darnish/storage.hpp"


namespace darnish {

namespace {

using driver::CoefficientShape;
using driver::Extent;

constexpr Extent S(std::int32_t set) { return driver::overSet(set); }

CoefficientShape shape(std::int32_t csno, driver::ElementType type, std::initializer_list<Extent> sets)
{
    CoefficientShape s{csno, type, static_cast<int>(sets.size()), {}};
    std::size_t d = 0;
    for (const Extent& e : sets) s.extents[d++] = e;
    return s;
}
CoefficientShape R(std::int32_t csno, std::initializer_list<Extent> sets)
{
    return shape(csno, driver::ElementType::real, sets);
}
// c00001, the flag over set 6 that decides ENDWS_COMM, is the one integer.
CoefficientShape I(std::int32_t csno, std::initializer_list<Extent> sets)
{
    return shape(csno, driver::ElementType::integer, sets);
}

}  // namespace

// One row per coefficient: its number, its argument sets first index
// first, and the model's name where a formula computes it.
const std::vector<CoefficientShape>& shapeTable()
{
    static const std::vector<CoefficientShape> table = {
        I(1, {S(6)}),
        R(2, {S(7), S(1), S(38)}),
        R(3, {S(7), S(1), S(38)}),
        R(4, {S(6), S(1)}),
        R(5, {S(6), S(7), S(1)}),
        R(6, {S(2), S(7), S(1)}),
        R(7, {S(2), S(7), S(1)}),
        R(8, {S(2), S(1), S(1)}),
        R(9, {S(6), S(7), S(1)}),
        R(10, {S(2), S(7), S(1)}),
        R(11, {S(2), S(7), S(1)}),
        R(12, {S(2), S(1)}),
        R(13, {S(2), S(1)}),
        R(14, {S(3), S(1)}),
        R(15, {S(8), S(7), S(1)}),              // VFA
        R(16, {S(9), S(1)}),                    // VOA
        R(17, {S(2), S(1)}),                    // VDM
        R(18, {S(9), S(1)}),                    // VOM
        R(19, {S(6), S(7), S(1)}),
        R(20, {S(6), S(7), S(1)}),
        R(21, {S(6), S(7), S(1), S(39)}),
        R(22, {S(2), S(7), S(1), S(38)}),
        R(23, {S(2), S(7), S(1), S(38)}),
        R(24, {S(13)}),                         // OTP_SHR
        R(25, {S(29), S(13)}),
        R(26, {S(13)}),                         // SHOTP
        R(27, {S(34), S(13), S(38)}),
        R(28, {S(29), S(13), S(38)}),           // SHR_ENDW
        R(29, {S(29), S(13), S(38)}),           // SHK_ENDW
        R(30, {S(13), S(38)}),                  // SHR_INT
        R(31, {S(13), S(38)}),                  // SHK_INT
        R(32, {S(2), S(1)}),                    // PO_TAX
        R(33, {S(2), S(1)}),                    // SHR_OUT
        R(34, {S(2), S(1)}),                    // SHR_LAND
        R(35, {S(2), S(1)}),                    // SHR_CAP
        R(36, {S(2), S(1)}),                    // SHR_UNSKILD
        R(37, {S(2), S(1)}),                    // SHR_SKILD
        R(38, {S(2), S(1)}),                    // SHR_INTER
        R(39, {S(16), S(13), S(30)}),
        R(40, {S(2), S(13)}),                   // POSCT
        R(41, {S(16), S(13)}),                  // SHK_OUT
        R(42, {S(16), S(13)}),                  // SHK_INTER
        R(43, {S(16), S(13)}),                  // SHK_LAND
        R(44, {S(16), S(13)}),                  // SHK_UNSK
        R(45, {S(16), S(13)}),                  // SHK_SKILD
        R(46, {S(16), S(13)}),                  // SHK_CAP
        R(47, {S(1)}),                          // TFSFP_L
        R(48, {S(1)}),                          // TFSFP
        R(49, {S(6), S(1)}),                    // TFSFP2_L
        R(50, {S(6), S(1)}),                    // TFSFP2
    };
    return table;
}

driver::CoefficientStorage& storage()
{
    static driver::CoefficientStorage s(shapeTable(), driver::darnishProfile());
    static const bool released = driver::releaseAtEachRun(s);
    (void)released;
    return s;
}

void installStorage() { modelaccess::setStorageProcedures(storage().procedures()); }

}  // namespace darnish
