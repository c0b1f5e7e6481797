#pragma once

// The sheet in which a new rule-based collection's recipe is put together:
// the recipe builder over the default recipe (every kind, at least four
// stars, everything else open) and "Schließen". It keeps the recipe while it
// is open and stores nothing.

#include "library/CollectionRecipe.h"

#include <QDialog>

namespace quorvel {

class AppModel;
class RecipeBuilder;

class RecipeBuilderSheet : public QDialog {
    Q_OBJECT
public:
    explicit RecipeBuilderSheet(AppModel* model, QWidget* parent = nullptr);
    /// Every kind, at least four stars, everything else open.
    static kelvast::CollectionRecipe defaultRecipe();
    const kelvast::CollectionRecipe& recipe() const { return m_recipe; }
    RecipeBuilder* builder() const { return m_builder; }

private:
    kelvast::CollectionRecipe m_recipe;
    RecipeBuilder* m_builder;
};

} // namespace quorvel
