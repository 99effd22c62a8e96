#include "report/report_site.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <system_error>

#include "common/address.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "engine/scan_engine.h"
#include "report/report_html.h"
#include "report/report_log.h"

namespace vtx {

namespace {

namespace fs = std::filesystem;

constexpr int kCellWidth = 71;
constexpr int kCellHeight = 31;
constexpr const char* kStepColours[2] = {"#66FF99", "#99FF66"};
constexpr const char* kNodeBackgrounds[2] = {"#FFFF99", "#FFFFCC"};
constexpr const char* kNodeTexts[2] = {"#000000", "#0000FF"};
constexpr const char* kOnlineRow = "#CCFFCC";
constexpr const char* kOfflineRow = "#FFCC66";

// printf into a string: one pass for the usual cell, a second only for a longer text.
template <class... Values>
std::string Fmt(const char* format, Values... values) {
    char cell[768];
    const int size = std::snprintf(cell, sizeof cell, format, values...);
    if (size <= 0) return {};
    if (static_cast<std::size_t>(size) < sizeof cell) return std::string(cell, static_cast<std::size_t>(size));
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, values...);
    return text;
}

struct LocalTime {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

LocalTime Local(std::int32_t seconds) {
    const std::time_t t = seconds;
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min};
}

std::string DateText(std::int32_t seconds) {
    const LocalTime t = Local(seconds);
    return DayTimeText(t.day, t.month, t.year, t.hour, t.minute);
}

// A file written through a large buffer; the first failure is kept and later writes do nothing.
class PageFile {
public:
    PageFile(const fs::path& path, const char* mode, std::string& failure)
        : path_(path), failure_(failure) {
        file_ = std::fopen(path.c_str(), mode);
        if (!file_) Fail();
    }
    ~PageFile() { Close(); }
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    void Write(std::string_view text) {
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail();
    }
    void Close() {
        if (file_ && std::fclose(file_) != 0 && failure_.empty()) Fail();
        file_ = nullptr;
    }

private:
    void Fail() {
        if (failure_.empty()) failure_ = path_.string() + ": " + std::strerror(errno);
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    fs::path path_;
    std::string& failure_;
    std::FILE* file_ = nullptr;
};

// The address pages' rows, held per page and appended in batches when the budget is used.
class AddressPages {
public:
    AddressPages(const fs::path& folder, const std::vector<std::string>& names, std::size_t budget,
                 std::string& failure)
        : folder_(folder), names_(names), buffers_(names.size()), budget_(budget), failure_(failure) {}

    void Create(std::size_t k, std::string_view start) {
        PageFile page(PathOf(k), "wb", failure_);
        page.Write(start);
    }
    void Append(std::size_t k, std::string_view text) {
        buffers_[k] += text;
        held_ += text.size();
        if (held_ >= budget_) Flush();
    }
    void Flush() {
        for (std::size_t k = 0; k < buffers_.size() && failure_.empty(); ++k) {
            if (buffers_[k].empty()) continue;
            PageFile page(PathOf(k), "ab", failure_);
            page.Write(buffers_[k]);
            std::string().swap(buffers_[k]);
        }
        held_ = 0;
    }

private:
    fs::path PathOf(std::size_t k) const { return folder_ / (names_[k] + ".html"); }

    fs::path folder_;
    const std::vector<std::string>& names_;
    std::vector<std::string> buffers_;
    std::size_t budget_;
    std::size_t held_ = 0;
    std::string& failure_;
};

// What one generation reads: the node list in ascending address order, the ranges, the header.
struct SiteFacts {
    ReportHeader header;
    std::int32_t steps = 0;
    bool damaged = false;
    std::vector<Ipv4> nodes;
    std::vector<std::string> dotted;
    std::vector<std::pair<std::string, std::string>> ranges;
    ReportSiteOptions options;
};

std::string SummaryTable(const SiteFacts& f) {
    const bool complete = f.header.stepsLeft == 0 && !f.damaged;
    return SummaryRow(Str(606), DateText(f.header.startTime), true) +
           SummaryRow(Str(607), DateText(f.header.lastStepTime)) +
           SummaryRow(Str(608), Str(complete ? 604 : 605)) +
           SummaryRow(Str(609), Fmt("%d %s", f.header.intervalMinutes, Str(617))) +
           SummaryRow(Str(610), std::to_string(f.steps)) +
           SummaryRow(Str(611), std::to_string(f.nodes.size()));
}

std::string AddressBox(const std::string& address) {
    return "<td><table width=\"250\" border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\">"
           "<tr><td bgcolor=\"#FFCCFF\" valign=\"middle\"><center><font size=\"5\">" +
           address + "</font></center></td></tr>";
}

std::string PageHeader(const SiteFacts& f, const std::string& box) {
    return PageStart() + SummaryTable(f) + LogoCell() + box + "</table></td></tr></table><br><br>";
}

std::string Footer(const SiteFacts& f) {
    return PageFooter(f.options.webAddress, f.options.credit);
}

struct NavLink {
    const char* page;
    const char* picture;
    int label;
};

const NavLink kNavLinks[4] = {{"index.html", "images/home.gif", 600},
                              {"miniature.html", "images/miniature.gif", 601},
                              {"Report.html", "images/report.gif", 602},
                              {"stats.html", "images/stats.gif", 603}};

std::string NavBar() {
    std::string bar =
        "<center><table width=\"50%\" bgcolor=\"#000000\" border=\"0\" cellspacing=\"1\" "
        "cellpadding=\"1\"><tr>";
    for (const NavLink& link : kNavLinks) {
        bar += Fmt("<td bgcolor=\"#CCCCFF\"><center><b><font color=\"#1100FF\"><a href=\"%s\">"
                   "<img align=\"absmiddle\" border=\"0\" src=\"%s\"> %s </a></b></center></td>",
                   link.page, link.picture, Str(link.label));
    }
    return bar + "</tr></table></center>";
}

std::string IndexPage(const SiteFacts& f) {
    const NavLink entries[4] = {{"index.html", "images/home.gif", 612},
                                {"miniature.html", "images/miniature.gif", 613},
                                {"Report.html", "images/report.gif", 614},
                                {"stats.html", "images/stats.gif", 615}};
    std::string page = PageHeader(f, RangeBox(f.ranges)) +
                       "<center><table bgcolor=\"#000000\" border=\"0\" cellspacing=\"1\" "
                       "cellpadding=\"1\">";
    for (const NavLink& e : entries) {
        page += Fmt("<tr><td bgcolor=\"#CCCCFF\"><a href=\"%s\"><img align=\"absmiddle\" "
                    "border=\"0\" src=\"%s\"><i><font color=\"#1100FF\" size=\"5\"> %s</a></font>"
                    "</b></td></tr>",
                    e.page, e.picture, Str(e.label));
    }
    return page + "</table></center>" + Footer(f) + "</body></html>";
}

// One cell with a and b - a and a 51-pixel bar of the two shares.
std::string RatioBar(long a, long b, bool perAddress) {
    std::string cell = Fmt(
        "<td width=\"100%%\" height=\"100%%\" bgcolor=\"#99CCFF\"><center><table border=0 "
        "cellspacing=1 cellpadding=1 bgcolor=\"#000000\" width=\"100%%\" height=\"100%%\"><tr><td "
        "width=\"100%%\" height=\"100%%\" bgcolor=\"%s\"><center><font size=\"1\">%ld/%ld</font>"
        "</center>",
        perAddress ? "#FFCC66" : "99CCFF", a, b - a);
    cell += Fmt("<center><table border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\" "
                "width=\"%d\" height=\"12\"><tr>",
                51);
    // No share of nothing; a count above the total (a damaged log) is shown as the whole.
    if (b > 0) {
        const long shown = std::clamp(a, 0L, b);
        if (shown > 0) {
            cell += Fmt("<td bgcolor=\"#00FF00\" width=\"%d%%\"> </td>",
                        static_cast<int>(shown * 100 / b));
        }
        if (shown != b) {
            cell += Fmt("<td bgcolor=\"#FF0000\" width=\"%d%%\"> </td>",
                        static_cast<int>((b - shown) * 100 / b));
        }
    }
    return cell + "</tr></table></center></td></tr></table></td>";
}

std::string FrameCell(const char* inner) {
    return Fmt("<td width=\"%d\" height=\"%d\" bgcolor=\"#00FF00\"><center><table border=0 "
               "cellspacing=1 cellpadding=1 width=\"%d\" height=\"%d\" bgcolor=\"#000000\"><tr>%s"
               "</tr></table></center></td>",
               kCellWidth, kCellHeight, kCellWidth, kCellHeight, inner);
}

std::string GreenTitleCell() {
    return FrameCell(("<td bgcolor=\"#00FF00\"><center>" + std::string(Str(618)) + "</td>").c_str());
}

std::string BlueCell(const std::string& text, bool bold) {
    const std::string inner = "<td bgcolor=\"#6699FF\"><center><font size=\"1\">" +
                              (bold ? "<b>" + text + "</b>" : text) + "</font></td>";
    return FrameCell(inner.c_str());
}

std::string AddressCells(const SiteFacts& f) {
    std::string cells;
    for (std::size_t k = 0; k < f.dotted.size(); ++k) {
        const char* back = kNodeBackgrounds[k % 2];
        cells += Fmt("<td width=\"%d\" height=\"%d\" bgcolor=\"%s\"><center><table border=0 "
                     "cellspacing=1 cellpadding=1 width=\"%d\" height=\"%d\" bgcolor=\"#000000\">"
                     "<tr><td bgcolor=\"%s\"><center><font face=\"Times New Roman\" size=\"1\" "
                     "color=\"%s\">%s</font></center></td></tr></table></td>",
                     kCellWidth, kCellHeight, back, kCellWidth, kCellHeight, back,
                     kNodeTexts[k % 2], f.dotted[k].c_str());
    }
    return cells;
}

std::string StepDateCell(const char* colour, const LocalTime& t) {
    return Fmt("<td width=\"%d\" height=\"%d\" bgcolor=\"%s\"><center><table border=0 "
               "cellspacing=1 cellpadding=1 bgcolor=\"#000000\"><tr><td width=\"%d\" height=\"%d\" "
               "bgcolor=\"%s\"><center><font size=\"1\">%02d/%02d/%04d <b>%02d:%02d</b></font>"
               "</center></td></tr></table></td>",
               kCellWidth, kCellHeight, colour, kCellWidth, kCellHeight, colour, t.day, t.month,
               t.year, t.hour, t.minute);
}

std::string AddressPageStart(const SiteFacts& f, std::size_t k) {
    std::string page = PageHeader(f, AddressBox(f.dotted[k])) + NavBar() +
                       "<br><br><center><table border=0 cellspacing=1 cellpadding=1 "
                       "bgcolor=\"#000000\"><tr>";
    for (int id : {618, 620}) {
        page += Fmt("<td width=\"%d\" height=\"%d\" bgcolor=\"#99CCFF\"><center><b>%s</td>",
                    kCellWidth, kCellHeight, Str(id));
    }
    for (int id : {621, 622}) page += Fmt("<td bgcolor=\"#99CCFF\"><center><b>%s</td>", Str(id));
    for (const char* title : {"HostName", "SNMP", "NetBios", "NetBios Computer Name",
                              "NetBios User Name", "NetBios Server"}) {
        page += Fmt("<td bgcolor=\"#99CCFF\"><center><b>%s</td>", title);
    }
    return page + "</tr>";
}

std::string RowDateCell(const char* colour, const LocalTime& t) {
    return Fmt("\n<tr><td width=\"%d\" height=\"%d\" bgcolor=\"%s\"><center><font size=\"1\">"
               "%02d/%02d/%04d <b>%02d:%02d</b></font></center></td>",
               kCellWidth, kCellHeight, colour, t.day, t.month, t.year, t.hour, t.minute);
}

std::string MarkCell(const char* colour, const char* picture, const std::string& text) {
    return Fmt("<td bgcolor=\"%s\"><img align=\"absmiddle\" src=\"%s\"> ", colour, picture) +
           text + "</td>";
}

std::string TextCell(const char* colour, const std::string& text) {
    return Fmt("<td bgcolor=\"%s\"><center>", colour) + text + "</td>";
}

std::string OnlineRow(const LocalTime& t, std::int32_t stepTime, const NodeSnapshot& r) {
    const char* c = kOnlineRow;
    std::string row = RowDateCell(c, t);
    row += Fmt("<td bgcolor=\"%s\"><a name=\"%ld\"><img src=\"images/on.gif\"></td>", c,
               static_cast<long>(stepTime));
    row += r.distance == 0 ? MarkCell(c, "images/lan.gif", Str(121))
                           : MarkCell(c, "images/hop.gif", Fmt(Str(122), r.distance));
    row += r.notWindows ? MarkCell(c, "images/notwin.gif", Str(120))
                        : MarkCell(c, "images/windows.gif", "WINDOWS");
    const bool named = !(!r.hostName.empty() && r.hostName[0] == '-');
    row += MarkCell(c, named ? "images/thingON.gif" : "images/thingOFF.gif",
                    EscapeMarkup(r.hostName));
    const auto mark = [c](bool on) {
        return Fmt("<td bgcolor=\"%s\"><center><img align=\"absmiddle\" src=\"%s\"></td>", c,
                   on ? "images/thingON.gif" : "images/thingOFF.gif");
    };
    row += mark(r.snmpAnswered == 1);
    if (r.nbtAnswered == 1) {
        row += mark(true) + TextCell(c, EscapeMarkup(r.nbtName)) +
               TextCell(c, EscapeMarkup(r.nbtUser));
        row += r.nbtFileServer == 1 ? TextCell(c, Str(101)) : TextCell(c, "NO");
    } else {
        row += mark(false) + TextCell(c, "-") + TextCell(c, "-") + TextCell(c, "-");
    }
    return row + "</tr>";
}

std::string OfflineRow(const LocalTime& t, std::int32_t stepTime) {
    const char* c = kOfflineRow;
    std::string row = RowDateCell(c, t);
    row += Fmt("<td bgcolor=\"%s\"><a name=\"%ld\"><img src=\"images/off.gif\"></td>", c,
               static_cast<long>(stepTime));
    static const std::string kEmptyCells = [] {
        std::string cells;
        for (int i = 0; i < 8; ++i) cells += TextCell(kOfflineRow, "-");
        return cells + "</tr>";
    }();
    return row + kEmptyCells;
}

std::string GridCell(std::size_t i, std::size_t k, const std::string& address,
                     std::int32_t stepTime, const std::string& date, bool online) {
    return Fmt("<td width=\"%d\" height=\"%d\" bgcolor=\"%s\"><a name=\"%ld-%ld\"><a "
               "href=\"%s.html#%ld\"><img alt=\"IP: %s Date: %s\" src=\"images/%s\" border=0>"
               "</a></td>",
               kCellWidth, kCellHeight, kNodeBackgrounds[k % 2], static_cast<long>(i),
               static_cast<long>(k), address.c_str(), static_cast<long>(stepTime),
               address.c_str(), date.c_str(), online ? "online.gif" : "offline.gif");
}

std::string StatsPage(const SiteFacts& f) {
    return PageHeader(f, RangeBox(f.ranges)) + NavBar() +
           Fmt("<br><br><center><h2>%s</h2><br><br>", Str(615)) +
           "<table border=0 cellspacing=10 cellpadding=10 bgcolor=\"#FFFFFF\">" + StatsPictureRows() +
           "</table>" + "<br><center><img src=\"images/" + kStepsPicture + "\"></center><br><br>" +
           Footer(f) + "</body></html>";
}

// Walks the entries' heads once: how many whole entries the log holds.
std::int32_t CountWholeEntries(const fs::path& logPath, bool& damaged) {
    ReportLogReader reader;
    if (reader.Open(logPath) != ReportLogReader::OpenError::None) return 0;
    std::int32_t time = 0;
    std::uint32_t count = 0;
    while (reader.NextEntry(time, count)) {
    }
    damaged = reader.damaged();
    return reader.entriesRead();
}

// The running state of the grid pass.
struct GridPass {
    std::vector<std::uint32_t> onlineSteps;
    std::vector<std::uint32_t> onlinePerStep;
    NodeStatistics counters;
    double meanOnline = 0;
};

void CountRecord(NodeStatistics& s, const NodeSnapshot& r) {
    ++(r.notWindows == 0 ? s.windows : s.notWindows);
    ++(r.nbtAnswered == 1 ? s.netbiosActive : s.netbiosInactive);
    ++(r.snmpAnswered == 1 ? s.snmpActive : s.snmpInactive);
}

// Report.html's step rows and the address pages' rows, from one walk over the log.
void WriteSteps(const SiteFacts& f, ReportLogReader& reader, PageFile& grid, AddressPages& pages,
                GridPass& pass, ReportProgress& progress) {
    const std::size_t n = f.nodes.size();
    const auto steps = static_cast<std::uint64_t>(f.steps);
    progress.Phase(Str(623));
    progress.Operation(0, steps);
    std::int32_t stepTime = 0;
    std::uint32_t count = 0;
    std::string row;
    for (std::int32_t i = 0; i < f.steps && reader.NextEntry(stepTime, count); ++i) {
        progress.Phase(Fmt(Str(624), static_cast<unsigned long>(i + 1),
                           static_cast<unsigned long>(steps)));
        pass.meanOnline = (i * pass.meanOnline + count) / (i + 1);
        const LocalTime t = Local(stepTime);
        const std::string date = DayTimeText(t.day, t.month, t.year, t.hour, t.minute);
        const char* colour = kStepColours[i % 2];
        row = "\n<tr>" + StepDateCell(colour, t) +
              RatioBar(static_cast<long>(count), static_cast<long>(n), false);
        std::uint32_t matched = 0;
        std::size_t k = 0;
        const auto offline = [&](std::size_t node) {
            row += GridCell(i, node, f.dotted[node], stepTime, date, false);
            pages.Append(node, OfflineRow(t, stepTime));
        };
        // The records come in ascending address order: walk the nodes alongside. A record
        // out of order or of an address the list does not hold is passed over.
        NodeSnapshot record;
        while (reader.NextRecord(record)) {
            while (k < n && f.nodes[k] < record.ip) offline(k++);
            if (k == n || f.nodes[k] != record.ip) continue;
            row += GridCell(i, k, f.dotted[k], stepTime, date, true);
            pages.Append(k, OnlineRow(t, stepTime, record));
            ++pass.onlineSteps[k];
            CountRecord(pass.counters, record);
            ++matched;
            ++k;
        }
        while (k < n) offline(k++);
        row += StepDateCell(colour, t) + "</tr>";
        grid.Write(row);
        pass.onlinePerStep.push_back(matched);
        progress.Operation(static_cast<std::uint64_t>(i) + 1, steps);
        progress.Overall(static_cast<std::uint64_t>(i), steps);
    }
}

std::string GridHead(const SiteFacts& f) {
    return PageHeader(f, RangeBox(f.ranges)) + NavBar() +
           Fmt("<br><br><center><h2>%s</h2><br>", Str(614)) +
           "<table border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\">" +
           "<tr><td><table cellspacing=0 cellpadding=0 border=0><tr>" + GreenTitleCell() +
           FrameCell("<td bgcolor=\"#6699FF\"><center><font size=\"1\">On/Offline</font></td>") +
           AddressCells(f) + GreenTitleCell() + "</tr>";
}

std::string GridTail(const SiteFacts& f, const GridPass& pass) {
    std::string tail = "<tr>" + BlueCell(Str(625), true) +
                       RatioBar(static_cast<long>(pass.meanOnline),
                                static_cast<long>(f.nodes.size()), false);
    for (std::uint32_t online : pass.onlineSteps) tail += RatioBar(online, f.steps, true);
    tail += BlueCell(Str(626), false) + "</tr>";
    tail += Fmt("<tr><td width=\"100%%\" height=\"100%%\" bgcolor=\"#00FF00\" colspan=\"2\">"
                "<center><table border=0 cellspacing=1 cellpadding=1 width=\"100%%\" "
                "height=\"100%%\" bgcolor=\"#000000\"><tr><td bgcolor=\"#6699FF\"><center><font "
                "size=\"1\"><b>%s</b></font></td></tr></table></center></td>",
                Str(204));
    tail += AddressCells(f) + BlueCell(Str(204), false) + "</tr></table></td></tr></table>";
    return tail + Footer(f) + "</body></html>";
}

// miniature.html, from a second walk over the log.
void WriteMiniature(const SiteFacts& f, const fs::path& logPath, const fs::path& folder,
                    std::string& failure) {
    PageFile page(folder / "miniature.html", "wb", failure);
    page.Write(PageHeader(f, RangeBox(f.ranges)) + NavBar() +
               Fmt("<br><br><br><center><h2>%s</h2><br><br>", Str(613)) +
               "<table border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\"><tr><td>" +
               "<table border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\">");
    ReportLogReader reader;
    reader.Open(logPath);
    std::int32_t stepTime = 0;
    std::uint32_t count = 0;
    std::string row;
    const std::size_t n = f.nodes.size();
    for (std::int32_t i = 0; i < f.steps && reader.NextEntry(stepTime, count); ++i) {
        row = "<tr>";
        std::size_t k = 0;
        const auto cell = [&](std::size_t node, bool online) {
            row += Fmt("<td bgcolor=\"%s\"><a href=\"Report.html#%ld-%ld\"><img alt=\"%s\" "
                       "border=\"0\" src=\"images/minip.gif\"></a></td>",
                       online ? "#00FF00" : "#FF0000", static_cast<long>(i),
                       static_cast<long>(node), f.dotted[node].c_str());
        };
        NodeSnapshot record;
        while (reader.NextRecord(record)) {
            while (k < n && f.nodes[k] < record.ip) cell(k++, false);
            if (k == n || f.nodes[k] != record.ip) continue;
            cell(k++, true);
        }
        while (k < n) cell(k++, false);
        page.Write(row + "</tr>");
    }
    page.Write("</table></td></tr></table>" + Footer(f) + "</body></html>");
}

NodeStatistics PieCounters(const GridPass& pass, std::size_t nodeCount) {
    NodeStatistics pies = pass.counters;
    const int online =
        nodeCount == 0 ? 0 : static_cast<int>(pass.meanOnline * 100 / static_cast<double>(nodeCount));
    pies.online = std::clamp(online, 0, 100);
    pies.offline = 100 - pies.online;
    return pies;
}

SiteFacts TakeFacts(ScanEngine& engine, const ReportSiteOptions& options) {
    SiteFacts f;
    f.options = options;
    {
        std::lock_guard data(engine.vtxData);
        f.nodes.reserve(engine.nodes.size());
        for (std::size_t i = 0; i < engine.nodes.size(); ++i) f.nodes.push_back(engine.nodes.row(i).record.ip);
        for (const ScanRange& range : engine.ranges) {
            f.ranges.emplace_back(FormatDotted(range.first), FormatDotted(range.last()));
        }
    }
    std::sort(f.nodes.begin(), f.nodes.end());
    f.nodes.erase(std::unique(f.nodes.begin(), f.nodes.end()), f.nodes.end());
    f.dotted.reserve(f.nodes.size());
    for (Ipv4 ip : f.nodes) f.dotted.push_back(FormatDotted(ip));
    return f;
}

}  // namespace

const std::vector<std::string>& ReportChartPictures() {
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> names(kStatsPictures.begin(), kStatsPictures.end());
        names.emplace_back(kStepsPicture);
        return names;
    }();
    return pictures;
}

ReportSiteOutcome GenerateReport(ScanEngine& engine, const fs::path& logPath,
                                 const fs::path& workFolder, ReportProgress& progress,
                                 const ReportChartWriter& charts, const ReportSiteOptions& options) {
    ReportSiteOutcome outcome;
    std::lock_guard report(engine.reportMutex);
    SiteFacts f = TakeFacts(engine, options);

    ReportLogReader reader;
    switch (reader.Open(logPath)) {
        case ReportLogReader::OpenError::NotFound:
            outcome.error = ReportSiteError::NoLog;
            outcome.detail = logPath.string();
            return outcome;
        case ReportLogReader::OpenError::NotALog:
            outcome.error = ReportSiteError::NotALog;
            outcome.detail = logPath.string();
            return outcome;
        case ReportLogReader::OpenError::None:
            break;
    }
    f.header = reader.header();
    f.steps = CountWholeEntries(logPath, f.damaged);
    outcome.stepsPromised = f.header.stepsDone;
    outcome.stepsLeft = f.header.stepsLeft;
    outcome.stepsRead = f.steps;
    outcome.damaged = f.damaged;
    const std::size_t n = f.nodes.size();
    progress.Overall(0, static_cast<std::uint64_t>(f.steps));

    DeleteReportSite(workFolder);
    std::error_code ec;
    fs::create_directories(workFolder / "images", ec);
    std::string failure;
    {
        PageFile index(workFolder / "index.html", "wb", failure);
        index.Write(IndexPage(f));
    }
    PageFile grid(workFolder / "Report.html", "wb", failure);
    grid.Write(GridHead(f));

    AddressPages pages(workFolder, f.dotted, options.pageBufferBytes, failure);
    progress.Phase(Str(619));
    for (std::size_t k = 0; k < n && failure.empty(); ++k) {
        pages.Create(k, AddressPageStart(f, k));
        progress.Operation(k + 1, n);
    }

    GridPass pass;
    pass.onlineSteps.assign(n, 0);
    pass.onlinePerStep.reserve(static_cast<std::size_t>(f.steps));
    if (failure.empty()) WriteSteps(f, reader, grid, pages, pass, progress);
    grid.Write(GridTail(f, pass));
    grid.Close();

    progress.Phase(Str(627));
    const std::string pageEnd = "\n</table>" + Footer(f) + "</html></body>";
    for (std::size_t k = 0; k < n; ++k) pages.Append(k, pageEnd);
    pages.Flush();

    progress.Phase(Str(628));
    progress.Operation(0, 1);
    progress.Overall(f.steps > 0 ? static_cast<std::uint64_t>(f.steps - 1) : 0,
                     static_cast<std::uint64_t>(f.steps));
    if (failure.empty()) {
        PageFile stats(workFolder / "stats.html", "wb", failure);
        stats.Write(StatsPage(f));
    }
    if (failure.empty()) WriteMiniature(f, logPath, workFolder, failure);
    if (!failure.empty()) {
        DeleteReportSite(workFolder);
        outcome.error = ReportSiteError::NotWritten;
        outcome.detail = failure;
        return outcome;
    }
    if (charts && !charts({PieCounters(pass, n), std::move(pass.onlinePerStep)}, workFolder / "images")) {
        outcome.error = ReportSiteError::ChartsNotWritten;
        outcome.detail = (workFolder / "images").string();
    }
    progress.Operation(1, 1);
    progress.Overall(static_cast<std::uint64_t>(f.steps), static_cast<std::uint64_t>(f.steps));
    progress.Phase(Str(629));
    return outcome;
}

}  // namespace vtx
