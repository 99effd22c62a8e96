// The chart counters vantorix-charts reads: a request is either refused or read back into the
// same text it was written from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_require.h"
#include "report/chart_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto charts = vtx::ReadChartRequest(text);
    if (!charts) return 0;
    REQUIRE(charts->onlinePerStep.size() <= vtx::kMaxChartSteps);
    const std::string again = vtx::WriteChartRequest(*charts);
    const auto reread = vtx::ReadChartRequest(again);
    REQUIRE(reread && reread->pies == charts->pies && reread->onlinePerStep == charts->onlinePerStep);
    return 0;
}
