#include "glance/MenuBarStatus.h"

#include "glance/CardName.h"
#include "glance/GlanceFormat.h"
#include "glance/GlanceSnapshot.h"
#include "glance/MacNotice.h"

#include <cmath>

namespace kelvast {

MenuBarStatus::Input::Input(QString sentence, QString detail, QString idleTitle)
    : sentence(std::move(sentence)), detail(std::move(detail)), idleTitle(std::move(idleTitle))
{}

std::optional<double> MenuBarStatus::clamped(std::optional<double> progress)
{
    if (!progress || !std::isfinite(*progress))
        return std::nullopt;
    if (*progress <= 0)
        return 0.0;
    return std::min(*progress, 1.0);
}

MenuBarStatus::MenuBarStatus(const Input& input)
{
    if (const auto& card = input.card) {
        sentence = card->sentence;
        detail = card->problem.value_or(card->detail);
        isProblem = card->problem.has_value();
        progress = clamped(card->progress);
        if (card->secureTitle) {
            buttonTitle = *card->secureTitle;
            step = Step::secureCard;
        } else {
            buttonTitle = QStringLiteral("Karte ansehen");
            step = Step::showCard;
        }
        return;
    }
    if (const auto& locked = input.lockedCard) {
        sentence = CardName::isGeneric(*locked) ? QStringLiteral("Quorvel darf die Karte noch nicht lesen.")
                                                : QStringLiteral("Quorvel darf die Karte ") + CardName::quoted(*locked)
                + QStringLiteral(" noch nicht lesen.");
        detail = MacNotice::readOnlyPromise();
        isProblem = false;
        buttonTitle = QStringLiteral("Karte erlauben …");
        step = Step::allowCard;
        return;
    }
    sentence = input.sentence;
    if (input.isBusy) {
        detail = input.detail;
    } else if (input.problem) {
        detail = *input.problem;
        isProblem = true;
    } else {
        detail = input.waiting.value_or(input.detail);
    }
    progress = clamped(input.progress);
    if (input.isBusy || !input.nextTitle) {
        buttonTitle = input.idleTitle;
        step = Step::showToday;
    } else {
        buttonTitle = *input.nextTitle;
        step = Step::runNext;
    }
}

std::optional<int> MenuBarStatus::iconSteps(std::optional<double> progress)
{
    const auto p = clamped(progress);
    if (!p)
        return std::nullopt;
    return int(std::floor(double(iconStepCount) * *p));
}

GlanceBackup GlanceBackup::fromMenuBar(const MenuBarStatus& menuBar, std::optional<qint64> copies, bool isCompared,
                                       bool hasLibrary)
{
    GlanceBackup b;
    if (!hasLibrary)
        b.safety = GlanceSafety::nothing;
    else if (!copies)
        b.safety = GlanceSafety::unknown;
    else if (*copies >= 2)
        b.safety = GlanceSafety::safe;
    else
        b.safety = isCompared ? GlanceSafety::single : GlanceSafety::unknown;
    b.title = menuBar.sentence;
    b.detail = menuBar.progress ? QString() : menuBar.detail;
    return b;
}

namespace MacCardAnswer {

QString sentence(const std::optional<Card>& card, bool hasLockedCard, const std::optional<Release>& lastRelease,
                 const QDateTime& now, const Calendar& calendar)
{
    if (card) {
        const QString subject = CardName::subject(card->name);
        if (card->isFree)
            return subject + QStringLiteral(" ist frei. Formatieren tust du in der Kamera.");
        const QString reason =
            card->sentence.contains(QStringLiteral("noch nicht frei")) ? card->detail : card->sentence;
        if (reason.isEmpty())
            return subject + QStringLiteral(" ist noch nicht frei.");
        return subject + QStringLiteral(" ist noch nicht frei. ") + reason;
    }
    if (hasLockedCard)
        return QStringLiteral("Quorvel darf die Karte noch nicht lesen. Erlaub sie einmal in Quorvel.");
    if (!lastRelease)
        return QStringLiteral("Es steckt keine Karte. Frei ist eine Karte, wenn jede Datei zweimal geprüft liegt.");
    return CardName::subject(lastRelease->name) + QStringLiteral(" ist frei seit ")
        + GlanceFormat::moment(lastRelease->releasedAt, now, calendar) + QStringLiteral(": ")
        + GlanceFormat::files(lastRelease->files) + QLatin1Char(' ')
        + (lastRelease->files == 1 ? QStringLiteral("liegt") : QStringLiteral("liegen"))
        + QStringLiteral(" zweimal geprüft.");
}

} // namespace MacCardAnswer

namespace MacSecureAnswer {

namespace detail_menubarstatus {

/// The card's name in a sentence, or absent when it has none worth saying.
std::optional<QString> namedCard(const std::optional<QString>& name)
{
    if (!name || CardName::isGeneric(*name))
        return std::nullopt;
    return CardName::quoted(name);
}

struct Wording {
    QString operator()(const CardStarted& o) const
    {
        const auto named = namedCard(o.name);
        QString text = QStringLiteral("Quorvel sichert ");
        if (o.files > 0)
            text += GlanceFormat::files(o.files) + QStringLiteral(" von ") + named.value_or(QStringLiteral("der Karte"))
                + QLatin1Char('.');
        else
            text += named.value_or(QStringLiteral("die Karte")) + QStringLiteral(" weiter.");
        return text + QStringLiteral(" Frei ist die Karte erst, wenn alles zweimal geprüft liegt.");
    }
    QString operator()(const Started& o) const
    {
        if (o.files <= 0)
            return QStringLiteral("Quorvel sichert jetzt.");
        return QStringLiteral("Quorvel sichert ") + GlanceFormat::files(o.files) + QLatin1Char('.');
    }
    QString operator()(const NothingToDo& o) const
    {
        if (o.sentence.isEmpty())
            return QStringLiteral("Es gibt nichts zu sichern.");
        return QStringLiteral("Es gibt nichts zu sichern. ") + o.sentence;
    }
    QString operator()(const NeedsApp& o) const
    {
        return QStringLiteral("Sichern geht gerade nicht. ")
            + (o.sentence.isEmpty() ? QStringLiteral("Öffne Quorvel, dort steht der nächste Schritt.") : o.sentence);
    }
    QString operator()(const CardNeedsWindow&) const
    {
        return QStringLiteral("Das Sichern der Karte braucht dich kurz. Quorvel zeigt dir die Karte.");
    }
    QString operator()(const CardLocked&) const
    {
        return QStringLiteral("Quorvel darf die Karte noch nicht lesen. Erlaub sie einmal in Quorvel.");
    }
    QString operator()(const Resumed&) const { return QStringLiteral("Quorvel sichert weiter."); }
    QString operator()(const AlreadyRunning&) const { return QStringLiteral("Quorvel sichert schon."); }
};

} // namespace detail_menubarstatus

QString sentence(const Outcome& outcome)
{
    return std::visit(detail_menubarstatus::Wording{}, outcome);
}

} // namespace MacSecureAnswer

} // namespace kelvast
