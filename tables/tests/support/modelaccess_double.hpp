// A recording stand-in for the model access layer: installs itself in the
// tables' service table for the life of the object, records every call and
// answers from values the test gives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tables/modelaccess.hpp"

namespace tables::testing {

// The constructor saves the installed service table and puts in one whose functions point back to
// this object; the destructor restores the saved table. Objects whose lifetimes overlap must
// therefore end in reverse order of creation. Answers are looked up when a call arrives, so a test
// may change the maps or failWith between calls.
class ModelAccessDouble {
public:
    struct Call {
        std::string routine;   // "ssctri", "pqcuvtv", "pqscrs", "qbsssp", "qbsstp", "qbscsp"
        std::string kind;      // caller kind and kind, where the routine has them
        std::int32_t number = 0;
    };

    std::vector<Call> calls;
    // One map serves both ssctri and pqcuvtv, so coefficient 3 and variable 3 get the same values.
    std::map<std::int32_t, std::vector<float>> realValues;       // by coefficient or variable
    std::map<std::int32_t, std::vector<std::int32_t>> intValues; // by coefficient
    std::map<std::int32_t, char> postsimFlags;                   // by subset
    std::map<std::int32_t, char> setPostsimFlags;                // by set
    std::map<std::int32_t, char> coefficientPostsimFlags;        // by coefficient
    std::string failWith;   // an error message every call returns, when set

    ModelAccessDouble()
    {
        ModelAccessServices s;
        // The call is recorded before the answer is made, so a call that fails through failWith
        // still appears in the list.
        s.ssctri = [this](std::int32_t c, std::span<float> r, std::span<std::int32_t> i, ErrMsg& err) {
            calls.push_back({"ssctri", "", c});
            copy(c, r, i, err);
        };
        s.pqcuvtv = [this](std::string_view caller, std::string_view kind, std::int32_t n, std::span<float> r,
                           std::span<std::int32_t> i, ErrMsg& err) {
            calls.push_back({"pqcuvtv", std::string(caller) + "/" + std::string(kind), n});
            copy(n, r, i, err);
        };
        // Reports that nothing was written; the unit is kept as the call's number.
        s.pqscrs = [this](std::string_view caller, int unit, bool& wrote, std::int32_t& writeNumber, ErrMsg& err) {
            calls.push_back({"pqscrs", std::string(caller), unit});
            wrote = false;
            writeNumber = 0;
            if (!failWith.empty()) err.set(failWith);
        };
        s.qbsssp = [this](std::int32_t subset, char& flag, ErrMsg& err) {
            calls.push_back({"qbsssp", "", subset});
            const auto it = postsimFlags.find(subset);
            flag = it == postsimFlags.end() ? 'n' : it->second;
            if (!failWith.empty()) err.set(failWith);
        };
        // A number missing from the map counts as 'n'. The flag is set even when failWith also
        // returns an error.
        auto flagOf = [this](const std::map<std::int32_t, char>& flags, std::int32_t n, char& flag, ErrMsg& err) {
            const auto it = flags.find(n);
            flag = it == flags.end() ? 'n' : it->second;
            if (!failWith.empty()) err.set(failWith);
        };
        // flagOf is captured by value because it is a local of the constructor, while the
        // installed function lives on after it.
        s.qbsstp = [this, flagOf](std::int32_t set, char& flag, ErrMsg& err) {
            calls.push_back({"qbsstp", "", set});
            flagOf(setPostsimFlags, set, flag, err);
        };
        s.qbscsp = [this, flagOf](std::int32_t c, char& flag, ErrMsg& err) {
            calls.push_back({"qbscsp", "", c});
            flagOf(coefficientPostsimFlags, c, flag, err);
        };
        // Must come before the new table is installed, or the destructor would put back this
        // object's own functions.
        saved_ = modelAccessServices();
        setModelAccessServices(std::move(s));
    }
    ~ModelAccessDouble() { setModelAccessServices(saved_); }
    // The installed functions hold this object's address, and a copy's destructor would restore
    // the saved table a second time.
    ModelAccessDouble(const ModelAccessDouble&) = delete;
    ModelAccessDouble& operator=(const ModelAccessDouble&) = delete;

private:
    void copy(std::int32_t n, std::span<float> r, std::span<std::int32_t> i, ErrMsg& err)
    {
        // On failure the caller's spans are left as they were.
        if (!failWith.empty()) {
            err.set(failWith);
            return;
        }
        // Copies up to the shorter of the two lengths: three stored values for a span of five fill
        // the first three and leave the rest unchanged. A number without stored values changes
        // nothing.
        if (const auto it = realValues.find(n); it != realValues.end())
            for (std::size_t k = 0; k < r.size() && k < it->second.size(); ++k) r[k] = it->second[k];
        if (const auto it = intValues.find(n); it != intValues.end())
            for (std::size_t k = 0; k < i.size() && k < it->second.size(); ++k) i[k] = it->second[k];
    }

    ModelAccessServices saved_;
};

}  // namespace tables::testing
