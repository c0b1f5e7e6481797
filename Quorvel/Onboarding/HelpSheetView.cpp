/*
 * Builds the help dialog in one of two shapes, chosen once in the constructor. The tour fills a
 * fixed frame and brings its own finishing buttons, so the constructor returns early and leaves
 * the done button null. The other sheets get a heading, a body from a two-column grid and a
 * finishing button. The same title text serves as window title and heading.
 */
#include "Quorvel/Onboarding/HelpSheetView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Components/AppFacts.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/HelpViews/FeatureTour.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace quorvel {

QString HelpSheetView::title(HelpSheet sheet)
{
    switch (sheet) {
    case HelpSheet::tour:
        return QStringLiteral("Rundgang");
    case HelpSheet::whatsNew:
        return QStringLiteral("Neu in Quorvel ") + AppFacts::versionString();
    case HelpSheet::shortcuts:
        return QStringLiteral("Tastaturkürzel");
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new sheet is not handled.
    return {};
}

HelpSheetView::HelpSheetView(HelpSheet sheet, AppModel* model, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_model(model)
{
    setObjectName(QStringLiteral("helpSheet"));
    // Blocks input to the parent window and its ancestors, not to unrelated windows of the
    // application.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title(sheet));
    Palette::fillWithPaper(this);

    if (sheet == HelpSheet::tour) {
        // The tour in a frame of 560 × 560, padded 40; its own finishing
        // buttons close the sheet. A new sheet is a new tour, on page 1.
        setFixedSize(560, 560);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 40, 40, 40);
        // The tour ends with `accept`, so the dialog's result is Accepted here, unlike with the
        // button of the other sheets.
        m_tour = new FeatureTour(QStringLiteral("Fertig"), [this] { accept(); }, this);
        layout->addWidget(m_tour);
        return;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(14);
    auto* heading = makeLabel(title(sheet), Font::text(22, Font::Weight::semibold), Palette::ink(), this);
    heading->setObjectName(QStringLiteral("title"));
    layout->addWidget(heading);
    layout->addWidget(makeBody(sheet));
    layout->addSpacing(6);

    m_done = new PrimaryButton(QStringLiteral("Fertig"), this);
    m_done->setObjectName(QStringLiteral("done"));
    // Uses `reject`, as QDialog itself does for Escape, so these ways of closing give the same
    // result and a caller cannot tell them apart.
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_done);
    layout->addLayout(buttons);
}

// Called for the sheets without a tour. The returned widget is already a child of the dialog, and
// the constructor places it in the layout.
QWidget* HelpSheetView::makeBody(HelpSheet sheet)
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    const auto row = [&](const QString& left, const QString& right, const QFont& leftFont) {
        // An empty QGridLayout already counts one row, so the first pair lands in row 1, the next
        // in row 2, and row 0 stays empty.
        const int at = grid->rowCount();
        grid->addWidget(makeLabel(left, leftFont, Palette::ink(), body), at, 0, Qt::AlignTop | Qt::AlignLeft);
        QLabel* text = makeLabel(right, Font::text(13), Palette::inkMuted(), body);
        text->setWordWrap(true);
        // A wrapping label can be squeezed very narrow; the minimum keeps the right column
        // readable beside the keys.
        text->setMinimumWidth(300);
        grid->addWidget(text, at, 1, Qt::AlignTop);
    };
    switch (sheet) {
    // The constructor returns before it builds a body for the tour; the case keeps the switch
    // complete.
    case HelpSheet::tour:
        break;
    case HelpSheet::whatsNew: {
        QLabel* text = makeLabel(QStringLiteral("Quorvel läuft jetzt auf deinem Linux-Rechner: Karten sichern, "
                                                "Bibliothek und Abenteuer wie gewohnt, dazu ein Symbol im "
                                                "Infobereich, über das du das Fenster jederzeit zurückholst."),
                                 Font::text(13), Palette::inkMuted(), body);
        text->setWordWrap(true);
        text->setMinimumWidth(420);
        // Spans both columns, since this sheet has one paragraph and no pairs.
        grid->addWidget(text, 0, 0, 1, 2);
        break;
    }
    case HelpSheet::shortcuts:
        // `NativeText` writes the keys the way the platform shows them. The rows follow the order
        // of the command list, so a command added there appears here without further work.
        for (const KeyCommand& command : KeyCommands::all())
            row(command.keys.toString(QKeySequence::NativeText), command.title, Font::figures(13));
        break;
    }
    return body;
}

} // namespace quorvel
