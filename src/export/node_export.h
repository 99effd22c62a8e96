#pragma once
// The node list as the exports see it, and the pictures of its icons from the application
// folder.

#include <filesystem>
#include <string>
#include <vector>

#include "export/list_model.h"
#include "export/list_writers.h"

namespace vtx {

class ScanEngine;

// The rows as they are now (read under VTXdata) with the given column captions; the columns of
// "Stato", "Distanza", "Sist. Op.", "SNMP" and "Trap" are centred.
ExportList NodeListForExport(ScanEngine& engine, const std::vector<std::string>& captions);
// The node list read row by row as a writer asks (each row under VTXdata for its copy): an
// export of any length never copies the list whole. The rows are those there when the source
// was made; a row deleted since gives an empty one.
class NodeListSource : public ListSource {
public:
    NodeListSource(ScanEngine& engine, const std::vector<std::string>& captions);
    const std::vector<ListColumn>& Columns() const override { return columns_; }
    std::size_t RowCount() const override { return rows_; }
    void ReadRow(std::size_t i, ListRow& row) const override;

private:
    ScanEngine& engine_;
    std::vector<ListColumn> columns_;
    std::size_t rows_ = 0;
};

// The plain captions of the list's ten columns (the exports write the last, "MAC /
// Produttore", as two: "MAC" and "Produttore").
std::vector<std::string> NodeListCaptions();

// Icon i as "icons/NAME.bmp" of the folder (the node list's icon numbers).
IconBitmaps NodeIconBitmaps(const std::filesystem::path& applicationFolder);

}  // namespace vtx
