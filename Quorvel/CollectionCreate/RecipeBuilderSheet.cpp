/*
 * Builds a dialog around one recipe held in m_recipe, which the constructor fills with the default
 * before its body runs. The builder gets two lambdas that read and replace that member, so an edit
 * lands here at once without a confirm step. The button rejects the dialog but does not reset
 * m_recipe, so recipe() still returns the last written state afterwards.
 */
#include "Quorvel/CollectionCreate/RecipeBuilderSheet.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/CollectionCreate/RecipeBuilder.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::CollectionRecipe;

CollectionRecipe RecipeBuilderSheet::defaultRecipe()
{
    return CollectionRecipe({}, CollectionRecipe::Stars::atLeast4, {}, std::nullopt, std::nullopt, std::nullopt, {});
}

RecipeBuilderSheet::RecipeBuilderSheet(AppModel* model, QWidget* parent) : QDialog(parent), m_recipe(defaultRecipe())
{
    setObjectName(QStringLiteral("RecipeBuilderSheet"));
    setWindowTitle(QStringLiteral("Neue Sammlung"));
    Palette::fillWithPaper(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(QStringLiteral("Neue Sammlung"), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Font::text(17, Font::Weight::semibold));
    layout->addWidget(heading);

    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns and deletes it. Both lambdas capture the sheet, so the builder must not be moved to a
    // place where it outlives it.
    m_builder = new RecipeBuilder(
        model, {[this] { return m_recipe; }, [this](const CollectionRecipe& changed) { m_recipe = changed; }});
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_builder);
    Palette::fillWithPaper(scroll->viewport());
    Palette::fillWithPaper(m_builder);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumSize(600, 620);
    resize(660, 700);
}

} // namespace quorvel
