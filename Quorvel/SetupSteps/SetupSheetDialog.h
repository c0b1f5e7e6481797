#pragma once

// The one presentation of a setup sheet. Every opener keeps an optional
// `SetupSheet` of its own (the model's `setupSheet` for the main window, a
// local one for the card sheet and the settings panes) and hands each value
// to `presentSetupSheet`: a window-modal dialog in the light palette with
// the accent as its tint, whose content is built for the value by the setup
// sheets (installed once with `setContentBuilder`). A value with another id
// replaces the content inside the same dialog, an equal one changes
// nothing, and the dialog closing in any way writes "none" back to the
// opener's optional. While a widget of the content holds
// `dismissDisabledProperty` true (a request it must see to its end), the
// user cannot dismiss the dialog: Escape and the window's close do nothing;
// the content's own dismiss still closes it.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/SetupSteps/StepPanel.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QCloseEvent;
class QVBoxLayout;

namespace quorvel {

class SetupSheetDialog : public QDialog {
    Q_OBJECT
public:
    /// Writes the opener's optional.
    using Write = std::function<void(const std::optional<SetupSheet>&)>;
    /// What a content gets: its value, a way to open another case in its
    /// place, and a way to close the sheet.
    struct Context {
        SetupSheet sheet;
        std::function<void(const SetupSheet&)> open;
        std::function<void()> dismiss;
        SetupFaces faces;
        StepEnvironment environment;
    };
    using ContentBuilder = std::function<QWidget*(const Context& context, QWidget* parent)>;

    /// The Boolean property by which a content's widget holds the dialog open.
    static constexpr const char* dismissDisabledProperty = "setupSheetDismissDisabled";

    /// The setup sheets install their dispatcher here once.
    static void setContentBuilder(ContentBuilder builder);
    static bool hasContentBuilder();

    SetupSheetDialog(const SetupFaces& faces, Write write, QWidget* parent = nullptr,
                     StepEnvironment environment = StepEnvironment::standard());

    /// Shows `sheet`: a new content when its id differs from the one shown.
    void present(const SetupSheet& sheet);
    const std::optional<SetupSheet>& sheet() const { return m_sheet; }
    QWidget* content() const { return m_content; }
    /// How often a content was built (the first one included).
    int contentsBuilt() const { return m_built; }
    /// Whether a widget of the content holds the dialog open now.
    bool isDismissDisabled() const;

    /// Escape and the window's close: ignored while dismissal is disabled.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SetupPointer m_faces;
    Write m_write;
    StepEnvironment m_environment;
    std::optional<SetupSheet> m_sheet;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_content;
    int m_built = 0;
};

/// Follows the opener's optional `value` with the dialog in `slot`: none
/// closes it (without writing), a value opens it over `opener` or swaps its
/// content. `write` is how the dialog writes the optional.
void presentSetupSheet(QPointer<SetupSheetDialog>& slot, const std::optional<SetupSheet>& value,
                       const SetupFaces& faces, QWidget* opener, SetupSheetDialog::Write write,
                       const StepEnvironment& environment = StepEnvironment::standard());

} // namespace quorvel
