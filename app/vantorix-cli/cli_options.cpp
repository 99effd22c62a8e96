#include "cli_options.h"

#include "export/list_writers.h"

#include <charconv>

#include "engine/settings.h"

namespace vtx::cli {

namespace {

std::optional<int> WholeNumber(const std::string& text, int min, int max) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

std::optional<RangeArg> ParseRange(const std::string& text) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const auto first = ParseDotted(text.substr(0, dash));
    const auto last = ParseDotted(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    const std::uint64_t total = static_cast<std::uint64_t>(*last) - *first + 1;
    if (total > 0x7FFFFFFF) return std::nullopt;  // the profile stores the total as int32
    return RangeArg{*first, static_cast<std::uint32_t>(total)};
}

ParsedScan ParseScanOptions(const std::vector<std::string>& args) {
    ScanOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (std::string wrong; TakeMetricsOption(args, i, o.metrics, wrong)) {
            if (!wrong.empty()) return {std::nullopt, wrong};
        } else if (a == "--log") {
            o.log = true;
        } else if (a == "--timing") {
            o.timing = true;
        } else if (a == "--home") {
            if (!value(o.home)) return {std::nullopt, "--home needs a folder"};
        } else if (a == "--profile") {
            if (!value(o.profile)) return {std::nullopt, "--profile needs a file"};
        } else if (a == "--range") {
            if (!value(v)) return {std::nullopt, "--range needs FIRST-LAST"};
            const auto range = ParseRange(v);
            if (!range) return {std::nullopt, "bad range '" + v + "' (FIRST-LAST, dotted)"};
            o.ranges.push_back(*range);
        } else if (a == "--template") {
            if (!value(o.speedTemplate) || !ApplySpeedTemplate(o.speedTemplate, {})) {
                return {std::nullopt, "--template takes one of: LAN 100Mbit, LAN 10Mbit, ADSL, ISDN"};
            }
        } else if (a == "--cycles") {
            const auto n = value(v) ? WholeNumber(v, 1, 100000) : std::nullopt;
            if (!n) return {std::nullopt, "--cycles needs a number from 1"};
            o.cycles = *n;
        } else if (a == "--interval") {
            const auto n = value(v) ? WholeNumber(v, 0, 86400) : std::nullopt;
            if (!n) return {std::nullopt, "--interval needs seconds from 0 to 86400"};
            o.intervalSeconds = *n;
        } else if (a == "--report") {
            // HOURS:MINUTES, each 1 to 999 as the new-report dialog takes them.
            const auto colon = value(v) ? v.find(':') : std::string::npos;
            const auto hours = colon == std::string::npos ? std::nullopt : WholeNumber(v.substr(0, colon), 1, 999);
            const auto minutes = hours ? WholeNumber(v.substr(colon + 1), 1, 999) : std::nullopt;
            if (!minutes) return {std::nullopt, "--report needs HOURS:MINUTES, each from 1 to 999"};
            o.reportHours = *hours;
            o.reportMinutes = *minutes;
        } else if (a == "--report-out") {
            if (!value(o.reportOut)) return {std::nullopt, "--report-out needs a folder"};
        } else if (a == "--report-tick-ms") {
            const auto n = value(v) ? WholeNumber(v, 1, 1000) : std::nullopt;
            if (!n) return {std::nullopt, "--report-tick-ms needs milliseconds from 1 to 1000"};
            o.reportTickMs = *n;
        } else if (a == "--export") {
            const auto colon = value(v) ? v.find(':') : std::string::npos;
            if (colon == std::string::npos || !ListFormatNamed(v.substr(0, colon)) || colon + 1 == v.size()) {
                return {std::nullopt, "--export needs FORMAT:PATTERN, FORMAT one of txt csv xml html mhtml doc xls"};
            }
            o.exports.push_back({v.substr(0, colon), v.substr(colon + 1)});
        } else if (a == "--format") {
            if (!value(v) || (v != "text" && v != "json")) {
                return {std::nullopt, "--format takes text or json"};
            }
            o.json = v == "json";
        } else {
            return {std::nullopt, "unknown option '" + a + "'"};
        }
    }
    if (o.profile.empty() && o.ranges.empty()) {
        return {std::nullopt, "give --profile of an existing profile, or at least one --range"};
    }
    if (o.reportMinutes > 0 && o.profile.empty()) {
        return {std::nullopt, "--report needs --profile: the report log is kept beside the profile"};
    }
    return {o, ""};
}

}  // namespace vtx::cli
