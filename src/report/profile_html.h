#pragma once
// The profile as one web page ("Graphic HTML"): a summary, the scan ranges, the four statistics
// charts and every address with its facts, in a folder of its own with its pictures.

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/report_html.h"

namespace vtx {

struct ProfilePageData {
    std::tm saved{};                                          // local time of the export
    std::int32_t online = 0, offline = 0;                     // the main window's counters
    std::vector<std::pair<std::string, std::string>> ranges;  // first and last, dotted
    // Per node, in list order: the address and the columns Stato, Distanza, Sist. Op.,
    // HostName, NetBIOS Name, NetBIOS User, SNMP as the list shows them, then the hardware
    // address and its maker ("-" when unknown).
    std::vector<std::array<std::string, 10>> rows;
    std::string webAddress = kProductWebAddress;
    std::string credit = kMakerCredit;
};

// "Rete01_05-03-2006_09-07" for the profile "Rete01.vtx" saved on 5 March 2006 at 09:07.
std::string ProposedProfileFolderName(const std::string& profilePath, const std::tm& now);

std::string ProfilePage(const ProfilePageData& data);

enum class ProfileExportError { None, EmptyList, FolderNotCreated, PageNotWritten };

// Creates the folder (it must not exist), copies vtx.css and the pictures from the work
// folder, lets `writeCharts(imagesFolder)` write the four charts, and writes "<folder>.html".
// A page that cannot be written leaves the folder and what was copied.
ProfileExportError ExportProfileHtml(
    const std::filesystem::path& folder, const ProfilePageData& data,
    const std::filesystem::path& workFolder,
    const std::function<void(const std::filesystem::path&)>& writeCharts);

}  // namespace vtx
