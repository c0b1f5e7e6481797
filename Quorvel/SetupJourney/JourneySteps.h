#pragma once

// The step views the setup's pages show below a step's question: the
// Quorvel account by e-mail code, the first camera card, the pairing of
// the iPhone, the first brand with its Instagram, Claude's connection to
// the local assistant server and the first planning sentence. Each reads
// the model and its services and follows them by their change signals;
// moving between steps, creating the brand and starting the server are
// left to the host.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/AutomationService/AutomationServerModel.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/PublishService/BrandSetupModel.h"
#include "Quorvel/PublishService/MakerAccountModel.h"
#include "Quorvel/WorkbenchBridge/PhonePairingModel.h"
#include "publish/PublishRecords.h"
#include "tasks/Brand.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class ActivitySpinner;
class BigTextField;
class CardSession;
class CodeBoxes;
class JourneyLine;
class JourneyRow;
class LinkButton;
class BrandSetupModel;
class SecondaryButton;
class StatusPill;

/// Sign-in by e-mail code. The host owns the typed address and code (they
/// survive moving between steps) and decides what a complete code does.
class JourneyAccountStep : public QWidget {
    Q_OBJECT
public:
    enum class Phase { signedIn, codeSent, address };

    JourneyAccountStep(MakerAccountModel& account, QString email, QString code,
                       std::function<void(const QString& code)> confirm, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    const QString& email() const { return m_email; }
    const QString& code() const { return m_code; }
    /// Null outside the phase that shows them.
    BigTextField* emailField() const { return m_emailField; }
    CodeBoxes* codeBoxes() const { return m_boxes; }
    LinkButton* resendButton() const { return m_resend; }
    QLabel* problemLabel() const { return m_problem; }

    /// Empties the code and asks for a new one for the pending address.
    void resend();
    /// Shows `code` in the boxes (the host empties a refused code).
    void setCode(const QString& code);

signals:
    void emailChanged(const QString& email);
    void codeChanged(const QString& code);

private:
    void rebuild();
    void follow();

    MakerAccountPointer m_account;
    QString m_email;
    QString m_code;
    std::function<void(const QString&)> m_confirm;
    Phase m_phase = Phase::address;
    QWidget* m_content = nullptr;
    BigTextField* m_emailField = nullptr;
    CodeBoxes* m_boxes = nullptr;
    LinkButton* m_resend = nullptr;
    QLabel* m_problem = nullptr;
};

/// The first camera card: what it holds that the library lacks.
class JourneyCardStep : public QWidget {
    Q_OBJECT
public:
    /// `cards` tells about the session's card; without either, the step
    /// shows the hint or nothing.
    JourneyCardStep(CardSessionModel* cards, CardSession* session, bool isDone, QWidget* parent = nullptr);

    /// "Alles schon in der Bibliothek.", "1 Datei gibt es nur auf der
    /// Karte." or the count with German digit grouping and " Dateien …".
    static QString missingLine(qint64 missing);

    JourneyLine* line() const { return m_line; }
    /// Null without a session.
    JourneyRow* row() const { return m_row; }
    /// Null with a session or once done.
    QWidget* hint() const { return m_hint; }

private:
    void update();

    CardSessionModelPointer m_cards;
    CardSessionPointer m_session;
    JourneyLine* m_line;
    JourneyRow* m_row = nullptr;
    QWidget* m_hint = nullptr;
};

/// The pairing code for the iPhone, and whether the phone has been in touch.
class JourneyPhoneStep : public QWidget {
    Q_OBJECT
public:
    explicit JourneyPhoneStep(PhonePairingModel* model, QWidget* parent = nullptr);

    /// The line; the sentence about a synchronised keychain is left out, as
    /// this desktop has none.
    static QString lineText();

    const QString& code() const { return m_code; }
    QLabel* codeLabel() const { return m_codeLabel; }
    QLabel* contactLabel() const { return m_contact; }
    QLabel* contactSymbol() const { return m_symbol; }
    QLabel* problemLabel() const { return m_problem; }
    bool showsContact() const { return m_hasContact; }

    /// Reads the code again (the view does so each time it is shown).
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateContact();

    PhonePairingPointer m_model;
    QString m_code;
    QLabel* m_codeLabel;
    QLabel* m_symbol;
    QLabel* m_contact;
    QLabel* m_problem;
    bool m_hasContact = false;
};

/// The brand the user posts for: the fields for a first brand (or for the
/// handle of a brand without one), or, once the brand names an Instagram
/// handle, the state of that account's connection. The host owns the typed
/// name and handle and creates the brand or starts the connection with its
/// own buttons.
class JourneyBrandStep : public QWidget {
    Q_OBJECT
public:
    using BrandProfile = kelvast::tasks::BrandProfile;
    using PublishAccess = kelvast::publish::PublishAccess;

    enum class Mode { newBrand, handleOnly, connection };

    /// What the connection view shows of a brand.
    struct Connection {
        /// A connection or disconnection of this brand runs.
        bool busy = false;
        /// The access record lists the brand.
        bool connected = false;
        /// The connected account is not the brand's handle.
        std::optional<QString> mismatch;
        /// The last connection attempt for the brand failed.
        std::optional<QString> failure;
        bool operator==(const Connection&) const = default;
    };
    /// The connection view's state for a brand with `handle`; `access` is
    /// none while the service holds no access record.
    static Connection connection(const BrandProfile& brand, const QString& handle,
                                 const std::optional<PublishAccess>& access, const std::optional<QUuid>& busy,
                                 const std::optional<QString>& failure);

    static QString lineText();
    static QString notConnectedHint();

    JourneyBrandStep(BrandSetupModel* brands, QString name, QString handle, std::optional<BrandProfile> brand,
                     QWidget* parent = nullptr);

    /// The brand to show changed (created, given a handle, renamed).
    void setBrand(const std::optional<BrandProfile>& brand);

    Mode mode() const { return m_mode; }
    const QString& name() const { return m_name; }
    const QString& handle() const { return m_handle; }
    /// Null outside the modes that show them.
    BigTextField* nameField() const { return m_nameField; }
    BigTextField* handleField() const { return m_handleField; }
    /// The label above the handle field.
    QLabel* handleLabel() const { return m_handleLabel; }
    JourneyRow* connectionRow() const { return m_row; }
    ActivitySpinner* spinner() const { return m_spinner; }
    /// The pill shown; null while busy or outside the connection view.
    StatusPill* pill() const;
    QLabel* mismatchLabel() const { return m_mismatch; }
    QLabel* failureLabel() const { return m_failure; }
    JourneyLine* hint() const { return m_hint; }

signals:
    void nameChanged(const QString& name);
    void handleChanged(const QString& handle);

private:
    void rebuild();
    void follow();

    BrandSetupPointer m_publish;
    QString m_name;
    QString m_handle;
    std::optional<BrandProfile> m_brand;
    Mode m_mode = Mode::newBrand;
    QWidget* m_content = nullptr;
    BigTextField* m_nameField = nullptr;
    BigTextField* m_handleField = nullptr;
    QLabel* m_handleLabel = nullptr;
    JourneyRow* m_row = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    StatusPill* m_offPill = nullptr;
    StatusPill* m_onPill = nullptr;
    QLabel* m_mismatch = nullptr;
    QLabel* m_failure = nullptr;
    JourneyLine* m_hint = nullptr;
};

/// Claude reaching the local assistant server: while it runs, the entries
/// for Claude Code and Claude Desktop to copy and whether Claude has asked
/// yet; otherwise what happens next and why the server is off.
class JourneyClaudeStep : public QWidget {
    Q_OBJECT
public:
    enum class Entry { code, desktop };

    static QString lineText();
    /// "Befehl kopieren" or "Eintrag kopieren".
    static QString copyLabel(Entry entry);
    /// The text an entry copies, built from the port the server listens on
    /// and its key; none while either is missing.
    static std::optional<QString> copyText(Entry entry, const std::optional<quint16>& port,
                                           const std::optional<QString>& token);

    explicit JourneyClaudeStep(AutomationServerModel* server, QWidget* parent = nullptr);

    /// Puts the entry's current text on the clipboard; nothing while it has
    /// none.
    void copy(Entry entry);

    /// The label of the entry copied last.
    const std::optional<QString>& copied() const { return m_copied; }
    QWidget* entries() const { return m_entries; }
    SecondaryButton* copyButton(Entry entry) const;
    QWidget* statusRow() const { return m_status; }
    StatusPill* statusPill() const { return m_pill; }
    QLabel* statusText() const { return m_statusText; }
    JourneyLine* offLine() const { return m_offLine; }
    QLabel* problemLabel() const { return m_problem; }

private:
    void follow();
    void updateButtons();

    AutomationServerPointer m_automation;
    std::optional<QString> m_copied;
    QWidget* m_entries;
    SecondaryButton* m_codeButton;
    SecondaryButton* m_desktopButton;
    QWidget* m_status;
    StatusPill* m_pill = nullptr;
    QLabel* m_statusText;
    JourneyLine* m_offLine;
    QLabel* m_problem;
};

/// The first post plan: the sentence to tell Claude, ready to copy.
class JourneyPostPlanStep : public QWidget {
    Q_OBJECT
public:
    /// The planning sentence, without quotation marks.
    static QString sentence();
    static QString lineText(bool claudeOn);

    explicit JourneyPostPlanStep(bool claudeOn, QWidget* parent = nullptr);

    /// The server came up or went down.
    void setClaudeOn(bool claudeOn);
    /// Puts the sentence on the clipboard.
    void copy();

    bool copied() const { return m_copied; }
    JourneyLine* line() const { return m_line; }
    QLabel* sentenceLabel() const { return m_sentence; }
    LinkButton* copyButton() const { return m_button; }

private:
    bool m_copied = false;
    JourneyLine* m_line;
    QLabel* m_sentence;
    LinkButton* m_button;
};

} // namespace quorvel
