#pragma once

// The help sheet: the tour, what is new in this version, or the overview of
// the keyboard shortcuts. "Fertig", Escape and the window's close button
// close it.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Services/InterfaceTypes.h"

#include <QDialog>
#include <QPointer>

namespace quorvel {

class PrimaryButton;

class HelpSheetView : public QDialog {
    Q_OBJECT
public:
    HelpSheetView(HelpSheet sheet, AppModel* model, QWidget* parent = nullptr);

    HelpSheet sheet() const { return m_sheet; }
    PrimaryButton* doneButton() const { return m_done; }

    /// The sheet's title.
    static QString title(HelpSheet sheet);

private:
    QWidget* makeBody(HelpSheet sheet);

    HelpSheet m_sheet;
    QPointer<AppModel> m_model;
    PrimaryButton* m_done;
};

} // namespace quorvel
