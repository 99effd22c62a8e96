#include "report/new_report.h"

#include "common/number_text.h"

namespace vtx {

NewReportPlan ReadNewReportPlan(const std::string& hoursText, const std::string& minutesText) {
    return {SettingNumber(hoursText, 24), SettingNumber(minutesText, 60)};
}

NewReportVerdict CheckNewReport(const NewReportPlan& plan, bool autoExport, bool folderChosen,
                                std::int64_t refreshMs) {
    if (autoExport && !folderChosen) return NewReportVerdict::WaitForFolder;
    if (plan.hours <= 0 || plan.minutes <= 0) return NewReportVerdict::NotPositive;
    if (std::int64_t{plan.minutes} * 60000 < refreshMs) return NewReportVerdict::ShorterThanRefresh;
    return NewReportVerdict::Start;
}

std::int64_t PlannedReportEnd(std::int64_t now, std::int32_t hours) {
    return now + std::int64_t{hours} * 3600;
}

}  // namespace vtx
