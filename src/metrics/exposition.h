#pragma once
// The text exposition format of Prometheus (version 0.0.4), which the node exporter's textfile
// collector and every Prometheus server read: HELP and TYPE lines, then one sample per line.
// Label values come from the network (host names, NetBIOS names, makers), so they are made valid
// UTF-8 without control characters (but the line feed) and escaped by the format's rules;
// nothing in them can start a new line or sample.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtx {

inline constexpr char kExpositionContentType[] = "text/plain; version=0.0.4; charset=utf-8";

enum class MetricType { Gauge, Counter };

using MetricLabels = std::vector<std::pair<std::string_view, std::string_view>>;

// A label value as the format writes it between its quotes: valid UTF-8, every other control
// character as '?', and backslash, double quote and line feed escaped as \\, \" and \n.
std::string EscapeLabelValue(std::string_view value);
// A HELP text: valid UTF-8 with backslash and line feed escaped.
std::string EscapeHelpText(std::string_view help);
// A sample value: integers exactly, other numbers in the shortest form that reads back the same,
// and NaN, +Inf, -Inf as the format spells them.
std::string FormatSampleValue(double value);

// Collects families and their samples into one text. Each family is announced once, before its
// first sample; its samples must follow it before the next family starts.
class ExpositionWriter {
public:
    void Family(std::string_view name, MetricType type, std::string_view help);
    void Sample(std::string_view name, const MetricLabels& labels, double value);
    void Sample(std::string_view name, double value) { Sample(name, {}, value); }
    // Room for about this many more bytes (a large node list).
    void Reserve(std::size_t bytes) { text_.reserve(text_.size() + bytes); }

    const std::string& text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// A family of one sample, such as a cycle's duration.
struct SingleFigure {
    std::string_view name;
    MetricType type;
    std::string_view help;
    double value;
};
// Each figure as its family and its one sample, with the labels.
void WriteFigures(ExpositionWriter& out, std::span<const SingleFigure> figures,
                  const MetricLabels& labels = {});

}  // namespace vtx
