#include "report/report_html.h"

#include "common/strings.h"
#include "common/utf8_text.h"

#include <cstdio>

namespace vtx {

std::string PageStart() {
    return "<html><LINK href=\"vtx.css\" rel=stylesheet type=\"text/css\"><body>"
           "<table border=0 cellspacing=3 cellpadding=3 bgcolor=\"#FFFFFF\"><tr>"
           "<td bgcolor=\"#FFFFFF\"><center>";
}

std::string SummaryRow(const std::string& label, const std::string& value, bool first) {
    std::string row =
        first ? "<table border=0 cellspacing=1 cellspadding=1 bgcolor=\"#000000\">" : "";
    return row + "<tr><td bgcolor=\"#99CCFF\"><b>" + label +
           "</td><td bgcolor=\"#CCFFCC\"><center>" + value + "</td></tr>";
}

std::string LogoCell() {
    return "</table></td><td><img src=\"images/logo.jpg\"></td>";
}

std::string RangeBox(const std::vector<std::pair<std::string, std::string>>& ranges) {
    std::string box =
        std::string(
            "<td><table width=\"250\" border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\">") +
        "<tr><td bgcolor=\"#FFCCFF\" colspan=\"2\"><center><b>" + Str(228) + "</td></tr>" +
        "<tr><td bgcolor=\"#99CCFF\" width=\"50%\"><center><b>" + Str(229) +
        "</td><td bgcolor=\"#99CCFF\" width=\"50%\"><center><b>" + Str(230) + "</td></tr>";
    for (const auto& [first, last] : ranges) {
        box += "<tr><td bgcolor=\"#CCFFCC\"><center>" + EscapeMarkup(first) +
               "</td><td bgcolor=\"#CCFFCC\"><center>" + EscapeMarkup(last) + "</td></tr>";
    }
    return box;
}

std::string PageFooter(const std::string& webAddress, const std::string& credit) {
    return std::string("<br><center><font size=\"1\"><b>") + Str(616) + " <a href=\"" +
           EscapeMarkup(webAddress) + "\">Vantorix</a> by " + EscapeMarkup(credit);
}

std::string DayTimeText(int day, int month, int year, int hour, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", day, month, year, hour, minute);
    return text;
}

std::string StatsPictureRows() {
    std::string rows;
    for (std::size_t i = 0; i < kStatsPictures.size(); ++i) {
        rows += std::string(i % 2 == 0 ? "<tr>" : "") + "<td><img src=\"images/" + kStatsPictures[i] +
                "\"></td>" + (i % 2 == 1 ? "</tr>" : "");
    }
    return rows;
}

const std::vector<std::string>& InstalledPictures() {
    static const std::vector<std::string> pictures = {"logo.jpg",    "off.gif",      "on.gif",
                                                      "thingON.gif", "thingOFF.gif", "windows.gif",
                                                      "notwin.gif",  "lan.gif",      "hop.gif"};
    return pictures;
}

const std::vector<std::string>& ReportInstalledPictures() {
    static const std::vector<std::string> pictures = {
        "logo.jpg",    "off.gif",      "on.gif",      "offline.gif", "online.gif",   "minip.gif",
        "home.gif",    "miniature.gif", "stats.gif",  "report.gif",  "thingON.gif",  "thingOFF.gif",
        "windows.gif", "notwin.gif",   "lan.gif",     "hop.gif"};
    return pictures;
}

}  // namespace vtx
