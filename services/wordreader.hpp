// The word reader shared by the command line, the Command file and the
// version-text readers.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Finds the next word of line at or after position start (1-based).  Blanks
// and tabulators separate words; with useSeparators != 0 each character of
// separators is a word by itself and also ends a word; with quotes != 0 a
// word that begins with a double quote runs to the next double quote, both
// included.  found = 0 (first and last unchanged) when only blanks remain or
// start lies beyond the line.  An opening quote without its closing quote is
// shown with a marker and gives found = 0 with a blank message: the caller
// treats the rest of the line as empty.
void zvgnw3(std::string_view line, int start, int useSeparators, std::string_view separators, int quotes,
            int& found, int& first, int& last, ErrMsg& err);

}  // namespace services
