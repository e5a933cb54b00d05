// The checks that the Auxiliary files belong to this program: the creation
// texts of the two files and of the program, the code form recorded by the
// model compiler, and the model compiler's release and compiler; and the
// reset of the data-file status tables before the data files are opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Compares the Statement file's creation text, the Table file's (returned
// in tableCreation, 40 characters) and the program's own (caller "pq"); the
// texts are compared whole, blanks and case included.  Then "90CD" must say
// that the program was generated in this library's code form.
void pqcaxd(std::string_view caller, std::string_view statementCreation, std::string& tableCreation,
            int tableUnit, std::string_view programCreation, ErrMsg& err);
// Compares the release ("XXPR") and the compiler ("XXCP") recorded on the
// Table file with this library's.
void pqcgrn(int tableUnit, ErrMsg& err);
// Every data file's status and temporary-copy letter back to "n".
void pqiafs();

}  // namespace auxfiles
