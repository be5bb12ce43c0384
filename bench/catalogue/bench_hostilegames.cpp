// Peak memory and time of reading the games that attack the definition reader, each at its full size:
// fan-out includes, five 30 MB list files of empty units, a 250 MB entry packed into kilobytes, and all
// three together. Each read runs in a process of its own, and the peak resident size it prints is the
// kernel's high-water mark of that process (VmHWM): getrusage's ru_maxrss would carry the generator's
// peak over from before exec. The whole read must stay under 512 MiB.
#include "hostilegames.h"
#include "savegame/gamecatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace kvn;
using namespace kvn::archives::testing;

namespace {

constexpr long kLimitMiB = 512;

// The peak resident size of this process so far, in KiB; 0 when the kernel does not say.
long PeakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

int ReadOnce(const QString &Folder)
{
    TGameCatalogueRequest request;
    request.InstallFolder = Folder;
    TGameCatalogueReport report;
    QElapsedTimer timer;
    timer.start();
    const auto defs = LoadGameCatalogue(request, report);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long peak = PeakResidentKiB();
    std::printf("%8.1f MiB %9.1f ms  cities %zu, problems %d%s%s\n", double(peak) / 1024.0, ms,
                defs ? defs->Cities.size() : 0, report.DefinitionProblems.Count,
                report.DefinitionProblems.First.isEmpty() ? "" : ", first: ",
                report.DefinitionProblems.First.isEmpty() ? "" : qPrintable(report.DefinitionProblems.First.last()));
    return peak / 1024 < kLimitMiB && defs ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--read"))
        return ReadOnce(args[2]);

    struct TCase {
        const char *Name;
        std::vector<THostileCase> Dlcs;
    };
    const TCase cases[] = {
        {"sound base game only", {}},
        {"fan-out includes", {THostileCase::FanOutIncludes}},
        {"five 30 MB list files", {THostileCase::ManyLargeLists}},
        {"a 250 MB entry", {THostileCase::InflatingEntry}},
        {"all three at once",
         {THostileCase::FanOutIncludes, THostileCase::ManyLargeLists, THostileCase::InflatingEntry}},
    };
    int failures = 0;
    std::printf("peak resident size of each whole read (limit %ld MiB), its time and what it told\n", kLimitMiB);
    for (const TCase &c : cases) {
        QTemporaryDir dir;
        if (!dir.isValid() || !WriteHostileBaseGame(dir.path().toStdString()))
            return 2;
        for (const THostileCase dlc : c.Dlcs)
            if (!WriteHostileDlc(dir.path().toStdString(), dlc))
                return 2;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--read"), dir.path()});
        child.waitForFinished(-1);
        std::printf("%-24s %s", c.Name, child.readAllStandardOutput().constData());
        failures += child.exitCode() != 0;
    }
    return failures ? 1 : 0;
}
