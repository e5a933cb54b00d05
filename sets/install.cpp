/*
 * Fills one seam entry with a function that copies the evaluation's items into a SetExpRequest,
 * marks the caller as "qb" and calls pqstexp; it must run before this evaluator is needed through
 * the seam.
 */
#include "sets/install.hpp"

#include "sets/setexpr.hpp"
#include "statements/seams.hpp"

namespace sets {

void install()
{
    statements::statementServices().pqstexp = [](const statements::SetExpressionEvaluation& e, bool& doneOK,
                                                 std::string& errorType, std::int32_t& size, services::ErrMsg& err) {
        SetExpRequest rq;
        rq.caller = "qb";
        rq.setno = e.setno;
        rq.eltun = e.eltun;
        rq.doElements = e.doElements;
        rq.justDoSize = e.justDoSize;
        rq.messageUnit = e.messageUnit;
        rq.place = e.place;
        pqstexp(rq, doneOK, errorType, size, err);
    };
}

}  // namespace sets
