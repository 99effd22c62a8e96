#include "metrics/exposition.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "common/utf8_text.h"

namespace vtx {

namespace {

// Valid UTF-8 with every control character but the line feed replaced by '?' (a label is read
// on terminals too, and an escape sequence in a name must not act there), then escaped.
std::string Escaped(std::string_view text, bool quotes) {
    std::string lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t feed = std::min(text.find('\n', at), text.size());
        if (at > 0) lines += '\n';
        lines += PrintableText(text.substr(at, feed - at));
        at = feed + 1;
    }
    std::string out;
    out.reserve(lines.size() + 8);
    for (const char c : lines) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += quotes ? "\\\"" : "\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}

const char* TypeName(MetricType type) { return type == MetricType::Counter ? "counter" : "gauge"; }

}  // namespace

std::string EscapeLabelValue(std::string_view value) { return Escaped(value, true); }

std::string EscapeHelpText(std::string_view help) { return Escaped(help, false); }

std::string FormatSampleValue(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "NaN";
}

void ExpositionWriter::Family(std::string_view name, MetricType type, std::string_view help) {
    text_ += "# HELP ";
    text_ += name;
    text_ += ' ';
    text_ += EscapeHelpText(help);
    text_ += "\n# TYPE ";
    text_ += name;
    text_ += ' ';
    text_ += TypeName(type);
    text_ += '\n';
}

void ExpositionWriter::Sample(std::string_view name, const MetricLabels& labels, double value) {
    text_ += name;
    if (!labels.empty()) {
        text_ += '{';
        bool first = true;
        for (const auto& [label, labelValue] : labels) {
            if (!first) text_ += ',';
            first = false;
            text_ += label;
            text_ += "=\"";
            text_ += EscapeLabelValue(labelValue);
            text_ += '"';
        }
        text_ += '}';
    }
    text_ += ' ';
    text_ += FormatSampleValue(value);
    text_ += '\n';
}

void WriteFigures(ExpositionWriter& out, std::span<const SingleFigure> figures,
                  const MetricLabels& labels) {
    for (const SingleFigure& figure : figures) {
        out.Family(figure.name, figure.type, figure.help);
        out.Sample(figure.name, labels, figure.value);
    }
}

}  // namespace vtx
