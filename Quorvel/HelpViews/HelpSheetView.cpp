/*
 * Shows one of three help contents in a window-modal dialog sized to fit it. The constructor
 * builds just the content for the given kind, so at most one of the three content pointers is set,
 * and null tells the accessors' callers what is not shown. Each content gets the same callback,
 * which accepts the dialog.
 */
#include "Quorvel/HelpViews/HelpSheetView.h"

#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/HelpViews/FeatureTour.h"
#include "Quorvel/HelpViews/ShortcutsView.h"
#include "Quorvel/HelpViews/WhatsNewView.h"

#include <QVBoxLayout>

namespace quorvel {

QString HelpSheetView::title(HelpSheet sheet)
{
    switch (sheet) {
    case HelpSheet::tour:
        return QStringLiteral("Rundgang");
    case HelpSheet::whatsNew:
        return WhatsNewView::headingText();
    case HelpSheet::shortcuts:
        return QStringLiteral("Tastenkürzel");
    }
    // Reached for a value that none of the cases names.
    return {};
}

HelpSheetView::HelpSheetView(HelpSheet sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet)
{
    setObjectName(QStringLiteral("helpSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title(sheet));
    // The light scheme with the accent as its tint, paper under every edge.
    QPalette palette = AppLook::palette();
    palette.setColor(QPalette::Highlight, Palette::accent());
    palette.setColor(QPalette::Link, Palette::accent());
    setPalette(palette);
    Palette::fillWithPaper(this);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // The contents are children of this dialog, so the captured pointer stays valid while they can
    // call it.
    const auto done = [this] { accept(); };
    switch (sheet) {
    case HelpSheet::tour:
        // The tour in a frame of 560 × 560, padded 40.
        setFixedSize(tourSide, tourSide);
        // Leaves 560 - 2 × 40 = 480 on each side for the tour.
        layout->setContentsMargins(tourPadding, tourPadding, tourPadding, tourPadding);
        m_tour = new FeatureTour(QStringLiteral("Fertig"), done, this);
        layout->addWidget(m_tour);
        return;
    case HelpSheet::whatsNew:
        // 520 wide, as high as the entries need.
        layout->setContentsMargins(0, 0, 0, 0);
        m_whatsNew = new WhatsNewView(done, WhatsNewView::standardItems(), this);
        layout->addWidget(m_whatsNew);
        // Needs the finished view, since the height is asked of its entries at this width.
        setFixedSize(WhatsNewView::width, m_whatsNew->heightForWidth(WhatsNewView::width));
        m_whatsNew->setFocus(Qt::OtherFocusReason);
        return;
    case HelpSheet::shortcuts:
        layout->setContentsMargins(0, 0, 0, 0);
        m_shortcuts = new ShortcutsView(done, ShortcutsView::standardGroups(), this);
        layout->addWidget(m_shortcuts);
        setFixedSize(ShortcutsView::frameWidth, ShortcutsView::frameHeight);
        // Gives the view the keyboard, so Return arrives in its keyPressEvent.
        m_shortcuts->setFocus(Qt::OtherFocusReason);
        return;
    }
}

PrimaryButton* HelpSheetView::doneButton() const
{
    if (m_whatsNew)
        return m_whatsNew->doneButton();
    if (m_shortcuts)
        return m_shortcuts->doneButton();
    return nullptr;
}

} // namespace quorvel
