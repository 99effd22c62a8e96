#include "common/ui/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class RegistryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        vtx::Registry::SetStorageFolder(dir_.path());
    }

    void valuesKeepTheirTextUnderTheirKeyPath() {
        {
            vtx::Registry main("SOFTWARE\\Vantorix");
            main.WriteString("SoundsOn", "TRUE");
            main.WriteString("LastProfile", "/home/anna/Casa è mia.vtx");
            vtx::Registry companion("SOFTWARE\\Vantorix\\Hostorix");
            companion.WriteString("SoundsOn", "0");
        }
        vtx::Registry main("SOFTWARE\\Vantorix");
        QCOMPARE(main.ReadString("SoundsOn"), QString("TRUE"));
        QCOMPARE(main.ReadString("LastProfile"), QString::fromUtf8("/home/anna/Casa è mia.vtx"));
        QCOMPARE(vtx::Registry("SOFTWARE\\Vantorix\\Hostorix").ReadString("SoundsOn"),
                 QString("0"));
        QVERIFY(!main.Contains("Missing"));
        QCOMPARE(main.ReadString("Missing", "60"), QString("60"));
        main.Remove("SoundsOn");
        QVERIFY(!main.Contains("SoundsOn"));
    }

    void bytesRoundTripAndLandInTheTestFolder() {
        const QByteArray state("\x00\x01\xFFlayout", 9);
        {
            vtx::Registry bars("Software\\Vantorix\\ToolBarSave3");
            bars.WriteBytes("State", state);
        }
        QCOMPARE(vtx::Registry("Software\\Vantorix\\ToolBarSave3").ReadBytes("State"), state);
        QVERIFY(vtx::Registry::StorageFile().startsWith(dir_.path()));
        QVERIFY(QFile::exists(vtx::Registry::StorageFile()));
    }

    // One section spelling in the file: "Software\\..." lands beside "SOFTWARE\\...", and what
    // an earlier version wrote under "Software" is read, then moved on its next write.
    void theRootHasOneSpelling() {
        {
            QSettings earlier(vtx::Registry::StorageFile(), QSettings::IniFormat);
            earlier.setValue("Software/Vantorix/MRUHosts/MRU1", "server.lan");
        }
        vtx::Registry hosts("Software\\Vantorix\\MRUHosts");
        QCOMPARE(hosts.ReadString("MRU1"), QString("server.lan"));
        hosts.WriteString("MRU1", "10.0.0.5");
        hosts.Flush();
        QCOMPARE(vtx::Registry("SOFTWARE\\Vantorix\\MRUHosts").ReadString("MRU1"), QString("10.0.0.5"));
        QFile file(vtx::Registry::StorageFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        QVERIFY2(!ini.contains("[Software"), ini.constData());
    }

    // A file of settings lines (CR LF ends included) is whole; one with lines that are not settings
    // is damaged: the readable values are used, the original is kept aside with its bytes, and
    // a later save leaves the copy as it was.
    void aDamagedFileIsToldAndKept() {
        struct Case {
            const char* what;
            QByteArray bytes;
            bool damaged;
        };
        const Case cases[] = {
            {"settings", "[SOFTWARE]\nVantorix\\SoundsOn=TRUE\n; note\n\n", false},
            {"CR LF ends", "[SOFTWARE]\r\nVantorix\\SoundsOn=TRUE\r\n", false},
            {"random bytes after a setting", QByteArray("[SOFTWARE]\nVantorix\\SoundsOn=TRUE\n") + QByteArray("\x8f\x01\xc3(\x00zz\n", 8), true},
            {"a line without a name", "[SOFTWARE]\nVantorix\\SoundsOn=TRUE\n=x\n", true},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            vtx::Registry::SetStorageFolder(dir.path());
            const QString path = vtx::Registry::StorageFile();
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
            file.close();
            const vtx::StoredFileRead read = vtx::Registry::CheckStorageFile();
            QCOMPARE(read.error.has_value(), c.damaged);
            QCOMPARE(vtx::Registry("SOFTWARE\\Vantorix").ReadString("SoundsOn"), QString("TRUE"));
            if (!c.damaged) continue;
            QVERIFY2(QString::fromStdString(*read.error).contains(QString::fromUtf8("non è un'impostazione")),
                     read.error->c_str());
            QCOMPARE(QString::fromStdString(read.keptAs.string()), path + ".damaged");
            {
                vtx::Registry main("SOFTWARE\\Vantorix");
                main.WriteString("LastProfile", "casa.vtx");
            }
            QFile kept(path + ".damaged");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), c.bytes);
            QCOMPARE(vtx::Registry("SOFTWARE\\Vantorix").ReadString("LastProfile"), QString("casa.vtx"));
        }
        vtx::Registry::SetStorageFolder(dir_.path());
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "registry_test.moc"
