#pragma once
// One cell of an exported list as each kind of reader must get it. Names come from the network
// (NetBIOS answers, reverse DNS) and any host can choose them.

#include <string>
#include <string_view>

namespace vtx {

// A cell a spreadsheet's CSV import would take for a formula: it starts with '=', '+', '-' or
// '@' and is neither a plain number nor the "-" of an empty value.
bool LooksLikeFormula(std::string_view cell);

// A CSV field: one line without control characters (CellText), a formula turned into text by a
// leading apostrophe (the form spreadsheets know), quoted when it holds a comma or a quote
// (RFC 4180).
std::string CsvField(std::string_view text);

// A cell in markup: one line, only characters XML 1.0 allows, the special characters escaped.
std::string MarkupCell(std::string_view text);

}  // namespace vtx
