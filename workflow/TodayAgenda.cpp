#include "workflow/TodayAgenda.h"

#include "core/GermanFormat.h"

namespace kelvast::TodayAgenda {

namespace detail_todayagenda {

std::optional<Step> firstStep(const Input& input)
{
    if (input.isPaused) {
        if (input.missingDrive)
            return Step::plugIn(*input.missingDrive);
        return Step::resume();
    }
    if (!input.hasSecondPlace)
        return Step::setUpBackup();
    if (!input.isCompared) {
        if (input.isBusy)
            return std::nullopt;
        // Without the disk of the only second place a comparison cannot
        // tell what lies twice: the step says which disk to plug in, and the
        // comparison follows by itself once it is back.
        if (input.missingDrive)
            return Step::plugIn(*input.missingDrive);
        if (input.ownFolderUnreachable)
            return std::nullopt;
        return Step::compare();
    }
    if (input.singleFiles > 0 && !input.isBusy) {
        if (input.canSecure)
            return Step::secure(input.singleFiles);
        if (input.missingDrive)
            return Step::plugIn(*input.missingDrive);
    }
    return std::nullopt;
}

} // namespace detail_todayagenda

Input Input::make(bool hasSecondPlace, bool isCompared)
{
    Input input;
    input.hasSecondPlace = hasSecondPlace;
    input.isCompared = isCompared;
    return input;
}

Step Step::plugIn(QString driveName)
{
    return Step(Kind::plugIn, 0, std::move(driveName));
}

QString Step::title() const
{
    // "Ein Auftrag ist überfällig." for one, "1.234 Aufträge sind
    // überfällig." otherwise.
    using GermanFormat::countedPhrase;
    switch (m_kind) {
    case Kind::resume:
        return QStringLiteral("Die Sicherung ist angehalten.");
    case Kind::plugIn:
        return QStringLiteral("Steck „") + m_driveName + QStringLiteral("“ an.");
    case Kind::setUpBackup:
        return QStringLiteral("Deine Bibliothek liegt nur an einem Ort.");
    case Kind::compare:
        return QStringLiteral("Noch nicht verglichen.");
    case Kind::secure:
        return GermanFormat::files(m_count) + QStringLiteral(" gibt es nur einmal.");
    case Kind::excluded:
        return countedPhrase(m_count, QStringLiteral("Ein Abenteuer wird nicht gesichert."),
                             QStringLiteral(" Abenteuer werden nicht gesichert."));
    case Kind::reconnectOneDrive:
        return QStringLiteral("Die Anmeldung bei OneDrive ist abgelaufen.");
    case Kind::overdue:
        return countedPhrase(m_count, QStringLiteral("Ein Auftrag ist überfällig."),
                             QStringLiteral(" Aufträge sind überfällig."));
    case Kind::dueThisWeek:
        return countedPhrase(m_count, QStringLiteral("Ein Auftrag diese Woche."),
                             QStringLiteral(" Aufträge diese Woche."));
    case Kind::newExports:
        return countedPhrase(m_count, QStringLiteral("Ein neues Bild aus Lightroom, noch nicht geplant."),
                             QStringLiteral(" neue Bilder aus Lightroom, noch nicht geplant."));
    case Kind::fetchFromOneDrive:
        return countedPhrase(m_count, QStringLiteral("Eine Datei liegt nur in OneDrive."),
                             QStringLiteral(" Dateien liegen nur in OneDrive."));
    case Kind::departureCheck:
        return QStringLiteral("Vor der Abreise: Schafft der Upload es?");
    }
    return {};
}

std::optional<QString> Step::action() const
{
    switch (m_kind) {
    case Kind::resume:
        return QStringLiteral("Weiter");
    case Kind::plugIn:
        return std::nullopt;
    case Kind::setUpBackup:
        return QStringLiteral("OneDrive verbinden");
    case Kind::compare:
        return QStringLiteral("Prüfen");
    case Kind::secure:
        return QStringLiteral("Sichern");
    case Kind::excluded:
        return QStringLiteral("Wieder sichern");
    case Kind::reconnectOneDrive:
        return QStringLiteral("Neu anmelden");
    case Kind::overdue:
    case Kind::dueThisWeek:
        return QStringLiteral("Ansehen");
    case Kind::newExports:
        return QStringLiteral("Planen");
    case Kind::fetchFromOneDrive:
        return QStringLiteral("Holen");
    case Kind::departureCheck:
        return QStringLiteral("Abreise-Check");
    }
    return std::nullopt;
}

QList<Step> steps(const Input& input)
{
    constexpr qsizetype maxSteps = 3;
    QList<Step> result;
    if (const auto first = detail_todayagenda::firstStep(input))
        result.append(*first);
    if (input.excludedAdventures > 0)
        result.append(Step::excluded(input.excludedAdventures));
    if (input.oneDriveExpired)
        result.append(Step::reconnectOneDrive());
    if (input.overdue > 0)
        result.append(Step::overdue(input.overdue));
    if (input.newExports > 0)
        result.append(Step::newExports(input.newExports));
    if (input.dueThisWeek > 0)
        result.append(Step::dueThisWeek(input.dueThisWeek));
    if (input.onlyInOneDrive > 0 && !input.isBusy)
        result.append(Step::fetchFromOneDrive(input.onlyInOneDrive));
    if (input.departureUploadSeconds && *input.departureUploadSeconds >= departureThreshold)
        result.append(Step::departureCheck());
    if (result.size() > maxSteps)
        result.erase(result.begin() + maxSteps, result.end());
    return result;
}

size_t qHash(const Input& input, size_t seed) noexcept
{
    seed = qHashMulti(seed, input.hasSecondPlace, input.isCompared, input.isPaused, input.isBusy, input.singleFiles,
                      input.canSecure, input.missingDrive.has_value(), input.missingDrive.value_or(QString()));
    return qHashMulti(seed, input.overdue, input.dueThisWeek, input.newExports, input.onlyInOneDrive,
                      input.departureUploadSeconds.has_value(), input.departureUploadSeconds.value_or(0.0),
                      input.excludedAdventures, input.oneDriveExpired);
}

size_t qHash(const Step& step, size_t seed) noexcept
{
    seed = ::qHash(int(step.kind()), seed);
    if (step.kind() == Step::Kind::plugIn)
        return qHashMulti(seed, step.driveName());
    return qHashMulti(seed, step.count());
}

} // namespace kelvast::TodayAgenda
