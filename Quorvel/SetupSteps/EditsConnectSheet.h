#pragma once

// Connecting Quorvel to Edits through its automation key, in two steps: open
// Edits (where the user copies the key from its automation settings), then
// paste or type the key. Every change of the key waits a moment for typing
// to end, then stores the key in the keychain, hands it to the bridge and
// runs the bridge's check; the status line and the answered state of the
// key step follow the bridge's outcome. The key itself is never shown: the
// field hides its characters, and nothing here logs it or writes it
// anywhere but the keychain.
//
// The sheet is the content of a setup-sheet presentation (or of any dialog
// that shows it); it starts anew every time it is shown. Closing it stops a
// pending store-and-check, a key already stored stays stored.

#include "Quorvel/EditsBridge/EditsConnectionModel.h"
#include "core/Trail.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace quorvel {

class EditsBridge;

class ActivitySpinner;
class ChoiceCard;
class SecondaryButton;
class StepperSheet;
class SymbolGlyph;

/// The hidden key field: a password-mode line in the text face at 19 and the
/// weight axis at 550, 8 above a 2-point hairline, at most 380 wide.
class EditsKeyField : public QWidget {
    Q_OBJECT
public:
    static constexpr int widest = 380;
    explicit EditsKeyField(QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_field;
};

class EditsConnectSheet : public QWidget {
    Q_OBJECT
public:
    /// How long a key must stay unchanged before it is stored and checked.
    static constexpr int debounceMs = 400;
    static constexpr double width = 780;
    static constexpr double height = 560;

    /// What the status line under the key says.
    enum class KeyStatus { none, checking, verified, refused };

    EditsConnectSheet(EditsConnectionModel* edits, std::function<void()> dismiss, QWidget* parent = nullptr);
    /// Over the bridge itself (the assignment page's hand-off): the sheet
    /// makes the bridge's surface for its own run.
    EditsConnectSheet(EditsBridge* bridge, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~EditsConnectSheet() override;

    EditsConnectionModel* edits() const;
    StepperSheet* stepper() const { return m_stepper; }
    const kelvast::StepTrail& trail() const { return m_trail; }
    /// Whether a check started here is running.
    bool isChecking() const { return m_checking; }
    /// Whether a store-and-check waits for typing to end.
    bool isWaiting() const { return m_debounce.isActive(); }
    /// The wait before a key is stored and checked (tests shorten it).
    void setDebounceInterval(int ms) { m_debounce.setInterval(ms); }

    /// The content of a step of the trail; the summary past the last one.
    QWidget* stepContent(const std::optional<QString>& stepID);

    /// Opens Edits where it is installed; the open step counts as answered
    /// in any case.
    void openEdits();
    /// The clipboard's text without white space and line breaks at its
    /// ends becomes the key; an empty clipboard empties the key.
    void pasteKey();
    /// Takes the stored key; with a verified bridge both steps are answered.
    void prefill();
    /// Restarts the wait after a change of the key: unless the key is empty
    /// or is the stored one already verified, it is stored and checked once
    /// the wait ends.
    void saveAndCheck();

    KeyStatus keyStatus() const;
    /// The text of the status line (empty without one).
    QString keyStatusText() const;

    // The widgets of the step shown (null on another step).
    ChoiceCard* openCard() const;
    EditsKeyField* keyField() const;
    SecondaryButton* pasteButton() const;
    QLabel* statusLabel() const;
    ActivitySpinner* statusSpinner() const;
    SymbolGlyph* statusSymbol() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setToken(const QString& token);
    void storeAndCheck();
    void setChecking(bool checking);
    void answer(const QString& stepID, bool answered);
    void refreshStatus();
    void close();

    EditsConnectionPointer m_edits;
    std::function<void()> m_dismiss;
    kelvast::StepTrail m_trail;
    /// The key as typed or pasted; never leaves this sheet but into the
    /// keychain and the bridge.
    QString m_token;
    bool m_checking = false;
    bool m_prefilled = false;
    /// Which check the flag belongs to: only the newest ends it.
    int m_checkRun = 0;
    QTimer m_debounce;
    StepperSheet* m_stepper = nullptr;

    QPointer<ChoiceCard> m_openCard;
    QPointer<EditsKeyField> m_keyField;
    QPointer<SecondaryButton> m_paste;
    QPointer<QWidget> m_status;
    QPointer<ActivitySpinner> m_spinner;
    QPointer<SymbolGlyph> m_symbol;
    QPointer<QLabel> m_statusText;
};

} // namespace quorvel
