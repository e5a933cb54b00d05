// One entry of a table of services: the way a folder reaches a routine of
// a folder above it, which that folder's installer fills.  The entry is
// the only declaration of the routine outside its owner: callers call the
// entry itself (tables::upperServices().zvatc2(...)), never a free function
// of the same name.  Calling an entry that is not installed is an internal
// error named after the routine, with the table's own message.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace services {

template <class Signature>
class SeamEntry;

// A routine that reports through its last argument, `ErrMsg& err`.
template <class... Args>
class SeamEntry<void(Args...)> {
    static_assert(sizeof...(Args) > 0, "a seam entry reports through its last argument");
    static_assert(std::is_same_v<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>, ErrMsg&>,
                  "a seam entry reports through its last argument, ErrMsg&");

public:
    // `routine`: the trace name of the routine reached; `missing`: the
    // message when it is not installed.
    constexpr SeamEntry(std::string_view routine, std::string_view missing) : routine_(routine), missing_(missing) {}

    // Installs the routine (a callable of the entry's signature); the
    // names stay.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, SeamEntry>)
    SeamEntry& operator=(F&& routine)
    {
        fn_ = std::forward<F>(routine);
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }

    void operator()(Args... args) const
    {
        if (!fn_) {
            ErrMsg& err = std::get<sizeof...(Args) - 1>(std::forward_as_tuple(args...));
            return RoutineTrace{routine_}.internal(missing_, err);
        }
        fn_(std::forward<Args>(args)...);
    }

private:
    std::function<void(Args...)> fn_;
    std::string_view routine_;
    std::string_view missing_;
};

}  // namespace services
