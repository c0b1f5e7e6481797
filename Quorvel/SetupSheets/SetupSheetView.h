#pragma once

// The content of every setup sheet: shows the sheet that belongs to its
// `SetupSheet` case. `open` writes another case into the opener's optional,
// so the presentation swaps to that sheet without closing; `dismiss`
// closes the presentation.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/SetupSteps/StepPanel.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class SetupSheetView : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const SetupSheet&)>;

    SetupSheetView(SetupSheet sheet, Open open, std::function<void()> dismiss, const SetupFaces& faces,
                   QWidget* parent = nullptr, StepEnvironment environment = StepEnvironment::standard());

    const SetupSheet& sheet() const { return m_sheet; }
    /// Shows `next` in place of this sheet.
    void open(const SetupSheet& next) const;
    /// The sheet of the case.
    QWidget* shown() const { return m_shown; }
    template <class Sheet> Sheet* shownAs() const { return qobject_cast<Sheet*>(m_shown); }

    /// Makes this the content of every setup-sheet presentation.
    static void install();

private:
    QWidget* build();
    SetupSheet m_sheet;
    Open m_open;
    std::function<void()> m_dismiss;
    SetupPointer m_model;
    StepEnvironment m_environment;
    QWidget* m_shown = nullptr;
};

} // namespace quorvel
