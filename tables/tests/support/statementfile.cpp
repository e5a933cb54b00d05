/*
 * Collects encoded records in memory and writes them to a file in the order they were added. The
 * add methods return the builder, so calls can be chained; write leaves the records in place.
 */
#include "tables/tests/support/statementfile.hpp"

#include <utility>

#include "services/core/bytes.hpp"
#include "services/recfile.hpp"

namespace tables::testing {

StatementFileBuilder& StatementFileBuilder::type(std::string_view type)
{
    TypeRecord t;
    t.type = services::padded(type, 2);
    return add(t);
}

StatementFileBuilder& StatementFileBuilder::raw(std::vector<std::byte> body)
{
    records_.push_back(std::move(body));
    return *this;
}

StatementFileBuilder& StatementFileBuilder::blankGroups(int groups)
{
    for (int g = 0; g < groups; ++g) {
        // The four blanks come first and the count is put after them.
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, 1);
        raw(std::move(body));
    }
    return *this;
}

bool StatementFileBuilder::write(const std::string& path) const
{
    services::OpenRequest request;
    request.path = path;
    request.status = services::FileStatus::Replace;
    request.action = services::FileAction::Write;
    services::IoStatus st;
    auto f = services::RecordFile::open(request, st);
    if (!f) return false;
    for (const auto& r : records_)
        if (!f->writeRecord(r, st)) return false;
    // The result of the close decides too, so write reports success only after the file has been
    // closed without error.
    return f->close(true, st);
}

}  // namespace tables::testing
