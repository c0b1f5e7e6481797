#include "glance/MacNotice.h"

#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/Unicode.h"
#include "glance/CardName.h"
#include "glance/GlanceFormat.h"

#include <algorithm>

namespace kelvast {

namespace detail_macnotice {

/// "A", "A und B", "A, B und C".
QString germanList(const QStringList& names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + names.last();
}

/// „Anmeldeobjekte“ in this system's words.
QString loginItems()
{
    return QStringLiteral("„") + PlatformWords::word(QStringLiteral("Anmeldeobjekte")) + QStringLiteral("“");
}

struct Title {
    QString operator()(const MacNotice::AllowCard& n) const
    {
        if (!n.name || CardName::isGeneric(*n.name))
            return QStringLiteral("Erlaub Quorvel die Karte.");
        return QStringLiteral("Erlaub Quorvel die Karte ") + CardName::quoted(n.name) + QLatin1Char('.');
    }
    QString operator()(const MacNotice::CardFound& n) const
    {
        return GlanceFormat::files(n.missing) + QStringLiteral(" gibt es nur auf der Karte.");
    }
    QString operator()(const MacNotice::CardSecured& n) const
    {
        if (n.failed <= 0)
            return QStringLiteral("Die Karte ist gesichert.");
        return GlanceFormat::files(n.failed) + QStringLiteral(" nicht gesichert.");
    }
    QString operator()(const MacNotice::Secured& n) const
    {
        if (n.failed <= 0)
            return QStringLiteral("Die Sicherung ist fertig.");
        return GlanceFormat::files(n.failed) + QStringLiteral(" nicht gesichert.");
    }
    QString operator()(const MacNotice::Interrupted&) const { return QStringLiteral("Sichern angehalten."); }
    QString operator()(const MacNotice::CardFree& n) const
    {
        return CardName::subject(n.name) + QStringLiteral(" ist frei.");
    }
    QString operator()(const MacNotice::UploadWaits&) const { return QStringLiteral("Der Upload wartet."); }
};

struct Body {
    QString operator()(const MacNotice::AllowCard&) const { return MacNotice::readOnlyPromise(); }
    QString operator()(const MacNotice::CardFound& n) const
    {
        return CardName::subject(n.name) + QStringLiteral(" steckt.");
    }
    QString operator()(const MacNotice::CardSecured& n) const
    {
        if (n.failed > 0)
            return QStringLiteral("Der Rest ist geprüft. Öffne Quorvel und sichere noch einmal.");
        QString text = GlanceFormat::files(n.files) + QStringLiteral(" geprüft in der Bibliothek.");
        if (!n.isFree)
            text += QStringLiteral(" Frei ist sie erst mit der zweiten Kopie.");
        return text;
    }
    QString operator()(const MacNotice::Secured& n) const
    {
        if (n.failed > 0)
            return QStringLiteral("Der Rest ist geprüft. Quorvel zeigt, warum.");
        return GlanceFormat::files(n.files) + QStringLiteral(" geprüft gesichert.");
    }
    QString operator()(const MacNotice::Interrupted& n) const
    {
        QString text = QStringLiteral("Bei ") + GermanFormat::number(n.done) + QStringLiteral(" von ")
            + GermanFormat::number(n.total) + QLatin1Char('.');
        if (n.missingDrives.isEmpty())
            return text + QStringLiteral(" Öffne Quorvel, dann geht es weiter.");
        return text + QStringLiteral(" Steck ") + germanList(n.missingDrives) + QStringLiteral(" wieder an.");
    }
    QString operator()(const MacNotice::CardFree& n) const
    {
        return GlanceFormat::files(n.files) + QLatin1Char(' ')
            + (n.files == 1 ? QStringLiteral("liegt") : QStringLiteral("liegen")) + QStringLiteral(" zweimal geprüft. ")
            + QStringLiteral("Formatieren tust du in der Kamera.");
    }
    QString operator()(const MacNotice::UploadWaits& n) const
    {
        if (n.missing < 1)
            return QStringLiteral("Im WLAN geht es weiter.");
        return GlanceFormat::files(n.missing) + QLatin1Char(' ')
            + (n.missing == 1 ? QStringLiteral("fehlt") : QStringLiteral("fehlen"))
            + QStringLiteral(" noch in OneDrive. ") + QStringLiteral("Im WLAN geht es weiter.");
    }
};

struct Identifier {
    QString operator()(const MacNotice::AllowCard&) const { return QStringLiteral("kelvast.karte"); }
    QString operator()(const MacNotice::CardFound&) const { return QStringLiteral("kelvast.karte"); }
    QString operator()(const MacNotice::CardSecured&) const { return QStringLiteral("kelvast.frei"); }
    QString operator()(const MacNotice::CardFree&) const { return QStringLiteral("kelvast.frei"); }
    QString operator()(const MacNotice::Secured&) const { return QStringLiteral("kelvast.sichern"); }
    QString operator()(const MacNotice::Interrupted&) const { return QStringLiteral("kelvast.sichern"); }
    QString operator()(const MacNotice::UploadWaits&) const { return QStringLiteral("kelvast.upload"); }
};

} // namespace detail_macnotice

QString MacNotice::title() const
{
    return std::visit(detail_macnotice::Title{}, value);
}

QString MacNotice::body() const
{
    return std::visit(detail_macnotice::Body{}, value);
}

QString MacNotice::identifier() const
{
    return std::visit(detail_macnotice::Identifier{}, value);
}

QString MacNotice::readOnlyPromise()
{
    return QStringLiteral("Quorvel liest sie nur, geschrieben wird dort nie.");
}

bool MacNotice::mayPost(bool isEnabled, bool appIsFrontmost)
{
    return isEnabled && !appIsFrontmost;
}

QList<MacNotice> MacNoticeWatch::update(const State& state)
{
    if (!last) {
        last = state;
        return {};
    }
    QList<MacNotice> notices;
    QStringList ended;
    for (const QString& key : std::as_const(last->importing))
        if (!state.importing.contains(key))
            ended.push_back(key);
    std::sort(ended.begin(), ended.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    for (const QString& key : std::as_const(ended)) {
        const auto entry = state.finished.constFind(key);
        if (entry == state.finished.constEnd() || (entry->files <= 0 && entry->failed <= 0))
            continue;
        notices.push_back(MacNotice{MacNotice::CardSecured{entry->files, entry->failed, entry->isFree}});
    }
    if (!last->interruption && state.interruption)
        notices.push_back(MacNotice{MacNotice::Interrupted{state.interruption->done, state.interruption->total,
                                                           state.interruption->missingDrives}});
    if (!last->uploadWaiting && state.uploadWaiting)
        notices.push_back(MacNotice{MacNotice::UploadWaits{*state.uploadWaiting}});
    last = state;
    return notices;
}

namespace MacLoginItem {

bool isOn(State state)
{
    return state != State::off;
}

bool needsSettings(State state, bool failed)
{
    switch (state) {
    case State::off:
        return failed;
    case State::on:
        return false;
    case State::needsApproval:
        return true;
    }
    return false;
}

std::optional<QString> note(State state, bool failed)
{
    using detail_macnotice::loginItems;
    if (state == State::off && failed)
        return QStringLiteral("Das ging nicht. Trag Quorvel selbst unter ") + loginItems() + QStringLiteral(" ein.");
    if (state == State::needsApproval) {
        // The sentence starts with the system's name.
        QString system = PlatformWords::word(QStringLiteral("macOS"));
        if (!system.isEmpty())
            system[0] = system[0].toUpper();
        return system + QStringLiteral(" wartet noch auf dein Ja unter ") + loginItems() + QLatin1Char('.');
    }
    return std::nullopt;
}

} // namespace MacLoginItem

} // namespace kelvast
