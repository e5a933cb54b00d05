// A probe of the records read on one unit, for the lockstep tests of
// generated code: every sequential record read completely on the probed
// file (its byte offset and first six bytes), and the marks the generated
// code's engine and routine frame put at the start and end of each
// statement.  Off by default; when off, a record read costs one pointer
// comparison and a mark one test of a flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class RecordFile;

struct ProbeEvent {
    enum class Kind { record, begin, end };
    Kind kind = Kind::record;
    std::int64_t offset = 0;   // record: byte offset of its frame
    std::string head;          // record: its first bytes (at most 6)
    std::string tag;           // begin and end: the statement's tag
};

// Starts probing the file attached to `unit` (false when none is), with
// no events yet; a later start replaces the probe.
[[nodiscard]] bool startRecordProbe(int unit);
void stopRecordProbe();
[[nodiscard]] bool recordProbeOn();
const std::vector<ProbeEvent>& recordProbeEvents();

// The start and end of a statement of generated code.
void markStatement(ProbeEvent::Kind kind, std::string_view tag);

namespace detail {
// The probed file (null when the probe is off), and the report of one of
// its records, called by the record-file layer.
extern const RecordFile* g_probedFile;
void probeRecord(std::int64_t offset, std::string head);
}  // namespace detail

}  // namespace services
