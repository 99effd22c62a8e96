// The SNMP details window offscreen, against a recorded agent that answers slowly: the tree
// grows while the session reads, "Stop" ends it at once and keeps the lines read, "Aggiorna"
// starts again from an empty tree and completes.

#include "snmp/ui/snmpdet.h"

#include "common/sleep.h"
#include "snmp_fixtures.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace vtx;

namespace {

// The recorded agent behind a delay per request that a stop cuts short, as the real session's
// waits are.
class SlowConnector : public SnmpConnector {
public:
    test::RecordedAgent agent;
    std::unique_ptr<SnmpAgent> Open(const std::string&, const std::string&, std::uint32_t, int,
                                    std::stop_token stop) override {
        class Slow : public SnmpAgent {
        public:
            Slow(test::RecordedAgent& a, std::stop_token s) : a_(a), stop_(std::move(s)) {}
            std::optional<SnmpBinding> Get(const Oid& n) override {
                if (!SleepFor(std::chrono::milliseconds(20), stop_))
                    return std::nullopt;
                return a_.Get(n);
            }
            std::optional<SnmpBinding> GetNext(const Oid& n) override {
                if (!SleepFor(std::chrono::milliseconds(20), stop_))
                    return std::nullopt;
                return a_.GetNext(n);
            }

        private:
            test::RecordedAgent& a_;
            std::stop_token stop_;
        };
        return std::make_unique<Slow>(agent, stop);
    }
};

int CountLines(const QTreeWidget* tree) {
    int count = 0;
    std::function<void(const QTreeWidgetItem*)> add = [&](const QTreeWidgetItem* item) {
        ++count;
        for (int i = 0; i < item->childCount(); ++i)
            add(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        add(tree->topLevelItem(i));
    return count;
}

}  // namespace

class SnmpDetailsTest : public QObject {
    Q_OBJECT

private slots:
    void stopKeepsTheLinesAndRefreshStartsAgain() {
        auto* connector = new SlowConnector;
        auto& a = connector->agent;
        a.Text("1.3.6.1.2.1.1.1.0", "Slow agent");
        a.Text("1.3.6.1.2.1.1.5.0", "slow");
        a.Text("1.3.6.1.2.1.1.4.0", "");
        a.Text("1.3.6.1.2.1.1.6.0", "");
        a.Number("1.3.6.1.2.1.1.3.0", 100, SnmpValue::Type::TimeTicks);
        a.Number("1.3.6.1.2.1.4.1.0", 2);
        a.Number("1.3.6.1.2.1.2.1.0", 40);
        for (std::uint32_t i = 1; i <= 40; ++i) {
            a.Number("1.3.6.1.2.1.2.2.1.1." + std::to_string(i), i);
            a.Text("1.3.6.1.2.1.2.2.1.2." + std::to_string(i), "if" + std::to_string(i));
            a.Number("1.3.6.1.2.1.2.2.1.3." + std::to_string(i), 24);
        }
        std::shared_ptr<SlowConnector> shared(connector);
        TSNMPDetails::Hooks hooks;
        hooks.settings = [](const QString& address) {
            return SnmpSessionSettings{address.toStdString(), {"public"}, 1000, 2, {}};
        };
        hooks.connector = [shared]() -> std::unique_ptr<SnmpConnector> {
            class Borrowed : public SnmpConnector {
            public:
                explicit Borrowed(std::shared_ptr<SlowConnector> c) : c_(std::move(c)) {}
                std::unique_ptr<SnmpAgent> Open(const std::string& a, const std::string& c,
                                                std::uint32_t t, int r,
                                                std::stop_token s) override {
                    return c_->Open(a, c, t, r, s);
                }

            private:
                std::shared_ptr<SlowConnector> c_;
            };
            return std::make_unique<Borrowed>(shared);
        };
        TSNMPDetails window(hooks);
        QSignalSpy answered(&window, &TSNMPDetails::AgentAnswered);
        window.Start("10.0.0.1");
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered[0][0].toBool(), true);
        // Some interfaces read, not all of them.
        QTRY_VERIFY_WITH_TIMEOUT(window.tree()->topLevelItemCount() >= 2 &&
                                     window.tree()->topLevelItem(1)->childCount() >= 5,
                                 5000);
        const auto started = std::chrono::steady_clock::now();
        window.findChild<QPushButton*>("Stop")->click();
        QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::milliseconds(300));
        QCOMPARE(window.statusText(), QString("SNMP Scan Bloccato dall'utente"));
        QTest::qWait(300);  // what was on its way has arrived; nothing comes after
        const int kept = CountLines(window.tree());
        QVERIFY(kept < 2 + 7 + 41 * 2);
        QTest::qWait(300);
        QCOMPARE(CountLines(window.tree()), kept);
        QTRY_COMPARE_WITH_TIMEOUT(window.statusIcon(), kIconStopped, 1000);
        QVERIFY(window.findChild<QPushButton*>("Aggiorna")->isEnabled());
        QVERIFY(!window.findChild<QPushButton*>("Stop")->isEnabled());

        QSignalSpy ended(&window, &TSNMPDetails::SessionEnded);
        window.findChild<QPushButton*>("Aggiorna")->click();
        QVERIFY(ended.wait(20000));
        QVERIFY(window.statusText().startsWith("SNMP Scan Completato in "));
        QCOMPARE(window.tree()->topLevelItem(1)->childCount(), 41);  // the total and 40 interfaces
        QTRY_COMPARE_WITH_TIMEOUT(window.statusIcon(), kIconCompleted, 1000);
    }
};

QTEST_MAIN(SnmpDetailsTest)
#include "snmpdet_test.moc"
