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
// The plain captions of the nine columns.
std::vector<std::string> NodeListCaptions();

// Icon i as "icons/NAME.bmp" of the folder (the node list's icon numbers).
IconBitmaps NodeIconBitmaps(const std::filesystem::path& applicationFolder);

}  // namespace vtx
