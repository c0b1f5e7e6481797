#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "library/OrganizeCloudOnly.h"
#include "library/OrganizeRelocation.h"
#include "platform/UserAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace quorvel {

using kelvast::OrganizeCleanup::Outcome;

namespace detail_organizecleanuplog {

/// A protocol name split into the date part and its number (1 for the
/// plain name, n for "_n"); other names keep their whole stem and 1.
std::pair<QString, qint64> nameKey(const QString& name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*Z)_([0-9]{1,9})\\.json$"));
    if (const QRegularExpressionMatch match = numbered.match(name); match.hasMatch())
        return {match.captured(1), match.captured(2).toLongLong()};
    return {name.chopped(5), 1};
}

/// Newest first: by date part, then by number, both descending.
bool newerName(const QString& a, const QString& b)
{
    const auto ka = nameKey(a);
    const auto kb = nameKey(b);
    const int order = kelvast::unicode::compareCodePoints(ka.first, kb.first);
    return order != 0 ? order > 0 : ka.second > kb.second;
}

/// The same cleanup at an earlier or later checkpoint: started in the same
/// second, and the done steps of one begin with those of the other.
bool sameRun(const Outcome& a, const Outcome& b)
{
    if (a.date.toSecsSinceEpoch() != b.date.toSecsSinceEpoch())
        return false;
    const Outcome& shorter = a.done.size() <= b.done.size() ? a : b;
    const Outcome& longer = &shorter == &a ? b : a;
    return std::equal(shorter.done.cbegin(), shorter.done.cend(), longer.done.cbegin());
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

/// The table of editing programs: the names the organize screens show, in
/// their order, with the file names their programs run under on Linux. Only
/// DaVinci Resolve is made for Linux; the others never run here.
const QList<kelvast::platform::UserAccount::Program>& editors()
{
    static const QList<kelvast::platform::UserAccount::Program> table{
        {QStringLiteral("DaVinci Resolve"), {QStringLiteral("resolve")}},
        {QStringLiteral("Lightroom"), {}},
        {QStringLiteral("Premiere Pro"), {}},
        {QStringLiteral("Final Cut Pro"), {}},
    };
    return table;
}

} // namespace detail_organizecleanuplog

using namespace detail_organizecleanuplog;

OrganizeCleanupLog::OrganizeCleanupLog(QObject* parent)
    : QObject(parent), trash(kelvast::OrganizeCleanup::systemTrash())
{}

QString OrganizeCleanupLog::folder()
{
    return StoreDocuments::path(QStringLiteral("ordnen-protokolle"));
}

QString OrganizeCleanupLog::singleFile()
{
    return StoreDocuments::path(QStringLiteral("ordnen-aufraeumen.json"));
}

QString OrganizeCleanupLog::fileName(const QDateTime& date)
{
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'")) + QStringLiteral(".json");
}

std::optional<Outcome> OrganizeCleanupLog::load(const QString& file) const
{
    if (m_unreadable.contains(file))
        return std::nullopt;
    std::optional<Outcome> outcome = StoreDocuments::load<Outcome>(file);
    if (!outcome && exists(file))
        m_unreadable.insert(file);
    return outcome;
}

bool OrganizeCleanupLog::save(const Outcome& outcome)
{
    if (outcome.done.isEmpty())
        return false;
    QDir().mkpath(folder());
    const QString plain = fileName(outcome.date);
    const QString stem = plain.chopped(5);
    for (int number = 1; number < 10000; ++number) {
        const QString file = folder() + QLatin1Char('/')
            + (number == 1 ? plain : stem + QLatin1Char('_') + QString::number(number) + ".json");
        // A free name, or this run's own file from an earlier checkpoint.
        if (exists(file)) {
            const std::optional<Outcome> stored = load(file);
            if (!stored || !sameRun(*stored, outcome))
                continue;
        }
        m_unreadable.remove(file);
        return StoreDocuments::save(outcome, file);
    }
    return false;
}

std::optional<OrganizeCleanupLog::Stored> OrganizeCleanupLog::latest() const
{
    QStringList names = QDir(folder()).entryList({QStringLiteral("*.json")}, QDir::Files);
    // Copies the loader kept of damaged protocols are no protocols.
    names.removeIf([](const QString& name) { return name.contains(QLatin1String(".defekt-")); });
    std::sort(names.begin(), names.end(), newerName);
    QStringList candidates;
    for (const QString& name : names)
        candidates.append(folder() + QLatin1Char('/') + name);
    candidates.append(singleFile());
    for (const QString& file : candidates)
        if (std::optional<Outcome> outcome = load(file); outcome && !outcome->done.isEmpty())
            return Stored{file, std::move(*outcome)};
    return std::nullopt;
}

QStringList OrganizeCleanupLog::filesOf(const QDateTime& date) const
{
    const QString plain = fileName(date);
    QStringList names = QDir(folder()).entryList({plain.chopped(5) + QStringLiteral("*.json")}, QDir::Files);
    names.removeIf([&plain](const QString& name) { return name != plain && nameKey(name).first != plain.chopped(5); });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return newerName(b, a); });
    QStringList files;
    for (const QString& name : names)
        files.append(folder() + QLatin1Char('/') + name);
    return files;
}

void OrganizeCleanupLog::remove(const Outcome& outcome) const
{
    for (const QString& file : filesOf(outcome.date))
        if (const std::optional<Outcome> stored = load(file); stored && sameRun(*stored, outcome)) {
            QFile::remove(file);
            return;
        }
    // Stored under another name, or the older single file.
    if (const std::optional<Stored> newest = latest(); newest && newest->outcome == outcome)
        QFile::remove(newest->file);
}

QFuture<QString> OrganizeCleanupLog::undo(const Outcome& outcome)
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> answer = promise->future();
    const kelvast::OrganizeCleanup::TrashOperation toTrash = trash;
    // The files move on a worker; the protocol goes on the GUI thread.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [outcome, toTrash] {
            return kelvast::OrganizeCleanup::undo(outcome, toTrash, kelvast::OrganizeCloudOnly::noteUndo(toTrash));
        },
        [this, outcome, promise](const kelvast::OrganizeCleanup::UndoResult& result) {
            remove(outcome);
            promise->addResult(sentence(result));
            promise->finish();
        });
    return answer;
}

QStringList OrganizeCleanupLog::places(const Outcome& outcome)
{
    QStringList places;
    for (const kelvast::OrganizeCleanup::Done& done : outcome.done) {
        places.append(done.action.place);
        if (done.action.keepPlace)
            places.append(*done.action.keepPlace);
        if (done.action.targetPlace)
            places.append(*done.action.targetPlace);
    }
    places.removeDuplicates();
    std::sort(places.begin(), places.end(),
              [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    return places;
}

QFuture<std::optional<QString>> OrganizeCleanupLog::undo(const Outcome& outcome, const Access& access,
                                                         const std::optional<QString>& library,
                                                         OrganizeFollowUp* followUp)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> answer = promise->future();
    // Folder access on Linux is the file system's own: once the places are
    // granted there is nothing to open or close around the undo.
    if (!access || !access(places(outcome))) {
        promise->addResult(std::nullopt);
        promise->finish();
        return answer;
    }
    QPointer<OrganizeFollowUp> carry(followUp);
    kelvast::whenFinished(this, undo(outcome), [outcome, library, carry, promise](const QFuture<QString>& undone) {
        if (undone.resultCount() > 0) {
            if (library && carry)
                carry->apply(kelvast::OrganizeRelocation(outcome, *library).inverse());
            promise->addResult(std::optional<QString>(undone.result()));
        }
        promise->finish();
    });
    return answer;
}

OrganizeCleanupLog::Access OrganizeCleanupLog::writeAccess(std::function<void(const QString&)> refused)
{
    return [refused = std::move(refused)](const QStringList& places) -> std::optional<QStringList> {
        QStringList granted;
        for (const QString& place : places) {
            if (!FolderAccess::isSandboxed()) {
                if (!FolderAccess::isWritable(place))
                    return std::nullopt;
                granted.append(place);
                continue;
            }
            const FolderAccess::Answer answer =
                FolderAccess::shared().requestWritableGrant(place, accessMessage(place));
            switch (answer.kind) {
            case FolderAccess::Answer::Kind::granted:
                granted.append(answer.url);
                break;
            case FolderAccess::Answer::Kind::refused:
                if (refused)
                    refused(answer.message);
                return std::nullopt;
            case FolderAccess::Answer::Kind::cancelled:
                return std::nullopt;
            }
        }
        return granted;
    };
}

QString OrganizeCleanupLog::accessMessage(const QString& place)
{
    return QStringLiteral("Zum Aufräumen braucht Quorvel Schreibrecht für „") + QFileInfo(place).fileName()
        + QStringLiteral("“. Es legt nur in den Papierkorb und verschiebt nur auf derselben Platte.");
}

QString OrganizeCleanupLog::sentence(const kelvast::OrganizeCleanup::UndoResult& result)
{
    const QLocale c = QLocale::c();
    if (!result.failed.isEmpty())
        return c.toString(result.restored) + QStringLiteral(" zurück, ") + c.toString(result.failed.size())
            + QStringLiteral(" gingen nicht (schon aus dem Papierkorb gelöscht?).");
    if (result.restored == 1)
        return QStringLiteral("1 Schritt ist zurückgenommen.");
    return c.toString(result.restored) + QStringLiteral(" Schritte sind zurückgenommen.");
}

QStringList OrganizeCleanupLog::runningMediaEditors(const QString& processes)
{
    return kelvast::platform::UserAccount::runningPrograms(editors(), kelvast::platform::UserAccount::userId(),
                                                           processes);
}

} // namespace quorvel
