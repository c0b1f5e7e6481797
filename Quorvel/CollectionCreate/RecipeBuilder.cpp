/*
 * Lets a collection recipe be edited by chips and shows at once, in a sentence, a count and a
 * picture strip, what it matches. The recipe itself lives behind the binding: a click reads it,
 * changes a copy and hands it to write(), which stores it and calls update() to redraw from the
 * binding. Matching runs over m_context, the facts that gatherFacts() takes from the stores, so a
 * change of facts must gather first and update afterwards. Large libraries are completed and
 * matched on pool threads over copies. The counters m_gathering and m_request decide whether a
 * result coming back is still wanted.
 */
#include "Quorvel/CollectionCreate/RecipeBuilder.h"

#include "Quorvel/AssignmentViews/Material/MaterialStrip.h"
#include "Quorvel/CollectionCreate/CapturedRangeChips.h"
#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"

#include <QLabel>
#include <QShowEvent>
#include <QThreadPool>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <map>
#include <utility>

namespace quorvel {

using kelvast::CollectionRecipe;
using kelvast::Device;
using kelvast::PixelSize;
using Chip = ChipRow::Chip;

namespace detail_recipebuilder {

/// Code-point order of two texts (UTF-16 order differs beyond the BMP).
bool codePointLess(const QString& a, const QString& b)
{
    // A character beyond the BMP starts with a surrogate such as 0xD83D in UTF-16 and would sort
    // before U+FF5E; as the code point U+1F600 it sorts after it.
    return a.toUcs4() < b.toUcs4();
}

/// Hands the last share of a large value (matches, candidates) to a pool
/// thread, where it is freed: freeing 200,000 matches holds a thread for
/// tens of milliseconds.
template <typename T> void releaseOnPool(T& value)
{
    // The closure owns the value, and moving it into a local frees it at the end of the run, on
    // the pool thread. If other copies still share the data, only this share is dropped.
    QThreadPool::globalInstance()->start([held = std::move(value)]() mutable { T gone = std::move(held); });
    // A moved-from object holds no guaranteed content, so it is set to an empty value the caller
    // can go on using.
    value = T();
}

void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace detail_recipebuilder

using namespace detail_recipebuilder;

// Model and collections are kept together or not at all: without collections the model is emptied,
// and without a model the other two pointers are null. m_model must therefore be declared before
// them, as their initializers read it.
RecipeBuilder::RecipeBuilder(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                             LibraryReadingsModel* library, Binding recipe, QWidget* parent)
    : QWidget(parent), m_model(collections ? model : LibraryPagesFaces{}),
      m_collections(m_model ? collections : nullptr), m_library(m_model ? library : nullptr),
      m_binding(std::move(recipe))
{
    setObjectName(QStringLiteral("RecipeBuilder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // The match line: the sentence and the count.
    auto* matchLine = new QVBoxLayout();
    matchLine->setSpacing(6);
    // As many lines as the sentence needs.
    m_sentence =
        new ClampedText(QString(), Font::text(19, Font::axisValue(Font::Weight::semibold)), Palette::ink(), 1000, this);
    m_sentence->setObjectName(QStringLiteral("sentence"));
    m_sentenceFade = new FadeShiftEffect(m_sentence);
    m_sentence->setGraphicsEffect(m_sentenceFade);
    m_sentenceMotion = new QVariantAnimation(this);
    // The sentence never fades out fully: a value of 0 gives an opacity of 0.35, 0.5 gives 0.675
    // and 1 gives 1.
    connect(m_sentenceMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_sentenceFade->setOpacity(0.35 + 0.65 * value.toDouble()); });
    m_count = new RollingLabel(Font::text(13, Font::Weight::semibold), Palette::inkMuted(), this);
    m_count->setObjectName(QStringLiteral("count"));
    matchLine->addWidget(m_sentence);
    // Aligned, so the count's fixed width never bounds the column: a column
    // as narrow as the count would measure the sentence at that width, and
    // the lines it would then ask for would be taken from the rows below.
    matchLine->addWidget(m_count, 0, Qt::AlignLeft);
    column->addLayout(matchLine);

    m_what = new ChipRow(QStringLiteral("Was"), this);
    m_stars = new ChipRow(QStringLiteral("Sterne"), this);
    m_origin = new ChipRow(QStringLiteral("Woher"), this);
    m_extra = new ChipRow(QStringLiteral("Dazu"), this);
    for (ChipRow* row : {m_what, m_stars, m_origin, m_extra})
        column->addWidget(row);

    m_moreToggle = new LinkButton(QStringLiteral("Mehr Filter …"), false, this);
    m_moreToggle->setObjectName(QStringLiteral("moreToggle"));
    connect(m_moreToggle, &QAbstractButton::clicked, this, [this] { setShowsMore(!m_showsMore); });
    column->addWidget(m_moreToggle, 0, Qt::AlignLeft);

    // The further filters, in a column of five groups.
    m_more = new QWidget(this);
    m_more->setObjectName(QStringLiteral("moreFilters"));
    auto* panel = new QVBoxLayout(m_more);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(14);
    m_captured = new CapturedRangeChips(
        std::nullopt, std::nullopt,
        [this](std::optional<QDateTime> from, std::optional<QDateTime> to) {
            // Starts from the recipe as it is at this moment, so that only the two dates change
            // and choices made since the row was built are kept.
            CollectionRecipe changed = this->recipe();
            changed.capturedFrom = std::move(from);
            changed.capturedTo = std::move(to);
            write(changed);
        },
        m_more);
    m_format = new ChipRow(QString(), m_more);
    m_camera = new ChipRow(QString(), m_more);
    m_length = new ChipRow(QString(), m_more);
    m_copies = new ChipRow(QString(), m_more);
    panel->addWidget(panelGroup(QStringLiteral("Aufnahmedatum"), m_captured, m_more));
    panel->addWidget(panelGroup(QStringLiteral("Format"), m_format, m_more));
    // Kept as a member because updateMore() hides the whole group, caption included, when there is
    // no maker to offer.
    m_cameraGroup = panelGroup(QStringLiteral("Kamera"), m_camera, m_more);
    panel->addWidget(m_cameraGroup);
    panel->addWidget(panelGroup(QStringLiteral("Videolänge"), m_length, m_more));
    panel->addWidget(panelGroup(QStringLiteral("Gesichert"), m_copies, m_more));
    m_moreFade = new FadeShiftEffect(m_more);
    m_more->setGraphicsEffect(m_moreFade);
    m_moreMotion = new QVariantAnimation(this);
    connect(m_moreMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_moreFade->setOpacity(value.toDouble()); });
    // Closed to begin with; showEvent() decides from the recipe whether it opens.
    m_more->setVisible(false);
    column->addWidget(m_more);

    // The length chips are the same three always; the spinner follows them.
    QList<Chip> lengths;
    for (CollectionRecipe::Length length : CollectionRecipe::allLengths)
        lengths.append({kelvast::label(length), false, {}});
    m_length->setChips(lengths);
    m_spinner = new ActivitySpinner(12, m_length);
    m_spinner->setObjectName(QStringLiteral("durationSpinner"));
    m_length->flow()->addWidget(m_spinner);
    m_spinner->setVisible(false);

    m_stripBox = new QWidget(this);
    m_stripBox->setObjectName(QStringLiteral("stripBox"));
    m_stripBox->setMaximumWidth(stripWidth);
    auto* stripLayout = new QVBoxLayout(m_stripBox);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stripBox);
    // Takes up the spare height, so the rows stay together at the top when the sheet is taller
    // than they are.
    column->addStretch();

    if (m_model) {
        // The facts follow every store that owns one of them.
        collections->followCollectionFacts(this, [this] { factsChanged(); });
        collections->connectCollectionChanges(this, CollectionFactsModel::Change::readingDurations, [this] {
            if (m_model)
                m_spinner->setVisible(m_collections->isReadingDurations());
        });
        // A reading may already be under way before the connection is made, and its start would
        // then not be announced here.
        m_spinner->setVisible(collections->isReadingDurations());
    }
    // The facts come first: update() takes the adventure titles for the sentence, the origin chips
    // and the matches from them.
    gatherFacts();
    update();
}

RecipeBuilder::~RecipeBuilder()
{
    // Nothing waits for the jobs here. They work on their own copies of the facts and do not touch
    // the builder's members from the pool.
    m_completing.cancel();
    m_evaluating.cancel();
    releaseOnPool(m_hits);
    releaseOnPool(m_context);
}

QWidget* RecipeBuilder::panelGroup(const QString& caption, QWidget* content, QWidget* parent)
{
    auto* group = new QWidget(parent);
    group->setObjectName(QStringLiteral("group:") + caption);
    group->setAccessibleName(caption);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(caption, group);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::text(11, Font::Weight::semibold));
    setLabelColour(label, Palette::inkMuted());
    // The group carries the caption for assistive technologies.
    hideFromAccessibility(label);
    content->setParent(group);
    column->addWidget(label);
    column->addWidget(content);
    return group;
}

CollectionRecipe RecipeBuilder::recipe() const
{
    // Without a getter the builder shows a default-made recipe, and every change starts from that
    // one.
    return m_binding.get ? m_binding.get() : CollectionRecipe();
}

void RecipeBuilder::write(const CollectionRecipe& changed)
{
    // The changed recipe is not kept here: update() reads it back through the getter. What the
    // binding does not take over is therefore not shown either.
    if (m_binding.set)
        m_binding.set(changed);
    update();
}

void RecipeBuilder::refresh()
{
    update();
}

void RecipeBuilder::toggle(QSet<QString> CollectionRecipe::*field, const QString& value)
{
    CollectionRecipe changed = recipe();
    QSet<QString>& set = changed.*field;
    // remove() tells whether the value was there, so one call both tests and takes it out: from
    // {a}, toggling a leaves {} and toggling b gives {a, b}.
    if (!set.remove(value))
        set.insert(value);
    write(changed);
}

void RecipeBuilder::setOrClear(std::optional<bool> CollectionRecipe::*field, bool value)
{
    CollectionRecipe changed = recipe();
    changed.toggle(field, value);
    write(changed);
}

void RecipeBuilder::setShowsMore(bool shows)
{
    // The flag alone is not enough, as the panel's own state must agree with it. isVisibleTo()
    // asks whether the panel would show inside the builder, which also works while the builder
    // itself is still hidden; isVisible() would be false then.
    if (shows == m_showsMore && m_more->isVisibleTo(this) == shows)
        return;
    m_showsMore = shows;
    m_moreToggle->setText(shows ? QStringLiteral("Weniger Filter") : QStringLiteral("Mehr Filter …"));
    m_moreToggle->updateGeometry();
    ChipRow::describeSelection(m_moreToggle, shows);
    // update() leaves the panel alone while it is closed, so its chips may be those of an older
    // recipe and are refreshed before it appears.
    if (shows)
        updateMore(recipe());
    m_more->setVisible(shows);
    if (shows && isVisible()) {
        // Set to 0 before the animation starts, so the panel is not painted at full opacity first.
        m_moreFade->setOpacity(0);
        Motion::run(*m_moreMotion, Motion::pick(Motion::gentle));
    } else {
        // Closing, or opening while off screen, needs no fade. A fade still running is stopped and
        // the opacity restored, or the panel could stay half transparent.
        m_moreMotion->stop();
        m_moreFade->setOpacity(1);
    }
}

void RecipeBuilder::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; the contents are still there and need no new start.
    if (!event->spontaneous()) {
        gatherFacts();
        // A recipe that uses a further filter opens with them.
        setShowsMore(recipe().usesMoreFilters());
        // keepFacts() asks for nothing while the builder is hidden. With both keys cleared, the
        // update below asks for the sizes and lengths the rules need, even if the library state is
        // the one asked for at an earlier showing.
        m_sizesKey.reset();
        m_durationsKey.reset();
        update();
    }
    QWidget::showEvent(event);
}

void RecipeBuilder::gatherFacts()
{
    // Raised even when nothing is started below, so a completion still on its way no longer
    // matches. Cancelling alone would not do, as the job may already have finished.
    ++m_gathering;
    m_completing.cancel();
    if (!m_model) {
        m_context = {};
        m_titles.clear();
        return;
    }
    // The stores' facts now. Making the candidates is a pass over every
    // recording: in place for a small library, else on the pool, and the
    // completed facts replace these when they are back (an evaluation asked
    // for before then makes its own).
    releaseOnPool(m_context);
    // Deferred leaves out the costly candidates, while the trips are there at once for the chips.
    m_context = m_collections->collectionContext(kelvast::CollectionContext::Making::deferred);
    m_titles = m_model.items()->adventureTitles();
    // A small library is completed here, so evaluate() finds finished facts and no job is started.
    if (m_collections->fitsAFrame(m_context)) {
        m_context.complete();
        return;
    }
    const int gathering = m_gathering;
    const QList<kelvast::Trip> trips = m_context.trips;
    // The job completes its own copy, so m_context can be read or replaced meanwhile. When asked
    // to stop, it returns the copy still deferred, which the check on arrival turns away.
    QFuture<kelvast::CollectionContext> completing = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated, [context = m_context](const kelvast::DetachedStop& stop) mutable {
            if (!stop.requested())
                context.complete();
            return context;
        });
    // This handle shares the job's state, so cancelling it reaches the job whatever its result
    // type.
    m_completing = QFuture<void>(completing);
    kelvast::whenFinished(this, completing, [this, gathering, trips](const QFuture<kelvast::CollectionContext>& done) {
        // If gathering 4 comes back after gathering 5 has begun, 4 is no longer m_gathering and
        // its facts are dropped. The result count is checked before result() is called, since a
        // cancelled future may hold none.
        if (gathering != m_gathering || done.isCanceled() || done.resultCount() == 0 || !m_model || !m_collections)
            return;
        const kelvast::CollectionContext& completed = done.result();
        // The trips taken at the start are compared with the library now, so completed facts of an
        // older library never replace the current ones.
        if (!completed.deferred && m_collections->isCurrentLibrary(trips)) {
            releaseOnPool(m_context);
            m_context = completed;
        }
    });
}

void RecipeBuilder::factsChanged()
{
    gatherFacts();
    update();
}

QString RecipeBuilder::sentence() const
{
    return m_sentence->text();
}

QString RecipeBuilder::countLine() const
{
    return m_count->text();
}

QList<kelvast::RelativePath> RecipeBuilder::previewPaths() const
{
    QList<kelvast::RelativePath> paths;
    for (qsizetype i = 0; i < m_hits.size() && i < previewCount; ++i)
        paths.append(m_hits.at(i).file.path);
    return paths;
}

void RecipeBuilder::update()
{
    const CollectionRecipe current = recipe();
    // A throwaway collection that only carries the recipe's rule groups through keepFacts() and
    // evaluate(); it is not stored.
    const kelvast::SmartCollection probe{QUuid::createUuid(), QString(), current.groups()};

    // Compared with the text shown, so an update that only brings new facts does not make an
    // unchanged sentence flicker.
    const QString sentence = current.sentence(m_titles);
    if (sentence != m_sentence->text()) {
        m_sentence->setText(sentence);
        if (isVisible())
            Motion::run(*m_sentenceMotion, Motion::pick(Motion::quick));
    }
    updateChips(current);
    if (m_showsMore)
        updateMore(current);
    keepFacts(probe);
    evaluate(probe);
}

void RecipeBuilder::evaluate(const kelvast::SmartCollection& probe)
{
    // A newer request takes over; one not yet started never runs.
    m_evaluating.cancel();
    // Each request gets its own number, also one answered in place, so a pool result of an earlier
    // recipe cannot overwrite it later.
    const int request = ++m_request;
    // Without a model the empty context is evaluated here as well, so the pool is used only with a
    // model and a large library.
    if (!m_model || m_collections->fitsAFrame(m_context)) {
        m_context.complete();
        // An earlier request may still be marked as running; this answer replaces it. evaluated()
        // is not emitted on this path, so a caller must check the state rather than wait for the
        // signal.
        m_isEvaluating = false;
        showHits(probe.hits(m_context));
        return;
    }

    // The matches are a pass over every recording: on the pool, over the
    // facts gathered last. Until they are back the count says nothing (it
    // would be the count of another recipe); the strip keeps its pictures.
    m_isEvaluating = true;
    m_count->setText(QString(), std::nullopt);
    // The facts are completed on the way when they still are deferred (the
    // gathering brings its own completed copy back).
    const QList<kelvast::Trip> trips = m_context.trips;
    QFuture<QList<kelvast::CollectionHit>> evaluating = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated, [probe, context = m_context](const kelvast::DetachedStop& stop) mutable {
            // The empty list is not mistaken for "no matches": a job is cancelled only when a
            // newer request takes over or the builder goes away, and its number is then out of
            // date.
            if (stop.requested())
                return QList<kelvast::CollectionHit>();
            context.complete();
            return probe.hits(context);
        });
    m_evaluating = QFuture<void>(evaluating);
    kelvast::whenFinished(this, evaluating, [this, request, trips](const QFuture<QList<kelvast::CollectionHit>>& done) {
        // m_isEvaluating is left as it is here, because it now describes the newer request.
        if (request != m_request || done.isCanceled() || done.resultCount() == 0 || !m_model || !m_collections)
            return;
        // Matches of a library that changed meanwhile are dropped; the
        // builder gathers the facts again and asks anew.
        if (!m_collections->isCurrentLibrary(trips)) {
            // Ends in evaluate() again with a new number, so the count stays blank until matches
            // of the current library are there.
            factsChanged();
            return;
        }
        m_isEvaluating = false;
        showHits(done.result());
        emit evaluated();
    });
}

void RecipeBuilder::showHits(QList<kelvast::CollectionHit> hits)
{
    // The old matches go to the pool before the new list is moved in; a plain assignment could
    // free them on this thread.
    releaseOnPool(m_hits);
    m_hits = std::move(hits);
    const qsizetype count = m_hits.size();
    // Only exactly 1 takes the singular; 0 reads "Passt gerade auf 0 Aufnahmen".
    m_count->setText(count == 1 ? QStringLiteral("Passt gerade auf 1 Aufnahme")
                                : QStringLiteral("Passt gerade auf ") + kelvast::GermanFormat::number(count)
                             + QStringLiteral(" Aufnahmen"),
                     double(count));
    updateStrip();
}

void RecipeBuilder::updateChips(const CollectionRecipe& recipe)
{
    // "Was": every kind, or the kinds chosen.
    const std::set<CollectionRecipe::What> photosAndVideos{CollectionRecipe::What::photos,
                                                           CollectionRecipe::What::videos};
    // No kind and both kinds mean the same here: with {photos, videos} this chip is lit next to
    // the two single ones, with {photos} only the photo chip is. A click always stores the empty
    // set.
    QList<Chip> what{
        {QStringLiteral("Fotos und Videos"), recipe.what.empty() || recipe.what == photosAndVideos, [this] {
             // The parameter hides the method of the same name, hence this->. The closure reads
             // the recipe when clicked and holds no copy that could bring back an old state.
             CollectionRecipe changed = this->recipe();
             changed.what.clear();
             write(changed);
         }}};
    for (CollectionRecipe::What kind : CollectionRecipe::allWhats)
        what.append({kelvast::label(kind), recipe.what.count(kind) > 0,
                     [this, kind] { toggle(&CollectionRecipe::what, kind); }});
    m_what->setChips(what);

    QList<Chip> stars;
    // Exactly one value is held, so clicking the lit chip sets it again and clears nothing.
    for (CollectionRecipe::Stars value : CollectionRecipe::allStars)
        stars.append({kelvast::label(value), recipe.stars == value, [this, value] {
                          CollectionRecipe changed = this->recipe();
                          changed.stars = value;
                          write(changed);
                      }});
    m_stars->setChips(stars);

    // "Woher": everywhere, the library's adventures, then the ids the
    // library no longer has (still removable).
    QList<Chip> origin{{QStringLiteral("von überall"), recipe.adventures.isEmpty(), [this] {
                            CollectionRecipe changed = this->recipe();
                            changed.adventures.clear();
                            write(changed);
                        }}};
    QSet<QString> known;
    const QList<kelvast::Trip>& trips = m_context.trips;
    for (const kelvast::Trip& trip : trips) {
        known.insert(trip.folder);
        // Copied because the click comes long after the loop, when the trip referred to may be
        // gone.
        const QString folder = trip.folder;
        origin.append({QStringLiteral("aus ") + trip.title, recipe.adventures.contains(folder),
                       [this, folder] { toggle(&CollectionRecipe::adventures, folder); }});
    }
    // With the recipe {A, X} and a library of A and B, the row shows A lit, B unlit and then X
    // lit. Without the chip for X, the recipe would be restricted by an id that could not be taken
    // out here.
    QStringList missing;
    for (const QString& id : recipe.adventures)
        if (!known.contains(id))
            missing.append(id);
    // A QSet has no fixed order; unsorted, the chips could change places from one update to the
    // next.
    std::sort(missing.begin(), missing.end(), codePointLess);
    for (const QString& id : std::as_const(missing))
        origin.append({QStringLiteral("aus ") + id, true, [this, id] {
                           CollectionRecipe changed = this->recipe();
                           changed.adventures.remove(id);
                           write(changed);
                       }});
    m_origin->setChips(origin);

    // An unset field equals neither true nor false, so both chips of a pair are dark then, and
    // never are both lit. The recipe is referred to only while the chips are built; the click
    // keeps just the field and the value.
    const auto twoValued = [this, &recipe](const QString& title, std::optional<bool> CollectionRecipe::*field,
                                           bool value) {
        return Chip{title, recipe.*field == value, [this, field, value] { setOrClear(field, value); }};
    };
    // The same set feeds the "Format" row, so both places show and change one state.
    const bool portrait = recipe.orientations.count(PixelSize::Orientation::portrait) > 0;
    m_extra->setChips({
        twoValued(QStringLiteral("noch nie gepostet"), &CollectionRecipe::posted, false),
        twoValued(QStringLiteral("schon gepostet"), &CollectionRecipe::posted, true),
        {QStringLiteral("nur einmal gesichert"), recipe.singleCopy == true,
         [this] {
             // Looks only at true: unset or false becomes true, and true becomes unset. The
             // opposite choice, false, is offered in the "Gesichert" group.
             CollectionRecipe changed = this->recipe();
             if (changed.singleCopy == true)
                 changed.singleCopy.reset();
             else
                 changed.singleCopy = true;
             write(changed);
         }},
        {QStringLiteral("im Hochformat"), portrait,
         [this] { toggle(&CollectionRecipe::orientations, PixelSize::Orientation::portrait); }},
        twoValued(QStringLiteral("bearbeitet"), &CollectionRecipe::edited, true),
        twoValued(QStringLiteral("nur Originale"), &CollectionRecipe::edited, false),
        twoValued(QStringLiteral("kein Ausschuss"), &CollectionRecipe::rejected, false),
        twoValued(QStringLiteral("nur Ausschuss"), &CollectionRecipe::rejected, true),
        twoValued(QStringLiteral("in keinem Auftrag"), &CollectionRecipe::inTask, false),
        twoValued(QStringLiteral("in einem Auftrag"), &CollectionRecipe::inTask, true),
        twoValued(QStringLiteral("in OneDrive"), &CollectionRecipe::inOneDrive, true),
        twoValued(QStringLiteral("fehlt in OneDrive"), &CollectionRecipe::inOneDrive, false),
    });
}

QList<Device> RecipeBuilder::deviceOptions(const QList<kelvast::Trip>& trips, const CollectionRecipe& recipe)
{
    // Begins with the recipe's own makers, so one that no longer occurs in the library can still
    // be switched off.
    std::set<Device> found = recipe.devices;
    for (const kelvast::Trip& trip : trips)
        for (const kelvast::Trip::DeviceCount& entry : trip.devices())
            found.insert(entry.device);
    QList<Device> options;
    // Walking the fixed list keeps the chips in the same order, whichever trip a maker was found
    // in.
    for (Device device : kelvast::allDevices)
        if (found.count(device) > 0)
            options.append(device);
    return options;
}

QStringList RecipeBuilder::cameraOptions(const QList<kelvast::Trip>& trips, const CollectionRecipe& recipe)
{
    // Single cameras are offered only where a maker has at least two. "Foo X1", "Foo X2" and "Bar
    // Y1" offer the two Foo cameras; Bar has one. A camera found in several trips counts once.
    QHash<QString, QSet<QString>> byMaker;
    for (const kelvast::Trip& trip : trips)
        for (const kelvast::Trip::Count& camera : trip.cameras()) {
            const QStringList words = camera.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // A name without any word has no first one to take, so it stands as its own key.
            byMaker[words.isEmpty() ? camera.name : words.first()].insert(camera.name);
        }
    // Cameras already chosen are offered even if they are the only one of their maker.
    QSet<QString> offered = recipe.cameras;
    for (auto it = byMaker.cbegin(); it != byMaker.cend(); ++it)
        if (it.value().size() >= 2)
            offered.unite(it.value());
    QStringList sorted(offered.cbegin(), offered.cend());
    std::sort(sorted.begin(), sorted.end(), codePointLess);
    return sorted;
}

void RecipeBuilder::updateMore(const CollectionRecipe& recipe)
{
    m_captured->setRange(recipe.capturedFrom, recipe.capturedTo);

    QList<Chip> formats;
    for (PixelSize::Orientation orientation : PixelSize::allOrientations)
        formats.append({kelvast::label(orientation), recipe.orientations.count(orientation) > 0,
                        [this, orientation] { toggle(&CollectionRecipe::orientations, orientation); }});
    m_format->setChips(formats);

    // "Kamera" only while there is a maker to offer.
    const QList<Device> devices = deviceOptions(m_context.trips, recipe);
    m_cameraGroup->setVisible(!devices.isEmpty());
    QList<Chip> cameras;
    if (!devices.isEmpty()) {
        for (Device device : devices)
            cameras.append({kelvast::label(device), recipe.devices.count(device) > 0,
                            [this, device] { toggle(&CollectionRecipe::devices, device); }});
        for (const QString& name : cameraOptions(m_context.trips, recipe))
            cameras.append(
                {name, recipe.cameras.contains(name), [this, name] { toggle(&CollectionRecipe::cameras, name); }});
    }
    m_camera->setChips(cameras);

    QList<Chip> lengths;
    // Unlike the stars, a length can be absent: clicking the lit chip clears it, clicking another
    // replaces it.
    for (CollectionRecipe::Length length : CollectionRecipe::allLengths)
        lengths.append({kelvast::label(length), recipe.length == length, [this, length] {
                            CollectionRecipe changed = this->recipe();
                            if (changed.length == length)
                                changed.length.reset();
                            else
                                changed.length = length;
                            write(changed);
                        }});
    m_length->setChips(lengths);

    const auto copies = [this, &recipe](const QString& title, bool value) {
        return Chip{title, recipe.singleCopy == value,
                    [this, value] { setOrClear(&CollectionRecipe::singleCopy, value); }};
    };
    m_copies->setChips({copies(QStringLiteral("nur einmal gesichert"), true),
                        copies(QStringLiteral("mindestens zweimal gesichert"), false)});
}

void RecipeBuilder::updateStrip()
{
    const QList<kelvast::RelativePath> paths = previewPaths();
    // No matches leave no empty frame: the strip is deleted and its box hidden. The pointer is
    // cleared so that the next match makes a new strip.
    if (paths.isEmpty()) {
        delete m_strip;
        m_strip = nullptr;
        m_stripBox->setVisible(false);
        return;
    }
    if (!m_strip) {
        m_strip = new MaterialStrip(m_model ? m_library.data() : nullptr, paths, m_stripBox);
        m_stripBox->layout()->addWidget(m_strip);
    } else {
        // The existing strip is kept and only given other paths, so it is not rebuilt at each
        // change of the recipe.
        m_strip->setPaths(paths);
    }
    m_stripBox->setVisible(true);
}

void RecipeBuilder::keepFacts(const kelvast::SmartCollection& probe)
{
    // A hidden builder starts no reading; showEvent() catches up on it.
    if (!m_model || !isVisible())
        return;
    const qint64 generation = m_model.library()->generation();
    // Asked once for each library state while the rules need them; the
    // store itself reads each state only once.
    const std::optional<qint64> sizes = probe.needsDimensions() ? std::optional<qint64>(generation) : std::nullopt;
    if (sizes && sizes != m_sizesKey)
        m_collections->readPixelSizes();
    // Stored even when empty. At state 7 the first update asks and the next does not; state 8 asks
    // again. If the rule goes and comes back, the key was cleared in between and the store is
    // asked once more.
    m_sizesKey = sizes;
    const std::optional<qint64> durations = probe.needsDurations() ? std::optional<qint64>(generation) : std::nullopt;
    if (durations && durations != m_durationsKey)
        m_collections->readDurations();
    // Kept apart from the sizes, so a rule on length added later asks for the lengths without
    // asking for the sizes again.
    m_durationsKey = durations;
}

} // namespace quorvel
