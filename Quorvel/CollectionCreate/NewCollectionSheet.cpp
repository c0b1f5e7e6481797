/*
 * Leads the user step by step to a new collection, either filled by hand or by a rule. The stepper
 * asks stepContent for the page of each step, and the answers gather in m_rule, m_recipe and
 * m_name; nothing is stored until create runs. Pages come and go with their steps, so the setters
 * change the answers first and then update only those widgets that exist. The summary also shows a
 * count from recount, worked out at once or on a pool thread, where a request number keeps
 * outdated results from being shown.
 */
#include "Quorvel/CollectionCreate/NewCollectionSheet.h"

#include "Quorvel/CollectionCreate/CollectionNames.h"
#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/OrganizeStores/CollectionChangesModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "library/NewAdventureFlow.h"
#include "library/SmartCollection.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace detail_newcollectionsheet {

// stepContent compares these ids with those of the flow's steps, and choose hands them to the
// trail. They must match the ids NewCollectionFlow uses: a step with any other id gets no page.
const QString modeID = QStringLiteral("mode");
const QString ruleID = QStringLiteral("rule");
const QString nameID = QStringLiteral("name");
const QString summit = QStringLiteral("Fertig");
const QString manualSymbol = QStringLiteral("rectangle.stack");
const QString ruleSymbol = QStringLiteral("sparkles.rectangle.stack");

// The layout belongs to `widget`. Callers may still change it, as summaryStep does with the
// alignment.
QVBoxLayout* leadingColumn(QWidget* widget, int spacing)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return column;
}

} // namespace detail_newcollectionsheet

using namespace detail_newcollectionsheet;
using kelvast::CollectionRecipe;
using kelvast::StepTrail;

// Without collections the model is dropped, and without a model the other three are null, so a
// test of m_model also covers m_collections. m_manualCollections can be null even with a model and
// needs its own test. The initialisers read m_model, so it must be declared before the other
// three.
NewCollectionSheet::NewCollectionSheet(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                                       ManualCollectionsModel* manual, LibraryReadingsModel* library,
                                       QStringList adding, QWidget* parent)
    : QDialog(parent), m_model(collections ? model : LibraryPagesFaces{}),
      m_collections(m_model ? collections : nullptr), m_manualCollections(m_model ? manual : nullptr),
      m_library(m_model ? library : nullptr), m_adding(std::move(adding)), m_recipe(defaultRecipe())
{
    setObjectName(QStringLiteral("NewCollectionSheet"));
    setWindowTitle(QStringLiteral("Neue Sammlung"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the dialog's size to its content's size hint; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Before a choice all three questions show, and nothing passes "Art".
    const StepTrail trail(kelvast::NewCollectionFlow::steps(true), summit);
    m_stepper = new StepperSheet(
        kicker(m_adding.size()), trail, QStringLiteral("Sammlung anlegen"), QStringLiteral("Passt das so?"), sheetWidth,
        sheetHeight, [this](const std::optional<StepTrail::Step>& step) { return stepContent(step); }, this);
    m_stepper->setCanCancel(true);
    layout->addWidget(m_stepper);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &NewCollectionSheet::cancel);
    connect(m_stepper, &StepperSheet::finishRequested, this, &NewCollectionSheet::create);
    // When the library's facts change, the recipe has not, so `false` lets a figure already shown
    // stay until the new one is ready.
    if (m_model)
        m_collections->followCollectionFacts(this, [this] { recount(false); });
    // Must come after the stepper is made, since choose reads and replaces its trail.
    prepare();
}

// Begins with a single condition, at least four stars; all other parts are empty.
CollectionRecipe NewCollectionSheet::defaultRecipe()
{
    return CollectionRecipe({}, CollectionRecipe::Stars::atLeast4, {}, std::nullopt, std::nullopt, std::nullopt, {});
}

QString NewCollectionSheet::kicker(qsizetype files)
{
    // Without files there is nothing to count in the title. With files the German "mit" needs the
    // dative, hence the case passed below.
    if (files <= 0)
        return QStringLiteral("Neue Sammlung");
    return QStringLiteral("Neue Sammlung mit ")
        + kelvast::GermanFormat::files(files, kelvast::GermanFormat::Case::dative);
}

const StepTrail& NewCollectionSheet::trail() const
{
    return m_stepper->trail();
}

void NewCollectionSheet::prepare()
{
    // The name is not answered before a path is chosen: nothing passes "Art"
    // until then anyway, and an answered name ahead would draw "Name" as done
    // while the user is still on the first question. Choosing answers it.
    // Files are always collected by hand: the recipe question goes at once.
    if (!m_adding.isEmpty())
        choose(false);
}

// The two paths have different steps, so the trail is built anew while the user's position is
// kept.
void NewCollectionSheet::choose(bool rule)
{
    const qsizetype position = m_stepper->trail().position;
    m_rule = rule;
    StepTrail trail(kelvast::NewCollectionFlow::steps(rule), summit, {modeID, ruleID, nameID});
    // The new trail can be shorter than the old one: position 3 carried over to a trail of two
    // steps becomes 2.
    trail.go(std::min<qsizetype>(position, trail.steps.size()));
    m_stepper->setTrail(trail);
    // The cards exist only while the first page is up; a choice made from prepare may find
    // neither.
    if (m_manual)
        m_manual->setSelected(!rule);
    if (m_ruleCard)
        m_ruleCard->setSelected(rule);
    // Another path means another set of recordings, so the old figure must not stay on the
    // summary.
    recount(true);
}

// For changes that do not come from the builder, which therefore has to be told to read the recipe
// again.
void NewCollectionSheet::setRecipe(const CollectionRecipe& recipe)
{
    m_recipe = recipe;
    if (m_builder)
        m_builder->refresh();
    recount(true);
}

void NewCollectionSheet::setName(const QString& name)
{
    m_name = name;
    if (m_nameField)
        m_nameField->setText(name);
    // The suggestion is offered only while the name is empty: picking it or typing hides it, and
    // clearing the field brings it back.
    if (m_chips)
        m_chips->setVisible(m_name.isEmpty());
    fillSummary();
}

QString NewCollectionSheet::suggestedName() const
{
    // m_rule can be unset, and then this comparison is false as well. An open choice thus gets the
    // same proposal as a collection filled by hand.
    if (m_rule == true)
        return m_recipe.suggestedName(m_model ? m_model.items()->adventureTitles() : QHash<QString, QString>());
    // Only the first file decides: if its trip is titled "Alpen", the proposal is "Alpen Auswahl".
    // Without files, a model or a trip the general name below is used.
    if (!m_adding.isEmpty() && m_model)
        if (const std::optional<kelvast::Trip> trip = m_model.items()->trip(m_adding.first()))
            return trip->title + QStringLiteral(" Auswahl");
    return QStringLiteral("Neue Sammlung");
}

// Works on the calling thread. For a rule it takes the completed context and goes through the
// library right here, which is why recount uses it only for the cases that need no such pass.
int NewCollectionSheet::count() const
{
    if (m_rule != true)
        return int(m_adding.size());
    if (!m_model)
        return 0;
    // A throwaway collection that carries the recipe's groups into the count; it is never stored.
    const kelvast::SmartCollection probe{QUuid::createUuid(), QString(), m_recipe.groups()};
    return probe.count(m_collections->collectionContext(kelvast::CollectionContext::Making::now));
}

// Leaves by one of three ways: nothing without a summary page, a figure at once for hand-picked
// files or a small library, or a count on the pool. `recipeChanged` says whether the figure shown
// so far belongs to another question.
void NewCollectionSheet::recount(bool recipeChanged)
{
    // Counted only while the summary shows it.
    m_counting.cancel();
    // Cancelling may come too late for a count that is already running, so each call also takes a
    // new number, even if it returns early. If request 4 finishes after request 5 began, its
    // result no longer matches m_request and is dropped.
    const int request = ++m_request;
    if (!m_summaryPage) {
        m_counted.reset();
        m_isCounting = false;
        return;
    }
    if (m_rule != true || !m_model) {
        m_counted = count();
        m_isCounting = false;
        fillSummary();
        return;
    }
    const kelvast::SmartCollection probe{QUuid::createUuid(), QString(), m_recipe.groups()};
    // Deferred leaves the costly part of the context to complete(), which then runs either here or
    // on the pool thread.
    kelvast::CollectionContext context = m_collections->collectionContext(kelvast::CollectionContext::Making::deferred);
    // A small library is counted at once, which spares the summary a moment without a figure.
    if (m_collections->fitsAFrame(context)) {
        context.complete();
        m_counted = probe.count(context);
        m_isCounting = false;
        fillSummary();
        return;
    }

    // A pass over every recording: on the pool, over the stores' facts as
    // they are now. A count of another recipe is not shown meanwhile.
    m_isCounting = true;
    // After a change of recipe the old figure would be wrong, so the row goes blank. After a
    // change of the library it stays until the new one arrives.
    if (recipeChanged || !m_counted) {
        m_counted.reset();
        fillSummary();
    }
    // Copied before the context moves into the task; the finished count is later checked against
    // these trips.
    const QList<kelvast::Trip> trips = context.trips;
    QFuture<int> counting =
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [probe, context = std::move(context)](const kelvast::DetachedStop& stop) mutable {
                                 // This 0 is never shown: a cancelled count either has an old
                                 // request number or belongs to a sheet being destroyed.
                                 if (stop.requested())
                                     return 0;
                                 context.complete();
                                 return probe.count(context);
                             });
    // A second handle on the same task, so m_counting.cancel() reaches the running count.
    m_counting = QFuture<void>(counting);
    kelvast::whenFinished(this, counting, [this, request, trips](const QFuture<int>& done) {
        // result() needs a result to be there, so a cancelled or empty future must be sorted out
        // before it is read.
        if (request != m_request || done.isCanceled() || done.resultCount() == 0 || !m_model || !m_collections)
            return;
        // A count of a library that changed meanwhile is dropped, and the
        // sheet counts anew.
        if (!m_collections->isCurrentLibrary(trips)) {
            // m_isCounting stays true, since the new call takes over. If the library changes again
            // during that count, the same happens once more.
            recount(false);
            return;
        }
        m_isCounting = false;
        m_counted = done.result();
        fillSummary();
        // Announces counts from the pool only; the branches that count at once set m_counted
        // without this signal.
        emit counted();
    });
}

QString NewCollectionSheet::countText(int count)
{
    // Only 1 takes the singular; 0 gives "0 Aufnahmen" and 1234 gives "1.234 Aufnahmen".
    return count == 1 ? QStringLiteral("1 Aufnahme")
                      : kelvast::GermanFormat::number(count) + QStringLiteral(" Aufnahmen");
}

void NewCollectionSheet::advanceFromName()
{
    // The frame's own step change runs with the navigation spring.
    if (m_stepper->trail().canAdvance())
        m_stepper->advance();
}

// Turns the answers into a stored collection and closes the sheet; without a model it only closes.
void NewCollectionSheet::create()
{
    if (!m_model) {
        accept();
        return;
    }
    QString name = CollectionNames::trimmed(m_name);
    if (name.isEmpty())
        name = suggestedName();
    if (m_rule == true) {
        // The id is made here, so the selection below can ask for the new collection's page
        // without looking it up.
        const kelvast::SmartCollection made{QUuid::createUuid(), name, m_recipe.groups()};
        m_collections->upsertCollection(made);
        m_model.selection()->setRequestedSelection(SidebarSelection::collection(made.id));
    } else if (m_manualCollections) {
        const kelvast::LogicalFolder made = m_manualCollections->create(name, std::nullopt);
        // The files can be added only now that the folder has an id. With files the selection
        // stays where it was; an empty new folder is opened instead.
        if (!m_adding.isEmpty())
            m_model.collectionChanges()->addToFolder(m_adding, made.id);
        else
            m_model.selection()->setRequestedSelection(SidebarSelection::logicalFolder(made.id));
    }
    accept();
}

// The task holds its own copies of recipe and facts and does not touch the sheet, so it need not
// be waited for; cancelling just spares useless work.
NewCollectionSheet::~NewCollectionSheet()
{
    m_counting.cancel();
}

void NewCollectionSheet::cancel()
{
    reject();
}

SuggestionChips* NewCollectionSheet::suggestionChips() const
{
    // isHidden tells whether the chips were hidden on purpose. isVisible would also be false while
    // their page is not on screen yet.
    return m_chips && !m_chips->isHidden() ? m_chips.data() : nullptr;
}

QWidget* NewCollectionSheet::stepContent(const std::optional<StepTrail::Step>& step)
{
    // The page being left may not be deleted yet, so its pointers are cleared by hand; otherwise
    // setters and recount would go on updating it. Each step then sets those of its own page, and
    // no step at all means the summary.
    m_manual.clear();
    m_ruleCard.clear();
    m_builder.clear();
    m_nameField.clear();
    m_chips.clear();
    m_summaryPage.clear();
    m_summary.clear();
    if (!step)
        return summaryStep();
    if (step->id == modeID)
        return modeStep();
    if (step->id == ruleID)
        return ruleStep();
    if (step->id == nameID)
        return nameStep();
    return nullptr;
}

QWidget* NewCollectionSheet::modeStep()
{
    auto* page = new QWidget;
    auto* grid = new ChoiceGrid(250, page);
    // An unset m_rule equals neither false nor true, so neither card is selected before the first
    // choice.
    auto* manual = new ChoiceCard(QStringLiteral("Von Hand"), QStringLiteral("Du legst Aufnahmen selbst hinein."),
                                  manualSymbol, m_rule == false, 0, nullptr, page);
    manual->setObjectName(QStringLiteral("manual"));
    auto* byRule = new ChoiceCard(QStringLiteral("Nach Regel"),
                                  QStringLiteral("Füllt sich selbst, z. B. mit allen 5-Sterne-Fotos."), ruleSymbol,
                                  m_rule == true, 0, nullptr, page);
    byRule->setObjectName(QStringLiteral("rule"));
    connect(manual, &QAbstractButton::clicked, this, [this] { choose(false); });
    connect(byRule, &QAbstractButton::clicked, this, [this] { choose(true); });
    grid->addWidget(manual);
    grid->addWidget(byRule);
    m_manual = manual;
    m_ruleCard = byRule;
    return page;
}

QWidget* NewCollectionSheet::ruleStep()
{
    // The builder's own changes go straight into m_recipe. setRecipe would refresh the very
    // builder that reports them, and no count is due because the summary is not up; summaryStep
    // starts one later.
    auto* builder = new RecipeBuilder(
        m_model.faces(), m_collections, m_library,
        {[this] { return m_recipe; }, [this](const CollectionRecipe& changed) { m_recipe = changed; }});
    builder->setObjectName(QStringLiteral("recipe"));
    // Closed to begin with; the builder opens its further filters itself
    // when the recipe uses one of them.
    builder->setShowsMore(false);
    m_builder = builder;
    return builder;
}

QWidget* NewCollectionSheet::nameStep()
{
    auto* page = new QWidget;
    QVBoxLayout* column = leadingColumn(page, 14);
    auto* field = new BigTextField(
        suggestedName(), m_name, 32, [this] { advanceFromName(); }, page);
    field->setObjectName(QStringLiteral("name"));
    field->setMaximumWidth(560);
    field->setMinimumWidth(560);
    // Return is taken here, so the frame's own Return does not move on a second time.
    field->field()->setObjectName(QStringLiteral("collectionNameEdit"));
    // The filter sees Return before the line edit does. It knows the edit by the object name just
    // set, so both strings must stay the same.
    field->field()->installEventFilter(this);
    connect(field, &BigTextField::textEdited, this, &NewCollectionSheet::setName);
    column->addWidget(field);
    m_nameField = field;
    auto* chips = new SuggestionChips(
        {suggestedName()}, std::nullopt, [this](const QString& picked) { setName(picked); }, page);
    chips->setObjectName(QStringLiteral("suggestions"));
    chips->setVisible(m_name.isEmpty());
    column->addWidget(chips);
    m_chips = chips;
    return page;
}

QWidget* NewCollectionSheet::summaryStep()
{
    auto* page = new QWidget;
    // Not held at the top by the column's alignment: a layout so aligned
    // stays as high as its ideal size, and the card's ideal size sets its
    // name on one line. The card takes the height its width asks for, a
    // stretch under it the rest.
    leadingColumn(page, 14)->setAlignment(Qt::AlignLeft);
    // Set before recount, which gives up without a summary page. With the old figure reset, each
    // way through recount calls fillSummary, so the page gets its card at once, if need be with a
    // blank count.
    m_summaryPage = page;
    m_counted.reset();
    recount(true);
    return page;
}

// Builds the card anew from the current answers each time, after deleting the old card and its
// stretch. Does nothing on other steps, so setters may call it freely.
void NewCollectionSheet::fillSummary()
{
    if (!m_summaryPage)
        return;
    QLayout* column = m_summaryPage->layout();
    emptyLayout(column, HeldWidgets::deleted);
    const bool byRule = m_rule == true;
    const QString line = byRule
        ? m_recipe.sentence(m_model ? m_model.items()->adventureTitles() : QHash<QString, QString>())
        : QStringLiteral("Von Hand");
    auto* card = new SummaryCard(
        m_name.isEmpty() ? suggestedName() : m_name, line, byRule ? ruleSymbol : manualSymbol,
        {SummaryCard::Row{QStringLiteral("Jetzt darin"), m_counted ? countText(*m_counted) : QString(), std::nullopt}},
        {}, std::nullopt, m_summaryPage);
    card->setObjectName(QStringLiteral("summary"));
    // Holds because leadingColumn gave the page a QVBoxLayout; another layout there would break
    // this cast.
    auto* box = static_cast<QVBoxLayout*>(column);
    box->addWidget(card);
    box->addStretch(1);
    m_summary = card;
}

bool NewCollectionSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Only the name field's own events, told by name: the field may be on
    // its way out (a step change deletes it) when its last events arrive.
    if (event->type() == QEvent::KeyPress && watched->objectName() == QStringLiteral("collectionNameEdit")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            advanceFromName();
            // Consumes the key, so it reaches neither the line edit nor the frame and one press
            // moves on one step.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvel
