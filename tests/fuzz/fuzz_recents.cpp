// The recents file: loaded, saved and loaded again. Whatever it holds, the saved list loads back
// as the same list (no path is shortened or changed on the way).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "profile/recents.h"
#include "fuzz_require.h"
#include "fuzz_scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = ScratchFolder() / "recents";
    if (!vtx::WriteFileAtomically(file, {data, size})) return 0;
    vtx::RecentProfiles first;
    first.Load(file);
    if (!first.Save(file)) return 0;
    vtx::RecentProfiles second;
    second.Load(file);
    REQUIRE(second.items().size() == first.items().size());
    for (std::size_t i = 0; i < first.items().size(); ++i) {
        REQUIRE(second.items()[i].path == first.items()[i].path);
    }
    return 0;
}
