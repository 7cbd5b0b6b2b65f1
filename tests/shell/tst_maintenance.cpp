// Start-up maintenance and the splash screen: daily compaction and archive, repair, refusal.
#include "common/ProgramProcess.h"
#include "common/TestSupport.h"
#include "shell/DatabaseCreator.h"
#include "base/ProgramState.h"
#include "platform/AppError.h"
#include "platform/Connection.h"
#include "base/ArchiveNames.h"
#include "shell/KKLogin.h"
#include "shell/KKStart.h"
#include "shell/Maintenance.h"
#include "shell/KKMain.h"
#include "shell/StartUp.h"
#include "base/Program.h"
#include "base/Schema.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// The test program doubles as "another copy of the program": started again with
// KORVINA_TEST_CHILD=<mode>:<folder> it opens that folder's database and
//  hold:  says "ready", keeps the database open until its standard input closes;
//  crash: writes one kmCustType row, says "done" and dies without closing anything.
void runAsOtherCopyIfAsked()
{
    const QByteArray order = qgetenv("KORVINA_TEST_CHILD");
    if (order.isEmpty())
        return;
    const bool crash = order.startsWith("crash:");
    ProgramState programState;
    state().DataFolder = QString::fromLocal8Bit(order.mid(order.indexOf(':') + 1));
    InitProgramState();
    state().connection->open(); // when it cannot, the exception ends this copy without a word
    if (crash)
        state().connection->execute(QStringLiteral(
            "INSERT INTO kmCustType (EDate, CCategory, CRemarks) VALUES ('2024-03-04', 'Walk-in', 'Last words')"));
    std::puts(crash ? "done" : "ready");
    std::fflush(stdout);
    if (!crash) {
        while (std::getchar() != EOF) {
        }
        state().connection->close();
    }
    std::_Exit(0);
}

// Started again under `unshare --mount` with KORVINA_TEST_MOUNT=<fault>:<folder>, the test
// program puts the folder's database on a small file system of its own and runs the maintenance
// there: "readonly" (mounted read-only), "fullcompaction" (no room for the compacted copy),
// "fullarchive" (no room in Arch) or "fullstart" (no room left at all; the whole start runs, its
// Docs on the folder's own disk). It prints the messages shown and then "ok" or "failed"; exit
// code 77 when it cannot mount.
void runUnderMountIfAsked()
{
    const QByteArray order = qgetenv("KORVINA_TEST_MOUNT");
    if (order.isEmpty())
        return;
    const QString fault = QString::fromLocal8Bit(order.left(order.indexOf(':')));
    const QString folder = QString::fromLocal8Bit(order.mid(order.indexOf(':') + 1));
    const QString small = folder + QStringLiteral("/small");
    const qint64 database = QFileInfo(folder + QStringLiteral("/Korvina.Kys")).size();
    // Room for the database and its engine's companions, not for a second copy of it.
    const qint64 room = fault == QLatin1String("fullcompaction") ? database + 48 * 1024 : 3 * database + (1 << 20);
    const auto mount = [](const QStringList& arguments) {
        const ProcessRun run = runProcess(QStringLiteral("mount"), arguments);
        if (run.code == 0)
            return;
        std::printf("mount %s: %s\n", qPrintable(arguments.join(' ')), qPrintable(run.text()));
        std::_Exit(77);
    };
    QDir().mkpath(small);
    mount({"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(room / 1024 + 4), "none", small});
    QFile::copy(folder + QStringLiteral("/Korvina.Kys"), small + QStringLiteral("/Korvina.Kys"));
    QDir().mkpath(small + QStringLiteral("/Arch"));
    if (fault == QLatin1String("fullarchive"))
        mount({"-t", "tmpfs", "-o", "size=4k", "none", small + QStringLiteral("/Arch")});
    if (fault == QLatin1String("readonly"))
        mount({"-o", "remount,ro", small});
    if (fault == QLatin1String("fullstart")) {
        QFile::link(folder + QStringLiteral("/Docs"), small + QStringLiteral("/Docs"));
        QFile filler(small + QStringLiteral("/filler"));
        if (filler.open(QIODevice::WriteOnly))
            while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
            }
    }
    ProgramState programState;
    state().DataFolder = small;
    InitProgramState();
    state().ErrorListing = folder + QStringLiteral("/Docs/Korvina.Err");
    ScriptedMessages messages;
    bool ok = false;
    if (fault == QLatin1String("fullstart")) {
        onModal<KKStart>([](KKStart* splash) { splash->setTimerInterval(1); });
        onModal<KKLogin>([](KKLogin* login) { login->reject(); });
        ok = StartUp({}).main != nullptr;
    } else {
        ok = Maintenance().run();
    }
    std::printf("%s\n%s\n", qPrintable(messages.shown.join('|')), ok ? "ok" : "failed");
    std::fflush(stdout);
    std::_Exit(0);
}

// Row counts of every table, read through the program's connection (which it leaves closed).
QMap<QString, int> rowCounts(const TestDataFolder& folder)
{
    state().connection->open();
    QMap<QString, int> counts;
    for (const SchemaTable& t : Schema::tables())
        counts[t.name] = folder.count(t.name);
    state().connection->close();
    return counts;
}

// Runs the maintenance: the steps shown, each with a '*' per progress dot, then "ok" or "failed".
// With `refused`, another copy tries to open the database at each step up to the archive; it
// gets the steps at which that copy was refused (or failed otherwise).
QStringList runMaintenance(QStringList* refused = nullptr)
{
    QStringList shown;
    const auto step = [&](const QString& s) {
        shown << s;
        if (!refused || s.startsWith(QLatin1String("Loading")))
            return;
        Connection other;
        other.setConnectionString(state().connection->connectionString());
        try {
            other.open();
            other.close();
        } catch (const AppError& e) {
            *refused << s + QString::fromLatin1(e.number() == DbErrors::InUse ? " refused" : " failed");
        }
    };
    const bool ok = Maintenance().run({step, [&] { shown.last() += '*'; }});
    return shown << QString::fromLatin1(ok ? "ok" : "failed");
}

const QStringList AllSteps{"Verify...***", "Checks...***",  "Repair...***", "Compact..***",
                           "Archive..***", "Loading..****", "ok"};
}

class TestMaintenance : public QObject {
    Q_OBJECT
public:
    TestMaintenance()
    {
        runAsOtherCopyIfAsked();
        runUnderMountIfAsked();
    }

private:

    // A child copy of the program on the current DataFolder.
    QProcess* startOtherCopy(const char* mode)
    {
        qputenv("KORVINA_TEST_CHILD", QByteArray(mode) + ':' + state().DataFolder.toLocal8Bit());
        auto* p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(), {});
        qunsetenv("KORVINA_TEST_CHILD");
        return p;
    }

    // Another copy writes one kmCustType row and dies without closing the database.
    void crashOtherCopy()
    {
        QProcess* p = startOtherCopy("crash");
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray("done"));
        QVERIFY2(QFileInfo(state().DataFolder + "/Korvina.Kys-wal").size() > 0, "the row is still in the log");
        QVERIFY2(QFile::exists(state().DataFolder + "/Korvina.Ldb"), "the dead copy's lock file stays");
    }

    // After a run that went through: nothing shown, no compaction copy, lock file or log left,
    // the archive named for `archiveDay` (yyMMdd), no row lost.
    void expectCompleted(const TestDataFolder& folder, const ScriptedMessages& messages,
                         const QMap<QString, int>& rows, const char* archiveDay)
    {
        QVERIFY(messages.shown.isEmpty());
        for (const char* left : {"Korvina.Cpt", "Korvina.Ldb", "Korvina.Kys-wal"})
            QVERIFY2(!QFile::exists(folder.file(left)), left);
        const QString archive = folder.file(QStringLiteral("Arch/Ko%1.Kys").arg(archiveDay));
        QVERIFY(QFile::exists(archive));
        // Private to the user: the archive 0600, its folder 0700.
        QCOMPARE(QFile::permissions(archive) & QFileDevice::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFile::permissions(folder.file("Arch")) & QFileDevice::Permissions(0x7077),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!QFile::exists(archive + ".part"));
        QCOMPARE(rowCounts(folder), rows);
    }

private slots:

    void dailyStarts()
    {
        TestDataFolder folder({.content = DemoData::fill, .open = false, .login = false});
        ScriptedMessages messages;
        state().clock.setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
        QMap<QString, int> rows = rowCounts(folder);
        QVERIFY(rows.value(QStringLiteral("ktCustomer")) > 0);
        QDir(folder.file(QStringLiteral("Arch"))).removeRecursively();

        // The first start of the day compacts the file and archives it under yesterday's name;
        // from the checks to the archive no other copy can open the database.
        QStringList refused;
        QCOMPARE(runMaintenance(&refused), AllSteps);
        QCOMPARE(refused, (QStringList{"Repair... refused", "Compact.. refused", "Archive.. refused"}));
        QCOMPARE(fileContents(folder.file(QStringLiteral("Arch/Ko240304.Kys"))), fileContents(folder.databasePath()));
        expectCompleted(folder, messages, rows, "240304");

        // A second start on the same day leaves the file alone.
        const QByteArray compacted = fileContents(folder.databasePath());
        state().clock.setFixed(QDateTime(QDate(2024, 3, 5), QTime(23, 59)));
        QCOMPARE(runMaintenance(), (QStringList{"Verify...***", "Loading..****", "ok"}));
        QCOMPARE(fileContents(folder.databasePath()), compacted);

        // A copy died holding the database. On New Year's Day, through the splash screen (Esc and the
        // close box cannot stop it), its lock goes, its last row stays, the archive is named for 31 December.
        crashOtherCopy();
        ++rows[QStringLiteral("kmCustType")];
        state().clock.setFixed(QDateTime(QDate(2025, 1, 1), QTime(0, 5)));
        KKStart start;
        start.show();
        QVERIFY(QTest::qWaitForWindowExposed(&start));
        QTest::keyClick(&start, Qt::Key_Escape);
        start.close();
        QVERIFY(start.isVisible());
        start.setTimerInterval(20);
        QCOMPARE(start.exec(), int(QDialog::Accepted));
        QVERIFY(start.maintenanceSucceeded());
        QCOMPARE(start.findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("Loading.."));
        QCOMPARE(start.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QString(20, QLatin1Char('.')));
        expectCompleted(folder, messages, rows, "241231");
    }

    void refusedStartsAndRepair()
    {
        TestDataFolder folder({.content = DemoData::fill, .open = false, .login = false});
        ScriptedMessages messages;
        state().clock.setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
        const QMap<QString, int> rows = rowCounts(folder);

        // Another running copy holds the database: refused at the checks, through the splash
        // screen, which closes without success; the live copy keeps its lock file.
        QProcess* other = startOtherCopy("hold");
        QVERIFY(other->waitForReadyRead(30000));
        QCOMPARE(other->readLine().trimmed(), QByteArray("ready"));
        const QByteArray before = fileContents(folder.databasePath());
        KKStart start;
        start.setTimerInterval(10);
        QCOMPARE(start.exec(), int(QDialog::Rejected));
        QCOMPARE(start.findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("Checks..."));
        QCOMPARE(messages.shown, QStringList{"Application In-Use, Try Later!"});
        QCOMPARE(fileContents(folder.databasePath()), before);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Arch/Ko240304.Kys"))));
        messages.clear();
        QVERIFY(QFile::exists(folder.file(QStringLiteral("Korvina.Ldb"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Korvina.Cpt"))));
        other->closeWriteChannel();
        QVERIFY(other->waitForFinished(30000));

        // A compacted copy left beside an intact database by a compaction that stopped before the
        // swap does not block the start: it is deleted and the database compacted afresh.
        QVERIFY(QFile::copy(folder.databasePath(), folder.file(QStringLiteral("Korvina.Cpt"))));
        QCOMPARE(runMaintenance(), AllSteps);
        expectCompleted(folder, messages, rows, "240304");
        QVERIFY(QFile::remove(folder.file(QStringLiteral("Arch/Ko240304.Kys"))));

        // A compaction that stopped after deleting the database, while the deleted file's
        // write-ahead log still lay beside it: the copy takes its place as it is (the old log
        // must not be replayed into it, so the dead copy's row is not there) and is compacted.
        QVERIFY(QFile::copy(folder.databasePath(), folder.file(QStringLiteral("Korvina.Cpt"))));
        crashOtherCopy();
        QVERIFY(QFile::remove(folder.databasePath()));
        QCOMPARE(runMaintenance(), AllSteps);
        expectCompleted(folder, messages, rows, "240304");
    }

    // Each failure of the maintenance or of opening the database says what failed, once, and is
    // written to the error listing; only a failed compaction or archive lets the start go on.
    void failuresSayWhatFailed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // %1: the DataFolder, %2: the database file, %3: its archive folder
        QTest::addColumn<bool>("goesOn");
        const QString damaged("The database file %2 is damaged and cannot be read. Bring back an archive copy from %3.");
        QTest::newRow("damaged file, first start of the day") << "damaged" << damaged << false;
        QTest::newRow("damaged file, later start") << "damagedlater" << damaged << false;
        QTest::newRow("unreachable server") << "unreachable"
                                            << "The database server 127.0.0.1 cannot be reached. Try again later." << false;
        QTest::newRow("read-only data folder") << "readonly"
                                               << "The data folder %1 cannot be written: ask for write access to it."
                                               << false;
        QTest::newRow("full disk during compaction")
            << "fullcompaction" << "The daily compaction failed: the disk is full. The database was left as it was." << true;
        QTest::newRow("data folder full from the start")
            << "fullstart" << "The disk of the data folder %1 is full: make room on it and start again." << false;
        QTest::newRow("full archive disk")
            << "fullarchive" << "The day's archive copy could not be written: the disk is full. The start goes on without it."
            << true;
    }

    void failuresSayWhatFailed()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDataFolder folder({.content = DemoData::fill, .open = false, .login = false});
        ScriptedMessages messages;
        QString dataFolder = folder.path();
        QStringList shown;
        bool goesOn = false;
        if (fault.startsWith("damaged")) {
            const QByteArray whole = fileContents(folder.databasePath());
            QVERIFY(writeFile(folder.databasePath(), QByteArray(4096, 'x') + whole.mid(4096)));
            if (fault == "damaged") {
                goesOn = Maintenance().run();
            } else {
                QVERIFY(QFile::copy(folder.databasePath(), ArchiveNames::archivePath(state().clock.today().addDays(-1))));
                onModal<KKStart>([](KKStart* splash) { splash->setTimerInterval(1); });
                goesOn = StartUp({}).exitCode == ExitCode::Success;
            }
            shown = messages.shown;
        } else if (fault == "unreachable") {
            state().DatabaseUrl = "postgresql://desk:secret@127.0.0.1:1/office";
            goesOn = Maintenance().run();
            shown = messages.shown;
        } else {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("KORVINA_TEST_MOUNT", fault + ':' + folder.path());
            QStringList unshare{"--mount", "--", QCoreApplication::applicationFilePath()};
            if (geteuid() != 0)
                unshare = QStringList{"--user", "--map-root-user"} + unshare;
            const ProcessRun child = runProcess("unshare", unshare, env, 60000);
            const QStringList lines = child.output.split('\n');
            if (child.code != 0 || lines.size() < 2)
                QSKIP(qPrintable("a small file system cannot be mounted here: " + lines.join(' ') + child.errors));
            shown = lines.at(0).split('|', Qt::SkipEmptyParts);
            goesOn = lines.at(1) == "ok";
            dataFolder += "/small";
        }
        message.replace("%1", dataFolder).replace("%2", dataFolder + "/Korvina.Kys").replace("%3", dataFolder + "/Arch");
        QCOMPARE(shown, QStringList{message});
        QTEST(goesOn, "goesOn");
        QCOMPARE(fileContents(folder.file("Docs/Korvina.Err")).trimmed().count('\n'), 0); // one line
    }

    void aboutBox()
    {
        // The same screen as the About box: no maintenance, Esc closes it.
        KKStart about;
        about.setAboutMode(QStringLiteral("Korvina"), QStringLiteral("8.0.14"));
        QVERIFY(!about.isTimerEnabled());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("Label6"))->toolTip(), QStringLiteral("ESC-Exit:Rev-8.0.14"));
        QTest::keyClick(&about, Qt::Key_Escape);
        QCOMPARE(about.result(), int(QDialog::Rejected));
        QVERIFY(!about.isVisible());
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
