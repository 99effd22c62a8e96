#include "common/date_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vtx {
namespace {

TEST(DateText, DayMonthYearHourMinuteInLocalTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "Europe/Rome", 1);
    ::tzset();
    EXPECT_EQ(FormatDateTime(0), "01/01/1970 01:00");
    EXPECT_EQ(FormatDateTime(1781526896), "15/06/2026 14:34") << "summer time";
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace
}  // namespace vtx
