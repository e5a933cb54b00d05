/*
 * Writes small records to the file on a unit, each built as bytes in memory and handed over in one
 * write. The public writers begin the body with a four-character label through putText, add
 * integers, text or nothing, and pass it to put.
 */
#include "auxfiles/labelrecords.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "services/core/bytes.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"

namespace auxfiles {

namespace {

void put(int unit, const std::vector<std::byte>& body, ErrMsg& err)
{
    services::RecordFile* file = services::unitFile(unit);
    services::IoStatus st;
    // A unit without a file is reported with status -1. Success leaves err untouched, so a caller
    // may chain several writes and test err once afterwards.
    if (file == nullptr || !file->writeRecord(body, st)) services::zvwerr(unit, file == nullptr ? -1 : st.code, err);
}

void putText(std::vector<std::byte>& body, std::string_view text, std::size_t width)
{
    // "LV" at width 4 gives "LV" and two blanks; a longer text loses its end.
    for (std::size_t i = 0; i < width; ++i) body.push_back(static_cast<std::byte>(i < text.size() ? text[i] : ' '));
}

}  // namespace

void writeHeaderRecord(int unit, std::string_view header, ErrMsg& err)
{
    std::vector<std::byte> body;
    putText(body, header, 4);
    put(unit, body, err);
}

void writeLabelledInts(int unit, std::string_view label, std::initializer_list<std::int32_t> values, ErrMsg& err)
{
    std::vector<std::byte> body;
    putText(body, label, 4);
    for (const std::int32_t v : values) services::putInt32(body, v);
    put(unit, body, err);
}

void writeLabelledText(int unit, std::string_view label, std::string_view text, ErrMsg& err)
{
    std::vector<std::byte> body;
    putText(body, label, 4);
    // Its own size as the width means the text is neither cut nor padded.
    putText(body, text, text.size());
    put(unit, body, err);
}

}  // namespace auxfiles
