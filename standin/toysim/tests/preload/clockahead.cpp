// A wall clock set to another moment, for a run started as a process by a
// test: loaded ahead of the C library (LD_PRELOAD), it answers a reading
// of CLOCK_REALTIME with the seconds since 1970 that ZV_TEST_REALTIME
// gives (its fraction the real clock's); every other clock, and a run
// without the variable, reads the real one.
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

extern "C" int clock_gettime(clockid_t id, struct timespec* ts)
{
    using Reading = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<Reading>(::dlsym(RTLD_NEXT, "clock_gettime"));
    if (real == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const int rc = real(id, ts);
    const char* seconds = std::getenv("ZV_TEST_REALTIME");
    if (rc == 0 && id == CLOCK_REALTIME && seconds != nullptr) ts->tv_sec = std::strtoll(seconds, nullptr, 10);
    return rc;
}
