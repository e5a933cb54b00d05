/*
 * Copies what a run left in the shared pqmnz arrays and compares two such copies. KEEP steers the
 * walk: its layout gives the length of the permuted matrix, then the start, size and factor length
 * of each block. Take the image before another run writes to the arrays.
 */
#include "linear/tests/support/factor_image.hpp"

#include <cstring>

#include "linear/controls.hpp"
#include "linear/pqmnz.hpp"

namespace linear::testing {

FactorImage factorImage(std::int32_t n, std::int32_t ne, const std::vector<std::int32_t>& keep)
{
    const Pqmnz& z = pqmnz();
    FactorImage f;
    f.keep = keep;
    f.map.assign(z.eqcol.data(), z.eqcol.data() + ne);
    KeepLayout L;
    (void)KeepLayout::make(n, n, 0, L);
    const std::int32_t nb = keep[static_cast<std::size_t>(L.kblock + 3 - 1)];
    if (nb < 1 || !KeepLayout::make(n, n, nb, L)) return f;
    auto K = [&](std::int64_t i) { return keep[static_cast<std::size_t>(i - 1)]; };
    const std::int64_t stored = K(L.kblock) - 1;
    f.irn.assign(z.eqrow.data(), z.eqrow.data() + stored);
    f.values.assign(z.eqcoef.data(), z.eqcoef.data() + stored);
    std::int32_t j1 = 1;
    for (std::int32_t jb = 1; jb <= nb; ++jb) {
        const std::int32_t nc = K(L.nblock + 3 * jb), np = K(L.mblock + 3 * jb), j2 = j1 + nc - 1;
        if (np >= 0) {
            // For block 1 the KBLOCK slot holds the number of blocks, as read into nb above, so
            // its factors start at 1.
            const std::int64_t at = stored + (jb == 1 ? 1 : K(L.kblock + 3 * jb));
            const std::int64_t lu = K(L.iptrl + j2), mf = z.eqrow(at + 1), nf = nc - np;
            // With lu = 10, mf = 3 and nf = 2, 10 rows are taken and 8 + 6 = 14 values.
            f.irn.insert(f.irn.end(), z.eqrow.data() + at - 1, z.eqrow.data() + at - 1 + lu);
            // FACT(1..2) hold the tolerances of the factorisation.
            f.values.insert(f.values.end(), z.eqcoef.data() + at + 1, z.eqcoef.data() + at - 1 + lu + mf * nf);
        }
        j1 += nc;
    }
    return f;
}

bool sameBytes(const FactorImage& a, const FactorImage& b)
{
    return a.keep == b.keep && a.map == b.map && a.irn == b.irn && a.values.size() == b.values.size() &&
           (a.values.empty() || std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0);
}

}  // namespace linear::testing
