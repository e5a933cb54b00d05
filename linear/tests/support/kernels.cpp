#include "linear/tests/support/kernels.hpp"

#include <algorithm>

#include "services/core/context.hpp"

namespace linear::testing {

AnalyseOptions::AnalyseOptions()
{
    cntl(1) = 0.4f;
    cntl(2) = 0.1f;
    cntl(3) = 0.0f;
    cntl(4) = 0.0f;
    icntl(4) = 3;
    icntl(5) = 32;
}

AnalyseResult analyse(const Columns& c, const AnalyseOptions& o)
{
    const std::int32_t m = c.m, n = c.n;
    const std::int32_t ne = static_cast<std::int32_t>(c.row.size());
    std::int64_t la = o.la > 0 ? o.la : 3 * std::int64_t{ne} + 10 * (std::int64_t{m} + n);
    std::vector<float> a(static_cast<std::size_t>(la), 0.0f);
    std::vector<std::int32_t> irn(static_cast<std::size_t>(la), 0), jcn(static_cast<std::size_t>(la), 0);
    std::copy(c.val.begin(), c.val.end(), a.begin());
    std::copy(c.row.begin(), c.row.end(), irn.begin());
    AnalyseResult r;
    r.iq.assign(c.start.begin(), c.start.end() - 1);
    r.ip = o.ip.empty() ? std::vector<std::int32_t>(static_cast<std::size_t>(m), 0) : o.ip;
    std::vector<std::int32_t> cfirst(m), lenr(m), rprev(m), rnext(m), rmark(m);
    std::vector<std::int32_t> ifirst = o.ifirst.empty() ? std::vector<std::int32_t>(n) : o.ifirst;
    std::vector<std::int32_t> lenc(n), cprev(n), cnext(n);
    Ma50aHold hold;
    float cpucomp = 0.0f;
    const std::int32_t* debg = services::pqdebg().debg.data();
    for (;;) {
        if (o.plain) {
            ma50a(m, n, ne, static_cast<std::int32_t>(la), a.data(), irn.data(), jcn.data(), r.iq.data(), o.cntl,
                  o.icntl, r.ip.data(), r.np, cfirst.data(), lenr.data(), rprev.data(), rnext.data(),
                  rmark.data(), ifirst.data(), lenc.data(), cprev.data(), cnext.data(), r.info, r.rinfo);
            break;
        }
        ma50ag(m, n, ne, static_cast<std::int32_t>(la), a.data(), irn.data(), jcn.data(), r.iq.data(),
               o.cntl, o.icntl, r.ip.data(), r.np, cfirst.data(), lenr.data(), rprev.data(),
               rnext.data(), rmark.data(), ifirst.data(), lenc.data(), cprev.data(), cnext.data(),
               r.info, r.rinfo, 0, debg, hold, o.compress, r.resumes == 0 ? 0 : o.compressFlag,
               cpucomp, r.err);
        if (r.err.isError() || r.info(1) != 11 || r.resumes >= o.maxResumes) break;
        ++r.resumes;
        // Enlarge keeping the contents; the arrays move, as the nonzero
        // arrays of a run do.
        const std::int64_t need = hold.holdInt(57);
        if (o.enlarge && (o.growBy >= 0 || need > la)) {
            la = o.growBy < 0 ? need : need + o.growBy;
            std::vector<float> a2(static_cast<std::size_t>(la), -9.0f);
            std::vector<std::int32_t> irn2(static_cast<std::size_t>(la), 777), jcn2(static_cast<std::size_t>(la), 777);
            std::copy(a.begin(), a.end(), a2.begin());
            std::copy(irn.begin(), irn.end(), irn2.begin());
            std::copy(jcn.begin(), jcn.end(), jcn2.begin());
            a.swap(a2);
            irn.swap(irn2);
            jcn.swap(jcn2);
        }
    }
    r.finalLa = la;
    return r;
}

}  // namespace linear::testing
