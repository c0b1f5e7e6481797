#include "library/OrganizeRun.h"

#include "core/PlatformWords.h"

#include "files/Posix.h"
#include "library/OrganizeCleanupChecks.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCleanupRun.h"
#include "library/OrganizeKind.h"
#include "library/OrganizeRelocation.h"
#include "library/OrganizeRepair.h"
#include "platform/UserFolders.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace kelvast::OrganizeRun {

namespace detail_OrganizeRun {

using OrganizeCleanup::Action;
using OrganizeCleanup::Done;
using OrganizeCleanup::Outcome;
using OrganizeCleanup::standardized;

QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool strictlyInside(const QString& path, const QString& folder)
{
    return path.startsWith(withSlash(folder)) && path.size() > withSlash(folder).size();
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.first(slash);
}

QStringList without(const QStringList& paths, const QString& standardizedPath)
{
    QStringList kept;
    for (const QString& path : paths)
        if (standardized(path) != standardizedPath)
            kept.append(path);
    return kept;
}

void appendAll(Outcome& to, const Outcome& from)
{
    to.done.append(from.done);
    to.skipped.append(from.skipped);
}

// The folder inside the library that keeps the emptied folder `emptied`
// (both relative to the place; `library` the library's relative path):
// the library's top folder holding it, or the way down to the first hidden
// or system folder on it. Absent when nothing lies between.
std::optional<QString> libraryKeep(const QString& emptied, const QString& library)
{
    const QStringList parts = emptied.mid(library.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    qsizetype upTo = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString lower = organizekind::lowered(parts.at(i));
        if (lower.startsWith(QLatin1Char('.')) || lower.startsWith(QLatin1String("_gsdata_"))
            || lower.startsWith(QLatin1Char('$')) || lower == QLatin1String("system volume information")) {
            upTo = i;
            break;
        }
    }
    return library + QLatin1Char('/') + parts.mid(0, upTo + 1).join(QLatin1Char('/'));
}

// The five folders of a computer's home that a sweep never takes, with the
// names the desktop gives its user folders here.
QStringList standardKeep(const QString& place)
{
    QStringList keep{QStringLiteral("Pictures"), QStringLiteral("Movies"), QStringLiteral("Desktop"),
                     QStringLiteral("Downloads"), QStringLiteral("Documents")};
    for (const QString& name : platform::UserFolders::areaNames(place))
        if (!keep.contains(name))
            keep.append(name);
    return keep;
}

// Sweeps the folders the run has emptied into the trash, place by place.
void sweep(const Work& work, const OrganizeCleanup::TrashOperation& trash, Result& result,
           const OrganizeCleanup::JournalSink& record)
{
    QList<const Done*> moved;
    QStringList places;
    for (const Done& done : std::as_const(result.outcome.done)) {
        if (done.action.kind == Action::Kind::note || done.action.kind == Action::Kind::copy)
            continue;
        moved.append(&done);
        if (!places.contains(done.action.place))
            places.append(done.action.place);
    }
    std::sort(places.begin(), places.end());
    QList<Done> sweptDone;
    QList<OrganizeCleanup::Skipped> sweptSkipped;
    for (const QString& place : std::as_const(places)) {
        const QString p = standardized(place);
        QStringList emptied;
        for (const Done* done : std::as_const(moved)) {
            if (done->action.place != place)
                continue;
            const QString folder = folderOf(standardized(done->original));
            if (strictlyInside(folder, p)) {
                const QString relative = folder.mid(withSlash(p).size());
                if (!emptied.contains(relative))
                    emptied.append(relative);
            }
        }
        QStringList keep = work.drive && standardized(*work.drive) == p ? work.keep : standardKeep(p);
        QStringList guarded = work.protectedPaths;
        if (work.mirror && standardized(*work.mirror) == p) {
            guarded = without(guarded, p);
            keep.clear();
            for (const QString& folder : std::as_const(emptied)) {
                const QString first = folder.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
                if (!keep.contains(first))
                    keep.append(first);
            }
        }
        if (work.library) {
            const QString library = standardized(*work.library);
            if (strictlyInside(library, p)) {
                guarded = without(guarded, library);
                const QString l = library.mid(withSlash(p).size());
                keep.append(l);
                for (const QString& folder : std::as_const(emptied))
                    if (folder.startsWith(l + QLatin1Char('/')))
                        if (const std::optional<QString> kept = libraryKeep(folder, l))
                            keep.append(*kept);
            }
        }
        const QList<Action> actions = OrganizeRepair::emptyFolders(place, emptied, keep, guarded);
        if (actions.isEmpty())
            continue;
        const Outcome outcome =
            OrganizeCleanup::run(actions, guarded, work.library, false, trash, {}, work.volumes, record);
        result.swept += qint64(outcome.done.size());
        sweptDone.append(outcome.done);
        sweptSkipped.append(outcome.skipped);
    }
    if (sweptDone.isEmpty() && sweptSkipped.isEmpty())
        return;
    result.outcome.done.append(sweptDone);
    result.outcome.skipped.append(sweptSkipped);
    auto repair = result.parts.find(Part::repair);
    if (repair == result.parts.end()) {
        Outcome fresh;
        fresh.date = QDateTime::currentDateTimeUtc();
        repair = result.parts.insert(Part::repair, fresh);
    }
    repair->done.append(sweptDone);
    repair->skipped.append(sweptSkipped);
}

} // namespace detail_OrganizeRun

const QList<Part>& allParts()
{
    static const QList<Part> parts{Part::folders,  Part::repair,  Part::copy, Part::mac,   Part::trash,
                                   Part::catalogs, Part::library, Part::sort, Part::notes, Part::mirror};
    return parts;
}

std::optional<Part> partFromRaw(int raw)
{
    if (raw < 0 || raw > 9)
        return std::nullopt;
    return Part(raw);
}

QString title(Part part)
{
    switch (part) {
    case Part::folders:
        return QStringLiteral("Ordner anlegen");
    case Part::repair:
        return QStringLiteral("Reste früherer Durchläufe");
    case Part::copy:
        return QStringLiteral("Vom ") + PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" kopieren");
    case Part::mac:
        return PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" freiräumen");
    case Part::trash:
        return QStringLiteral("Datenmüll");
    case Part::catalogs:
        return QStringLiteral("Lightroom-Kataloge");
    case Part::library:
        return QStringLiteral("Bibliothek ordnen");
    case Part::sort:
        return QStringLiteral("Einsortieren");
    case Part::notes:
        return QStringLiteral("Nur in OneDrive");
    case Part::mirror:
        return QStringLiteral("Backup und OneDrive nachziehen");
    }
    return {};
}

void carryKeepPaths(QList<OrganizeCleanup::Action>& actions, const QList<OrganizeCleanup::Done>& done)
{
    using namespace detail_OrganizeRun;
    QList<std::pair<QString, QString>> moves;
    for (const Done& entry : done)
        if (entry.action.kind == Action::Kind::move)
            moves.append({standardized(entry.original), standardized(entry.now)});
    if (moves.isEmpty())
        return;
    for (Action& action : actions) {
        if (!action.keep)
            continue;
        const QString root = standardized(action.keepPlace.value_or(action.place));
        QString full = standardized(OrganizeCleanup::appended(root, *action.keep));
        for (const auto& [original, now] : std::as_const(moves)) {
            if (full == original)
                full = now;
            else if (full.startsWith(original + QLatin1Char('/')))
                full = now + full.mid(original.size());
        }
        if (full.startsWith(withSlash(root)))
            action.keep = full.mid(withSlash(root).size());
    }
}

QList<OrganizeCleanup::Action> copyFollowUps(const OrganizeCleanup::Outcome& copied,
                                             const QList<OrganizeCleanup::Action>& own)
{
    using namespace detail_OrganizeRun;
    const Outcome* copy = &copied;
    QSet<QString> ids;
    for (const Action& action : own)
        ids.insert(action.id());
    QList<Action> followUps;
    for (const Done& done : copy->done) {
        const Action& from = done.action;
        if (from.kind != Action::Kind::copy || !done.copied || !done.sources || !from.target || !from.targetPlace
            || done.copied->size() != done.sources->size())
            continue;
        for (qsizetype i = 0; i < done.sources->size(); ++i) {
            Action action;
            action.kind = Action::Kind::trashDuplicate;
            action.place = from.place;
            action.path = from.path + QLatin1Char('/') + done.sources->at(i);
            action.keep = *from.target + QLatin1Char('/') + done.copied->at(i);
            action.keepPlace = from.targetPlace;
            action.bytes =
                OrganizeCleanup::fileSize(OrganizeCleanup::appended(done.original, done.sources->at(i))).value_or(0);
            if (!ids.contains(action.id()))
                followUps.append(std::move(action));
        }
    }
    return followUps;
}

Result::Result()
{
    outcome.date = QDateTime::currentDateTimeUtc();
}

QList<OrganizeCleanup::Action> actions(Part part, const OrganizeCleanup::Plan& plan)
{
    switch (part) {
    case Part::folders:
    case Part::mirror:
        return {};
    case Part::repair:
        return plan.repairs;
    case Part::copy:
        return plan.copies;
    case Part::mac:
        return plan.mac;
    case Part::trash:
        return plan.trash;
    case Part::catalogs:
        return plan.catalogs;
    case Part::library:
        return plan.library;
    case Part::sort:
        return plan.moves;
    case Part::notes:
        return plan.notes;
    }
    return {};
}

qint64 createFolders(const QStringList& folders, const QString& root)
{
    qint64 count = 0;
    const std::string base = QFile::encodeName(root).toStdString();
    for (const QString& entry : folders) {
        if (entry.isEmpty() || entry.startsWith(QLatin1Char('/')))
            continue;
        const QStringList parts = entry.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
            continue;
        if (OrganizeCleanup::ownAttributes(OrganizeCleanup::appended(root, entry)))
            continue;
        QStringList clean;
        for (const QString& part : parts)
            if (part != QStringLiteral("."))
                clean.append(part);
        if (clean.isEmpty())
            continue;
        if (const int error =
                posix::makeFoldersBelow(base, QFile::encodeName(clean.join(QLatin1Char('/'))).toStdString(), nullptr))
            throw OrganizeCleanup::OperationError::fromErrno(error);
        ++count;
    }
    return count;
}

Result perform(const Work& work, const OrganizeCleanup::TrashOperation& trash, const Progress& progress,
               const Checkpoint& checkpoint, const OrganizeCleanup::JournalSink& record)
{
    using namespace detail_OrganizeRun;
    const auto report = [&](Part part, const State& state) {
        if (progress)
            progress(part, state);
    };
    const auto save = [&](const Outcome& outcome) {
        if (checkpoint)
            checkpoint(outcome);
    };
    Result result;
    if (work.date)
        result.outcome.date = work.date->toUTC();

    if (work.folders && work.drive) {
        report(Part::folders, State::running(0, qint64(work.folders->size())));
        if (OrganizeCleanup::onMissingVolume(*work.drive, work.volumes)) {
            // Only the empty mount folder of an unplugged drive is there.
            result.createFailed = true;
        } else {
            try {
                result.created = createFolders(*work.folders, *work.drive);
            } catch (const std::exception&) {
                result.createFailed = true;
            }
        }
        report(Part::folders, State::done());
    } else {
        report(Part::folders, State::skipped());
    }

    for (const Part part : allParts()) {
        if (part == Part::folders)
            continue;
        const auto entry = work.actions.constFind(part);
        if (entry == work.actions.cend()) {
            report(part, State::skipped());
            continue;
        }
        QList<Action> list = part == Part::mirror ? QList<Action>() : *entry;
        if (part == Part::mac)
            if (const auto copied = result.parts.constFind(Part::copy); copied != result.parts.cend())
                list.append(copyFollowUps(*copied, list));
        if (!list.isEmpty())
            carryKeepPaths(list, result.outcome.done);
        QStringList guarded = work.protectedPaths;
        std::optional<QString> library = work.library;
        if (part == Part::mirror) {
            if (!work.library || !work.mirror) {
                report(part, State::skipped());
                continue;
            }
            list = OrganizeRelocation(result.outcome, *work.library).mirrorActions(*work.mirror);
            guarded = without(guarded, standardized(*work.mirror));
            library.reset();
        }
        if (list.isEmpty()) {
            report(part, State::skipped());
            continue;
        }
        const qint64 n = qint64(list.size());
        report(part, State::running(0, n));
        const bool reorganizes = part == Part::catalogs || part == Part::library;
        const Outcome outcome = OrganizeCleanup::run(
            list, guarded, library, reorganizes, trash, [&](qint64 i) { report(part, State::running(i + 1, n)); },
            work.volumes, record);
        result.parts.insert(part, outcome);
        appendAll(result.outcome, outcome);
        if (part == Part::repair)
            sweep(work, trash, result, record);
        save(result.outcome);
        report(part, State::done());
    }

    if (!result.outcome.done.isEmpty()) {
        sweep(work, trash, result, record);
        save(result.outcome);
    }
    return result;
}

} // namespace kelvast::OrganizeRun
