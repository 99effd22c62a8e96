#include "report/profile_html.h"

#include "temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace vtx {
namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ProfilePageData SmallProfile() {
    ProfilePageData d;
    d.saved.tm_mday = 5;
    d.saved.tm_mon = 2;
    d.saved.tm_year = 106;
    d.saved.tm_hour = 9;
    d.saved.tm_min = 7;
    d.online = 2;
    d.offline = 1;
    d.ranges = {{"10.0.0.0", "10.0.0.255"}};
    d.rows = {{"10.0.0.1", "ONLINE", "Stessa LAN", "WINDOWS", "pc1.lan", "PC1", "mario", "ON",
               "00:1B:21:0A:00:01", "Intel Corporate"},
              {"10.0.0.2", "ONLINE", "01 Hop", "NON WIN", "<script>alert(1)</script>",
               "\"><img src=x onerror=alert(2)>", "o'brien & co", "-", "-", "-"},
              {"10.0.0.3", "OFFLINE", "Stessa LAN", "NON WIN", "-", "-", "-", "-", "06:00:00:00:00:03",
               "<b>Maker & Co</b>"}};
    return d;
}

TEST(ProfileHtml, FolderNameOfTheProfileAndTheTime) {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 106;
    t.tm_hour = 9;
    t.tm_min = 7;
    EXPECT_EQ(ProposedProfileFolderName("/home/u/Rete01.vtx", t), "Rete01_05-03-2006_09-07");
}

TEST(ProfileHtml, PageSummaryRowsAndEscapedNames) {
    const std::string page = ProfilePage(SmallProfile());
    EXPECT_NE(
        page.find(
            "<b>Data di salvataggio</td><td bgcolor=\"#CCFFCC\"><center>05/03/2006 09:07</td>"),
        std::string::npos);
    EXPECT_NE(
        page.find("<b>Totale Indirizzi IP in lista</td><td bgcolor=\"#CCFFCC\"><center>3</td>"),
        std::string::npos);
    EXPECT_NE(page.find("<b>Totale Indirizzi IP ONLINE</td><td bgcolor=\"#CCFFCC\"><center>2</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td bgcolor=\"#CCFFCC\"><center>10.0.0.0</td><td "
                        "bgcolor=\"#CCFFCC\"><center>10.0.0.255"
                        "</td></tr>"),
              std::string::npos);
    // The first node, cell by cell.
    EXPECT_NE(page.find("<tr><td bgcolor=\"#99CCFF\"><img src=\"images/on.gif\"></td><td "
                        "bgcolor=\"#99CCFF\">10.0.0.1"
                        "</td><td bgcolor=\"#99CCFF\"><img align=\"absmiddle\" "
                        "src=\"images/lan.gif\"> Stessa LAN</td>"
                        "<td bgcolor=\"#99CCFF\"><img align=\"absmiddle\" "
                        "src=\"images/windows.gif\"> WINDOWS</td>"
                        "<td bgcolor=\"#99CCFF\"><img align=\"absmiddle\" "
                        "src=\"images/thingON.gif\">pc1.lan</td>"),
              std::string::npos);
    // Outside texts come out escaped: no tag or attribute of theirs reaches the browser.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("onerror=alert(2)>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
    EXPECT_NE(page.find("o&#39;brien &amp; co"), std::string::npos);
    // The offline node and the missing name.
    EXPECT_NE(page.find("<img src=\"images/off.gif\"></td><td bgcolor=\"#99CCFF\">10.0.0.3"),
              std::string::npos);
    EXPECT_NE(page.find("src=\"images/thingOFF.gif\">-</td>"), std::string::npos);
    EXPECT_NE(page.find("src=\"images/hop.gif\"> 01 Hop"), std::string::npos);
    EXPECT_EQ(page.find('\\'), std::string::npos);  // picture paths use '/'
    // The two last columns: the hardware address and its maker, escaped.
    EXPECT_NE(page.find("<td bgcolor=\"#6699FF\"><b>MAC</td><td bgcolor=\"#6699FF\"><b>Produttore</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<td bgcolor=\"#99CCFF\">00:1B:21:0A:00:01</td><td bgcolor=\"#99CCFF\">Intel Corporate"
                        "</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;Maker &amp; Co&lt;/b&gt;</td></tr>"), std::string::npos);
}

TEST(ProfileHtml, ExportedFolderHoldsEveryPictureThePageNames) {
    test::TempFolder temp;
    const auto folder = temp.path / "Rete01_05-03-2006_09-07";
    const std::filesystem::path work = std::filesystem::path(VTX_SHIPPED_DIR) / "Report";
    const auto result =
        ExportProfileHtml(folder, SmallProfile(), work, [](const std::filesystem::path& images) {
            for (const char* name : kStatsPictures)
                std::ofstream(images / name) << "BM";
        });
    ASSERT_EQ(result, ProfileExportError::None);
    const std::string page = ReadText(folder / "Rete01_05-03-2006_09-07.html");
    ASSERT_FALSE(page.empty());
    const std::regex link(R"((?:src|href)=\"([^\"]+)\")");
    int checked = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1];
        if (target.rfind("http", 0) == 0 || target == "x")
            continue;  // the product's page; the escaped fake
        EXPECT_TRUE(std::filesystem::exists(folder / target)) << target;
        ++checked;
    }
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(std::filesystem::exists(folder / "vtx.css"));
    // A second export into the same folder, and an empty list, are refused before anything is
    // written.
    EXPECT_EQ(ExportProfileHtml(folder, SmallProfile(), work, {}),
              ProfileExportError::FolderNotCreated);
    ProfilePageData empty = SmallProfile();
    empty.rows.clear();
    EXPECT_EQ(ExportProfileHtml(temp.path / "other", empty, work, {}),
              ProfileExportError::EmptyList);
    EXPECT_FALSE(std::filesystem::exists(temp.path / "other"));
}

}  // namespace
}  // namespace vtx
