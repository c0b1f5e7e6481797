#pragma once

// The help sheet: the feature tour, what is new in this version, or the
// overview of the keyboard shortcuts. "Fertig" (in the tour also
// "Überspringen"), Escape and the window's close button close it.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Services/InterfaceTypes.h"

#include <QDialog>
#include <QPointer>

namespace quorvel {

class FeatureTour;
class PrimaryButton;

class HelpSheetView : public QDialog {
    Q_OBJECT
public:
    HelpSheetView(HelpSheet sheet, AppModel* model, QWidget* parent = nullptr);

    HelpSheet sheet() const { return m_sheet; }
    /// The finishing button; for the tour, whose own buttons finish it, none.
    PrimaryButton* doneButton() const { return m_done; }
    /// The tour shown for `HelpSheet::tour`, else none.
    FeatureTour* tour() const { return m_tour; }

    /// The sheet's title.
    static QString title(HelpSheet sheet);

private:
    QWidget* makeBody(HelpSheet sheet);

    HelpSheet m_sheet;
    QPointer<AppModel> m_model;
    PrimaryButton* m_done = nullptr;
    FeatureTour* m_tour = nullptr;
};

} // namespace quorvel
