#pragma once
// What "Inizia" of the new-report dialog decides: the duration and interval read from their
// fields (24 hours and 60 minutes when a field holds no number), and whether they are refused.

#include <cstdint>
#include <string>

namespace vtx {

struct NewReportPlan {
    std::int32_t hours = 24;
    std::int32_t minutes = 60;
};

enum class NewReportVerdict {
    Start,
    WaitForFolder,  // automatic export ticked without a folder: the dialog just stays open
    NotPositive,    // 260
    ShorterThanRefresh,  // 261
};

NewReportPlan ReadNewReportPlan(const std::string& hoursText, const std::string& minutesText);
NewReportVerdict CheckNewReport(const NewReportPlan& plan, bool autoExport, bool folderChosen,
                                std::int64_t refreshMs);
// The planned end: now + hours x 3600 s.
std::int64_t PlannedReportEnd(std::int64_t now, std::int32_t hours);

}  // namespace vtx
