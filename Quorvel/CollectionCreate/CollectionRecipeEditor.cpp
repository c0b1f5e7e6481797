/*
 * Edits one stored rule-based collection in place. Edits of the name field and the recipe builder
 * arrive in setName and setRecipe, which drop unchanged values, take over the new one and call
 * save. Each save starts from the collection as it was opened, replaces its name and groups and
 * upserts it, so every write and the removal address the same id. Whether the groups can be edited
 * here at all is settled in make, before a sheet exists. Without a model the sheet still takes
 * edits but stores nothing.
 */
#include "Quorvel/CollectionCreate/CollectionRecipeEditor.h"

#include "Quorvel/CollectionCreate/CollectionNames.h"
#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_collectionrecipeeditor {

/// The bottom bar: a hairline along its top edge.
class BottomBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
    }
};

} // namespace detail_collectionrecipeeditor

using kelvast::CollectionRecipe;
using kelvast::SmartCollection;

// The groups are converted before construction, so a sheet always holds a valid recipe and callers
// must check for null instead. The new sheet belongs to `parent`; without one the caller owns it.
CollectionRecipeEditor* CollectionRecipeEditor::make(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                                                     LibraryReadingsModel* library, const SmartCollection& collection,
                                                     QWidget* parent)
{
    std::optional<CollectionRecipe> recipe = CollectionRecipe::fromGroups(collection.groups);
    if (!recipe)
        return nullptr;
    return new CollectionRecipeEditor(model, collections, library, collection, std::move(*recipe), parent);
}

// The model and the collections count only as a pair: if either is missing, both members end up
// empty. That is why the other methods test m_model alone before they use m_collections. The
// initialisers build on each other (m_collections reads m_model, m_name reads m_collection), so
// the members must keep their order in the class.
CollectionRecipeEditor::CollectionRecipeEditor(const LibraryPagesFaces& model, CollectionFactsModel* collections,
                                               LibraryReadingsModel* library, SmartCollection collection,
                                               CollectionRecipe recipe, QWidget* parent)
    : QDialog(parent), m_model(collections ? model : LibraryPagesFaces{}),
      m_collections(m_model ? collections : nullptr), m_collection(std::move(collection)), m_recipe(std::move(recipe)),
      m_name(m_collection.name)
{
    setObjectName(QStringLiteral("CollectionRecipeEditor"));
    setWindowTitle(QStringLiteral("Sammlung"));
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A bar that is always there keeps the width of the content the same whether or not it
    // overflows, so opening further filters does not make the chip rows wrap anew.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Palette::fillWithPaper(scroll->viewport());
    auto* content = new QWidget(scroll);
    Palette::fillWithPaper(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(48, 30, 48, 24);
    column->setSpacing(26);

    auto* caption = new QLabel(QStringLiteral("Sammlung"), content);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(Font::text(13, Font::Weight::semibold));
    QPalette captionColours = caption->palette();
    captionColours.setColor(QPalette::WindowText, Palette::inkMuted());
    caption->setPalette(captionColours);
    column->addWidget(caption, 0, Qt::AlignLeft);

    m_nameField = new BigTextField(suggestedName(), m_name, 34, {}, content);
    m_nameField->setObjectName(QStringLiteral("name"));
    m_nameField->setMaximumWidth(560);
    m_nameField->setMinimumWidth(560);
    connect(m_nameField, &BigTextField::textEdited, this, &CollectionRecipeEditor::setName);
    column->addWidget(m_nameField, 0, Qt::AlignLeft);

    // The builder comes after the name field because setRecipe, which takes its changes, writes
    // the field's placeholder.
    m_builder = new RecipeBuilder(
        m_model.faces(), m_collections, library,
        {[this] { return m_recipe; }, [this](const CollectionRecipe& changed) { setRecipe(changed); }}, content);
    m_builder->setObjectName(QStringLiteral("recipe"));
    // Closed to begin with; the builder opens its further filters itself
    // when the recipe uses one of them.
    m_builder->setShowsMore(false);
    // The builder takes the column's whole width, so its chip rows wrap at
    // the width they get and are as tall as their wrapped lines (an aligned
    // column would lay them out at the height of a single line).
    column->addWidget(m_builder);
    scroll->setWidget(content);
    // The stretch gives the scroll area what the bar leaves: 640 - 72 = 568 pixels of height.
    stack->addWidget(scroll, 1);

    auto* bar = new detail_collectionrecipeeditor::BottomBar(this);
    bar->setFixedHeight(72);
    // Its own paper too: the window that shows the sheet gives the dialog
    // its own palette.
    Palette::fillWithPaper(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(28, 0, 28, 0);
    m_removeButton = new LinkButton(QStringLiteral("Sammlung entfernen …"), true, bar);
    m_removeButton->setObjectName(QStringLiteral("remove"));
    connect(m_removeButton, &QAbstractButton::clicked, this, &CollectionRecipeEditor::askToRemove);
    m_done = new PrimaryButton(QStringLiteral("Fertig"), bar);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    row->addWidget(m_removeButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_done, 0, Qt::AlignVCenter);
    stack->addWidget(bar);
}

QHash<QString, QString> CollectionRecipeEditor::titles() const
{
    return m_model ? m_model.items()->adventureTitles() : QHash<QString, QString>();
}

QString CollectionRecipeEditor::suggestedName() const
{
    return m_recipe.suggestedName(titles());
}

void CollectionRecipeEditor::setRecipe(const CollectionRecipe& recipe)
{
    // An equal recipe ends here, so it causes no write.
    if (recipe == m_recipe)
        return;
    m_recipe = recipe;
    // The proposal depends on the recipe. While the name is blank, save stores this same proposal,
    // so the placeholder shows the name the collection gets.
    m_nameField->field()->setPlaceholderText(suggestedName());
    save();
}

void CollectionRecipeEditor::setName(const QString& name)
{
    // m_name is set before the field's text, so if the field reported that text back, the second
    // call would stop here without another write.
    if (name == m_name)
        return;
    m_name = name;
    m_nameField->setText(name);
    save();
}

void CollectionRecipeEditor::save()
{
    if (!m_model)
        return;
    // Starting from a copy keeps the id and whatever else the collection carries besides name and
    // groups.
    SmartCollection copy = m_collection;
    // Only the stored name is trimmed: "Alpen " is stored as "Alpen", while m_name keeps the
    // blank, so the user can go on typing a second word. A name of blanks alone gives the
    // proposal.
    const QString trimmed = CollectionNames::trimmed(m_name);
    copy.name = trimmed.isEmpty() ? suggestedName() : trimmed;
    copy.groups = m_recipe.groups();
    m_collections->upsertCollection(copy);
}

QString CollectionRecipeEditor::removalTitle() const
{
    return QStringLiteral("„") + m_collection.name + QStringLiteral("“ entfernen?");
}

QString CollectionRecipeEditor::removalMessage()
{
    return QStringLiteral("Nur die Regel verschwindet. Keine Aufnahme wird angefasst.");
}

// Returns while the question is still open; the answer arrives later in the box's finished signal.
// A second call meanwhile does nothing.
void CollectionRecipeEditor::askToRemove()
{
    if (m_box)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("RemoveCollectionDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    // The title contains the user's own collection name; as plain text, a name with angle brackets
    // is shown as typed and not read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(removalTitle());
    box->setText(removalTitle());
    box->setInformativeText(removalMessage());
    QPushButton* confirm = box->addButton(QStringLiteral("Sammlung entfernen"), QMessageBox::DestructiveRole);
    // Escape counts as "Abbrechen", so only a click on the destructive button removes the
    // collection.
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        const bool confirmed = box->clickedButton() == confirm;
        // The box deletes itself only after this handler, so its clicked button could still be
        // read above. Clearing both pointers before remove makes isRemoving false by the time the
        // sheet closes.
        m_box.clear();
        m_confirm.clear();
        if (confirmed)
            remove();
    });
    m_box = box;
    m_confirm = confirm;
    box->open();
}

// Does not ask; askToRemove calls it after a confirmed answer. It closes with the same result as
// "Fertig", so the dialog result does not tell a removal from an ordinary close.
void CollectionRecipeEditor::remove()
{
    if (m_model) {
        m_collections->removeCollection(m_collection.id);
        // Moves the selection to Today so that this request does not leave it on the id just
        // removed.
        m_model.selection()->setRequestedSelection(SidebarSelection::today());
    }
    accept();
}

void CollectionRecipeEditor::keyPressEvent(QKeyEvent* event)
{
    // "Fertig" is the default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so the keys and the mouse take the same path. Other keys go on
        // to QDialog, where Escape rejects the sheet; changes already saved stay stored even then.
        m_done->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvel
