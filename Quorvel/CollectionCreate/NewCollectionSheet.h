#pragma once

// The sheet in which a new collection is made: by hand (a list of references
// in the folder store) or by rule (a smart collection whose rule groups come
// from a recipe). At most three questions on the trail (which kind, which
// recipe, which name), then a summary with the number of recordings that
// would be in it right now; "Sammlung anlegen" stores the collection and
// opens it, or puts the given files into it. Opened with files, the
// collection is always one by hand.
//
// The summary's count of a rule is a pass over every recording: for a small
// library it is made in place, otherwise on a pool thread over the stores'
// facts, the newest request winning; the summary shows no count of another
// recipe meanwhile, and a count of a library that changed is dropped.

#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "Quorvel/OrganizeStores/ManualCollectionsModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "core/Trail.h"
#include "library/CollectionRecipe.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class StepperSheet;

class NewCollectionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 780;
    static constexpr int sheetHeight = 640;

    /// `adding`: library paths for a new collection by hand; empty without files.
    /// Without either surface the sheet works as without a model; the manual
    /// collections take a collection by hand, the library's readings show the
    /// recipe's material strip.
    NewCollectionSheet(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                       ManualCollectionsModel* manual, LibraryReadingsModel* library, QStringList adding = {},
                       QWidget* parent = nullptr);
    ~NewCollectionSheet() override;

    /// Every kind, at least four stars, everything else open.
    static kelvast::CollectionRecipe defaultRecipe();
    /// "Neue Sammlung", "Neue Sammlung mit eine Datei", "Neue Sammlung mit 1.234 Dateien".
    static QString kicker(qsizetype files);

    const QStringList& adding() const { return m_adding; }
    /// None until a kind is chosen; true: by rule.
    std::optional<bool> rule() const { return m_rule; }
    const kelvast::CollectionRecipe& recipe() const { return m_recipe; }
    const QString& name() const { return m_name; }
    const kelvast::StepTrail& trail() const;

    /// Chooses the kind: a new trail for it on which every step counts as
    /// answered, at the position shown so far (at most its summary).
    void choose(bool rule);
    void setRecipe(const kelvast::CollectionRecipe& recipe);
    void setName(const QString& name);
    /// The recipe's proposal on the rule path; else "<adventure> Auswahl"
    /// for the adventure the first file lies in; else "Neue Sammlung".
    QString suggestedName() const;
    /// The number of recordings the collection would hold now, counted in
    /// place over the whole facts.
    int count() const;
    /// The count the summary shows; none before it is known.
    std::optional<int> shownCount() const { return m_counted; }
    /// The summary's count is being made on a pool thread.
    bool isCounting() const { return m_isCounting; }
    /// "1 Aufnahme", "0 Aufnahmen", "1.234 Aufnahmen".
    static QString countText(int count);
    /// Return in the name field: on to the next step, when the trail may.
    void advanceFromName();
    /// The finish: stores exactly one collection, opens it or fills it, closes.
    void create();
    void cancel();

    StepperSheet* stepper() const { return m_stepper; }
    /// The step's controls while that step is shown; null otherwise.
    ChoiceCard* manualCard() const { return m_manual; }
    ChoiceCard* ruleCard() const { return m_ruleCard; }
    RecipeBuilder* builder() const { return m_builder; }
    BigTextField* nameField() const { return m_nameField; }
    /// Null also while a name is typed.
    SuggestionChips* suggestionChips() const;
    SummaryCard* summaryCard() const { return m_summary; }

signals:
    /// A count made on the pool is shown.
    void counted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    QWidget* stepContent(const std::optional<kelvast::StepTrail::Step>& step);
    QWidget* modeStep();
    QWidget* ruleStep();
    QWidget* nameStep();
    QWidget* summaryStep();
    void fillSummary();
    /// Counts anew for the summary (only while it shows); `recipeChanged`:
    /// the count shown is one of another recipe.
    void recount(bool recipeChanged);

    LibraryFacesPointer m_model;
    CollectionFactsPointer m_collections;
    ManualCollectionsPointer m_manualCollections;
    LibraryReadingsPointer m_library;
    QStringList m_adding;
    std::optional<bool> m_rule;
    kelvast::CollectionRecipe m_recipe;
    QString m_name;

    StepperSheet* m_stepper = nullptr;
    QPointer<ChoiceCard> m_manual;
    QPointer<ChoiceCard> m_ruleCard;
    QPointer<RecipeBuilder> m_builder;
    QPointer<BigTextField> m_nameField;
    QPointer<SuggestionChips> m_chips;
    QPointer<QWidget> m_summaryPage;
    QPointer<SummaryCard> m_summary;
    std::optional<int> m_counted;
    int m_request = 0;
    bool m_isCounting = false;
    QFuture<void> m_counting;
};

} // namespace quorvel
