#include "export/cell_text.h"

#include <algorithm>

#include "common/utf8_text.h"

namespace vtx {

bool LooksLikeFormula(std::string_view cell) {
    if (cell.empty() || std::string_view("=+-@").find(cell[0]) == std::string_view::npos) return false;
    if (cell == "-") return false;
    const std::string_view digits = cell.substr(cell[0] == '-' || cell[0] == '+' ? 1 : 0);
    const bool number = !digits.empty() && digits != "." &&
                        digits.find_first_not_of("0123456789.") == std::string_view::npos &&
                        std::count(digits.begin(), digits.end(), '.') <= 1;
    return !number;
}

std::string CsvField(std::string_view text) {
    std::string cell = CellText(text);
    if (LooksLikeFormula(cell)) cell.insert(0, 1, '\'');
    if (cell.find_first_of(",\"") == std::string::npos) return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string MarkupCell(std::string_view text) { return EscapeMarkup(CellText(text)); }

}  // namespace vtx
