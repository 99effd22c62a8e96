#include "report/chart_request.h"

#include <charconv>
#include <cstdint>

namespace vtx {

namespace {

constexpr std::string_view kFirstLine = "vantorix-charts 1";

// The line's decimal numbers, separated by single spaces; nothing when anything else is there.
template <class Number>
std::optional<std::vector<Number>> Numbers(std::string_view line, std::size_t most) {
    std::vector<Number> numbers;
    while (!line.empty()) {
        if (numbers.size() == most) return std::nullopt;
        Number n{};
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), n);
        if (error != std::errc() || end == line.data()) return std::nullopt;
        numbers.push_back(n);
        line.remove_prefix(static_cast<std::size_t>(end - line.data()));
        if (line.empty()) break;
        if (line.front() != ' ' || line.size() == 1) return std::nullopt;
        line.remove_prefix(1);
    }
    return numbers;
}

std::string_view NextLine(std::string_view& text) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

}  // namespace

std::string WriteChartRequest(const ReportCharts& c) {
    const NodeStatistics& p = c.pies;
    std::string text(kFirstLine);
    text += '\n';
    for (std::int32_t v : {p.online, p.offline, p.windows, p.notWindows, p.netbiosActive,
                           p.netbiosInactive, p.snmpActive, p.snmpInactive}) {
        text += std::to_string(v) + ' ';
    }
    text.back() = '\n';
    for (std::size_t i = 0; i < c.onlinePerStep.size(); ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(c.onlinePerStep[i]);
    }
    return text + '\n';
}

std::optional<ReportCharts> ReadChartRequest(std::string_view text) {
    if (NextLine(text) != kFirstLine) return std::nullopt;
    const auto pies = Numbers<std::int32_t>(NextLine(text), 8);
    if (!pies || pies->size() != 8) return std::nullopt;
    const auto steps = Numbers<std::uint32_t>(NextLine(text), kMaxChartSteps);
    if (!steps || !text.empty()) return std::nullopt;
    ReportCharts c;
    NodeStatistics& p = c.pies;
    std::int32_t* fields[] = {&p.online, &p.offline, &p.windows, &p.notWindows,
                              &p.netbiosActive, &p.netbiosInactive, &p.snmpActive, &p.snmpInactive};
    for (std::size_t i = 0; i < 8; ++i) {
        if ((*pies)[i] < 0) return std::nullopt;
        *fields[i] = (*pies)[i];
    }
    c.onlinePerStep = *steps;
    return c;
}

}  // namespace vtx
