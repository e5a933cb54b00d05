#include "tables/setexpcodes.hpp"

#include <string>

#include "services/errors.hpp"

namespace tables {

namespace {

constexpr services::RoutineTrace kPqsetopaschar{"PQSETOPASCHAR"};
constexpr services::RoutineTrace kPqintissetop{"PQINTISSETOP"};
constexpr services::RoutineTrace kPqsetopasint{"PQSETOPASINT"};

constexpr char kOperatorChars[] = {'(', ')', 'u', 'i', '+', '-', '\\'};

}  // namespace

void pqsetopaschar(std::int32_t code, char& op, services::ErrMsg& err)
{
    if (code >= kRelativeComplement && code <= kOpenBracket) {
        op = kOperatorChars[-code - 1];
        return;
    }
    kPqsetopaschar.internal("E-Unexpected ThisOpInt", err);
}

bool pqintissetop(std::int32_t code, char& op, services::ErrMsg& err)
{
    op = ' ';
    if (code < kLowestOperatorCode || code > kOpenBracket) return false;
    pqsetopaschar(code, op, err);
    if (kPqintissetop.failed(err)) return true;
    return true;
}

void pqsetopasint(char op, std::int32_t& code, services::ErrMsg& err)
{
    for (int k = 0; k < 7; ++k) {
        if (kOperatorChars[k] == op) {
            code = -(k + 1);
            return;
        }
    }
    kPqsetopasint.unexpected("ThisOp:", std::string(1, op), err);
}

}  // namespace tables
