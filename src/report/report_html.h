#pragma once
// The building blocks the report pages and the profile web page share: the page start, the rows
// of the summary table, the logo cell, the box of scan ranges and the footer. Every outside text
// put into a page goes through EscapeMarkup; picture paths use '/'.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vtx {

// "<html><LINK ...><body>" and the opening of the header table.
std::string PageStart();
// A summary row with a bold label and a centred value; `first` opens the summary table.
std::string SummaryRow(const std::string& label, const std::string& value, bool first = false);
// "</table></td><td><img src=\"images/logo.jpg\"></td>".
std::string LogoCell();
// The box "Liste di Scan" with the first and last address of every range (dotted).
std::string RangeBox(const std::vector<std::pair<std::string, std::string>>& ranges);
// "Report Generato da" with a link to the product's page and the maker's credit.
std::string PageFooter(const std::string& webAddress, const std::string& credit);
// "%02d/%02d/%04d %02d:%02d" of a local time.
std::string DayTimeText(int day, int month, int year, int hour, int minute);

// The statistics charts' pictures in "images", in the order of the charts, and the steps chart
// of the report.
inline const std::array<const char*, 4> kStatsPictures = {"statsstatus.bmp", "statsos.bmp",
                                                          "statsnetbios.bmp", "statssnmp.bmp"};
inline constexpr const char* kStepsPicture = "statsonoffperref.bmp";
// The four pies two by two: "<tr><td><img src=\"images/statsstatus.bmp\"></td>..." to "</tr>".
std::string StatsPictureRows();

// The pictures installed in the work folder's "images" that the profile page uses.
const std::vector<std::string>& InstalledPictures();
// Those the report pages use (the navigation icons and the grid's marks besides).
const std::vector<std::string>& ReportInstalledPictures();

// The product's page that every footer links to, and the maker's credit.
inline constexpr const char* kProductWebAddress = "https://vantorix.example";
inline constexpr const char* kMakerCredit = "il gruppo di sviluppo di Vantorix e Hostorix";

}  // namespace vtx
