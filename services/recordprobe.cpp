#include "services/recordprobe.hpp"

#include <new>
#include <utility>

#include "services/core/context.hpp"

namespace services {

namespace detail {
const RecordFile* g_probedFile = nullptr;
}  // namespace detail

namespace {

std::vector<ProbeEvent> g_events;
bool g_on = false;

// Keeps one event; a probe that cannot keep every event stops, since an
// incomplete list of events is no list.
void keep(ProbeEvent&& e)
{
    try {
        g_events.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
        stopRecordProbe();
    }
}

}  // namespace

bool startRecordProbe(int unit)
{
    stopRecordProbe();
    if (unit < kFirstUnit || unit > kLastUnit) return false;
    const auto& e = zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)];
    if (!e.file) return false;
    detail::g_probedFile = e.file.get();
    g_on = true;
    return true;
}

void stopRecordProbe()
{
    detail::g_probedFile = nullptr;
    g_on = false;
    g_events.clear();
}

bool recordProbeOn() { return g_on; }

const std::vector<ProbeEvent>& recordProbeEvents() { return g_events; }

void markStatement(ProbeEvent::Kind kind, std::string_view tag)
{
    if (!g_on) return;
    ProbeEvent e;
    e.kind = kind;
    e.tag = std::string(tag);   // a statement tag: short, held in place
    keep(std::move(e));
}

void detail::probeRecord(std::int64_t offset, std::string head)
{
    ProbeEvent e;
    e.offset = offset;
    e.head = std::move(head);
    keep(std::move(e));
}

}  // namespace services
