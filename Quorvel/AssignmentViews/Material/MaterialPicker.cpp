/*
 * Lays out a fixed-size modal sheet around the material browser and, on confirm, writes the chosen
 * paths to an assignment. The base sheet owns the layout, the confirm button's state and the
 * Return key, and leaves the effect of confirming to its subclass. The browser holds the
 * selection; the sheet reads it again on each change signal and once more at confirm. The writing
 * is a static task that works on copies and not on the sheet, so closing the dialog does not cut
 * it short. Its two writes run one after the other, the adventure waiting for the material.
 */
#include "Quorvel/AssignmentViews/Material/MaterialPicker.h"

#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/RunDetached.h"
#include "core/UsageMode.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

MaterialSheet::MaterialSheet(const ContentPlanFaces& faces, const QString& title, const QString& detail,
                             QSet<QString> existing, QWidget* parent)
    : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedSize(sheetWidth, sheetHeight);
    Palette::fillWithPaper(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    m_title = makeLabel(title, Font::text(19, 650.0), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("title"));
    // QLabel guesses the format by default; plain text shows a title containing markup characters
    // as it was written.
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title);
    auto* line = makeLabel(detail, Font::text(13), Palette::inkMuted(), this);
    line->setObjectName(QStringLiteral("detail"));
    header->addWidget(line);
    column->addLayout(header);

    m_browser = new MaterialBrowser(faces, std::move(existing), browserHeight, this);
    column->addWidget(m_browser);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    m_cancel = new LinkButton(QStringLiteral("Abbrechen"), false, this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    m_confirm = new PrimaryButton(QString(), this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    // The lambda calls the virtual at click time, so the subclass's override runs; this class has
    // no body of its own for it.
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // The signal reports later changes only, so the first state is set by hand; until then the
    // button has the empty text it was made with. Both the browser and the button must exist by
    // now.
    connect(m_browser, &MaterialBrowser::chosenChanged, this, &MaterialSheet::refreshConfirm);
    refreshConfirm();
}

// Derives text and enabled state from the one count, so they cannot disagree: 0 chosen gives
// "Hinzufügen" and a disabled button, 1234 gives "1.234 Dateien hinzufügen" and an enabled one.
// The geometry is announced anew because the text's width changes with the count.
void MaterialSheet::refreshConfirm()
{
    const qsizetype count = m_browser->chosen().size();
    const QString title = materialbrowser::confirmTitle(count);
    m_confirm->setText(title);
    m_confirm->setAccessibleName(title);
    m_confirm->updateGeometry();
    m_confirm->setEnabled(count > 0);
}

void MaterialSheet::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier, which is masked out so that both keys
    // count as plain Return. With Ctrl, Shift or Alt held, the event goes on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Accepted even while the button is disabled: passed on, Return could make QDialog click a
        // default button. Other keys, Escape among them, keep the dialog's own handling.
        event->accept();
        if (m_confirm->isEnabled())
            confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The browser compares by path text, so the paths are turned into their texts; a path named twice
// in the material ends up in the set once.
QSet<QString> materialTexts(const QList<kelvast::RelativePath>& material)
{
    QSet<QString> texts;
    for (const kelvast::RelativePath& path : material)
        texts.insert(path.string());
    return texts;
}

} // namespace

// The base class is initialised before the members, so materialTexts() still reads the full entry;
// only afterwards is it moved into m_entry. From there on m_entry has to be used, as the body
// does.
MaterialPicker::MaterialPicker(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : MaterialSheet(faces, QStringLiteral("Material hinzufügen"),
                    QStringLiteral("Nur Verweise: Die Dateien bleiben, wo sie liegen."),
                    materialTexts(entry.assignment.material), parent),
      m_model(faces), m_entry(std::move(entry)), m_task(QtFuture::makeReadyFuture())
{
    setObjectName(QStringLiteral("MaterialPicker"));
    // The sheet's rule first: the assignment's adventure, or none, so the
    // browser opens on its first adventure.
    browser()->setAdventureID(m_entry.assignment.adventureID);
}

// Texts that strict() does not accept are left out, so the result can be shorter than the
// browser's selection.
QList<kelvast::RelativePath> MaterialPicker::chosenPaths() const
{
    QList<kelvast::RelativePath> paths;
    for (const QString& text : browser()->chosenInOrder())
        if (const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::strict(text))
            paths.append(*path);
    return paths;
}

void MaterialPicker::confirm()
{
    if (!m_model || browser()->chosen().isEmpty())
        return;
    // Paths and adventure are read from the browser before accept() closes the sheet; the task
    // gets them by value.
    m_task = add(m_model.faces(), m_entry, chosenPaths(), browser()->adventureID());
    accept();
}

// Needs a non-null plan, which is dereferenced at once; confirm() tests m_model before calling.
// The returned future finishes after the last write that applies, which may be the first one.
QFuture<void> MaterialPicker::add(const ContentPlanFaces& faces, AssignmentEntry entry,
                                  QList<kelvast::RelativePath> paths, std::optional<QString> adventure)
{
    // QPromise can only be moved; the shared pointer lets both nested callbacks hold the same one.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    ContentPlanModel& model = *faces.plan;
    ContentPlanFacesPointer owner(faces);
    const QUuid id = entry.assignment.id;
    // Whether the assignment had an adventure is read from the entry as the
    // sheet was given it, not from a fresh copy.
    const bool setsAdventure = !entry.assignment.adventureID.has_value() && adventure.has_value();
    kelvast::whenFinished(model.contentPlanObject(), faces.assignmentCommands->addMaterial(std::move(paths), id),
                          [owner, id, setsAdventure, adventure, promise](const QFuture<void>&) {
                              // Time has passed since the first write, so the owner is tested
                              // again. The promise is finished on this way out too, or whoever
                              // waits on the future would hang. An entry that already had an
                              // adventure ends here, whatever the browser showed.
                              if (!owner || !setsAdventure) {
                                  promise->finish();
                                  return;
                              }
                              const QString actionName =
                                  kelvast::ModeProfile::forMode(owner.workingMode()->usageMode()).words.adventure
                                  + QStringLiteral(" ändern");
                              // The optional holds a value here, since setsAdventure includes that
                              // test.
                              const QString folder = *adventure;
                              kelvast::whenFinished(owner.object(),
                                                    owner.assignmentChanges()->changeAssignment(
                                                        id, actionName,
                                                        [folder](kelvast::tasks::Assignment& record, const QString&) {
                                                            // Sets this one field on the record handed in;
                                                            // nothing from the copied entry is written back.
                                                            record.adventureID = folder;
                                                        }),
                                                    [promise](const QFuture<bool>&) { promise->finish(); });
                          });
    return done;
}

} // namespace quorvel
