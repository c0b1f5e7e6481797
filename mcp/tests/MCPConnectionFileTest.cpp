/*
 * Tests saving, loading, token generation and text output of MCPConnectionFile against a real file
 * system. The fixture gives each test its own temporary folder; a test arranges modes, owners or
 * damaged contents there, calls save or load, and then inspects bytes, permission bits and
 * leftover entries. Failures of the system are expected as PosixError with a code, failures of the
 * contents as DecodingError. Some tests change state of the whole process, such as the umask, a
 * resource limit, the environment or the Qt message handler, and put it back so that later tests
 * start from the usual state.
 */
#include "mcp/MCPConnectionFile.h"

#include "core/PosixError.h"
#include "testsupport/AsAnotherUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvast {
namespace {

const QString kToken = QStringLiteral("Xy3_-geheimer-Schluessel-0123456789abcdefgh");

struct MCPConnectionFileTest : ::testing::Test {
    QTemporaryDir dir;
    // The default name lies in a subfolder that QTemporaryDir does not create, so a test either
    // makes it first or leaves that to save.
    QString path(const QString& name = QStringLiteral("Brevlin/mcp.json")) const { return dir.filePath(name); }

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        // The marker keeps a file that cannot be opened apart from an empty one when contents are
        // compared.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static mode_t permissions(const QString& file)
    {
        struct stat info {};
        // The mask keeps the setuid, setgid and sticky bits along with the nine access bits, so a
        // stray special bit also fails a comparison. A failed stat gives 0.
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    // Everything in the folder but the named file: temporary files left behind.
    static QStringList others(const QString& folder, const QString& name)
    {
        // Hidden is needed because a temporary file whose name starts with a dot would otherwise
        // be missed.
        QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // An empty name matches no entry, so passing QString() returns the whole listing.
        entries.removeAll(name);
        return entries;
    }
};

// Catches every Qt message while it lives.
class MessageTrap {
public:
    MessageTrap()
    {
        // The list is static because Qt takes a plain function pointer as handler. It outlives
        // each trap, so it is emptied before the new handler goes in.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&MessageTrap::handle);
    }
    ~MessageTrap() { qInstallMessageHandler(m_previous); }
    static const QStringList& messages() { return s_messages; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { s_messages << text; }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// ---- The file --------------------------------------------------------------

TEST_F(MCPConnectionFileTest, SavedFileIsPrettySortedAndPrivate)
{
    const MCPConnectionFile file{19502, kToken};
    file.save(path()); // the folder does not exist yet
    // Compares exact bytes: port before token, two spaces of indent, a space on both sides of the
    // colon and no newline at the end.
    EXPECT_EQ(contents(path()), QByteArray("{\n  \"port\" : 19502,\n  \"token\" : \"") + kToken.toLatin1() + "\"\n}");
    EXPECT_EQ(permissions(path()), mode_t(0600));
    EXPECT_EQ(MCPConnectionFile::load(path()), file);
    EXPECT_TRUE(others(dir.filePath(QStringLiteral("Brevlin")), QStringLiteral("mcp.json")).isEmpty());
}

TEST_F(MCPConnectionFileTest, SavingAgainReplacesAndNarrowsThePermissions)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Brevlin"))));
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\"port\": 1, \"token\": \"alt\"}");
    old.close();
    // Sets the mode explicitly, since the one given at creation depends on the umask. The save has
    // to bring 0644 down to 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);

    MCPConnectionFile{19503, kToken}.save(path());
    EXPECT_EQ(permissions(path()), mode_t(0600));
    EXPECT_EQ(MCPConnectionFile::load(path()), (MCPConnectionFile{19503, kToken}));
    // This token is much shorter than the 43 characters of kToken, so bytes remaining from the
    // longer file would break the load.
    MCPConnectionFile{19504, QStringLiteral("neu")}.save(path());
    EXPECT_EQ(MCPConnectionFile::load(path()), (MCPConnectionFile{19504, QStringLiteral("neu")}));
    EXPECT_TRUE(others(dir.filePath(QStringLiteral("Brevlin")), QStringLiteral("mcp.json")).isEmpty());
}

struct FailedSaveCase {
    const char* name;
    int error;
    // Makes the next save fail; answers false where this machine cannot.
    std::function<bool(MCPConnectionFileTest&)> arrange;
    // Undoes what `arrange` changed for the whole process.
    std::function<void()> restore = [] {};
};

TEST_F(MCPConnectionFileTest, FailedSavesLeaveTheOldFileAndNoTemporary)
{
    const QString folder = dir.filePath(QStringLiteral("Brevlin"));
    // Lives outside the case table because arrange fills it and restore empties it; the object has
    // to last through the save in between.
    std::optional<testing::AsAnotherUser> asUser;
    const FailedSaveCase cases[] = {
        {"read-only folder", EACCES,
         [&](MCPConnectionFileTest&) {
             ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
             ::chmod(QFile::encodeName(folder).constData(), 0555);
             // Built only after both chmod calls, so that the modes are changed outside its
             // lifetime. The outer folder was opened to 0755 because QTemporaryDir makes it
             // accessible to its owner alone.
             asUser.emplace();
             return testing::AsAnotherUser::cannotCreateIn(folder);
         },
         [&] {
             asUser.reset();
             ::chmod(QFile::encodeName(folder).constData(), 0755);
         }},
        {"short write, then the disk refuses", EFBIG,
         [](MCPConnectionFileTest&) {
             // A file size limit: the first write stops short at 8 bytes,
             // the next one fails.
             std::signal(SIGXFSZ, SIG_IGN);
             // Only the soft limit drops to 8 bytes, which ends the file after {, a newline, two
             // spaces and "por. The hard limit stays unlimited so that restore may raise the soft
             // one again. With SIGXFSZ ignored, the write returns EFBIG instead of ending the
             // process.
             const rlimit limit{8, RLIM_INFINITY};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         [] {
             const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &unlimited);
             // The limit is lifted first; with the default action back in place, a write beyond it
             // would kill the process.
             std::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a good file with a different token, so a partial or completed
        // replacement shows up against the bytes in before.
        MCPConnectionFile{19502, QStringLiteral("alt")}.save(path());
        const QByteArray before = contents(path());
        if (!c.arrange(*this)) {
            // Arrange may have changed part of the state before it answered false, so restore runs
            // here as well.
            c.restore();
            ADD_FAILURE() << "cannot arrange " << c.name;
            continue;
        }
        // The error is carried out of the handler so that restore can run before the assertions. A
        // failing ASSERT leaves the function at once and would otherwise leave the limit or the
        // other user in force.
        std::optional<PosixError> error;
        try {
            MCPConnectionFile{19502, kToken}.save(path());
        } catch (const PosixError& e) {
            error = e;
        }
        c.restore();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.error);
        EXPECT_EQ(error->message(), posix::germanText(c.error));
        EXPECT_EQ(contents(path()), before);
        EXPECT_TRUE(others(folder, QStringLiteral("mcp.json")).isEmpty())
            << others(folder, "mcp.json").join(' ').toStdString();
    }
}

TEST_F(MCPConnectionFileTest, FoldersMadeOnTheWayArePrivateWhateverTheUmask)
{
    // With a umask of 0 nothing is masked away, so the modes checked below must come from save
    // itself. Under 022, for example, a folder requested with 0777 would end up as 0755.
    const mode_t previous = ::umask(0);
    const QString file = dir.filePath(QStringLiteral("Brevlin/tiefer/mcp.json"));
    std::optional<PosixError> error;
    try {
        MCPConnectionFile{19502, kToken}.save(file);
    } catch (const PosixError& e) {
        error = e;
    }
    ::umask(previous);
    ASSERT_FALSE(error) << error->message().toStdString();
    EXPECT_EQ(permissions(dir.filePath(QStringLiteral("Brevlin"))), mode_t(0700));
    EXPECT_EQ(permissions(dir.filePath(QStringLiteral("Brevlin/tiefer"))), mode_t(0700));
    EXPECT_EQ(permissions(file), mode_t(0600));
    EXPECT_EQ(MCPConnectionFile::load(file), (MCPConnectionFile{19502, kToken}));
}

TEST_F(MCPConnectionFileTest, AFolderOthersCouldChangeIsRefused)
{
    const QString folder = dir.filePath(QStringLiteral("Brevlin"));
    const QByteArray name = QFile::encodeName(folder);
    struct Case {
        const char* name;
        // Makes `folder` unsafe; answers false where it could not.
        std::function<bool()> arrange;
        bool needsRoot = false; // only root can give a folder away
    };
    const Case cases[] = {
        {"owned by another user", [&] { return ::chown(name.constData(), 65534, 65534) == 0; }, true},
        {"writable by others", [&] { return ::chmod(name.constData(), 0777) == 0; }},
        {"writable by others, sticky", [&] { return ::chmod(name.constData(), 01777) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root this case is skipped silently and only the two chmod cases run.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // A fresh folder with a fixed 0755 for each case keeps the owner or mode of the previous
        // round from causing the refusal.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(name.constData(), 0755), 0);
        if (!c.arrange()) {
            ADD_FAILURE() << "cannot arrange " << c.name;
            continue;
        }
        std::optional<PosixError> error;
        try {
            MCPConnectionFile{19502, kToken}.save(path());
        } catch (const PosixError& e) {
            error = e;
        }
        ASSERT_TRUE(error);
        // The refusal has its own code from the posix namespace, and the sticky bit does not avert
        // it: 01777 is rejected just like 0777.
        EXPECT_EQ(error->code(), posix::kUnsafeFolder);
        EXPECT_EQ(error->message(),
                  QStringLiteral("Der Ordner gehört einem anderen Benutzer oder andere dürfen darin schreiben. "
                                 "Quorvel legt dort keine privaten Dateien ab."));
        // Nothing is excluded here, so neither the target nor a temporary file may exist after the
        // refusal.
        EXPECT_TRUE(others(folder, QString()).isEmpty()) << others(folder, QString()).join(' ').toStdString();
    }
    // A folder of this user that only it may write to is used as it is.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(name.constData(), 0755), 0);
    MCPConnectionFile{19502, kToken}.save(path());
    // An existing folder keeps its mode; the 0700 of the earlier test applies to folders that save
    // creates.
    EXPECT_EQ(permissions(folder), mode_t(0755));
    EXPECT_EQ(permissions(path()), mode_t(0600));
}

TEST_F(MCPConnectionFileTest, RenameOntoAFolderFailsAndCleansUp)
{
    // Makes mcp.json itself a folder with something in it, so the target name is taken by what a
    // file cannot replace.
    ASSERT_TRUE(QDir().mkpath(path() + QStringLiteral("/inhalt")));
    try {
        MCPConnectionFile{1, kToken}.save(path());
        FAIL() << "saved";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), EISDIR);
    }
    EXPECT_TRUE(others(dir.filePath(QStringLiteral("Brevlin")), QStringLiteral("mcp.json")).isEmpty());
}

TEST_F(MCPConnectionFileTest, FolderThatCannotBeMadeFailsBeforeAnyWrite)
{
    // A plain file occupies the name of the folder, so the path below it cannot be created. The
    // listing at the end shows that nothing was added beside it.
    QFile blocker(dir.filePath(QStringLiteral("Brevlin")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parentheses around the braces protect the comma from the preprocessor, which would
    // otherwise split the macro argument there.
    EXPECT_THROW(MCPConnectionFile({1, kToken}).save(path()), PosixError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Brevlin")});
}

TEST_F(MCPConnectionFileTest, LoadNeedsAnIntegerPortAndATextToken)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Brevlin"))));
    // The QFile closes when the lambda returns, so the bytes are on disk before load reads them.
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    };
    // Key order does not matter, an unknown key is ignored, and 19502.0 counts as an integer
    // because its fraction is zero.
    write(R"({"token": "abc", "port": 19502.0, "weiteres": [1]})");
    EXPECT_EQ(MCPConnectionFile::load(path()), (MCPConnectionFile{19502, QStringLiteral("abc")}));
    // In turn: a missing token, a missing port, a port as text, a fractional port, a numeric
    // token, an array at the top, an empty file and a text cut off inside the token.
    for (const char* text : {R"({"token": "abc"})", R"({"port": 19502})", R"({"port": "19502", "token": "abc"})",
                             R"({"port": 19502.5, "token": "abc"})", R"({"port": 19502, "token": 7})",
                             R"([19502, "abc"])", "", "{\"port\": 1, \"token\": \""}) {
        write(text);
        EXPECT_THROW(MCPConnectionFile::load(path()), DecodingError) << text;
    }
    // 100 KiB is no connection file; it is refused by its size.
    write(QByteArray(R"({"port": 1, "token": ")") + QByteArray(100 * 1024, 'a') + "\"}");
    // The text is well-formed JSON with the right types, so its length is the only ground for
    // refusal.
    EXPECT_THROW(MCPConnectionFile::load(path()), DecodingError);
}

TEST_F(MCPConnectionFileTest, LoadOfWhatIsNoFileFailsWithoutWaiting)
{
    try {
        MCPConnectionFile::load(path(QStringLiteral("fehlt/mcp.json")));
        FAIL() << "loaded";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    // A FIFO that nobody writes to would hold a plain open for ever. The
    // load runs on a thread of its own; should it still hang after the
    // give-up, a writer is opened to set it free and the test fails instead
    // of hanging.
    const QString fifo = path(QStringLiteral("fifo.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The result separates three outcomes: nullopt for a load that succeeded, the code of a
    // PosixError, and -1 for another KelvastError.
    auto loading = std::async(std::launch::async, [&fifo]() -> std::optional<int> {
        try {
            MCPConnectionFile::load(fifo);
            return std::nullopt;
        } catch (const PosixError& e) {
            return e.code();
        } catch (const KelvastError&) {
            return -1;
        }
    });
    const bool returned = loading.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!returned) {
        // With O_NONBLOCK this open cannot hang: it fails at once if no reader is there. If the
        // load is waiting, the open succeeds and the close then gives the reader its end of file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // Comes after the release above, because get waits for the thread without a limit.
    const std::optional<int> code = loading.get();
    EXPECT_TRUE(returned) << "the load waited for a writer";
    EXPECT_EQ(code, std::optional<int>(posix::kNotRegularFile));
    EXPECT_THROW(MCPConnectionFile::load(dir.path()), PosixError);
}

TEST_F(MCPConnectionFileTest, TheKeyAppearsInNoMessageAndNoError)
{
    // Installed before the first save, so that messages from saving and loading are both recorded.
    MessageTrap trap;
    QStringList errorTexts;
    const MCPConnectionFile file{19502, kToken};
    file.save(path());
    (void)MCPConnectionFile::load(path());
    // A damaged file whose text carries the key.
    QFile damaged(path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The comma between the two entries is missing, so parsing breaks right after the key, where
    // an error text quoting its surroundings would reveal it.
    damaged.write(QByteArray("{\"token\": \"") + kToken.toUtf8() + "\" \"port\": 1}");
    damaged.close();
    try {
        (void)MCPConnectionFile::load(path());
    } catch (const DecodingError& e) {
        errorTexts << e.message() << e.detail() << QString::fromUtf8(e.what());
    }
    // Without a caught DecodingError the search below would have no load error to look at and
    // would pass without proving anything.
    ASSERT_FALSE(errorTexts.isEmpty());
    try {
        // mcp.json is a plain file here, so it cannot serve as a folder on the way and the save
        // has to fail.
        file.save(path() + QStringLiteral("/unter/einer/datei"));
    } catch (const PosixError& e) {
        errorTexts << e.message() << QString::fromUtf8(e.what());
    }
    for (const QString& text : MessageTrap::messages() + errorTexts)
        EXPECT_FALSE(text.contains(kToken)) << text.toStdString();
}

// ---- Places and texts --------------------------------------------------------

TEST(MCPConnectionPlaces, SupportFolderAndTheNamedClientStore)
{
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore below relies on that difference.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/quorvel-daten");
    EXPECT_EQ(MCPConnectionFile::defaultURL(), QStringLiteral("/tmp/quorvel-daten/Brevlin/mcp.json"));
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
    EXPECT_EQ(MCPConnectionFile::cliStoreURL(), QDir::homePath() + QStringLiteral("/.config/kelvast/verbindung.json"));
}

TEST(MCPConnectionTexts, EndpointCommandAndDesktopEntryForTheDefaultPort)
{
    const MCPConnectionFile file{19502, QStringLiteral("K3y_-x")};
    EXPECT_EQ(file.endpoint(), QStringLiteral("http://127.0.0.1:19502/mcp"));
    EXPECT_EQ(file.claudeCodeCommand(),
              QStringLiteral("claude mcp add --transport http kelvast http://127.0.0.1:19502/mcp "
                             "--header \"Authorization: Bearer K3y_-x\""));
    // The keys are sorted, so args stands before command, while the arguments keep their order.
    // The header with its spaces is a single argument and needs no shell quotes, unlike in the
    // command above.
    EXPECT_EQ(file.claudeDesktopConfig(),
              QStringLiteral("{\n"
                             "  \"mcpServers\" : {\n"
                             "    \"kelvast\" : {\n"
                             "      \"args\" : [\n"
                             "        \"-y\",\n"
                             "        \"mcp-remote\",\n"
                             "        \"http://127.0.0.1:19502/mcp\",\n"
                             "        \"--header\",\n"
                             "        \"Authorization: Bearer K3y_-x\"\n"
                             "      ],\n"
                             "      \"command\" : \"npx\"\n"
                             "    }\n"
                             "  }\n"
                             "}"));
}

TEST(MCPConnectionTokens, ThirtyTwoRandomBytesAsFortyThreeUrlSafeCharacters)
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString token = MCPConnectionFile::generateToken();
        // 32 bytes are 256 bits: 42 characters of 6 bits carry 252, a 43rd carries the last 4, and
        // the padding sign is left out.
        ASSERT_EQ(token.size(), 43) << token.toStdString();
        for (const QChar c : token) {
            const char16_t u = c.unicode();
            ASSERT_TRUE((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
                        || u == '_')
                << token.toStdString();
        }
        // Decoding back to 32 bytes shows that the characters really carry that many, which the
        // length of the text alone does not.
        const QByteArray bytes = QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding);
        ASSERT_EQ(bytes.size(), 32);
        seen.insert(token);
    }
    // The set drops duplicates, so 1000 entries mean that no token came twice.
    EXPECT_EQ(seen.size(), 1000);
}

TEST(MCPConnectionRecords, EqualityAndHashingOverBothFields)
{
    // The second entry equals the first and collapses into it. The other two differ from it in one
    // field each, so an equality that ignored the port or the token would leave 2 instead of 3.
    const QSet<MCPConnectionFile> set{
        {1, QStringLiteral("a")}, {1, QStringLiteral("a")}, {2, QStringLiteral("a")}, {1, QStringLiteral("b")}};
    EXPECT_EQ(set.size(), 3);
}

} // namespace
} // namespace kelvast
