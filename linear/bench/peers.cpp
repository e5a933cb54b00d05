/*
 * Runs KLU and UMFPACK on one matrix through similar steps, and counts blocks with BTF alone. Each
 * wrapper keeps a reference to the caller's matrix, which must outlive it, so values changed in
 * place are picked up by the next factorisation. analyseFactor must succeed before refactor or
 * solve, because both use the handles it stores. The nonzero pattern must stay the same between
 * analyseFactor and refactor.
 */
#include "linear/bench/peers.hpp"

#include <suitesparse/btf.h>
#include <suitesparse/klu.h>
#include <suitesparse/umfpack.h>

namespace linear::bench {

Klu::Klu(const Csc& a, bool btf) : a_(a)
{
    auto* c = new klu_common;
    klu_defaults(c);
    // Set after klu_defaults, which writes this field too and would undo the choice.
    c->btf = btf ? 1 : 0;
    common_ = c;
}

int Klu::blocks() const
{
    return symbolic_ != nullptr ? static_cast<klu_symbolic*>(symbolic_)->nblocks : 0;
}

Klu::~Klu()
{
    auto* c = static_cast<klu_common*>(common_);
    if (numeric_) {
        auto* n = static_cast<klu_numeric*>(numeric_);
        klu_free_numeric(&n, c);
    }
    if (symbolic_) {
        auto* s = static_cast<klu_symbolic*>(symbolic_);
        klu_free_symbolic(&s, c);
    }
    // Goes last: both frees above still need the common block.
    delete c;
}

bool Klu::analyseFactor()
{
    auto* c = static_cast<klu_common*>(common_);
    if (numeric_) {
        auto* n = static_cast<klu_numeric*>(numeric_);
        klu_free_numeric(&n, c);
    }
    if (symbolic_) {
        auto* s = static_cast<klu_symbolic*>(symbolic_);
        klu_free_symbolic(&s, c);
    }
    auto* s = klu_analyze(a_.n, const_cast<int*>(a_.colptr.data()), const_cast<int*>(a_.rowind.data()), c);
    symbolic_ = s;
    if (!s) return false;
    numeric_ = klu_factor(const_cast<int*>(a_.colptr.data()), const_cast<int*>(a_.rowind.data()),
                          const_cast<double*>(a_.val.data()), s, c);
    return numeric_ != nullptr;
}

// Recomputes the values inside the existing numeric object, keeping the pivot order that
// klu_factor chose.
bool Klu::refactor()
{
    return klu_refactor(const_cast<int*>(a_.colptr.data()), const_cast<int*>(a_.rowind.data()),
                        const_cast<double*>(a_.val.data()), static_cast<klu_symbolic*>(symbolic_),
                        static_cast<klu_numeric*>(numeric_), static_cast<klu_common*>(common_)) != 0;
}

// The solution overwrites b, which must hold n entries (one right-hand side, leading dimension n).
bool Klu::solve(std::vector<double>& b)
{
    return klu_solve(static_cast<klu_symbolic*>(symbolic_), static_cast<klu_numeric*>(numeric_), a_.n, 1, b.data(),
                     static_cast<klu_common*>(common_)) != 0;
}

double Klu::nnzLU() const
{
    const auto* n = static_cast<const klu_numeric*>(numeric_);
    // L and U both count the diagonal, so n is taken off once: a 3 by 3 diagonal matrix gives 3 +
    // 3 - 3 = 3.
    return n ? double(n->lnz) + double(n->unz) - a_.n : 0.0;
}

Umfpack::Umfpack(const Csc& a) : a_(a) {}

Umfpack::~Umfpack()
{
    if (numeric_) umfpack_di_free_numeric(&numeric_);
    if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
}

bool Umfpack::analyseFactor()
{
    if (numeric_) umfpack_di_free_numeric(&numeric_);
    if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
    if (umfpack_di_symbolic(a_.n, a_.n, a_.colptr.data(), a_.rowind.data(), a_.val.data(), &symbolic_, nullptr,
                            nullptr) != UMFPACK_OK)
        return false;
    return umfpack_di_numeric(a_.colptr.data(), a_.rowind.data(), a_.val.data(), symbolic_, &numeric_, nullptr,
                              nullptr) == UMFPACK_OK;
}

// Keeps only the symbolic analysis. Unlike klu_refactor, the numeric step picks its pivots again,
// so the two timings cover different work.
bool Umfpack::refactor()
{
    if (numeric_) umfpack_di_free_numeric(&numeric_);
    return umfpack_di_numeric(a_.colptr.data(), a_.rowind.data(), a_.val.data(), symbolic_, &numeric_, nullptr,
                              nullptr) == UMFPACK_OK;
}

bool Umfpack::solve(const std::vector<double>& b, std::vector<double>& x)
{
    // The matrix is passed again because UMFPACK's default iterative refinement needs it. x must
    // already have n entries.
    return umfpack_di_solve(UMFPACK_A, a_.colptr.data(), a_.rowind.data(), a_.val.data(), x.data(), b.data(),
                            numeric_, nullptr, nullptr) == UMFPACK_OK;
}

double Umfpack::nnzLU() const
{
    int lnz = 0, unz = 0, nrow = 0, ncol = 0, nzud = 0;
    if (!numeric_ || umfpack_di_get_lunz(&lnz, &unz, &nrow, &ncol, &nzud, numeric_) != UMFPACK_OK) return 0.0;
    return double(lnz) + double(unz) - a_.n;
}

int btfBlocks(const Csc& a)
{
    // r has n + 1 entries because block k spans r[k] to r[k+1] - 1; btf_order needs 5n of
    // workspace.
    std::vector<int> p(static_cast<std::size_t>(a.n)), q(p.size()), r(p.size() + 1), work(5 * p.size());
    double ops = 0;
    int nmatch = 0;
    // Only the pattern is read. A work limit of 0.0 means no limit on the matching.
    return btf_order(a.n, const_cast<int*>(a.colptr.data()), const_cast<int*>(a.rowind.data()), 0.0, &ops, p.data(),
                     q.data(), r.data(), &nmatch, work.data());
}

}  // namespace linear::bench
