// The memory check of memory_check.h, from what Linux says of the machine
// and of this process.
#include "memory_check.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "exits.h"

namespace {

// MemAvailable in bytes, -1 when /proc/meminfo does not say.
long system_available(void) {
    std::FILE *in = std::fopen("/proc/meminfo", "r");
    if (in == nullptr)
        return -1;
    char line[128];
    long kilobytes = -1;
    while (kilobytes < 0 && std::fgets(line, sizeof line, in) != nullptr)
        if (std::sscanf(line, "MemAvailable: %ld kB", &kilobytes) != 1)
            kilobytes = -1;
    std::fclose(in);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

// What RLIMIT_AS leaves beside the address space held now, -1 when there
// is no limit.
long limit_left(void) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    long pages = 0;
    std::FILE *in = std::fopen("/proc/self/statm", "r");
    if (in != nullptr) {
        if (std::fscanf(in, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(in);
    }
    long held = pages * sysconf(_SC_PAGESIZE);
    long cap = static_cast<long>(limit.rlim_cur);
    return cap > held ? cap - held : 0;
}

std::string in_units(long bytes) {
    char text[32];
    if (bytes >= (1L << 30))
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1L << 30));
    else
        std::snprintf(text, sizeof text, "%ld MB", (bytes + (1L << 20) - 1) >> 20);
    return text;
}

}  // namespace

long memory_free(void) {
    long system = system_available(), limit = limit_left();
    if (system < 0 || (limit >= 0 && limit < system))
        return limit;
    return system;
}

int check_memory(const char *command, long bytes) {
    long free = memory_free();
    if (free < 0 || bytes <= free)
        return EXIT_DONE;
    std::string what = std::string(command) + ": it needs about " + in_units(bytes) + " and " + in_units(free) +
                       " are free";
    return failure("not enough memory for ", what.c_str());
}
