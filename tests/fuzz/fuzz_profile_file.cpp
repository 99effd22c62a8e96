// A profile file as the user may have it (damaged, foreign, hostile): parsed, loaded, sorted,
// saved and parsed again, and previewed as the wizard does. What loads must save and load back
// the same, and nothing impossible may get in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "engine/engine_view.h"
#include "profile/profile_store.h"
#include "report/profile_preview.h"
#include "fuzz_require.h"
#include "fuzz_scratch_folder.h"

namespace {

using namespace vtx;

void CheckRanges(const ProfileData& p) {
    for (const auto& range : p.ranges) {
        REQUIRE(IsUsableRange(range.first, range.total));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ProfileRead read = ParseProfile(bytes);
    const std::filesystem::path file = ScratchFolder() / "p.vtx";
    if (WriteFileAtomically(file, bytes)) {
        if (const auto preview = PreviewProfile(file)) {
            REQUIRE(preview->nodeCount >= 0 &&
                    static_cast<std::size_t>(preview->nodeCount) * 180 <= size);
        }
    }
    // A header cut short is told with how much of it there is, and only for a short file.
    REQUIRE((read.error == ProfileError::HeaderCut) == (read.headerBytes > 0 && size < kProfileHeaderSize));
    if (read.error != ProfileError::None) return 0;
    CheckRanges(read.data);

    SilentEngineView view;
    ScanEngine engine(view, 1);
    LoadProfile(engine, read.data);
    engine.sortKey = size % 9;
    engine.nodes.SortBy(engine.sortKey);
    const auto saved = SerializeProfile(CaptureProfile(engine));
    const ProfileRead again = ParseProfile(saved);
    REQUIRE(again.error == ProfileError::None && !again.truncated);
    CheckRanges(again.data);
    REQUIRE(again.data.nodes.size() == engine.nodes.size());
    // A second round changes nothing more.
    ScanEngine second(view, 1);
    LoadProfile(second, again.data);
    second.sortKey = engine.sortKey;
    second.nodes.SortBy(second.sortKey);
    REQUIRE(SerializeProfile(CaptureProfile(second)) == saved);
    return 0;
}
