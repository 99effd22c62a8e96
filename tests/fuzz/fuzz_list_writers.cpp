// Any cell texts through all seven list writers: whatever the bytes, every export is valid UTF-8
// with no control byte but its own line ends (CR LF, and the tab that folds MIME headers), no
// character XML 1.0 forbids, one line per row in CSV and no CSV cell that a spreadsheet would
// take for a formula.
//
// Input: cells separated by NUL bytes, laid out in rows of three columns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/utf8_text.h"
#include "export/cell_text.h"
#include "export/list_writers.h"
#include "fuzz_require.h"

namespace {

using namespace vtx;

ExportList ListOf(const std::uint8_t* data, std::size_t size) {
    ExportList list;
    list.columns = {{"IP", ColumnAlign::Left}, {"Nome", ColumnAlign::Right}, {"NetBIOS", ColumnAlign::Center}};
    std::vector<std::string> cells(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            cells.emplace_back();
        } else {
            cells.back() += static_cast<char>(data[i]);
        }
    }
    for (std::size_t i = 0; i < cells.size(); i += 3) {
        ListRow row{cells[i], {}, static_cast<int>(i % 5) - 1, 0};
        for (std::size_t k = i + 1; k < std::min(i + 3, cells.size()); ++k) row.subItems.push_back(cells[k]);
        list.rows.push_back(std::move(row));
    }
    return list;
}

void CheckBytes(const std::string& out, bool mime) {
    REQUIRE(IsValidUtf8(out));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c == '\r') REQUIRE(i + 1 < out.size() && out[i + 1] == '\n');
        if (c == '\n') REQUIRE(i > 0 && out[i - 1] == '\r');
        REQUIRE(c >= 0x20 || c == '\r' || c == '\n' || (mime && c == '\t'));
        REQUIRE(c != 0x7F);
        // U+FFFE, U+FFFF and the C1 controls (C2 80..9F).
        if (c == 0xEF && i + 2 < out.size()) {
            REQUIRE(!(static_cast<unsigned char>(out[i + 1]) == 0xBF && (static_cast<unsigned char>(out[i + 2]) & 0xFE) == 0xBE));
        }
        if (c == 0xC2 && i + 1 < out.size()) REQUIRE(static_cast<unsigned char>(out[i + 1]) >= 0xA0);
    }
}

// A CSV field as a spreadsheet reads it: without its quotes.
std::string Unquoted(const std::string& field) {
    if (field.size() < 2 || field.front() != '"') return field;
    std::string out;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        out += field[i];
        if (field[i] == '"') ++i;  // a doubled quote
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ExportList list = ListOf(data, size);
    for (ListFormat format : {ListFormat::Text, ListFormat::Csv, ListFormat::Xml, ListFormat::Html,
                              ListFormat::Mhtml, ListFormat::Doc, ListFormat::Xls}) {
        const auto out = RenderList(format, list, NodeListXmlNames(), {});
        REQUIRE(out.has_value());
        CheckBytes(*out, format == ListFormat::Mhtml);
    }
    // CSV: one line per row, and no field starts a formula.
    const std::string csv = *RenderListCsv(list);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    REQUIRE(lines == list.rows.size());
    for (const ListRow& row : list.rows) {
        REQUIRE(!LooksLikeFormula(Unquoted(CsvField(row.caption))));
        for (const auto& cell : row.subItems) REQUIRE(!LooksLikeFormula(Unquoted(CsvField(cell))));
    }
    return 0;
}
