/*
 * Turns a survey into a strategy, junk categories and folder proposals and shows one tab of them
 * at a time. A setter that changes an input of derive() calls recompute(), which snapshots the
 * fields and runs derive() in the background. Its result goes to take(), which drops it unless its
 * generation is the newest, then stores it in m_derived for the titles, buildTab() and the two
 * actions. Copying the checklist and creating folders need values that match the current fields,
 * so until then they only set a flag that take() acts on through runPending().
 */
#include "Quorvel/OrganizePage/OrganizeResults.h"

#include "Quorvel/Components/Navigation.h"
#include "Quorvel/OrganizePage/FoldersTab.h"
#include "Quorvel/OrganizePage/GuideSection.h"
#include "Quorvel/OrganizePage/JunkTab.h"
#include "Quorvel/OrganizePage/SpreadTab.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "platform/FileReveal.h"

#include <QDir>
#include <QFuture>
#include <QVBoxLayout>
#include <QtConcurrentRun>

namespace quorvel {

namespace detail_organizeresults {

// The one slot that show() and setFunction() share. Being a function-local static it is built on
// first use, so no order of static initialisation matters.
OrganizeReveal::Function& revealFunction()
{
    static OrganizeReveal::Function function;
    return function;
}

} // namespace detail_organizeresults

QString toString(OrganizeTab tab)
{
    switch (tab) {
    case OrganizeTab::spread:
        return QStringLiteral("spread");
    case OrganizeTab::junk:
        return QStringLiteral("junk");
    case OrganizeTab::folders:
        return QStringLiteral("folders");
    case OrganizeTab::guide:
        return QStringLiteral("guide");
    }
    return {};
}

namespace organizetab {

// Searches all() by comparing toString(), so the names are written down in one place. The
// comparison is exact: "junk" gives the tab, "Junk" gives nullopt.
std::optional<OrganizeTab> fromString(const QString& rawValue)
{
    for (const OrganizeTab tab : all())
        if (toString(tab) == rawValue)
            return tab;
    return std::nullopt;
}

const QList<OrganizeTab>& all()
{
    // The position in this list is also the index in the tab bar: the constructor, setTab() and
    // refreshTitles() all convert through it, so junk is index 1 in each of them.
    static const QList<OrganizeTab> tabs{OrganizeTab::spread, OrganizeTab::junk, OrganizeTab::folders,
                                         OrganizeTab::guide};
    return tabs;
}

} // namespace organizetab

namespace OrganizeReveal {

void show(const QStringList& paths)
{
    // An empty std::function tests false, which is how setFunction({}) leads back to the file
    // manager.
    if (const Function& function = detail_organizeresults::revealFunction())
        function(paths);
    else
        kelvast::platform::FileReveal::showItems(paths);
}

void setFunction(Function function)
{
    detail_organizeresults::revealFunction() = std::move(function);
}

QString buttonText()
{
    return QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder")) + QStringLiteral(" zeigen");
}

QString join(const QString& root, const QString& path)
{
    if (path.isEmpty())
        return root;
    // QDir::filePath puts in the separator: "/mnt/a" and "b/c" give "/mnt/a/b/c". A path that is
    // already absolute comes back unchanged, without the root.
    return QDir(root).filePath(path);
}

} // namespace OrganizeReveal

OrganizeResults::Derived OrganizeResults::derive(const Survey& survey, TemplateID templateId,
                                                 const QStringList& protectedPaths,
                                                 const std::optional<QString>& library)
{
    Derived derived;
    // The strategy takes longest; the proposals need only its primary place,
    // which depends on the places alone, so they are worked out meanwhile
    // (a strategy not yet started when it is waited for runs right here).
    QFuture<kelvast::OrganizeStrategy> strategy = QtConcurrent::run([&survey, templateId, &protectedPaths, &library] {
        return kelvast::OrganizeStrategy::make(survey.places, survey.duplicates, templateId, protectedPaths, library,
                                               survey.strays, survey.library, survey.catalogs);
    });
    // Null when there is no primary place; the name is then absent and the layout is built on "/".
    const kelvast::OrganizePlace* primary = kelvast::OrganizeStrategy::primaryPlace(survey.places);
    const std::optional<QString> primaryName = primary ? std::optional<QString>(primary->name) : std::nullopt;
    // Must come before the loop below, because each call to the planner takes the finished layout.
    derived.layout =
        kelvast::OrganizeLayout::onDrive(templateId, primary ? primary->root : QStringLiteral("/"), library);
    derived.categories = kelvast::OrganizeJunk::categories(survey.places, survey.duplicates);
    derived.proposals.reserve(survey.places.size());
    for (const kelvast::OrganizePlace& place : survey.places) {
        QList<kelvast::OrganizeProposal> proposals =
            kelvast::OrganizePlanner::proposals(place, templateId, primaryName, derived.layout);
        // Counted before the list is moved into derived. Two places with three proposals each, one
        // of which fits at each place, give an openCount of 4.
        for (const kelvast::OrganizeProposal& proposal : proposals)
            if (proposal.state != kelvast::OrganizeProposal::State::fits)
                ++derived.openCount;
        derived.proposals.append({place, std::move(proposals)});
    }
    for (const kelvast::OrganizeJunk::Category& category : derived.categories)
        derived.junkTotal += category.bytes();
    // Blocks until the task is done; after this nothing refers to the borrowed arguments any more.
    derived.strategy = strategy.result();
    return derived;
}

QString OrganizeResults::tabTitle(OrganizeTab tab, qint64 junkBytes, int open)
{
    switch (tab) {
    case OrganizeTab::spread:
        return QStringLiteral("Wo liegt was");
    case OrganizeTab::junk:
        // 0 bytes give the plain title and 1 byte already gives the one with the amount; the count
        // of open proposals below works the same way.
        if (junkBytes < 1)
            return QStringLiteral("Datenmüll");
        return QStringLiteral("Datenmüll · ") + kelvast::GermanFormat::bytes(junkBytes);
    case OrganizeTab::folders:
        if (open < 1)
            return QStringLiteral("Ordner");
        return QStringLiteral("Ordner · ") + kelvast::GermanFormat::number(open);
    case OrganizeTab::guide:
        return QStringLiteral("Anleitung");
    }
    return {};
}

QString OrganizeResults::checklist(const Derived& derived, const kelvast::OrganizeTemplate& layout)
{
    return kelvast::OrganizeScanner::checklist(derived.strategy, derived.proposals, derived.categories, layout);
}

// A null survey is replaced by an empty one here and in setSurvey(), so m_survey can be
// dereferenced everywhere without a check.
OrganizeResults::OrganizeResults(std::shared_ptr<const Survey> survey, kelvast::OrganizeTemplate layout,
                                 TemplateID templateID, OrganizeTab tab,
                                 std::function<void(TemplateID)> onChooseTemplate,
                                 std::function<void(const std::optional<QString>&)> onCreateStructure,
                                 std::function<void(const QString&)> onCopy, QStringList protectedPaths,
                                 std::optional<QString> library, QWidget* parent)
    : QWidget(parent), m_survey(survey ? std::move(survey) : std::make_shared<Survey>()), m_template(std::move(layout)),
      m_templateID(templateID), m_tab(tab), m_onChooseTemplate(std::move(onChooseTemplate)),
      m_onCreateStructure(std::move(onCreateStructure)), m_onCopy(std::move(onCopy)),
      m_protected(std::move(protectedPaths)), m_library(std::move(library))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    QStringList titles;
    // Nothing is worked out yet, so zeros give the plain titles; refreshTitles() puts the amounts
    // in when the first result arrives.
    for (const OrganizeTab each : organizetab::all())
        titles << tabTitle(each, 0, 0);
    m_tabs = new UnderlineTabs(titles, int(organizetab::all().indexOf(m_tab)), this);
    m_tabs->setObjectName(QStringLiteral("organizeTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Ergebnis"));
    // The bar only reports an index. One outside the list, such as -1, falls back to the spread
    // tab.
    connect(m_tabs, &UnderlineTabs::selectionRequested, this,
            [this](int index) { setTab(organizetab::all().value(index, OrganizeTab::spread)); });
    column->addWidget(m_tabs);
    // A layout of its own for the shown tab, between the bar and the stretch, so buildTab() can
    // swap the widget without touching either.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body);
    column->addStretch();
    // Until its result reaches take(), m_derived is empty and no tab widget exists.
    recompute();
}

OrganizeResults::~OrganizeResults() = default;

// Has no comparison with the old survey, so each call starts a new computation, even with the same
// pointer.
void OrganizeResults::setSurvey(std::shared_ptr<const Survey> survey)
{
    m_survey = survey ? std::move(survey) : std::make_shared<Survey>();
    recompute();
}

void OrganizeResults::setTemplate(const kelvast::OrganizeTemplate& layout)
{
    // No recompute() follows in this method: derive() takes the template's ID and not its value,
    // so the derived values stay valid. Before the first result, storing the value is enough, as
    // buildTab() reads it then.
    if (layout == m_template)
        return;
    m_template = layout;
    // The folders, guide and checklist read the template value itself.
    if (m_derived) {
        // Updated in place, since a rebuild would throw away the state of the open tab, such as
        // its filter. The guide has no such update here and is built anew.
        if (FoldersTab* folders = foldersTab())
            folders->setContent(m_derived->proposals, m_survey->places, m_template, m_templateID,
                                m_derived->strategy.recommended);
        else if (m_tab == OrganizeTab::guide)
            buildTab();
    }
}

void OrganizeResults::setTemplateID(TemplateID id)
{
    if (id == m_templateID)
        return;
    // Stored before the signal, so a slot that sets the same ID again returns at the check above
    // instead of looping.
    m_templateID = id;
    emit templateIDChanged(id);
    recompute();
}

void OrganizeResults::setTab(OrganizeTab tab)
{
    if (tab == m_tab)
        return;
    // Stored before the bar is told, so a selection that comes back through setTab() with the same
    // tab ends at the check above.
    m_tab = tab;
    m_tabs->setSelection(int(organizetab::all().indexOf(tab)));
    emit tabChanged(tab);
    // Without derived values there is nothing to build from; the first take() builds whichever tab
    // is selected by then.
    if (m_derived)
        buildTab();
}

void OrganizeResults::setProtectedPaths(const QStringList& paths)
{
    // The lists are compared in order, so the same paths in another order count as a change and
    // start a computation.
    if (paths == m_protected)
        return;
    m_protected = paths;
    recompute();
}

void OrganizeResults::setLibrary(const std::optional<QString>& library)
{
    if (library == m_library)
        return;
    m_library = library;
    recompute();
}

void OrganizeResults::recompute()
{
    // Raising the number makes isCurrent() false at once. With two quick changes the requests
    // carry 1 and 2; whichever finishes first, take() accepts only 2.
    const quint64 generation = ++m_generation;
    // The fields are captured by value, so setters may change them while the computation runs, and
    // the shared pointer keeps its survey alive even if setSurvey() replaces it meanwhile.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [survey = m_survey, id = m_templateID, paths = m_protected, library = m_library] {
            return derive(*survey, id, paths, library);
        },
        [this, generation](Derived derived) { take(std::move(derived), generation); });
}

void OrganizeResults::take(Derived derived, quint64 generation)
{
    // A newer request is on its way; its values replace these.
    if (generation != m_generation)
        return;
    // Both comparisons need the old values and must come before m_derived is overwritten.
    const bool junkSame = m_derived && m_derived->categories == derived.categories;
    const bool first = !m_derived;
    m_derived = std::move(derived);
    // Makes isCurrent() true again. Without it runPending() below would only set the flags anew.
    m_shownGeneration = generation;
    refreshTitles();
    // The first result has no tab yet to keep. Later ones update an open folders tab in place and
    // leave an open junk tab alone when its categories are equal; otherwise the tab is rebuilt.
    if (first)
        buildTab();
    else if (FoldersTab* folders = foldersTab())
        folders->setContent(m_derived->proposals, m_survey->places, m_template, m_templateID,
                            m_derived->strategy.recommended);
    else if (!(m_tab == OrganizeTab::junk && junkSame))
        buildTab();
    // Sent before the waiting actions run. If a slot changes a field here, the values are outdated
    // again and the actions simply wait for the next result.
    emit derivedChanged();
    runPending();
}

void OrganizeResults::refreshTitles()
{
    QStringList titles;
    for (const OrganizeTab each : organizetab::all())
        titles << tabTitle(each, m_derived ? m_derived->junkTotal : 0, m_derived ? m_derived->openCount : 0);
    m_tabs->setLabels(titles);
}

void OrganizeResults::buildTab()
{
    // Deleted at once, so two tabs never exist side by side. m_shown is a QPointer and turns null
    // by itself.
    if (m_shown) {
        m_body->removeWidget(m_shown);
        delete m_shown;
    }
    if (!m_derived)
        return;
    QWidget* shown = nullptr;
    switch (m_tab) {
    case OrganizeTab::spread:
        shown = new SpreadTab(m_derived->strategy, this);
        break;
    case OrganizeTab::junk:
        shown = new JunkTab(m_derived->categories, m_survey->places, this);
        break;
    case OrganizeTab::folders:
        // Choosing a template goes to the host, while the second callback sets the page's own
        // template ID. That only starts a computation, whose result updates this same tab in
        // place.
        shown = new FoldersTab(
            m_derived->proposals, m_survey->places, m_template, m_templateID, m_derived->strategy.recommended,
            [this](TemplateID id) {
                if (m_onChooseTemplate)
                    m_onChooseTemplate(id);
            },
            [this](TemplateID id) { setTemplateID(id); },
            m_onCreateStructure ? std::function<void()>([this] { createStructure(); }) : std::function<void()>(),
            [this] { copyChecklist(); }, this);
        break;
    case OrganizeTab::guide:
        shown = new GuideSection(m_template, this);
        break;
    }
    m_shown = shown;
    m_body->addWidget(shown);
}

void OrganizeResults::copyChecklist()
{
    // The values on show belong to older fields, so the request is noted for take(). The flag
    // holds one request: three clicks while waiting copy once.
    if (!isCurrent()) {
        m_copyPending = true;
        return;
    }
    if (m_onCopy)
        m_onCopy(checklist(*m_derived, m_template));
}

void OrganizeResults::createStructure()
{
    if (!isCurrent()) {
        m_createPending = true;
        return;
    }
    // primaryID is passed on as it is; the callback takes an optional, so it has to cope with an
    // absent drive.
    if (m_onCreateStructure)
        m_onCreateStructure(m_derived->strategy.primaryID);
}

void OrganizeResults::runPending()
{
    // The flag is cleared before the call, because copyChecklist() may set it again when the
    // values are outdated; clearing it afterwards would lose that request.
    if (std::exchange(m_copyPending, false))
        copyChecklist();
    if (std::exchange(m_createPending, false))
        createStructure();
}

// This and the three getters below ask the type of the widget shown, not m_tab, so they return
// null for another tab and before the first result.
SpreadTab* OrganizeResults::spreadTab() const
{
    return qobject_cast<SpreadTab*>(m_shown.data());
}

JunkTab* OrganizeResults::junkTab() const
{
    return qobject_cast<JunkTab*>(m_shown.data());
}

FoldersTab* OrganizeResults::foldersTab() const
{
    return qobject_cast<FoldersTab*>(m_shown.data());
}

GuideSection* OrganizeResults::guideSection() const
{
    return qobject_cast<GuideSection*>(m_shown.data());
}

} // namespace quorvel
