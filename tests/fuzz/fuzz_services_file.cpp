// Any "vtxservices.dat": what is read back must write out and read again the same.
#include <cstddef>
#include <cstdint>

#include "common/services_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = vtx::ParseServices({data, size});
    const auto again = vtx::ParseServices(vtx::SerializeServices(read.entries));
    if (again.error || again.entries != read.entries) __builtin_trap();
    // Whole entries only, never more than the count promised; all of them when nothing is wrong.
    if (read.entries.size() > read.promised) __builtin_trap();
    if (!read.error && read.entries.size() != read.promised) __builtin_trap();
    return 0;
}
