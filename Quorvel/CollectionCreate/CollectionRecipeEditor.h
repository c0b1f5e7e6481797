#pragma once

// The sheet in which a rule-based collection is changed: its name and its
// recipe. Every change is written back at once, so there is no saving step;
// "Fertig" only closes it. It also removes the collection, after asking.
// Only for collections whose rule groups a recipe can express: for the
// others `make` gives nothing and the caller shows the general editor.

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "library/CollectionRecipe.h"
#include "library/SmartCollection.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>

namespace quorvel {

class BigTextField;
class LibraryReadingsModel;
class LinkButton;
class PrimaryButton;
class RecipeBuilder;

class CollectionRecipeEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 760;
    static constexpr int sheetHeight = 640;

    /// The editor for `collection`; null when its rule groups are no recipe.
    static CollectionRecipeEditor* make(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                                        LibraryReadingsModel* library, const kelvast::SmartCollection& collection,
                                        QWidget* parent = nullptr);

    /// The collection as it was when the sheet opened.
    const kelvast::SmartCollection& collection() const { return m_collection; }
    const kelvast::CollectionRecipe& recipe() const { return m_recipe; }
    const QString& name() const { return m_name; }

    void setRecipe(const kelvast::CollectionRecipe& recipe);
    void setName(const QString& name);
    /// The current recipe's proposal, the name stored while the field is empty.
    QString suggestedName() const;
    /// Writes the collection with the edited name (trimmed, or the proposal)
    /// and the recipe's groups.
    void save();

    /// "„<name when opened>“ entfernen?"
    QString removalTitle() const;
    static QString removalMessage();
    /// Asks whether to remove the collection; the answer removes it or not.
    void askToRemove();
    bool isRemoving() const { return m_box != nullptr; }
    /// Removes the collection, shows the Today page and closes.
    void remove();

    BigTextField* nameField() const { return m_nameField; }
    RecipeBuilder* builder() const { return m_builder; }
    LinkButton* removeButton() const { return m_removeButton; }
    PrimaryButton* doneButton() const { return m_done; }
    /// The open removal question and its destructive button; null while closed.
    QMessageBox* removalBox() const { return m_box; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CollectionRecipeEditor(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                           LibraryReadingsModel* library, kelvast::SmartCollection collection,
                           kelvast::CollectionRecipe recipe, QWidget* parent);
    QHash<QString, QString> titles() const;

    LibraryFacesPointer m_model;
    CollectionFactsPointer m_collections;
    kelvast::SmartCollection m_collection;
    kelvast::CollectionRecipe m_recipe;
    QString m_name;

    BigTextField* m_nameField;
    RecipeBuilder* m_builder;
    LinkButton* m_removeButton;
    PrimaryButton* m_done;
    QPointer<QMessageBox> m_box;
    QPointer<QPushButton> m_confirm;
};

} // namespace quorvel
