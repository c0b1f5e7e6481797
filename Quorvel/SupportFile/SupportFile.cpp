#include "Quorvel/SupportFile/SupportFile.h"

#include "Quorvel/SupportFile/AppNotices.h"
#include "core/QuickXorHash.h"
#include "files/Posix.h"
#include "files/StoredJSON.h"
#include "platform/AppFolders.h"
#include "platform/OwnFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <utility>

namespace quorvel::SupportFile {

namespace detail_supportfile {

struct UnreadableSet {
    QMutex mutex;
    QSet<QString> paths;
};

UnreadableSet& unreadable()
{
    static UnreadableSet set;
    return set;
}

// The writes handed to the writer thread, by standardised path: the number
// of the newest and whether the last one that ran failed.
struct HandedWrites {
    QMutex mutex;
    QHash<QString, quint64> newest;
    QSet<QString> failed;
};

HandedWrites& handedWrites()
{
    // Kept to the very end: the writer reports into it while it writes what
    // still waits as the process ends.
    static HandedWrites* writes = new HandedWrites;
    return *writes;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

struct ProcessLock {
    LockAttempt attempt;
};

ProcessLock& processLock()
{
    static ProcessLock* lock = [] {
        auto* made = new ProcessLock;
        made->attempt = tryLock(supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName());
        return made;
    }();
    return *lock;
}

} // namespace detail_supportfile

QString supportFolder()
{
    static const QString folder = kelvast::platform::AppFolders::support();
    return folder;
}

QString cachesFolder()
{
    static const QString folder = kelvast::platform::AppFolders::caches();
    return folder;
}

QString standardizedPath(const QString& path)
{
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    QString clean = QDir::cleanPath(absolute);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString libraryDigest(const QString& library)
{
    return kelvast::QuickXorHash::hash(standardizedPath(library).toUtf8()).hex();
}

QString url(const QString& name, const QString& library)
{
    return supportFolder() + QLatin1Char('/') + name + QLatin1Char('/') + libraryDigest(library)
        + QStringLiteral(".json");
}

LockAttempt tryLock(const QString& path)
{
    LockAttempt attempt;
    kelvast::InstanceLock::Attempt taken = kelvast::InstanceLock::tryAcquire(path, true);
    // The support folder made for the lock at a first start is flushed into
    // the folder above it on the pool: the start does not wait for the disk.
    if (!taken.unflushedFolders.empty())
        QThreadPool::globalInstance()->start(
            [folders = std::move(taken.unflushedFolders)] { kelvast::InstanceLock::flushFolders(folders); });
    if (taken.lock) {
        attempt.lock = std::move(taken.lock);
        attempt.state = LockState::held;
    } else if (taken.heldElsewhere()) {
        attempt.state = LockState::heldElsewhere;
    } else {
        // Not held by anybody, but not usable either: say why, in German.
        attempt.state = LockState::cannotOpen;
        attempt.reason = kelvast::posix::germanText(taken.error);
    }
    return attempt;
}

kelvast::InstanceLock* instanceLock()
{
    return detail_supportfile::processLock().attempt.lock.get();
}

LockState instanceLockState()
{
    return detail_supportfile::processLock().attempt.state;
}

QString instanceLockProblem()
{
    return detail_supportfile::processLock().attempt.reason;
}

QString secondInstanceMessage()
{
    return QStringLiteral(
        "Quorvel läuft schon ein zweites Mal mit denselben Daten. Dieses Fenster speichert nichts, damit sich die "
        "beiden nicht überschreiben. Beende eins davon.");
}

QString lockProblemMessage(const QString& reason)
{
    return QStringLiteral("Quorvel kann seine Sperrdatei „.lock“ nicht öffnen (") + reason
        + QStringLiteral("). Damit nichts überschrieben wird, speichert dieses Fenster nichts, bis das wieder geht.");
}

namespace detail_supportfile {

/// What a stored file holds, as the notices about it name it: the subject of
/// the sentence, whether it takes a plural verb, and the word that stands
/// for it later in the sentence.
struct StoreWords {
    QString subject;
    bool plural = false;
    QString pronoun;
};

struct KnownStore {
    const char16_t* name; // the kind folder of a per-folder file, or a file name
    const char16_t* subject;
    bool plural;
    const char16_t* pronoun;
    bool named = false; // one of many files of its folder: its name follows the subject
};

// The per-folder files by their kind folder (the file name is a digest).
constexpr KnownStore perFolderStores[] = {
    {u"ratings", u"Die Bewertungen der Bibliothek", true, u"sie"},
    {u"camera-marks", u"Die Kamera-Markierungen der Bibliothek (Sterne und Schutz aus den Aufnahmen)", true, u"sie"},
    {u"rejects", u"Die Ausschuss-Vorschläge der Bibliothek", true, u"sie"},
    {u"fingerprints", u"Die Prüfsummen der Aufnahmen", true, u"sie"},
    {u"snapshots", u"Die gemerkte Dateiliste der Bibliothek", false, u"sie"},
    {u"metadata", u"Die Aufnahmedaten der Bibliothek", true, u"sie"},
    {u"pixelmasse", u"Die Bildmaße der Bibliothek", true, u"sie"},
    {u"videolaengen", u"Die Videolängen der Bibliothek", true, u"sie"},
    {u"workflow", u"Die Postpläne der Abenteuer", true, u"sie"},
    {u"fassungen", u"Die Fassungen der Bibliothek", true, u"sie"},
    {u"posting", u"Die Cover und Zuschnitte für Posts", true, u"sie"},
    {u"abenteuer-wissen", u"Die Notizen zu den Abenteuern", true, u"sie"},
    {u"unsplash", u"Die Unsplash-Fotos der Bibliothek", true, u"sie"},
    {u"unsplash-portfolio", u"Das Unsplash-Portfolio der Bibliothek", false, u"es"},
    {u"unsplash-originale", u"Die Zuordnung der Unsplash-Fotos zu ihren Originalen", false, u"sie"},
    {u"auftraege", u"Die Liste der schon übernommenen Postpläne", false, u"sie"},
    {u"ordnen-protokolle", u"Das Protokoll des Aufräumens", false, u"es", true},
    {u"ordnen-journal", u"Der Rückgängig-Eintrag des Aufräumens", false, u"ihn", true},
};

// The files of the support folder (and the settings) by their name.
constexpr KnownStore namedStores[] = {
    {u"defaults.json", u"Die Einstellungen", true, u"sie"},
    {u"arrangement.json", u"Die Anordnung der Abenteuer", false, u"sie"},
    {u"exporte.json", u"Die Liste der Exporte", false, u"sie"},
    {u"exporte-gesehen.json", u"Die Liste der schon gesehenen Exporte", false, u"sie"},
    {u"vorlagen.json", u"Deine Auftragsvorlagen", true, u"sie"},
    {u"sammlungen.json", u"Die Sammlungen mit Regeln", true, u"sie"},
    {u"sammlungen-hand.json", u"Die von Hand gefüllten Sammlungen", true, u"sie"},
    {u"ordner.json", u"Die Sammlungen der früheren Fassung", true, u"sie"},
    {u"abenteuer-leer.json", u"Die geplanten Abenteuer", true, u"sie"},
    {u"abenteuer.json", u"Die geplanten Abenteuer der früheren Fassung", true, u"sie"},
    {u"projekte.json", u"Die Projekte", true, u"sie"},
    {u"ordnen-verlauf.json", u"Der Verlauf des Ordnens", false, u"ihn"},
    {u"ordnen-aufraeumen.json", u"Das Ergebnis des letzten Aufräumens", false, u"es"},
    {u"erinnerungen.json", u"Die Erinnerungen", true, u"sie"},
    {u"onedrive-umzuege.json", u"Die offenen Umzüge in OneDrive", true, u"sie"},
    {u"onedrive-bestand.json", u"Der gemerkte Bestand in OneDrive", false, u"ihn"},
    {u"pruefsummen.json", u"Die Prüfsummen der Sicherungsziele", true, u"sie"},
};

StoreWords storeWords(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The phone's ratings already taken lie beside the library's own.
    const QString folder = info.absoluteDir().dirName();
    if (folder == QLatin1String("ratings") && name.endsWith(QLatin1String(".inbox.json")))
        return {QStringLiteral("Die schon übernommenen Bewertungen vom Telefon"), true, QStringLiteral("sie")};
    for (const KnownStore& known : namedStores)
        if (name == QStringView(known.name))
            return {QString::fromUtf16(known.subject), known.plural, QString::fromUtf16(known.pronoun)};
    for (const KnownStore& known : perFolderStores) {
        if (folder != QStringView(known.name))
            continue;
        QString subject = QString::fromUtf16(known.subject);
        if (known.named)
            subject += QStringLiteral(" „") + name + QStringLiteral("“");
        return {subject, known.plural, QString::fromUtf16(known.pronoun)};
    }
    // A file of no known store: named by its file name.
    return {QStringLiteral("„") + name + QStringLiteral("“"), false, QStringLiteral("sie")};
}

QString verb(const StoreWords& words, const char* singular, const char* plural)
{
    return QLatin1Char(' ') + QString::fromUtf8(words.plural ? plural : singular);
}

} // namespace detail_supportfile

namespace detail {

QString unreadableMessage(const QString& path)
{
    using namespace detail_supportfile;
    const StoreWords words = storeWords(path);
    return words.subject + verb(words, "ließ", "ließen") + QStringLiteral(" sich nicht lesen. Quorvel schreibt ")
        + words.pronoun + QStringLiteral(" nicht, bis „") + standardizedPath(path)
        + QStringLiteral("“ wieder lesbar ist.");
}

QString setAsideMessage(const QString& path, const QString& keptAs)
{
    using namespace detail_supportfile;
    const StoreWords words = storeWords(path);
    const QFileInfo kept(keptAs);
    return words.subject + verb(words, "ließ", "ließen")
        + QStringLiteral(" sich nicht lesen. Die alte Fassung liegt unverändert als „") + kept.fileName()
        + QStringLiteral("“ in „") + kept.absolutePath() + QStringLiteral("“, Quorvel fängt ") + words.pronoun
        + QStringLiteral(" neu an.");
}

QString saveFailureMessage(const QString& path, const QString& reason)
{
    using namespace detail_supportfile;
    const StoreWords words = storeWords(path);
    return words.subject + verb(words, "ließ", "ließen") + QStringLiteral(" sich nicht speichern: ") + reason;
}

void markUnreadable(const QString& path)
{
    auto& set = detail_supportfile::unreadable();
    QMutexLocker locker(&set.mutex);
    set.paths.insert(standardizedPath(path));
}

void noteUnreadable(const QString& path)
{
    AppNotices::post(unreadableMessage(path));
}

void noteSetAside(const QString& path, const QString& keptAs)
{
    AppNotices::post(setAsideMessage(path, keptAs));
}

} // namespace detail

namespace detail_supportfile {

QString failureMessage(const QString& path, const QString& reason)
{
    return detail::saveFailureMessage(path, reason);
}

/// The write itself: empty when the file holds the bytes, else why not.
QString writeNow(const kelvast::StoredJSON::FileMaker& make, const QString& path)
{
    try {
        kelvast::StoredJSON::writeMade(make, path);
        return QString();
    } catch (const std::exception& error) {
        return kelvast::StoredJSON::detail::describe(error);
    }
}

QString writeNow(const QByteArray& bytes, const QString& path)
{
    return writeNow(
        [&bytes](const kelvast::StoredJSON::PieceWriter& write) {
            return write(bytes.constData(), std::size_t(bytes.size()));
        },
        path);
}

/// Whether this process may write the file at all: not without the instance
/// lock, not a file that could not be read in this run (both silent).
bool mayWrite(const QString& key)
{
    if (!instanceLock())
        return false;
    {
        auto& set = unreadable();
        QMutexLocker locker(&set.mutex);
        if (set.paths.contains(key))
            return false;
    }
    return true;
}

/// Hands the write to the writer thread; its number.
quint64 handOver(const QByteArray& bytes, const QString& path, const QString& key)
{
    auto& writes = handedWrites();
    // Under the lock, so the number recorded for the file is the newest
    // handed over for it whichever thread posts.
    QMutexLocker locker(&writes.mutex);
    const quint64 number = kelvast::platform::OwnFileWriter::shared().post(
        key, bytes, [path](const QByteArray& written) { return writeNow(written, path); },
        [path, key](const QString& failure) {
            {
                auto& done = handedWrites();
                QMutexLocker doneLocker(&done.mutex);
                if (failure.isEmpty())
                    done.failed.remove(key);
                else
                    done.failed.insert(key);
            }
            if (!failure.isEmpty())
                AppNotices::post(failureMessage(path, failure));
        });
    writes.newest.insert(key, number);
    return number;
}

bool lastWriteFailed(const QString& key)
{
    auto& writes = handedWrites();
    QMutexLocker locker(&writes.mutex);
    return writes.failed.contains(key);
}

} // namespace detail_supportfile

bool waitForWrite(const QString& path)
{
    const QString key = standardizedPath(path);
    quint64 number = 0;
    {
        auto& writes = detail_supportfile::handedWrites();
        QMutexLocker locker(&writes.mutex);
        number = writes.newest.value(key);
    }
    if (number == 0)
        return true;
    kelvast::platform::OwnFileWriter::shared().wait(number);
    return !detail_supportfile::lastWriteFailed(key);
}

void waitForWrites()
{
    kelvast::platform::OwnFileWriter::shared().drain();
}

bool saveBytes(const QByteArray& bytes, const QString& path)
{
    return saveMade(
        [&bytes](const kelvast::StoredJSON::PieceWriter& write) {
            return write(bytes.constData(), std::size_t(bytes.size()));
        },
        path);
}

bool saveMade(const kelvast::StoredJSON::FileMaker& make, const QString& path)
{
    const QString key = standardizedPath(path);
    if (!detail_supportfile::mayWrite(key))
        return false;
    // A write of this file still waiting for the writer goes first, so its
    // older bytes never land over these.
    (void)waitForWrite(path);
    const QString failure = detail_supportfile::writeNow(make, path);
    if (failure.isEmpty()) {
        auto& writes = detail_supportfile::handedWrites();
        QMutexLocker locker(&writes.mutex);
        writes.failed.remove(key);
        return true;
    }
    AppNotices::post(detail_supportfile::failureMessage(path, failure));
    return false;
}

bool saveBytesSoon(const QByteArray& bytes, const QString& path)
{
    if (!detail_supportfile::onGuiThread())
        return saveBytes(bytes, path);
    const QString key = standardizedPath(path);
    if (!detail_supportfile::mayWrite(key))
        return false;
    // A file kept from writing refuses now, as a write in the call would.
    if (kelvast::StoredJSON::isWriteBlocked(path)) {
        AppNotices::post(detail_supportfile::failureMessage(
            path, kelvast::StoredJSON::detail::describe(kelvast::StoredJSON::WriteBlocked(path))));
        return false;
    }
    (void)detail_supportfile::handOver(bytes, path, key);
    return true;
}

namespace detail_supportfile {

/// The compact JSON of `value`; nothing (the user told) when it cannot be made.
std::optional<QByteArray> encoded(const nlohmann::json& value, const QString& path)
{
    try {
        const std::string text = value.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const std::exception& error) {
        if (instanceLock())
            AppNotices::post(failureMessage(path, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace detail_supportfile

bool save(const nlohmann::json& value, const QString& path)
{
    const std::optional<QByteArray> bytes = detail_supportfile::encoded(value, path);
    return bytes && saveBytes(*bytes, path);
}

bool saveSoon(const nlohmann::json& value, const QString& path)
{
    const std::optional<QByteArray> bytes = detail_supportfile::encoded(value, path);
    return bytes && saveBytesSoon(*bytes, path);
}

} // namespace quorvel::SupportFile
