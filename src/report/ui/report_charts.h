#pragma once
// The report's five chart pictures: the four statistics pies and the area chart of the nodes
// online at each step, drawn off-screen and saved as Windows bitmaps. User-interface thread.

#include "report/report_site.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

#include <filesystem>

namespace vtx {

inline constexpr QSize kPiePictureSize{289, 193};
inline constexpr QSize kStepsPictureSize{697, 409};

// The steps' points as drawn: all of them, or for a long report at most `most` points that keep
// the lowest and highest count of each run of steps.
QList<QPointF> StepPoints(const std::vector<std::uint32_t>& onlinePerStep, int most);
// The step between two ticks of an axis over `span`: 1, 2 or 5 times a power of ten, the
// largest that gives at least `ticks` steps (so at most about 2.5 times as many); never below 1
// (the axes count whole things).
double RoundTickStep(double span, int ticks);
// "Totale Indirizzi IP Online ad ogni Refresh": one point per step, a red area, no legend.
QImage RenderStepsChart(const std::vector<std::uint32_t>& onlinePerStep, QSize size);

// Writes picture `index` (0..4, as ReportChartPictures names them) into `images`; false when
// it could not be saved.
bool WriteReportChart(const ReportCharts& charts, const std::filesystem::path& images, int index);
// The four pies of the statistics as kStatsPictures; false when one could not be saved.
bool WriteStatisticsPies(const NodeStatistics& statistics, const std::filesystem::path& images);
// All five; false when one could not be saved.
bool WriteReportCharts(const ReportCharts& charts, const std::filesystem::path& images);

}  // namespace vtx
