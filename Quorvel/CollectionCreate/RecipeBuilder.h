#pragma once

// The editor of a collection recipe: the recipe as one German sentence with
// the number of recordings it matches right now, four groups of chips
// ("Was", "Sterne", "Woher", "Dazu"), a link that opens the further filters
// (capture dates, format, camera, video length, copies) and a strip of
// pictures of the first matches. The recipe belongs to the caller: every
// tap writes the whole recipe back through the binding, and everything shown
// is worked out again from it and from the library.
//
// The facts the rules are evaluated against (the collection context) are
// gathered when a store that owns one of them tells a change, never while
// painting; a tap only evaluates the recipe against them. For a small
// library that happens in place; otherwise the candidates are made and the
// recipe evaluated on a pool thread, the newest request winning, and the
// count and strip show the matches when they are back (the count says
// nothing meanwhile; matches of a library that changed are dropped). While the recipe
// has an orientation (or a length) rule, the builder asks the collection
// store to read the pixel sizes (or the durations) of the library's state;
// the store reads each state once, on its own worker.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "library/CollectionRecipe.h"
#include "library/CollectionRule.h"
#include "library/SmartCollection.h"
#include "library/TripCatalog.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>

class QLabel;
class QVariantAnimation;

namespace quorvel {

class ActivitySpinner;
class CapturedRangeChips;
class ChipRow;
class ClampedText;
class FadeShiftEffect;
class LinkButton;
class MaterialStrip;
class RollingLabel;

class RecipeBuilder : public QWidget {
    Q_OBJECT
public:
    /// The caller's recipe: read it, write it.
    struct Binding {
        std::function<kelvast::CollectionRecipe()> get;
        std::function<void(const kelvast::CollectionRecipe&)> set;
    };
    static constexpr int previewCount = 6;
    static constexpr int stripWidth = 520;

    /// Without either surface the builder works as without a model; the
    /// library's readings show the material strip's thumbnails.
    RecipeBuilder(const LibraryPagesFaces& model, CollectionFactsModel* collections, LibraryReadingsModel* library,
                  Binding recipe, QWidget* parent = nullptr);
    ~RecipeBuilder() override;

    kelvast::CollectionRecipe recipe() const;
    /// Shows the recipe as it is now (after the caller changed it).
    void refresh();

    /// Removes `value` from the set when it holds it, else inserts it, and
    /// writes the recipe back.
    void toggle(QSet<QString> kelvast::CollectionRecipe::*field, const QString& value);
    template <typename E> void toggle(std::set<E> kelvast::CollectionRecipe::*field, E value)
    {
        kelvast::CollectionRecipe changed = recipe();
        std::set<E>& set = changed.*field;
        if (set.erase(value) == 0)
            set.insert(value);
        write(changed);
    }
    /// Sets the optional field to `value`, or clears it when it holds it.
    void setOrClear(std::optional<bool> kelvast::CollectionRecipe::*field, bool value);

    bool showsMore() const { return m_showsMore; }
    void setShowsMore(bool shows);

    QString sentence() const;
    QString countLine() const;
    const QList<kelvast::CollectionHit>& hits() const { return m_hits; }
    /// The recipe is being evaluated on a pool thread.
    bool isEvaluating() const { return m_isEvaluating; }
    /// The library paths of the first six hits, handed to the strip.
    QList<kelvast::RelativePath> previewPaths() const;

    ChipRow* whatChips() const { return m_what; }
    ChipRow* starChips() const { return m_stars; }
    ChipRow* originChips() const { return m_origin; }
    ChipRow* extraChips() const { return m_extra; }
    LinkButton* moreToggle() const { return m_moreToggle; }
    QWidget* moreFilters() const { return m_more; }
    CapturedRangeChips* capturedRange() const { return m_captured; }
    ChipRow* formatChips() const { return m_format; }
    /// The "Kamera" group (caption and chips); hidden without device options.
    QWidget* cameraGroup() const { return m_cameraGroup; }
    ChipRow* cameraChips() const { return m_camera; }
    ChipRow* lengthChips() const { return m_length; }
    ActivitySpinner* durationSpinner() const { return m_spinner; }
    ChipRow* copiesChips() const { return m_copies; }
    /// Null while there are no hits.
    MaterialStrip* strip() const { return m_strip; }
    ClampedText* sentenceText() const { return m_sentence; }

    /// The makers to offer: those of the library's adventures and those the
    /// recipe holds, in the makers' own order.
    static QList<kelvast::Device> deviceOptions(const QList<kelvast::Trip>& trips,
                                                const kelvast::CollectionRecipe& recipe);
    /// The camera names to offer: those whose first word (split at spaces)
    /// has at least two different names in the library, and those the recipe
    /// holds, in code-point order.
    static QStringList cameraOptions(const QList<kelvast::Trip>& trips, const kelvast::CollectionRecipe& recipe);

signals:
    /// Matches evaluated on the pool are shown.
    void evaluated();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void write(const kelvast::CollectionRecipe& changed);
    void gatherFacts();
    void factsChanged();
    void update();
    void evaluate(const kelvast::SmartCollection& probe);
    void showHits(QList<kelvast::CollectionHit> hits);
    void updateChips(const kelvast::CollectionRecipe& recipe);
    void updateMore(const kelvast::CollectionRecipe& recipe);
    void updateStrip();
    void keepFacts(const kelvast::SmartCollection& probe);
    QWidget* panelGroup(const QString& caption, QWidget* content, QWidget* parent);

    LibraryFacesPointer m_model;
    CollectionFactsPointer m_collections;
    LibraryReadingsPointer m_library;
    Binding m_binding;
    bool m_showsMore = false;
    kelvast::CollectionContext m_context;
    QHash<QString, QString> m_titles;
    QList<kelvast::CollectionHit> m_hits;
    int m_gathering = 0;
    QFuture<void> m_completing;
    int m_request = 0;
    bool m_isEvaluating = false;
    QFuture<void> m_evaluating;
    /// The library generation each read was asked for (absent: not needed).
    std::optional<qint64> m_sizesKey;
    std::optional<qint64> m_durationsKey;

    ClampedText* m_sentence;
    FadeShiftEffect* m_sentenceFade;
    QVariantAnimation* m_sentenceMotion;
    RollingLabel* m_count;
    ChipRow* m_what;
    ChipRow* m_stars;
    ChipRow* m_origin;
    ChipRow* m_extra;
    LinkButton* m_moreToggle;
    QWidget* m_more;
    FadeShiftEffect* m_moreFade;
    QVariantAnimation* m_moreMotion;
    CapturedRangeChips* m_captured;
    ChipRow* m_format;
    QWidget* m_cameraGroup;
    ChipRow* m_camera;
    ChipRow* m_length;
    ActivitySpinner* m_spinner;
    ChipRow* m_copies;
    QWidget* m_stripBox;
    MaterialStrip* m_strip = nullptr;
};

} // namespace quorvel
