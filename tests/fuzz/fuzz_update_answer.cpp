// The update server's answer: any bytes give no offer or an offer whose version is a finite
// number and whose addresses are web addresses of printable characters within the limit; the
// version text of any offered version is well formed.

#include "common/update_check.h"
#include "fuzz_require.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    for (const bool withFeatures : {false, true}) {
        const auto offer = ReadUpdateAnswer(answer, withFeatures);
        if (!offer)
            continue;
        REQUIRE(std::isfinite(offer->version) && offer->version >= 0);
        REQUIRE(IsWebAddress(offer->downloadAddress));
        REQUIRE(offer->featuresAddress.empty() || IsWebAddress(offer->featuresAddress));
        REQUIRE(withFeatures || offer->featuresAddress.empty());
        // Only what the first 999 bytes hold is seen.
        REQUIRE(answer.substr(0, kUpdateAnswerLimit).find(offer->downloadAddress) !=
                std::string::npos);
        if (offer->version < 1e12)
            REQUIRE(VersionText(offer->version).rfind("Vantorix ", 0) == 0);
    }
    return 0;
}
