// One synthetic data base as a program reads it, by the names of its
// manifest: each array with its dimensions (first index fastest), and the
// set design's sizes and mappings.  A program's test derives from it, gives
// the dimensions of the arrays it reads and builds its results from them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "standin/synthcore.hpp"

namespace standin::testing {

class SynthBase {
public:
    SynthBase(std::map<std::string, std::vector<double>> arrays, const SetDesign& d);

    // Every array with dimensions is there, of its size.
    bool complete() const;
    // The value at 0-based indices, first index fastest.
    double operator()(const std::string& name, std::initializer_list<std::int32_t> at) const;
    const std::vector<double>& values(const std::string& name) const { return a_.at(name); }
    // The arrays with dimensions, by name.
    std::vector<std::string> names() const;

    std::int32_t regions() const { return d_.size("REG"); }
    std::int32_t goods() const { return d_.size("TRD"); }
    std::int32_t sectors() const { return d_.size("IND"); }
    std::int32_t endowments() const { return d_.size("FAC"); }
    std::int32_t margins() const { return d_.size("MRG"); }
    std::int32_t cgd() const { return d_.cgdInInd; }
    // The sector of good i, and the margin index of good i (-1 for none).
    std::int32_t sectorOf(std::int32_t i) const { return d_.trdInInd[static_cast<std::size_t>(i)]; }
    std::int32_t marginOf(std::int32_t i) const;

protected:
    std::map<std::string, std::vector<std::int32_t>> dims_;
    const SetDesign& d_;

private:
    std::map<std::string, std::vector<double>> a_;
};

}  // namespace standin::testing
