// The intent client's wall time for `quorvel --entities adventure` against
// a running instance (`quorvel --background`, offscreen, a library of 40
// adventures), as separate processes in turns through the shared harness,
// beside the smallest QCoreApplication program that sends the same line
// over QLocalSocket to the same instance and prints the answer. Both ask
// the same instance in the same run, so the instance's answer is the same
// work on both sides; what differs is the client: its start (the
// application's libraries are loaded, the display is not), the check of
// the call and the printing of the lines. A second comparison, for
// information, times the executable's start for a call that sends
// nothing: the floor of any call of this program.
//
//   bench_IntentClient

#include "BenchSupport.h"

#include "platform/VolumeIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace bench = kelvast::bench;

struct IntentBenchHome {
    QString home;
    QString runtime;
    std::vector<std::string> variables;
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A home with a library of `trips` adventures of three photos each.
bool makeHome(IntentBenchHome& made, const QString& root, int trips)
{
    made.home = root + QStringLiteral("/home");
    made.runtime = root + QStringLiteral("/run");
    if (!QDir().mkpath(made.runtime)
        || !QFile::setPermissions(made.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    const QString library = made.home + QStringLiteral("/Bilder/Bibliothek");
    for (int trip = 0; trip < trips; ++trip)
        for (int photo = 0; photo < 3; ++photo)
            if (!writeBytes(library
                                + QStringLiteral("/%1/Reise %2/IMG_%3.JPG").arg(2020 + trip % 6).arg(trip).arg(photo),
                            "jpeg"))
                return false;
    // The library as the user chose it: with the identity of its disk
    // recorded (a library on the system or home disk that nobody chose stays
    // offline and lists nothing).
    const std::optional<QString> disk = kelvast::platform::volumeIdentity(library);
    if (!disk) {
        std::fprintf(stderr, "the disk of %s has no identity\n", qPrintable(library));
        return false;
    }
    const QByteArray defaults = "{\"libraryFolderPath\":{\"t\":\"string\",\"v\":\"" + library.toUtf8()
        + "\"},\"libraryVolumeUUID\":{\"t\":\"string\",\"v\":\"" + disk->toUtf8()
        + "\"},\"ersterStartErledigt\":{\"t\":\"bool\",\"v\":true},"
          "\"onboardingDone\":{\"t\":\"bool\",\"v\":true}}";
    if (!writeBytes(made.home + QStringLiteral("/.config/Brevlin/defaults.json"), defaults))
        return false;
    made.variables = {"HOME=" + made.home.toStdString(), "XDG_CONFIG_HOME=" + made.home.toStdString() + "/.config",
                      "XDG_DATA_HOME=" + made.home.toStdString() + "/.local/share",
                      "XDG_CACHE_HOME=" + made.home.toStdString() + "/.cache",
                      "XDG_RUNTIME_DIR=" + made.runtime.toStdString()};
    return true;
}

bench::Run ask(const IntentBenchHome& home, std::vector<std::string> program, const QString& output, int expectedLines)
{
    std::vector<std::string> args{"env"};
    args.insert(args.end(), home.variables.begin(), home.variables.end());
    args.insert(args.end(), program.begin(), program.end());
    bench::Run run = bench::runCommands({{args, output.toStdString()}});
    QFile file(output);
    const QByteArray printed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The client prints one line per adventure, the reference the one reply line.
    if (run.ok && printed.count('\n') != expectedLines) {
        std::fprintf(stderr, "unexpected answer: %s\n", printed.left(300).constData());
        run.ok = false;
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = QFileInfo(here + QStringLiteral("/../Quorvel/quorvel")).absoluteFilePath();
    const QString reference = here + QStringLiteral("/intent_reference");
    for (const QString& file : {program, reference})
        if (!QFileInfo(file).isExecutable()) {
            std::fprintf(stderr, "%s is not built\n", qPrintable(file));
            return 1;
        }
    QTemporaryDir work;
    IntentBenchHome home;
    const int trips = 40;
    if (!work.isValid() || !makeHome(home, work.path(), trips)) {
        std::fprintf(stderr, "cannot make the home\n");
        return 1;
    }
    const QString socket = home.runtime + QStringLiteral("/quorvel-%1.socket").arg(::getuid());

    QProcess instance;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const std::string& variable : home.variables) {
        const auto equals = variable.find('=');
        environment.insert(QString::fromStdString(variable.substr(0, equals)),
                           QString::fromStdString(variable.substr(equals + 1)));
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    instance.setProcessEnvironment(environment);
    instance.setStandardOutputFile(QProcess::nullDevice());
    instance.setStandardErrorFile(QProcess::nullDevice());
    instance.start(program, {QStringLiteral("--background")});
    if (!instance.waitForStarted(10000)) {
        std::fprintf(stderr, "the instance did not start\n");
        return 1;
    }
    // Until the instance lists the whole library.
    const QString output = work.path() + QStringLiteral("/answer.txt");
    QElapsedTimer clock;
    clock.start();
    bool ready = false;
    while (!ready && clock.elapsed() < 60000) {
        ready = ask(home, {program.toStdString(), "--entities", "adventure"}, output, trips).ok;
        if (!ready)
            QThread::msleep(200);
    }
    if (!ready) {
        std::fprintf(stderr, "the instance did not list the library\n");
        instance.terminate();
        instance.waitForFinished(10000);
        return 1;
    }

    const bench::Summary summary = bench::compare(
        "quorvel --entities adventure (" + std::to_string(trips)
            + " adventures) vs the smallest QCoreApplication sending the same line, same instance",
        bench::rounds(15),
        [&] {
            return ask(home, {program.toStdString(), "--entities", "adventure"}, output, trips);
        },
        [&] {
            return ask(home, {reference.toStdString(), socket.toStdString()}, output, 1);
        });
    std::printf("  the client needs %.1f ms more than the smallest sender (medians)\n",
                (summary.projectSeconds - summary.referenceSeconds) * 1000.0);
    // The floor: the same executable started for a call that sends nothing
    // (the link schemes it prints are none here), which loads the same
    // libraries and runs their initializers.
    const bench::Summary floor = bench::compare(
        "floor: quorvel --callback-schemes (nothing sent) vs the smallest sender", bench::rounds(15),
        [&] {
            return ask(home, {program.toStdString(), "--callback-schemes"}, output, 0);
        },
        [&] {
            return ask(home, {reference.toStdString(), socket.toStdString()}, output, 1);
        },
        bench::RatioUse::informationOnly);
    std::printf("  of the client's %.1f ms, %.1f ms are the start of the executable alone (medians)\n",
                summary.projectSeconds * 1000.0, floor.projectSeconds * 1000.0);

    instance.terminate();
    if (!instance.waitForFinished(30000))
        instance.kill();
    bench::printTarget("the client's wall time at most 1.5 times the smallest sender's (median ratio)",
                       summary.ok && summary.ratio <= 1.5);
    return summary.ok ? 0 : 1;
}
