// The options of the commands that read a profile: export, report, tree.

#include "command_options.h"
#include "export/list_writers.h"

namespace vtx::cli {

namespace {

constexpr char kExportDescription[] =
    "Writes a profile's node list.\n"
    "\n"
    "In one of the export formats: txt (columns), csv, xml, html, mhtml (one file with its icons), doc (RTF) "
    "or xls (XML Spreadsheet 2003); UTF-8, CR LF line ends.";

constexpr char kReportDescription[] =
    "Writes the HTML report of a profile's report log.\n"
    "\n"
    "The pages of the profile's report log (FILE.vtx-report) go into the application folder's Report: "
    "index.html, the grid Report.html, a page per address, miniature.html and stats.html with its charts "
    "(drawn by vantorix-charts, installed beside this program). A damaged log gives the pages of its whole "
    "steps and a warning. Exit status 4 when the profile has no readable report log.";

constexpr char kTreeDescription[] =
    "The route to every node of a profile, as a tree.\n"
    "\n"
    "The hierarchical view: the route to every node of the profile, ten at a time, merged into one tree "
    "under localhost, printed as indented text (a tab per level, as \"Esporta come testo tabulato\" writes "
    "it) or as nested JSON.";

void AddProfile(CLI::App& command, std::string& profile, const std::string& description) {
    AddText(command, "--profile", profile, "FILE.vtx", description)->required();
}

}  // namespace

void DescribeExport(CLI::App& command, ExportOptions& o) {
    command.description(kExportDescription);
    AddProfile(command, o.profile, "the profile whose node list is written");
    AddValue(
        command, "--format", "FORMAT", "txt, csv, xml, html, mhtml, doc or xls",
        [](const std::string& text) {
            return ListFormatNamed(text) ? "" : "takes one of txt csv xml html mhtml doc xls";
        },
        [&o](const std::string& text) { o.format = text; })
        ->required();
    AddText(command, "--out", o.out, "FILE", "the file written (default: standard output)");
    AddHome(command, o.home);
}

void DescribeReport(CLI::App& command, ReportOptions& o) {
    command.description(kReportDescription);
    AddProfile(command, o.profile, "the profile whose report log is read");
    AddText(command, "--out", o.out, "DIR",
            "the pages copied there too, whole or not at all (DIR is made when missing; the files a report "
            "copied there before are replaced or removed, and nothing else of DIR: a file of DIR under a name "
            "the report writes that no report wrote stops the copy before anything is written)");
    AddTextOrJson(command, o.json,
                  "text: the report's steps and addresses and where its pages are; json: {profile, steps, "
                  "stepsPromised, damaged, nodes, index, exported, charts, stepsPlanned, finished}: "
                  "stepsPromised the steps the log says it holds, stepsPlanned the steps of the whole run, "
                  "finished false while steps are still to come (a run cut short or still running)");
    AddHome(command, o.home);
}

void DescribeTree(CLI::App& command, TreeOptions& o) {
    command.description(kTreeDescription);
    AddProfile(command, o.profile, "the profile whose nodes are traced");
    AddTextOrJson(command, o.json,
                  "text: a line per node, a tab per level; json: nested objects {label, image, address, "
                  "children}");
    AddHome(command, o.home);
}

}  // namespace vtx::cli
