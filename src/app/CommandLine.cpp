#include "app/CommandLine.h"

#include "app/ReportCommand.h"
#include "app/Usage.h"
#include "base/Program.h"
#include "base/ProgramState.h"
#include "platform/AppError.h"
#include "platform/Connection.h"
#include "platform/PgBackend.h"
#include "shell/DatabaseCreator.h"
#include "base/InstallPaths.h"
#include "shell/KKFirstStart.h"
#include "shell/ServerArchive.h"
#include "shell/ServerCopy.h"
#include "platform/LockFile.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <cstring>

namespace {
ExitCode fail(const QString& message, ExitCode code)
{
    std::fprintf(stderr, "korvina: %s\n", qPrintable(message));
    return code;
}

bool isServerUrl(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

// "scheme://user:password@host" and "...?password=..." as they appear in an argument.
const QRegularExpression& passwordPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(://[^:/@\s]*:([^@/\s]*)@|[?&]password=([^&\s]*))"));
    return pattern;
}
}

QStringList CommandLine::capture(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        // Blank the password's bytes in place: /proc/<pid>/cmdline reads this very memory.
        const QByteArray arg(argv[i]);
        QRegularExpressionMatchIterator it = passwordPattern().globalMatch(QString::fromLatin1(arg));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const int group = m.capturedStart(1) >= 0 ? 1 : 2;
            std::memset(argv[i] + m.capturedStart(group), 'x', size_t(m.capturedLength(group)));
        }
    }
    return arguments;
}

bool CommandLine::runsWithoutScreen(const QStringList& arguments)
{
    return Usage::asksForCommand(arguments.mid(1));
}

std::optional<ExitCode> CommandLine::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Korvina: customers, newsletters, leads, surveys and campaigns."));
    Usage::addOptions(parser);
    const QString data = QStringLiteral("data"), init = QStringLiteral("init"), demo = QStringLiteral("demo"),
                  database = QStringLiteral("database"), copyTo = QStringLiteral("copy-to"),
                  restoreArchive = QStringLiteral("restore-archive");
    if (!parser.parse(arguments))
        return fail(parser.errorText() + QStringLiteral("\n\n") + parser.helpText(), ExitCode::Usage);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(Usage::helpText(parser)), stdout);
        return ExitCode::Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("Korvina %s\n", qPrintable(QGuiApplication::applicationVersion()));
        return ExitCode::Success;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'\n\n").arg(parser.positionalArguments().first())
                        + parser.helpText(), ExitCode::Usage);
    if (parser.isSet(demo) && !parser.isSet(init))
        return fail(QStringLiteral("--demo goes with --init\n\n") + parser.helpText(), ExitCode::Usage);
    for (const QString& url : {database, copyTo})
        if (parser.isSet(url) && !isServerUrl(parser.value(url)))
            return fail(QStringLiteral("--%1 takes a postgresql:// URL").arg(url), ExitCode::Usage);
    if (parser.isSet(copyTo) && (parser.isSet(database) || parser.isSet(init)))
        return fail(QStringLiteral("--copy-to copies the DataFolder's file; it goes with --data only"), ExitCode::Usage);

    if (parser.isSet(restoreArchive) && (!parser.isSet(database) || parser.isSet(init) || parser.isSet(copyTo)))
        return fail(QStringLiteral("--restore-archive FILE goes with --database URL only"), ExitCode::Usage);

    ProgramState& s = state();
    s.DataFolder = InstallPaths::dataFolder(parser.value(data), QGuiApplication::applicationDirPath());
    s.DatabaseUrl = parser.value(database);

    if (parser.isSet(init))
        return this->init(parser.isSet(demo));
    if (parser.isSet(copyTo))
        return this->copyTo(parser.value(copyTo));
    if (parser.isSet(restoreArchive))
        return this->restoreArchive(parser.value(restoreArchive));
    if (ReportCommand::requested(parser))
        return ExitCode(ReportCommand::run(parser));
    // A compacted copy without the database is the remains of an interrupted compaction: the
    // start-up maintenance puts it back.
    if (s.DatabaseUrl.isEmpty() && !QFileInfo::exists(s.DataFolder + QStringLiteral("/Korvina.Kys"))
        && !QFileInfo::exists(s.DataFolder + QStringLiteral("/Korvina.Cpt"))) {
        // With no screen to ask on, say it on the terminal.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return fail(QStringLiteral("no database in %1 (create one with: korvina --data %1 --init)").arg(s.DataFolder),
                        ExitCode::Failure);
        KKFirstStart firstStart(s.DataFolder);
        if (firstStart.exec() != QDialog::Accepted)
            return ExitCode::Success;
        s.DataFolder = firstStart.dataFolder();
    }
    return std::nullopt;
}

ExitCode CommandLine::init(bool demo)
{
    ProgramState& s = state();
    InitProgramState();
    try {
        DatabaseCreator::createInstallation(s.DataFolder, demo);
    } catch (const AppError& e) {
        return fail(e.description(), ExitCode::Failure);
    }
    if (s.DatabaseUrl.isEmpty())
        std::printf("Created a new Korvina data folder in %s%s.\n", qPrintable(s.DataFolder),
                    demo ? " with demo content" : "");
    else
        std::printf("Created the Korvina tables%s in %s, and the data folder %s.\n", demo ? " with demo content" : "",
                    qPrintable(PgBackend::redacted(s.DatabaseUrl)), qPrintable(s.DataFolder));
    return ExitCode::Success;
}

ExitCode CommandLine::copyTo(const QString& url)
{
    ProgramState& s = state();
    if (!QFileInfo::exists(s.DataFolder + QStringLiteral("/Korvina.Kys")))
        return fail(QStringLiteral("no database in %1 to copy").arg(s.DataFolder), ExitCode::Failure);
    // A desk that has the file open could change it under the copy.
    if (LockFile::isHeldByAnother(s.DataFolder + QStringLiteral("/Korvina.Ldb")))
        return fail(QStringLiteral("the database in %1 is open in another copy of the program; close it first, "
                                   "nothing was copied")
                        .arg(s.DataFolder),
                    ExitCode::Failure);
    InitProgramState();
    Connection server;
    server.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + url);
    try {
        s.connection->open();
        server.open();
        const QStringList report = ServerCopy::copy(*s.connection, server);
        std::printf("Copied %s to %s:\n", qPrintable(s.DataFolder + QStringLiteral("/Korvina.Kys")),
                    qPrintable(PgBackend::redacted(url)));
        for (const QString& line : report)
            std::printf("  %s\n", qPrintable(line));
    } catch (const AppError& e) {
        return fail(e.description(), ExitCode::Failure);
    }
    server.close();
    s.connection->close();
    return ExitCode::Success;
}

ExitCode CommandLine::restoreArchive(const QString& file)
{
    ProgramState& s = state();
    try {
        ServerArchive::restore(file, s.DatabaseUrl, s.databasePassword());
    } catch (const AppError& e) {
        return fail(e.description(), ExitCode::RestoreFailed);
    }
    std::printf("Restored %s into %s.\n", qPrintable(file), qPrintable(PgBackend::redacted(s.DatabaseUrl)));
    return ExitCode::Success;
}
