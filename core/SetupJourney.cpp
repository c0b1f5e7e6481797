/*
 * Derives the state of the setup journey from the usage mode, the recorded facts and the set of
 * skipped steps, without storing any progress. steps() filters the fixed step list by mode, open()
 * removes what isDone() confirms, and the next step, the completeness check and the Today texts
 * build on that result. Skipping affects which step is proposed and how it is reported, but
 * doesn't make a step done. The rest converts steps to and from their stored texts, supplies the
 * German wording and hashes the types.
 */
#include "core/SetupJourney.h"

#include <QVariant>

#include <algorithm>

namespace kelvast {

// Walks the fixed list, so the declared order is kept. Backup-only mode drops the steps from phone
// onwards and leaves welcome, account, library and card.
QList<SetupJourney::Step> SetupJourney::steps() const
{
    QList<Step> result;
    for (Step step : allSetupJourneySteps) {
        if (mode != UsageMode::backupOnly || !isSocial(step))
            result.append(step);
    }
    return result;
}

// Each step rests on one fact except brand. There, a brand with Instagram is enough while no
// connection can be made; once canConnectInstagram is true, instagramConnected is needed as well,
// so a step that was done can become open again.
bool SetupJourney::isDone(Step step) const
{
    switch (step) {
    case Step::welcome:
        return facts.modeChosen;
    case Step::account:
        return facts.signedIn;
    case Step::library:
        return facts.libraryChosen;
    case Step::card:
        return facts.cardSecured;
    case Step::phone:
        return facts.phonePaired;
    case Step::exports:
        return facts.exportFolderChosen;
    case Step::brand:
        return facts.brandHasInstagram && (facts.instagramConnected || !facts.canConnectInstagram);
    case Step::claude:
        return facts.claudeOn;
    case Step::postPlan:
        return facts.hasPost;
    }
    // Reached only by a value outside the enum, which counts as not done.
    return false;
}

// Done is tested before skipped: a step that was skipped and later completed reports done, even
// while it is still in the skipped set.
SetupJourney::State SetupJourney::state(Step step) const
{
    if (isDone(step))
        return State::done;
    if (skipped.count(step) != 0)
        return State::skipped;
    return State::open;
}

QList<SetupJourney::Step> SetupJourney::open() const
{
    QList<Step> result;
    for (Step step : steps()) {
        if (!isDone(step))
            result.append(step);
    }
    return result;
}

// A skipped step that isn't done still keeps the journey incomplete, because open() includes it.
bool SetupJourney::isComplete() const
{
    return open().isEmpty();
}

// Expects the open steps in journey order. With account and library open and account skipped, it
// picks library; with both skipped, it falls back to account, so skipping everything doesn't hide
// the remaining work. An empty list gives no step.
std::optional<SetupJourney::Step> SetupJourney::pickNext(const QList<Step>& openSteps) const
{
    for (Step step : openSteps) {
        if (skipped.count(step) == 0)
            return step;
    }
    if (!openSteps.isEmpty())
        return openSteps.first();
    return std::nullopt;
}

std::optional<SetupJourney::Step> SetupJourney::next() const
{
    return pickNext(open());
}

// The marks know no skipped state here: a skipped step is drawn open until its fact is set.
Trail SetupJourney::trail() const
{
    Trail result;
    result.summit = QStringLiteral("Fertig");
    for (Step step : steps())
        result.marks.append({mark(step), isDone(step) ? Trail::MarkState::done : Trail::MarkState::open});
    return result;
}

// Both Today texts start from this list, so the line and its detail appear and vanish together.
// Leaving out welcome means todayDetail() can name account while next() still returns welcome.
QList<SetupJourney::Step> SetupJourney::openForLine() const
{
    QList<Step> result = open();
    result.removeAll(Step::welcome);
    return result;
}

// Skipped steps are counted too. With only library and postPlan open the text is "Noch 2 Schritte
// bis zum ersten Post."; with one step left, the number becomes "ein Schritt".
std::optional<QString> SetupJourney::todayLine() const
{
    const QList<Step> remaining = openForLine();
    if (remaining.isEmpty())
        return std::nullopt;
    const QString count = remaining.size() == 1 ? QStringLiteral("ein Schritt")
                                                : QString::number(remaining.size()) + QStringLiteral(" Schritte");
    // Backup-only mode has no postPlan step, so its line ends with the setup wording even though
    // hasPost is false.
    const bool towardsPost = steps().contains(Step::postPlan) && !facts.hasPost;
    const QString ending =
        towardsPost ? QStringLiteral(" bis zum ersten Post.") : QStringLiteral(", dann ist Quorvel eingerichtet.");
    return QStringLiteral("Noch ") + count + ending;
}

std::optional<QString> SetupJourney::todayDetail() const
{
    const auto picked = pickNext(openForLine());
    if (!picked)
        return std::nullopt;
    return QStringLiteral("Als Nächstes: ") + title(*picked);
}

// The three keys below name stored values; changing one would leave what is already saved under
// the old key unread.
QString SetupJourney::skippedKey()
{
    return QStringLiteral("setupSkipped");
}
QString SetupJourney::lineHiddenKey()
{
    return QStringLiteral("setupLineHidden");
}
QString SetupJourney::cardKey()
{
    return QStringLiteral("setupCardSecured");
}

QStringList SetupJourney::stored(const std::set<Step>& steps)
{
    QStringList result;
    for (Step step : steps)
        result.append(toString(step));
    // The set iterates in enum order, which differs from text order: welcome and account come out
    // as "account", "welcome".
    std::sort(result.begin(), result.end());
    return result;
}

// Unknown texts are dropped without failing the rest of the list, and duplicates collapse in the
// set.
std::set<SetupJourney::Step> SetupJourney::skippedFrom(const QStringList& texts)
{
    std::set<Step> result;
    for (const QString& text : texts) {
        if (const auto step = setupJourneyStepFromString(text))
            result.insert(*step);
    }
    return result;
}

std::set<SetupJourney::Step> SetupJourney::skippedFromList(const QVariantList& list)
{
    QStringList texts;
    for (const QVariant& element : list) {
        // Only texts name steps; anything else in the list is passed over.
        if (element.typeId() == QMetaType::QString)
            texts.append(element.toString());
    }
    return skippedFrom(texts);
}

// Goes through stored(), so both list forms hold the same texts in the same order.
QVariantList SetupJourney::storedList(const std::set<Step>& steps)
{
    QVariantList list;
    for (const QString& text : stored(steps))
        list.append(text);
    return list;
}

// ---------------------------------------------------------------------------

QString toString(SetupJourney::Step step)
{
    using S = SetupJourney::Step;
    // These texts are what the skipped list saves. Renaming one makes skippedFrom() drop entries
    // saved earlier, so the step would no longer count as skipped.
    switch (step) {
    case S::welcome:
        return QStringLiteral("welcome");
    case S::account:
        return QStringLiteral("account");
    case S::library:
        return QStringLiteral("library");
    case S::card:
        return QStringLiteral("card");
    case S::phone:
        return QStringLiteral("phone");
    case S::exports:
        return QStringLiteral("exports");
    case S::brand:
        return QStringLiteral("brand");
    case S::claude:
        return QStringLiteral("claude");
    case S::postPlan:
        return QStringLiteral("postPlan");
    }
    return {};
}

// Searches the fixed list by toString(), which keeps both directions in agreement without a second
// table. The match is exact and case-sensitive: "Phone" finds nothing. A step missing from that
// list could be saved but not read back.
std::optional<SetupJourney::Step> setupJourneyStepFromString(const QString& text)
{
    for (SetupJourney::Step step : allSetupJourneySteps) {
        if (toString(step) == text)
            return step;
    }
    return std::nullopt;
}

// Display text for trail(), separate from the stored text, so rewording it leaves saved data
// intact.
QString mark(SetupJourney::Step step)
{
    using S = SetupJourney::Step;
    switch (step) {
    case S::welcome:
        return QStringLiteral("Start");
    case S::account:
        return QStringLiteral("Konto");
    case S::library:
        return QStringLiteral("Bibliothek");
    case S::card:
        return QStringLiteral("Karte");
    case S::phone:
        return QStringLiteral("iPhone");
    case S::exports:
        return QStringLiteral("Exporte");
    case S::brand:
        return QStringLiteral("Marke");
    case S::claude:
        return QStringLiteral("Claude");
    case S::postPlan:
        return QStringLiteral("Postplan");
    }
    return {};
}

// todayDetail() puts this title after "Als Nächstes: ".
QString title(SetupJourney::Step step)
{
    using S = SetupJourney::Step;
    switch (step) {
    case S::welcome:
        return QStringLiteral("So arbeitest du");
    case S::account:
        return QStringLiteral("Quorvel-Konto");
    case S::library:
        return QStringLiteral("Bibliothek");
    case S::card:
        return QStringLiteral("Erste Karte sichern");
    case S::phone:
        return QStringLiteral("iPhone koppeln");
    case S::exports:
        return QStringLiteral("Export-Ordner");
    case S::brand:
        return QStringLiteral("Marke mit Instagram");
    case S::claude:
        return QStringLiteral("Claude verbinden");
    case S::postPlan:
        return QStringLiteral("Erster Postplan");
    }
    return {};
}

QString question(SetupJourney::Step step)
{
    using S = SetupJourney::Step;
    switch (step) {
    case S::welcome:
        return QStringLiteral("Willkommen bei Quorvel.");
    case S::account:
        return QStringLiteral("Melde dich bei Quorvel an.");
    case S::library:
        return QStringLiteral("Wo liegen deine Fotos?");
    case S::card:
        return QStringLiteral("Sichere deine erste Karte.");
    case S::phone:
        return QStringLiteral("Kopple dein iPhone.");
    case S::exports:
        return QStringLiteral("Wohin exportierst du?");
    case S::brand:
        return QStringLiteral("Für wen postest du?");
    case S::claude:
        return QStringLiteral("Verbinde Claude.");
    case S::postPlan:
        return QStringLiteral("Plan den ersten Post.");
    }
    return {};
}

// Compares enum positions, so the declaration order carries meaning: a step declared before phone
// also appears in backup-only mode, one declared after it doesn't.
bool isSocial(SetupJourney::Step step)
{
    return int(step) >= int(SetupJourney::Step::phone);
}

size_t qHash(SetupJourney::Step step, size_t seed) noexcept
{
    return ::qHash(toString(step), seed);
}
size_t qHash(SetupJourney::State state, size_t seed) noexcept
{
    return ::qHash(int(state), seed);
}

// Covers the same fields that equality compares. Leaving out a new one would still be valid, but
// facts differing only there would collide.
size_t qHash(const SetupJourney::Facts& f, size_t seed) noexcept
{
    return qHashMulti(seed, f.modeChosen, f.signedIn, f.libraryChosen, f.cardSecured, f.phonePaired,
                      f.exportFolderChosen, f.brandHasInstagram, f.instagramConnected, f.canConnectInstagram,
                      f.claudeOn, f.hasPost);
}

// Feeds each result in as the next seed, so mode, facts and skipped steps all shape the final
// value.
size_t qHash(const SetupJourney& journey, size_t seed) noexcept
{
    seed = qHash(journey.mode, seed);
    seed = qHash(journey.facts, seed);
    return qHashRangeCommutative(journey.skipped.begin(), journey.skipped.end(), seed);
}

} // namespace kelvast
