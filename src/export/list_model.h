#pragma once
// A report-style list as the exports see it: columns with a caption and an alignment; rows with
// a caption (column 0), the texts of the further columns, an icon number and an indent.

#include <cstddef>
#include <string>
#include <vector>

namespace vtx {

enum class ColumnAlign { Left, Right, Center };

struct ListColumn {
    std::string caption;
    ColumnAlign align = ColumnAlign::Left;
};

struct ListRow {
    std::string caption;
    std::vector<std::string> subItems;  // may be fewer than the further columns
    int icon = -1;                      // into the list's small icons; -1: none
    int indent = 0;
};

// What the writers read: the columns, and the rows one at a time (a writer may read them twice,
// the fixed-width layouts measure first), so that a long list never has to be copied whole.
class ListSource {
public:
    virtual ~ListSource() = default;
    virtual const std::vector<ListColumn>& Columns() const = 0;
    virtual std::size_t RowCount() const = 0;
    // Row i into `row`, whose storage is reused; i below RowCount().
    virtual void ReadRow(std::size_t i, ListRow& row) const = 0;
};

// A list held whole: the windows' lists, and tests.
struct ExportList : ListSource {
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;

    const std::vector<ListColumn>& Columns() const override { return columns; }
    std::size_t RowCount() const override { return rows.size(); }
    void ReadRow(std::size_t i, ListRow& row) const override { row = rows[i]; }
};

// Column c's text of the row: the caption for 0, else sub-item c - 1, else empty.
const std::string& ListCellText(const ListRow& row, std::size_t column);

// The names an XML export gives the root, every row and the cells, in column order.
struct XmlNames {
    std::string root;
    std::string row;
    std::vector<std::string> elements;
};
const XmlNames& NodeListXmlNames();
const XmlNames& PortListXmlNames();
const XmlNames& TraceListXmlNames();

inline constexpr char kExportTitle[] = "Vantorix Network Monitor";
// The notice in the footers of the text, HTML and MHTML layouts.
inline constexpr char kExportNotice[] = "Vantorix e Hostorix - software libero di monitoraggio di rete";

}  // namespace vtx
