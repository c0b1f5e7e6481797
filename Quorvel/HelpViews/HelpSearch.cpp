/*
 * Finds help topics by text and carries out the action of the chosen one. A topic is known by its
 * index in the table of topics(): search returns such indexes, titles turns one into its text, and
 * run or perform executes it, so they must all see the same order. Actions go to the target that
 * the installed function returns, asked anew at each run, while searching needs no target.
 */
#include "Quorvel/HelpViews/HelpSearch.h"

#include "core/Unicode.h"

#include <utility>

namespace quorvel {

HelpSearch& HelpSearch::shared()
{
    static HelpSearch instance;
    return instance;
}

void HelpSearch::install(std::function<HelpTopicTarget*()> target)
{
    // Replaces an earlier function. With an empty one target() returns null: topics can still be
    // found, but running them does nothing.
    m_target = std::move(target);
}

const QList<HelpSearch::Topic>& HelpSearch::topics()
{
    // The position is the topic's identity, so inserting or moving an entry changes what an index
    // already handed out means. Keywords must be lower case, as search lowers the query but
    // compares keywords as they stand.
    static const QList<Topic> table = {
        {QStringLiteral("Karte sichern und freigeben"),
         {QStringLiteral("karte"), QStringLiteral("sd"), QStringLiteral("formatieren"), QStringLiteral("frei"),
          QStringLiteral("import")},
         Action::tour},
        {QStringLiteral("Wann ist alles sicher?"),
         {QStringLiteral("sicher"), QStringLiteral("backup"), QStringLiteral("kopie"), QStringLiteral("zweimal"),
          QStringLiteral("onedrive")},
         Action::syncDetails},
        {QStringLiteral("Abreise-Check vor Flug oder Weiterreise"),
         {QStringLiteral("abreise"), QStringLiteral("flug"), QStringLiteral("upload"), QStringLiteral("hotel")},
         Action::departureCheck},
        {QStringLiteral("Bewerten, Ausschuss und Sterne"),
         {QStringLiteral("sterne"), QStringLiteral("bewerten"), QStringLiteral("ausschuss"),
          QStringLiteral("auswählen")},
         Action::shortcuts},
        {QStringLiteral("Aufträge: Board und Kalender"),
         {QStringLiteral("auftrag"), QStringLiteral("board"), QStringLiteral("kalender"), QStringLiteral("termin")},
         Action::assignments},
        {QStringLiteral("Sammlungen ohne Kopien"),
         {QStringLiteral("sammlung"), QStringLiteral("ordner"), QStringLiteral("verweis"), QStringLiteral("regel")},
         Action::tour},
        {QStringLiteral("Übergeben an Lightroom, DaVinci und Edits"),
         {QStringLiteral("lightroom"), QStringLiteral("davinci"), QStringLiteral("edits"), QStringLiteral("posten")},
         Action::tour},
        {QStringLiteral("Erinnerungen an fällige Aufträge"),
         {QStringLiteral("erinnerung"), QStringLiteral("fällig"), QStringLiteral("mitteilung")},
         Action::settings},
        {QStringLiteral("Tastenkürzel"),
         {QStringLiteral("taste"), QStringLiteral("kürzel"), QStringLiteral("tastatur")},
         Action::shortcuts},
    };
    return table;
}

QList<int> HelpSearch::search(const QString& query, int limit)
{
    // "ka" finds 0 (Karte) and 4 (Kalender); "sd-karte" finds 0 because the query contains the
    // keyword "karte". An empty query matches every topic.
    const QString q = kelvast::unicode::lowercase(query);
    QList<int> found;
    const QList<Topic>& table = topics();
    for (int index = 0; index < table.size(); ++index) {
        // Checked before a topic is tested, so a limit of 0 returns nothing.
        if (limit >= 0 && found.size() >= limit)
            break;
        const Topic& topic = table[index];
        bool matches = kelvast::unicode::lowercase(topic.title).contains(q);
        for (const QString& keyword : topic.keywords) {
            if (matches)
                break;
            matches = keyword.startsWith(q) || q.contains(keyword);
        }
        if (matches)
            found.append(index);
    }
    return found;
}

QStringList HelpSearch::titles(const QVariant& item)
{
    // The type must be exactly int: a string "3" is refused although it could be converted.
    if (item.typeId() != QMetaType::Int)
        return {};
    const int index = item.toInt();
    if (index < 0 || index >= topics().size())
        return {};
    return {topics()[index].title};
}

void HelpSearch::run(int topic)
{
    if (topic < 0 || topic >= topics().size())
        return;
    // Asked once and kept, so the null check holds for both calls below.
    HelpTopicTarget* model = target();
    if (!model)
        return;
    model->bringForward();
    switch (topics()[topic].action) {
    case Action::tour:
        model->setHelpSheet(HelpSheet::tour);
        break;
    case Action::syncDetails:
        model->openSyncDetails();
        break;
    case Action::departureCheck:
        model->openDepartureCheck();
        break;
    case Action::shortcuts:
        model->setHelpSheet(HelpSheet::shortcuts);
        break;
    case Action::assignments:
        model->showAssignments();
        break;
    case Action::settings:
        model->openSettings();
        break;
    }
}

void HelpSearch::perform(const QVariant& item)
{
    // The range is left to run, where -1 or 9 ends without effect.
    if (item.typeId() == QMetaType::Int)
        run(item.toInt());
}

void HelpSearch::showAllTopics(const QString& query)
{
    Q_UNUSED(query);
    if (HelpTopicTarget* model = target())
        model->setHelpSheet(HelpSheet::tour);
}

} // namespace quorvel
