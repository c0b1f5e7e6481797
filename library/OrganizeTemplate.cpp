#include "library/OrganizeTemplate.h"

#include "core/PlatformWords.h"

namespace kelvast {

namespace detail_OrganizeTemplate {

using Step = OrganizeTemplate::GuideStep;
using Rule = OrganizeTemplate::Rule;

QString word(const char* macWord)
{
    return PlatformWords::word(QString::fromUtf8(macWord));
}

// The rule every layout with a Lightroom area shares.
Rule catalogRule()
{
    return {QStringLiteral("Lightroom-Kataloge"), QStringLiteral("Lightroom/Katalog/<Name>"),
            QStringLiteral("Getrennt von den Fotos, mit Vorschauen daneben. So empfiehlt es Adobe.")};
}

OrganizeTemplate kelvastTemplate()
{
    OrganizeTemplate t;
    t.id = OrganizeTemplate::ID::kelvast;
    t.title = QStringLiteral("Quorvel");
    t.summary = QStringLiteral("Jahr, darin ein Ordner je Abenteuer. So liest Quorvel die Bibliothek.");
    t.tree = {QStringLiteral("2026"), QStringLiteral("  Japan"), QStringLiteral("  Lofoten"), QStringLiteral("2025"),
              QStringLiteral("  Alpen")};
    t.guide = {
        Step{QStringLiteral("Ein Ordner je Abenteuer"),
             QStringLiteral("Alles von einer Reise oder einem Shooting liegt zusammen, Fotos und Videos gemischt. "
                            "Der Name ist der Ort oder das Thema, ohne Datum: Das Jahr steht schon im Ordner "
                            "darüber.")},
        Step{QStringLiteral("Jahr oben"),
             QStringLiteral("Ein Abenteuer gehört in das Jahr, in dem es begann. Silvester in Japan liegt in 2025.")},
        Step{QStringLiteral("Bearbeitetes daneben, nicht darin"),
             QStringLiteral("Exporte aus Lightroom oder DaVinci kommen in den Export-Ordner aus den Einstellungen. "
                            "Quorvel erkennt sie dort und ordnet sie dem Auftrag zu.")},
    };
    return t;
}

OrganizeTemplate davinciTemplate()
{
    OrganizeTemplate t;
    t.id = OrganizeTemplate::ID::davinci;
    t.title = QStringLiteral("DaVinci Resolve");
    t.summary = QStringLiteral("Ein Ordner je Projekt, nach Jahr und Monat, innen immer dieselben fünf Ordner.");
    t.tree = {
        QStringLiteral("Projekte"),         QStringLiteral("  2026"),         QStringLiteral("    2026-11 Japan Film"),
        QStringLiteral("      01 Footage"), QStringLiteral("      02 Audio"), QStringLiteral("      03 Grafik"),
        QStringLiteral("      04 Projekt"), QStringLiteral("      05 Export")};
    t.folders = {QStringLiteral("Projekte/_Vorlage/01 Footage"), QStringLiteral("Projekte/_Vorlage/02 Audio"),
                 QStringLiteral("Projekte/_Vorlage/03 Grafik"), QStringLiteral("Projekte/_Vorlage/04 Projekt"),
                 QStringLiteral("Projekte/_Vorlage/05 Export")};
    t.guide = {
        Step{QStringLiteral("Ein Projekt, ein Ordner"),
             QStringLiteral("Footage, Ton, Grafik, die exportierte Projektdatei (.drp) und die fertigen Exporte "
                            "liegen zusammen. So lässt sich ein Projekt als Ganzes archivieren oder auf eine andere "
                            "SSD ziehen.")},
        Step{QStringLiteral("Footage nie umbenennen"),
             QStringLiteral("Resolve verknüpft Clips über Pfad und Namen. Ordner erst ordnen, dann in Resolve "
                            "„Relink Media“ auf den neuen Ordner zeigen lassen.")},
        Step{QStringLiteral("Cache und Proxys gehören auf den ") + word("Mac"),
             QStringLiteral("CacheClip, OptimizedMedia und Proxys legt Resolve neu an. In den Projekteinstellungen "
                            "unter „Working Folders“ auf die interne Platte legen, dann bleibt die SSD schlank.")},
        Step{QStringLiteral("Projekt sichern"),
             QStringLiteral("Nach jedem Arbeitstag „Export Project“ als .drp in 04 Projekt. Die Datenbank von "
                            "Resolve liegt sonst nur auf ")
                 + word("diesem Mac") + QStringLiteral(".")},
    };
    return t;
}

OrganizeTemplate lightroomTemplate()
{
    OrganizeTemplate t;
    t.id = OrganizeTemplate::ID::lightroom;
    t.title = QStringLiteral("Lightroom Classic");
    t.summary = QStringLiteral("Ein Katalog, Fotos nach Jahr und Tag. Der Katalog liegt getrennt von den Fotos.");
    t.tree = {QStringLiteral("Lightroom"), QStringLiteral("  Katalog"), QStringLiteral("  Backups"),
              QStringLiteral("Fotos"),     QStringLiteral("  2026"),    QStringLiteral("    2026-11-03 Japan")};
    t.folders = {QStringLiteral("Lightroom/Katalog"), QStringLiteral("Lightroom/Backups"), QStringLiteral("Fotos")};
    t.guide = {
        Step{QStringLiteral("Ein Katalog"),
             QStringLiteral("Mehrere Kataloge führst du mit „Datei › Aus anderem Katalog importieren“ zusammen. "
                            "Sammlungen und Stichwörter ersetzen getrennte Kataloge.")},
        Step{QStringLiteral("Ordner nur in Lightroom verschieben"),
             QStringLiteral("Wird ein Ordner im ") + word("Finder")
                 + QStringLiteral(" verschoben, findet Lightroom die Fotos nicht mehr. In der Ordnerleiste von "
                                  "Lightroom ziehen oder danach „Fehlenden Ordner suchen“.")},
        Step{QStringLiteral("Fotos nach Tag"),
             QStringLiteral("„2026-11-03 Japan“: Das Datum vorn hält die Ordner in Reihenfolge, der Name sagt, was "
                            "drin ist.")},
        Step{QStringLiteral("Backups getrennt"),
             QStringLiteral("Die Katalog-Backups in Lightroom/Backups, am besten auf einer zweiten Platte. Alte "
                            "Backups kannst du selbst aufräumen, Quorvel löscht nichts.")},
    };
    return t;
}

OrganizeTemplate ssdTemplate()
{
    OrganizeTemplate t;
    t.id = OrganizeTemplate::ID::ssd;
    t.title = QStringLiteral("Ganze SSD");
    t.summary = QStringLiteral("Oben vier Bereiche: Bibliothek, Projekte, Lightroom und ein Eingang für Unsortiertes.");
    t.tree = {QStringLiteral("Bibliothek"), QStringLiteral("  2026"),    QStringLiteral("    Japan"),
              QStringLiteral("Projekte"),   QStringLiteral("  2026"),    QStringLiteral("    Japan Film"),
              QStringLiteral("  Material"), QStringLiteral("Lightroom"), QStringLiteral("  Katalog"),
              QStringLiteral("  Backups"),  QStringLiteral("Eingang")};
    t.folders = {QStringLiteral("Bibliothek"), QStringLiteral("Projekte/Material"), QStringLiteral("Lightroom/Katalog"),
                 QStringLiteral("Lightroom/Backups"), QStringLiteral("Eingang")};
    t.guide = {
        Step{QStringLiteral("Vier Bereiche oben"),
             QStringLiteral("Bibliothek für Aufnahmen (Jahr und Abenteuer), Projekte für Schnitt, Lightroom für "
                            "Kataloge, Eingang für alles, was noch keinen Platz hat. Mehr Ordner braucht die oberste "
                            "Ebene nicht.")},
        Step{QStringLiteral("Eingang leeren"),
             QStringLiteral("Einmal die Woche: Was im Eingang liegt, kommt in die Bibliothek oder in ein Projekt.")},
        Step{QStringLiteral("Zweimal sichern"),
             QStringLiteral("Die SSD ist ein Ort. Quorvel zeigt bei jedem Abenteuer, ob es auch im Backup und in "
                            "OneDrive liegt.")},
    };
    return t;
}

struct Texts {
    QString audience;
    QList<Rule> rules;
};

// Audience and rules per id, in declaration order of the ids.
const QList<Texts>& textsById()
{
    static const QList<Texts> texts{
        {QStringLiteral("Für dich, wenn du vor allem fotografierst und alles in Quorvel ansiehst."),
         {
             Rule{QStringLiteral("Aufnahmen"), QStringLiteral("<Jahr>/<Abenteuer>"),
                  QStringLiteral("So liest Quorvel die Bibliothek.")},
             Rule{QStringLiteral("Projekte und Material"), QStringLiteral("Projekte/<Jahr>/<Name>"),
                  QStringLiteral("Schnitt ist keine Aufnahme.")},
             catalogRule(),
         }},
        {QStringLiteral("Für dich, wenn du vor allem schneidest: Jedes Projekt hat sein Footage bei sich."),
         {
             Rule{QStringLiteral("Projekte"), QStringLiteral("Projekte/<Jahr>/<Jahr-Monat> <Name>"),
                  QStringLiteral("Footage, Ton, Grafik und Export liegen zusammen, das Projekt lässt sich als "
                                 "Ganzes sichern.")},
             Rule{QStringLiteral("Cache und Proxys"), QStringLiteral("auf dem ") + word("Mac"),
                  QStringLiteral("Resolve legt sie neu an, die SSD bleibt schlank.")},
             catalogRule(),
         }},
        {QStringLiteral("Für dich, wenn Lightroom Classic deine Bibliothek ist und du nach Tagen arbeitest."),
         {
             Rule{QStringLiteral("Fotos"), QStringLiteral("Fotos/<Jahr>/<Datum> <Name>"),
                  QStringLiteral("Das Datum vorn hält die Reihenfolge.")},
             catalogRule(),
             Rule{QStringLiteral("Sicherungen"), QStringLiteral("Lightroom/Backups"),
                  QStringLiteral("Die zwei neuesten bleiben.")},
         }},
        {QStringLiteral("Für dich, wenn du fotografierst und schneidest: eine Platte für alles, klar getrennt."),
         {
             Rule{QStringLiteral("Aufnahmen"), QStringLiteral("Bibliothek/<Jahr>/<Abenteuer>"),
                  QStringLiteral("Ein Ordner je Reise oder Shooting, Fotos und Videos zusammen.")},
             Rule{QStringLiteral("Projekte"), QStringLiteral("Projekte/<Jahr>/<Name>"),
                  QStringLiteral("Schnitt getrennt von den Aufnahmen.")},
             Rule{QStringLiteral("LUTs, Musik, Effekte"), QStringLiteral("Projekte/Material/<Name>"),
                  QStringLiteral("Material ist keine Aufnahme.")},
             catalogRule(),
             Rule{QStringLiteral("Alles ohne Platz"), QStringLiteral("Eingang"),
                  QStringLiteral("Du sortierst es, einmal die Woche.")},
         }},
    };
    return texts;
}

const Texts& textsOf(OrganizeTemplate::ID id)
{
    const QList<Texts>& texts = textsById();
    const qsizetype index = qsizetype(id);
    return index >= 0 && index < texts.size() ? texts[index] : texts.first();
}

} // namespace detail_OrganizeTemplate

using namespace detail_OrganizeTemplate;

QString OrganizeTemplate::audience() const
{
    return textsOf(id).audience;
}

const QList<OrganizeTemplate::Rule>& OrganizeTemplate::rules() const
{
    return textsOf(id).rules;
}

const QList<OrganizeTemplate>& OrganizeTemplate::all()
{
    static const QList<OrganizeTemplate> templates{kelvastTemplate(), davinciTemplate(), lightroomTemplate(),
                                                   ssdTemplate()};
    return templates;
}

const OrganizeTemplate& OrganizeTemplate::kelvast()
{
    return of(ID::kelvast);
}
const OrganizeTemplate& OrganizeTemplate::davinci()
{
    return of(ID::davinci);
}
const OrganizeTemplate& OrganizeTemplate::lightroom()
{
    return of(ID::lightroom);
}
const OrganizeTemplate& OrganizeTemplate::ssd()
{
    return of(ID::ssd);
}

const OrganizeTemplate& OrganizeTemplate::of(ID id)
{
    const QList<OrganizeTemplate>& templates = all();
    for (const OrganizeTemplate& t : templates)
        if (t.id == id)
            return t;
    return templates.first();
}

const QList<OrganizeTemplate::ID>& OrganizeTemplate::allIds()
{
    static const QList<ID> ids{ID::kelvast, ID::davinci, ID::lightroom, ID::ssd};
    return ids;
}

std::optional<OrganizeTemplate::ID> OrganizeTemplate::idFromString(const QString& rawValue)
{
    for (const ID id : allIds())
        if (toString(id) == rawValue)
            return id;
    return std::nullopt;
}

QString toString(OrganizeTemplate::ID id)
{
    switch (id) {
    case OrganizeTemplate::ID::kelvast:
        return QStringLiteral("kelvast");
    case OrganizeTemplate::ID::davinci:
        return QStringLiteral("davinci");
    case OrganizeTemplate::ID::lightroom:
        return QStringLiteral("lightroom");
    case OrganizeTemplate::ID::ssd:
        return QStringLiteral("ssd");
    }
    return QStringLiteral("kelvast");
}

size_t qHash(const OrganizeTemplate::GuideStep& step, size_t seed)
{
    return qHashMulti(seed, step.title, step.text);
}

size_t qHash(const OrganizeTemplate::Rule& rule, size_t seed)
{
    return qHashMulti(seed, rule.what, rule.path, rule.why);
}

size_t qHash(const OrganizeTemplate& layout, size_t seed)
{
    seed = qHashMulti(seed, layout.id, layout.title, layout.summary, layout.tree, layout.folders);
    for (const OrganizeTemplate::GuideStep& step : layout.guide)
        seed = qHash(step, seed);
    return seed;
}

} // namespace kelvast
