// Thin wrappers of the peers' documented C calls (KLU, UMFPACK, BTF), for
// the side-by-side benchmark only.  Matrices are compressed columns with
// 0-based indices and double values, as those libraries take them.
#pragma once

#include <cstdint>
#include <vector>

namespace linear::bench {

struct Csc {
    int n = 0;
    std::vector<int> colptr, rowind;
    std::vector<double> val;
};

class Klu {
public:
    // btf: KLU's own block triangular form (on for whole matrices, off for
    // the one-block cases).
    explicit Klu(const Csc& a, bool btf = false);
    ~Klu();
    bool analyseFactor();
    bool refactor();
    bool solve(std::vector<double>& b);
    double nnzLU() const;
    // Blocks of KLU's block triangular form (after analyseFactor).
    int blocks() const;

private:
    const Csc& a_;
    void* common_;
    void* symbolic_ = nullptr;
    void* numeric_ = nullptr;
};

class Umfpack {
public:
    explicit Umfpack(const Csc& a);
    ~Umfpack();
    bool analyseFactor();
    bool refactor();
    bool solve(const std::vector<double>& b, std::vector<double>& x);
    double nnzLU() const;

private:
    const Csc& a_;
    void* symbolic_ = nullptr;
    void* numeric_ = nullptr;
};

// Block triangular form by BTF: the number of blocks.
int btfBlocks(const Csc& a);

}  // namespace linear::bench
