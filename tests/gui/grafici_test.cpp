// The statistics window offscreen: the four pies counted from a node list, for all ranges and
// for one; the caption; the bitmap export; closing itself 1.5 s after losing the focus.

#include "report/ui/grafici.h"

#include "engine/engine_view.h"
#include "engine/node_model.h"
#include "engine/scan_engine.h"
#include "profile/profile_store.h"
#include "report/node_statistics.h"
#include "report/ui/report_charts.h"

#include <QChartView>
#include <QPieSeries>
#include <QTemporaryDir>
#include <QtTest>

using namespace vtx;

namespace {

void AddNode(ScanEngine& engine, const char* dotted, const char* state, const char* os,
             const char* nbt, const char* snmp) {
    NodeSnapshot s;
    s.ip = *ParseDotted(dotted);
    auto row = RowFromSnapshot(s);
    row->texts[kColStato] = state;
    row->texts[kColSistOp] = os;
    row->texts[kColNbtName] = nbt;
    row->texts[kColSnmp] = snmp;
    engine.nodes.Insert(std::move(row), engine.sortKey);
}

}  // namespace

class GraficiTest : public QObject {
    Q_OBJECT

private slots:
    void countsForAllRangesAndForOne() {
        SilentEngineView silent;
        ScanEngine engine(silent, 1);
        engine.ranges = {{*ParseDotted("10.0.0.0"), 256, {}}, {*ParseDotted("10.0.1.0"), 256, {}}};
        engine.totals = {40, 10, 30};
        engine.ranges[0].counters = {38, 10, 28};
        engine.ranges[1].counters = {2, 0, 2};
        AddNode(engine, "10.0.0.1", "ONLINE", "WINDOWS", "PC1", "ON");
        AddNode(engine, "10.0.0.2", "ONLINE", "NON WIN", "-",
                "-");                                     // online, NetBIOS "-": inactive
        AddNode(engine, "10.0.0.3", "?", "?", "?", "?");  // being checked: answering
        AddNode(engine, "10.0.0.4", "OFFLINE", "WINDOWS", "PC4", "ON");
        AddNode(engine, "10.0.1.9", "OFFLINE", "NON WIN", "-", "-");
        const NodeStatistics all = CountStatistics(engine, std::nullopt);
        QCOMPARE(all, (NodeStatistics{10, 30, 1, 2, 2, 1, 2, 1}));
        const NodeStatistics second = CountStatistics(engine, 1);
        QCOMPARE(second, (NodeStatistics{0, 2, 0, 0, 0, 0, 0, 0}));

        TGrafici window({});
        window.Fill(all, StatisticsCaption(0, "Tutti i Range di Scan"));
        QCOMPARE(window.windowTitle(),
                 QString("Grafici sulle Statistiche su tutti i Range di Scan"));
        QCOMPARE(window.Values(0), std::make_pair(10, 30));
        QCOMPARE(window.Values(2), std::make_pair(2, 1));
        const auto* series =
            qobject_cast<QPieSeries*>(window.chartView(0)->chart()->series().value(0));
        QCOMPARE(series->slices()[0]->label(), QString("25% Online"));
        QCOMPARE(series->slices()[1]->label(), QString("75% Offline"));
        QCOMPARE(series->slices()[0]->color(), QColor("#008000"));
        window.Fill(second, StatisticsCaption(2, "Da 10.0.1.0 a 10.0.1.255"));
        QCOMPARE(window.windowTitle(),
                 QString("Grafici sulle statistiche sul range: Da 10.0.1.0 a 10.0.1.255"));
        for (int chart = 1; chart < 4; ++chart)
            QCOMPARE(window.Values(chart), std::make_pair(0, 0));

        QTemporaryDir dir;
        const QString file = dir.filePath("chart.bmp");
        QVERIFY(window.ExportBitmap(0, file));
        QImage saved(file, "BMP");
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.pixelColor(2, 2), QColor(Qt::white));
        // Off-screen, for the pages: the pie fills its middle (all online: green).
        const QImage pie = RenderPie(NodeStatistics{5, 0, 0, 0, 0, 0, 0, 0}, 0, QSize(289, 193));
        QCOMPARE(pie.size(), QSize(289, 193));
        int green = 0;
        for (int y = 0; y < pie.height(); ++y) {
            for (int x = 0; x < pie.width(); ++x)
                green += pie.pixelColor(x, y) == QColor("#008000");
        }
        QVERIFY2(green > 289 * 193 / 20, qPrintable(QString::number(green)));
    }

    void closesAfterLosingTheFocus() {
        TGrafici window({});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        other.activateWindow();
        QTRY_VERIFY(!window.isActiveWindow());
        QTest::qWait(1000);
        window.activateWindow();  // back within 1.5 s: it stays
        QTRY_VERIFY(window.isActiveWindow());
        QTest::qWait(1000);
        QVERIFY(window.isVisible());
        other.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2500);
    }

    // The steps chart: every step of a short report; a 999-hour report drawn from few points
    // that keep its one dip and its one peak where they were.
    void stepsChartPointsAndPicture() {
        QCOMPARE(StepPoints({3, 5, 4}, 348), QList<QPointF>({{1, 3}, {2, 5}, {3, 4}}));
        std::vector<std::uint32_t> steps(59941, 40);
        steps[30000] = 0;
        steps[45000] = 90;
        const QList<QPointF> points = StepPoints(steps, 348);
        QVERIFY(points.size() <= 348);
        QCOMPARE(points.first().x(), 1.0);
        QVERIFY(points.contains(QPointF(30001, 0)));
        QVERIFY(points.contains(QPointF(45001, 90)));
        for (qsizetype i = 1; i < points.size(); ++i) QVERIFY(points[i - 1].x() < points[i].x());
        const QImage picture = RenderStepsChart(steps, kStepsPictureSize);
        QCOMPARE(picture.size(), QSize(697, 409));
        int red = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) red += picture.pixelColor(x, y) == QColor(Qt::red);
        }
        QVERIFY2(red > 697 * 409 / 5, qPrintable(QString::number(red)));
    }

    // The steps chart's ticks fall on round numbers: 1, 2 or 5 times a power of ten.
    void stepsChartTicksAreRound_data() {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("step");
        QTest::newRow("144 nodes in 5: 20, not 29") << 144.0 << 5 << 20.0;
        QTest::newRow("12 steps in 10: 1") << 11.0 << 10 << 1.0;
        QTest::newRow("a round span: its fifth") << 100.0 << 5 << 20.0;
        QTest::newRow("1000 in 5: 200") << 1000.0 << 5 << 200.0;
        QTest::newRow("5000 in 10: 500") << 5000.0 << 10 << 500.0;
        QTest::newRow("fewer things than ticks: 1") << 3.0 << 5 << 1.0;
        QTest::newRow("an empty span: 1") << 0.0 << 5 << 1.0;
        QTest::newRow("99 in 10: 5") << 99.0 << 10 << 5.0;
    }
    void stepsChartTicksAreRound() {
        QFETCH(double, span);
        QFETCH(int, ticks);
        QFETCH(double, step);
        QCOMPARE(RoundTickStep(span, ticks), step);
    }
};

QTEST_MAIN(GraficiTest)
#include "grafici_test.moc"
