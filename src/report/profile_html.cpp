#include "report/profile_html.h"

#include "common/file_io.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "report/report_html.h"

#include <cstdio>

namespace vtx {

namespace {

const char kCell[] = "<td bgcolor=\"#99CCFF\">";

std::string Picture(const char* name) {
    return std::string("images/") + name;
}

std::string MarkedCell(const std::string& picture, const std::string& text, bool space) {
    return std::string(kCell) + "<img align=\"absmiddle\" src=\"" + picture + "\">" +
           (space ? " " : "") + EscapeMarkup(text) + "</td>";
}

std::string NodeRowHtml(const std::array<std::string, 10>& r) {
    // r: address, Stato, Distanza, Sist. Op., HostName, NetBIOS Name, NetBIOS User, SNMP, MAC,
    // maker.
    const std::string lan = Str(121);
    const bool sameLan = !r[2].empty() && !lan.empty() && r[2][0] == lan[0];
    return "<tr>" + std::string(kCell) + "<img src=\"" +
           Picture(r[1] == "ONLINE" ? "on.gif" : "off.gif") + "\"></td>" + kCell +
           EscapeMarkup(r[0]) + "</td>" +
           MarkedCell(Picture(sameLan ? "lan.gif" : "hop.gif"), r[2], true) +
           MarkedCell(Picture(r[3] != "WINDOWS" ? "notwin.gif" : "windows.gif"), r[3], true) +
           MarkedCell(Picture(r[4] != "-" ? "thingON.gif" : "thingOFF.gif"), r[4], false) +
           MarkedCell(Picture(r[5] != "-" ? "thingON.gif" : "thingOFF.gif"), r[5], false) + kCell +
           EscapeMarkup(r[6]) + "</td>" + kCell + "<center><img align=\"absmiddle\" src=\"" +
           Picture(r[7] != "-" ? "thingON.gif" : "thingOFF.gif") + "\"></td>" + kCell +
           EscapeMarkup(r[8]) + "</td>" + kCell + EscapeMarkup(r[9]) + "</td></tr>";
}

std::string TitleCell(int id, bool centred) {
    return std::string("<td bgcolor=\"#6699FF\">") + (centred ? "<center>" : "") + "<b>" + Str(id) +
           "</td>";
}

}  // namespace

std::string ProposedProfileFolderName(const std::string& profilePath, const std::tm& now) {
    std::string name = std::filesystem::path(profilePath).filename().string();
    if (name.size() > 4)
        name.resize(name.size() - 4);  // the four-character extension
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "_%02d-%02d-%04d_%02d-%02d", now.tm_mday, now.tm_mon + 1,
                  now.tm_year + 1900, now.tm_hour, now.tm_min);
    return name + suffix;
}

std::string ProfilePage(const ProfilePageData& d) {
    const std::tm& t = d.saved;
    std::string page = PageStart();
    page += SummaryRow(Str(224),
                       DayTimeText(t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min),
                       true);
    page += SummaryRow(Str(225), std::to_string(d.rows.size()));
    page += SummaryRow(Str(226), std::to_string(d.online));
    page += SummaryRow(Str(227), std::to_string(d.offline));
    page += LogoCell() + RangeBox(d.ranges) + "</table></td></tr></table><br>";
    page += "<center><table border=0 cellspacing=10 cellpadding=10 bgcolor=\"#FFFFFF\">";
    page += StatsPictureRows();
    page += "</table></center><br><br>";
    page += "<center><table border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\">";
    page += "<tr>" + TitleCell(205, true) + TitleCell(204, false) + TitleCell(206, true) +
            TitleCell(207, true) + TitleCell(208, false) + TitleCell(209, false) +
            TitleCell(210, false) + TitleCell(211, true) +
            "<td bgcolor=\"#6699FF\"><b>MAC</td><td bgcolor=\"#6699FF\"><b>Produttore</td></tr>";
    for (const auto& row : d.rows)
        page += NodeRowHtml(row);
    page += "</table></center></td></tr></table>";
    page += PageFooter(d.webAddress, d.credit);
    page += "</body></html>";
    return page;
}

ProfileExportError ExportProfileHtml(
    const std::filesystem::path& folder, const ProfilePageData& data,
    const std::filesystem::path& workFolder,
    const std::function<void(const std::filesystem::path&)>& writeCharts) {
    if (data.rows.empty())
        return ProfileExportError::EmptyList;
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(folder, ec) ||
        !std::filesystem::create_directory(folder, ec)) {
        return ProfileExportError::FolderNotCreated;
    }
    const std::filesystem::path images = folder / "images";
    std::filesystem::create_directory(images, ec);
    const auto copy = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(workFolder / "vtx.css", folder / "vtx.css", copy, ec);
    for (const std::string& picture : InstalledPictures()) {
        std::filesystem::copy_file(workFolder / "images" / picture, images / picture, copy, ec);
    }
    if (writeCharts)
        writeCharts(images);
    const std::string page = ProfilePage(data);
    const auto written = WriteFileAtomically(folder / (folder.filename().string() + ".html"),
                                             std::vector<std::uint8_t>(page.begin(), page.end()));
    return written ? ProfileExportError::None : ProfileExportError::PageNotWritten;
}

}  // namespace vtx
