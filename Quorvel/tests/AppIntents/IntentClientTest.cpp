/*
 * Checks the client for intents and entities on two levels: in-process calls to parse, parseDue
 * and run, and real runs of the built quorvel program. The in-process tests replace terminal,
 * start and sleep with lambdas that count or return fixed values. The program tests share a
 * fixture that builds a private home, runtime folder and small library, starts clients as child
 * processes and compares exit codes and output. Background instances are found again through /proc
 * by command line and runtime folder, because an instance started by a client is no child of the
 * test. The fixture ends them before its folders go.
 */
#include "Quorvel/AppIntents/IntentClient.h"
#include "Quorvel/AppIntents/IntentEntities.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

#include <memory>

namespace quorvel::testing {

namespace detail_intentclienttest {

using kelvast::Json;

/// The line a call sends, or its usage error.
std::string intentCallLine(const QStringList& arguments)
{
    // parse returns either a request or a problem text; the prefix added below lets one string
    // column in the table cover both outcomes.
    const std::variant<IntentClient::Request, QString> parsed = IntentClient::parse(arguments);
    if (const QString* problem = std::get_if<QString>(&parsed))
        return "usage: " + problem->toStdString();
    // The text is compared character for character, so the expected lines need compact JSON with
    // keys in alphabetical order, for example kind, matching, type.
    return std::get<IntentClient::Request>(parsed).line.dump();
}

/// The pids of "quorvel --background" processes whose runtime folder is
/// `runtime`.
QList<qint64> backgroundInstances(const QString& program, const QString& runtime)
{
    QList<qint64> pids;
    // /proc separates arguments with NUL and ends the last one with NUL too. Comparing the whole
    // content means a process with a further argument, or one started through a different spelling
    // of the path, is not counted.
    const QByteArray wanted = QFile::encodeName(program) + QByteArray(1, '\0') + "--background" + QByteArray(1, '\0');
    const QByteArray variable = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
    // /proc also holds folders that are no processes, such as "sys"; toLongLong reports those
    // through `number`.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        // A process may end between the listing and this open, so a file that can't be opened
        // means "not ours" and is no test failure.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || cmdline.readAll() != wanted)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // Splitting at NUL compares whole entries. A plain substring search would also accept a
        // runtime folder whose path merely begins with the wanted one.
        if (environ.readAll().split('\0').contains(variable))
            pids.append(pid);
    }
    return pids;
}

} // namespace detail_intentclienttest

using namespace detail_intentclienttest;

// Runs a table of argument lists through parse alone, so no socket or process is involved. A row
// expects either the exact line to send or the beginning of a usage error. Rows also pin
// normalisation: "KARUSSELL" becomes "carousel", and "12:30Z" becomes "12:30:00+00:00".
TEST(IntentClientTest, CallsAreCheckedBeforeTheyAreSent)
{
    struct Case {
        QStringList arguments;
        const char* line; // the line sent, or the start of the usage error
    };
    const Case cases[] = {
        {{"--entities", "adventure"}, R"({"kind":"entities","type":"adventure"})"},
        {{"--entities", "collection", "--matching", "Beste", "--json"},
         R"({"kind":"entities","matching":"Beste","type":"collection"})"},
        {{"--entities", "people"}, "usage: --entities: „people“ gibt es nicht."},
        {{"--entities"}, "usage: --entities braucht einen Wert."},
        {{"--intent", "list"}, R"({"kind":"intent","name":"list"})"},
        {{"--intent", "backup-status", "--json"}, R"({"kind":"intent","name":"backup-status","params":{}})"},
        {{"--intent", "backup-status", "--name", "x"}, "usage: --name passt nicht zu backup-status."},
        {{"--intent", "make-coffee"}, "usage: Quorvel kennt kein Intent „make-coffee“."},
        {{"--intent", "new-assignment", "--name", "Gipfel", "--format", "KARUSSELL"},
         R"({"kind":"intent","name":"new-assignment","params":{"format":"carousel","name":"Gipfel"}})"},
        {{"--intent", "new-assignment", "--name", "Gipfel", "--format", "reel"},
         R"({"kind":"intent","name":"new-assignment","params":{"format":"reel","name":"Gipfel"}})"},
        {{"--intent", "new-assignment", "--name", "Gipfel", "--format", "youtube"},
         "usage: --format: „youtube“ ist kein Format."},
        {{"--intent", "new-assignment", "--name", "Gipfel", "--due", "2026-05-01T14:30:00+02:00"},
         R"({"kind":"intent","name":"new-assignment","params":{"due":"2026-05-01T14:30:00+02:00","name":"Gipfel"}})"},
        {{"--intent", "new-assignment", "--name", "Gipfel", "--due", "2026-05-01T12:30Z"},
         R"({"kind":"intent","name":"new-assignment","params":{"due":"2026-05-01T12:30:00+00:00","name":"Gipfel"}})"},
        {{"--intent", "new-assignment", "--name", "G", "--due", "2026-13-01"},
         "usage: --due: „2026-13-01“ ist kein Datum."},
        {{"--intent", "new-assignment", "--name", "G", "--name", "H"}, "usage: --name steht zweimal da."},
        {{"--intent", "open-adventure"}, "usage: open-adventure braucht --target."},
        {{"--intent", "open-adventure", "--target", "2026/Alpen"},
         R"({"kind":"intent","name":"open-adventure","params":{"target":"2026/Alpen"}})"},
        {{"--intent", "open-collection", "--due", "2026-05-01", "--target", "x"},
         "usage: --due passt nicht zu open-collection."},
        {{"--intent", "card-free", "--verbose"}, "usage: Unbekannte Angabe „--verbose“."},
        {{"--say", "Sicherungsstatus in Quorvel"}, R"({"kind":"say","phrase":"Sicherungsstatus in Quorvel"})"},
        {{"--say", " "}, "usage: --say braucht einen Satz."},
    };
    for (const Case& c : cases) {
        const std::string line = intentCallLine(c.arguments);
        const std::string expected = c.line;
        // Usage errors are compared only up to the length of the expected text, so further help
        // may follow it. A shorter result still fails, since substr then returns all of it.
        if (expected.rfind("usage: ", 0) == 0)
            EXPECT_EQ(line.substr(0, expected.size()), expected) << c.arguments.join(' ').toStdString();
        else
            EXPECT_EQ(line, expected) << c.arguments.join(' ').toStdString();
    }
    // A missing name is no usage error here: parse still returns a request and marks that the name
    // has to be asked for. A missing --target, by contrast, is refused in the table above.
    EXPECT_TRUE(std::get<IntentClient::Request>(IntentClient::parse({"--intent", "new-assignment"})).asksName);
    // --json is kept beside the line and not sent; the "Beste" row above shows the same line
    // without any trace of it.
    EXPECT_TRUE(std::get<IntentClient::Request>(IntentClient::parse({"--entities", "assignment", "--json"})).json);
}

// Pins which date texts parseDue accepts and how it reads the zone: without an offset the time is
// local, and a bare date means local midnight. wireDate is checked in the other direction.
TEST(IntentClientTest, DueDatesWithoutLocale)
{
    const auto due = [](const char* text) { return IntentClient::parseDue(QString::fromUtf8(text)); };
    // Stops the test if nothing was parsed, because the next line dereferences the result.
    ASSERT_TRUE(due("2026-05-01"));
    EXPECT_EQ(*due("2026-05-01"), QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(*due("2026-05-01T14:30"), QDateTime(QDate(2026, 5, 1), QTime(14, 30), Qt::LocalTime));
    // An offset of -05:30 lies behind UTC, so 14:30:15 plus 5:30 gives 20:00:15.
    EXPECT_EQ(due("2026-05-01T14:30:15-05:30")->toUTC(), QDateTime(QDate(2026, 5, 1), QTime(20, 0, 15), Qt::UTC));
    // Covers days that don't exist, hour 24, minute 60, missing zero padding, other orders and
    // separators, an offset out of range, non-ASCII digits, empty text and fractions of a second.
    for (const char* wrong :
         {"2026-13-01", "2026-02-30", "2026-05-01T24:00", "2026-05-01T14:60", "2026-5-1", "01.05.2026",
          "2026-05-01 14:30", "2026-05-01T14:30+25:00", "٢٠٢٦-٠٥-٠١", "", "2026-05-01T14:30:00.5Z"})
        EXPECT_FALSE(due(wrong)) << wrong;
    // -9000 seconds are -2.5 hours, which must come out as -02:30 with the sign applying to hours
    // and minutes together.
    EXPECT_EQ(IntentClient::wireDate(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(-9000))),
              QStringLiteral("2026-01-02T03:04:05-02:30"));
}

// Drives run with a replaced environment, so starting and waiting are only counted. The counters
// are never reset between the calls; later expectations are totals over the whole test.
TEST(IntentClientTest, TheClientWithoutAnInstance)
{
    // Shared pointers, because the lambdas are stored in the environment and may be copied; all
    // copies then count in the same place.
    auto started = std::make_shared<int>(0);
    auto slept = std::make_shared<int>(0);
    IntentClient::Environment environment;
    environment.inputIsTerminal = [] { return false; };
    environment.readLine = [] { return std::optional<QString>(); };
    // Claims success without starting anything, so the socket stays silent and run has to go
    // through all its retries.
    environment.startInstance = [started] {
        ++*started;
        return true;
    };
    environment.sleep = [slept](int ms) {
        // 50 pauses of 100 ms would be five seconds for a user; here they pass at once.
        EXPECT_EQ(ms, 100);
        ++*slept;
    };

    // No private runtime folder: at once, nothing started.
    IntentClient::Output output = IntentClient::run({"--entities", "adventure"}, environment);
    EXPECT_EQ(output.exitCode, IntentClient::unreachable);
    EXPECT_TRUE(output.err.contains(QStringLiteral("XDG_RUNTIME_DIR")));
    EXPECT_EQ(*started, 0);

    // Nobody listens: one instance is started and asked 50 more times.
    QTemporaryDir runtime;
    // The folder exists but holds no socket, which separates "nobody listens" from the missing
    // runtime folder above.
    environment.socketPath = runtime.filePath(QStringLiteral("quorvel.socket"));
    output = IntentClient::run({"--entities", "adventure"}, environment);
    EXPECT_EQ(output.exitCode, IntentClient::unreachable);
    EXPECT_EQ(output.err, QStringLiteral("Quorvel startet noch. Versuch es gleich noch einmal.\n"));
    EXPECT_EQ(*started, 1);
    EXPECT_EQ(*slept, 50);

    // No name and no terminal: the question, exit 2, nothing sent.
    output = IntentClient::run({"--intent", "new-assignment"}, environment);
    EXPECT_EQ(output.exitCode, IntentClient::usage);
    EXPECT_EQ(output.err, QStringLiteral("Wie heißt der Auftrag?\n"));
    // Still the one start from the previous call: the missing name is noticed before an instance
    // is looked for.
    EXPECT_EQ(*started, 1);
    output = IntentClient::run({"--intent", "open-adventure"}, environment);
    EXPECT_EQ(output.exitCode, IntentClient::usage);
}

// Fixture for tests that run the real program. SetUp lays out the folders and settings,
// environment() points child processes at them, call() runs one client to its end, and TearDown
// ends whatever is still running.
class IntentClientProgramTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The program is expected beside the test binary; the tests skip themselves if it isn't
        // there.
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel");
        home = tempPath(QStringLiteral("home"));
        runtime = tempPath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        // Only the owner may enter, as the XDG rules demand of a runtime folder.
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        library = home + QStringLiteral("/Bilder/Bibliothek");
        // Two files in one folder and one in the other, so that both the plural "2 Dateien" and
        // the singular "Eine Datei" appear in the listing. The content is no real image.
        for (const char* file : {"2026/Alpen/IMG_0001.JPG", "2026/Alpen/IMG_0002.JPG", "2025/Küste/IMG_0100.JPG"})
            ASSERT_TRUE(kelvast::testing::writeFile(library + QLatin1Char('/') + QString::fromUtf8(file), "jpeg"));
        // The library as chosen in the app: with the disk it lies on.
        const QString libraryDisk = kelvast::VolumeCheck::identityOf(library).value_or(QStringLiteral("uuid:weg"));
        // Values are stored with a type tag: "t" names the type, "v" holds the value. The two
        // flags mark first start and onboarding as done.
        const Json defaults = {
            {"libraryFolderPath", {{"t", "string"}, {"v", library.toStdString()}}},
            {LibraryStore::volumeKey().toStdString(), {{"t", "string"}, {"v", libraryDisk.toStdString()}}},
            {"ersterStartErledigt", {{"t", "bool"}, {"v", true}}},
            {"onboardingDone", {{"t", "bool"}, {"v", true}}}};
        // This path has to agree with the XDG_CONFIG_HOME that environment() sets, or the started
        // program would not see these settings.
        ASSERT_TRUE(kelvast::testing::writeFile(home + QStringLiteral("/.config/Brevlin/defaults.json"),
                                                QByteArray::fromStdString(defaults.dump())));
    }
    void TearDown() override
    {
        // Every instance this test started ends, whatever happened.
        if (instance.state() != QProcess::NotRunning) {
            instance.terminate();
            // Asks politely first and kills only after 30 seconds. The wait that follows collects
            // the killed process; if it has already finished, it returns at once.
            if (!instance.waitForFinished(30000))
                instance.kill();
            instance.waitForFinished(5000);
        }
        // Catches instances that a client started, which `instance` knows nothing about. It also
        // runs when an assertion ended the test early.
        for (const qint64 pid : backgroundInstances(program, runtime))
            endByPid(pid);
        // Comes last, so that no instance is still using the folders when the base class cleans
        // up.
        AppCoreTest::TearDown();
    }

    // Sends SIGTERM, looks for the /proc entry up to 300 times with 100 ms between, about 30
    // seconds, and only then sends SIGKILL.
    static void endByPid(qint64 pid)
    {
        ::kill(pid_t(pid), SIGTERM);
        // A condition that never holds turns waitFor into a plain pause.
        for (int i = 0; i < 300 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); ++i)
            waitFor([] { return false; }, 100);
        if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
            ::kill(pid_t(pid), SIGKILL);
    }

    /// The private folders of the run; `display` keeps the offscreen platform.
    QProcessEnvironment environment(bool display, bool runtimeFolder = true) const
    {
        QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
        // Removed first, so that a display or runtime folder of the desktop running the tests
        // can't leak in; only the two parameters decide what is put back.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            made.remove(QString::fromLatin1(name));
        made.insert(QStringLiteral("HOME"), home);
        made.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        made.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        made.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        if (runtimeFolder)
            made.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (display)
            made.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The exit codes are the program's own, not the leak checker's.
        made.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return made;
    }

    struct Call {
        // -1 stays if the client didn't start or ran out of time, -2 stands for a crash; neither
        // can be mistaken for an exit code of the program.
        int exitCode = -1;
        QString out;
        QString err;
    };

    Call call(const QStringList& arguments, const QProcessEnvironment& env, bool nullInput = true)
    {
        QProcess client;
        client.setProcessEnvironment(env);
        // With the null device as input there is no terminal, so a call without a name prints its
        // question and ends instead of waiting for an answer.
        if (nullInput)
            client.setStandardInputFile(QProcess::nullDevice());
        client.start(program, arguments);
        Call result;
        if (!client.waitForStarted(30000))
            return result;
        // Generous: the instance may be building its model under the sanitizers.
        if (!waitFor([&] { return client.state() == QProcess::NotRunning; }, 240000)) {
            client.kill();
            client.waitForFinished(5000);
            return result;
        }
        result.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -2;
        result.out = QString::fromUtf8(client.readAllStandardOutput());
        result.err = QString::fromUtf8(client.readAllStandardError());
        return result;
    }

    /// Asks for the adventures until the library is read (bounded).
    Call adventuresOnceRead(const QStringList& extra, const QProcessEnvironment& env)
    {
        Call last;
        // At most 120 tries with half a second between them, so about a minute of pauses plus the
        // time of the calls themselves.
        for (int attempt = 0; attempt < 120; ++attempt) {
            last = call(QStringList{"--entities", "adventure"} + extra, env);
            // Success alone isn't enough: an instance may answer before it has read the whole
            // library. The folder "2025/Küste" serves as the sign that the list is complete.
            if (last.exitCode == 0 && last.out.contains(QStringLiteral("2025/Küste")))
                return last;
            // Only "unreachable" is worth another try. Other failures, including -1 and -2 from
            // call(), go back at once so that the test shows them.
            if (last.exitCode != 0 && last.exitCode != IntentClient::unreachable)
                return last;
            waitFor([] { return false; }, 500);
        }
        return last;
    }

    QString program;
    QString home;
    QString runtime;
    QString library;
    // The instance a test starts itself; those started by a client are found through
    // backgroundInstances.
    QProcess instance;
};

// Goes from calls that must fail without an instance to calls answered by one the test starts. The
// exit codes are mostly written as numbers, since scripts depend on the numbers and not on the
// constants.
TEST_F(IntentClientProgramTest, AScriptAsksTheRunningInstance)
{
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";

    // Without a runtime folder: exit 3 at once, no instance started.
    Call result = call({"--entities", "adventure"}, environment(true, false));
    EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("XDG_RUNTIME_DIR")));
    // Calls that are wrong in themselves need no instance.
    result = call({"--intent", "new-assignment", "--name", "Gipfel", "--due", "2026-13-01"}, environment(false));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("--due: „2026-13-01“ ist kein Datum.")))
        << result.err.toStdString();
    result = call({"--intent", "new-assignment"}, environment(false));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, QStringLiteral("Wie heißt der Auftrag?\n"));
    // The calls above had a usable runtime folder, so an instance started by mistake would show up
    // here.
    EXPECT_TRUE(backgroundInstances(program, runtime).isEmpty());

    // A background instance answers a client that has no display at all.
    instance.setProcessEnvironment(environment(true));
    instance.setStandardOutputFile(QProcess::nullDevice());
    instance.setStandardErrorFile(tempPath(QStringLiteral("instance.log")));
    instance.start(program, {QStringLiteral("--background")});
    ASSERT_TRUE(instance.waitForStarted(30000));
    // The first question has to wait for the library; the calls after it can rely on the list
    // being read.
    result = adventuresOnceRead({}, environment(false));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // One line per adventure with id, title and detail separated by tabs, the newer year first.
    EXPECT_EQ(result.out,
              QStringLiteral("2026/Alpen\tAlpen\t2026 · 2 Dateien\n2025/Küste\tKüste\t2025 · Eine Datei\n"));
    EXPECT_TRUE(result.err.isEmpty());
    // "kuste" has to find "Küste", so matching ignores both case and the umlaut.
    result = call({"--entities", "adventure", "--matching", "kuste", "--json"}, environment(false));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // With exceptions turned off, invalid text gives a value that is no object, and the next check
    // prints the raw output.
    const Json json = Json::parse(result.out.toStdString(), nullptr, false);
    ASSERT_TRUE(json.is_object()) << result.out.toStdString();
    EXPECT_EQ(json["value"], Json::parse(R"([{"id":"2025/Küste","title":"Küste","detail":"2025 · Eine Datei"}])"));
    result = call({"--entities", "collection"}, environment(false));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The call is well formed, and parse sees only the arguments, so the unknown target shows up
    // only against the library. It still counts as a usage error and names the command that lists
    // valid ids.
    result = call({"--intent", "open-adventure", "--target", "Nirgendwo"}, environment(false));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("quorvel --entities adventure"))) << result.err.toStdString();

    instance.terminate();
    // The instance must end on the polite request alone; the kill in TearDown is only a fallback.
    ASSERT_TRUE(waitFor([&] { return instance.state() == QProcess::NotRunning; }));
}

TEST_F(IntentClientProgramTest, TheClientStartsAnInstanceWhenNobodyAnswers)
{
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";
    // An instance already using this folder would answer the client, and the start would go
    // untested.
    ASSERT_TRUE(backgroundInstances(program, runtime).isEmpty());
    // The instance the client starts inherits the offscreen platform. On a
    // slow machine the first call may give up before the instance listens,
    // or the instance may answer that it is still starting (its model not
    // built within its wait); the next call then finds it, or finds it ready.
    const auto stillStarting = [](const Call& result) {
        return result.exitCode == IntentClient::unreachable
            || (result.exitCode == IntentClient::failed && result.err.trimmed() == KelvastIntentError::notRunning());
    };
    Call result = call({"--entities", "adventure"}, environment(true));
    // Up to 20 further calls, and only while the answer means "not ready yet"; a different failure
    // ends the loop and is reported below.
    for (int attempt = 0; attempt < 20 && stillStarting(result); ++attempt)
        result = call({"--entities", "adventure"}, environment(true));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // A second background start (of a call that gave up early) finds the
    // lock taken and ends at once: one instance stays.
    waitFor([&] { return backgroundInstances(program, runtime).size() <= 1; }, 60000);
    // The wait above also ends with no instance at all, so the exact count is checked separately.
    const QList<qint64> started = backgroundInstances(program, runtime);
    EXPECT_EQ(started.size(), 1);
    for (const qint64 pid : started)
        endByPid(pid);
    EXPECT_TRUE(backgroundInstances(program, runtime).isEmpty());
}

} // namespace quorvel::testing
