#pragma once
// "vantorix-cli export": a profile's node list in one of the export formats.

#include <string>

namespace vtx::cli {

struct ExportOptions {
    std::string profile;
    std::string format;  // txt, csv, xml, html, mhtml, doc, xls
    std::string out;     // empty: standard output
    std::string home;
};

int RunExportCommand(const ExportOptions& options);

}  // namespace vtx::cli
