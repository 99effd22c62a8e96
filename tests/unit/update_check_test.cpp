#include "common/update_check.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(UpdateCheck, VersionTexts) {
    EXPECT_EQ(VersionText(2.5035), "Vantorix 2.50 Build 35");
    EXPECT_EQ(VersionText(2.51), "Vantorix 2.51 Build  0");
    EXPECT_EQ(VersionText(3.0001), "Vantorix 3.00 Build  1");
    EXPECT_EQ(GeneralNumberText(0.9), "0.9");
    EXPECT_EQ(GeneralNumberText(2.51, ','), "2,51");
    EXPECT_EQ(GeneralNumberText(1.0), "1");
}

TEST(UpdateCheck, RequestLinesEndWithLineFeedsOnly) {
    EXPECT_EQ(UpdateRequest(UpdateClient::Vantorix, "upd.example"),
              "GET /vtxcgis/checkupdate.cgi?language=IT HTTP/1.0\nConnection: Keep-Alive\n"
              "User-Agent: Vantorix (compatible; VtX; Windows)\nHost: upd.example:80\n\n");
    EXPECT_EQ(UpdateRequest(UpdateClient::Hostorix, "u"),
              "GET /vtxcgis/checkupdate2.cgi?language=IT HTTP/1.0\nConnection: Keep-Alive\n"
              "User-Agent: Vantorix (compatible; HtX; Windows)\nHost: u:80\n\n");
}

TEST(UpdateCheck, AnswersAndWhatTheyOffer) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    struct Case {
        const char* what;
        std::string answer;
        bool offered;  // by the main program
        double version;
        const char* download;
        const char* features;
    } cases[] = {
        {"same version", head + "VTXVersion=2.5035\nURL=http://dl.example/v.zip\n", false, 2.5035,
         "", ""},
        {"newer",
         head +
             "VTXVersion=2.51\r\nURL=http://dl.example/v.zip\r\nNewFeatURL=https://f.example/n\r\n",
         true, 2.51, "http://dl.example/v.zip", "https://f.example/n"},
        {"features first",
         head + "VTXVersion=  3.1xyz\nNewFeatURL=http://f.example/n\nURL=http://dl.example/\n",
         true, 3.1, "http://f.example/n", "http://f.example/n"},
        {"no version", head + "URL=http://dl.example/\n", false, 0, "", ""},
        {"version not a number", head + "VTXVersion=abc\nURL=http://dl.example/\n", false, 0, "",
         ""},
        {"version not finite", head + "VTXVersion=inf\nURL=http://dl.example/\n", false, 0, "", ""},
        {"no address", head + "VTXVersion=9\n", false, 0, "", ""},
        {"address not on the web", head + "VTXVersion=9\nURL=file:///etc/passwd\n", false, 0, "",
         ""},
        {"address without host", head + "VTXVersion=9\nURL=http:///x\n", false, 0, "", ""},
        {"bad features address",
         head + "VTXVersion=9\nURL=http://d.example/\nNewFeatURL=javascript:x\n", true, 9,
         "http://d.example/", ""},
        {"keys after 999 bytes",
         head + std::string(1000, 'x') + "VTXVersion=9\nURL=http://d.example/\n", false, 0, "", ""},
        {"address too long",
         head + "VTXVersion=9\nURL=http://d.example/" + std::string(250, 'a') + "\n", false, 0, "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto offer = ReadUpdateAnswer(c.answer, true);
        const bool offered = offer && IsOffered(UpdateClient::Vantorix, offer->version);
        EXPECT_EQ(offered, c.offered);
        if (!c.offered)
            continue;
        EXPECT_DOUBLE_EQ(offer->version, c.version);
        EXPECT_EQ(offer->downloadAddress, c.download);
        EXPECT_EQ(offer->featuresAddress, c.features);
    }
}

TEST(UpdateCheck, CompanionAnnouncesAnyOtherVersion) {
    EXPECT_FALSE(IsOffered(UpdateClient::Hostorix, 1.0));
    EXPECT_TRUE(IsOffered(UpdateClient::Hostorix, 0.9));
    EXPECT_TRUE(IsOffered(UpdateClient::Hostorix, 1.1));
    const auto offer = ReadUpdateAnswer("VTXVersion=0.9\nNewFeatURL=http://f/\n", false);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->featuresAddress, "");
}

TEST(UpdateCheck, DefaultSettingsMakeNoTraffic) {
    // The check ends before any lookup: at once, whatever the machine's resolver would do.
    std::stop_source stop;
    EXPECT_FALSE(
        CheckForUpdate(UpdateClient::Vantorix, DefaultUpdateSettings(), 0, stop.get_token()));
}

}  // namespace
}  // namespace vtx
