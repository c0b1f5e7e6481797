#pragma once

// The help sheet: the feature tour, what is new in this version, or the
// overview of the keyboard shortcuts, each in its own size on paper. The
// view's finishing button (in the tour also "Überspringen"), Escape and the
// window's close button close it. A new sheet is new content: the tour
// starts on its first page every time.

#include "Quorvel/WindowState/WindowSheets.h"

#include <QDialog>

namespace quorvel {

class FeatureTour;
class PrimaryButton;
class ShortcutsView;
class WhatsNewView;

class HelpSheetView : public QDialog {
    Q_OBJECT
public:
    explicit HelpSheetView(HelpSheet sheet, QWidget* parent = nullptr);

    HelpSheet sheet() const { return m_sheet; }
    /// The finishing button of what's new and of the overview; for the
    /// tour, whose own buttons finish it, none.
    PrimaryButton* doneButton() const;
    /// The content shown; the other two are none.
    FeatureTour* tour() const { return m_tour; }
    WhatsNewView* whatsNew() const { return m_whatsNew; }
    ShortcutsView* shortcuts() const { return m_shortcuts; }

    /// The sheet's window title.
    static QString title(HelpSheet sheet);

    static constexpr int tourSide = 560;
    static constexpr int tourPadding = 40;

private:
    HelpSheet m_sheet;
    FeatureTour* m_tour = nullptr;
    WhatsNewView* m_whatsNew = nullptr;
    ShortcutsView* m_shortcuts = nullptr;
};

} // namespace quorvel
