#pragma once

// The line under a brand's Instagram account that says whether Quorvel can
// post for the brand on Instagram, and offers to connect, to connect again
// once the connection ran out, and to disconnect behind a confirmation.
// The connection itself belongs to the publishing service; the line shows
// its state and calls its two operations.

#include "Quorvel/PublishService/InstagramConnectionModel.h"
#include "tasks/Brand.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class ActivitySpinner;
class LinkButton;
class PrimaryButton;
class SecondaryButton;
class SymbolGlyph;

/// The confirmation before a brand's Instagram account is disconnected.
class InstagramDisconnectSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;

    InstagramDisconnectSheet(const QString& brandName, const QString& username, std::function<void()> onConfirm,
                             std::function<void()> onCancel, QWidget* parent = nullptr);

    /// "Quorvel postet dann nicht mehr als @… für …. …".
    static QString message(const QString& brandName, const QString& username);

    QLabel* messageLabel() const { return m_message; }
    LinkButton* cancelButton() const { return m_cancel; }
    PrimaryButton* confirmButton() const { return m_confirm; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancelled();
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
    bool m_answered = false;
    QLabel* m_message = nullptr;
    LinkButton* m_cancel = nullptr;
    PrimaryButton* m_confirm = nullptr;
};

class InstagramConnectionLine : public QWidget {
    Q_OBJECT
public:
    /// What the line is drawn from.
    struct Facts {
        std::optional<kelvast::publish::PublishAccess> access;
        std::optional<QUuid> busyBrand;
        /// The publishing service's Instagram message for this brand.
        std::optional<QString> message;
        kelvast::tasks::BrandProfile brand;
        QDateTime now;
        QTimeZone timeZone;
    };
    enum class Status { hidden, connecting, disconnecting, connected, expired, notConnected };
    /// What the line shows.
    struct Look {
        Status status = Status::hidden;
        /// The status text: the connection label, "Verbindet …", "Trennt …"
        /// or "Nicht verbunden. Planen geht trotzdem.".
        QString text;
        /// Every button is disabled: some brand's connection is under way.
        bool locked = false;
        bool offersConnect = false;
        bool offersReconnect = false;
        bool offersDisconnect = false;
        /// The mismatch sentence first, then the service's message.
        QStringList notes;
        /// The connected user name; empty without a connection.
        QString username;
        bool operator==(const Look&) const = default;
    };
    static Look look(const Facts& facts);
    /// "Melde dich bei Instagram an. Danach postet Quorvel …".
    static QString connectTip();

    InstagramConnectionLine(InstagramConnectionModel* model, kelvast::tasks::BrandProfile brand,
                            QWidget* parent = nullptr);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    void setBrand(const kelvast::tasks::BrandProfile& brand);
    /// The facts of the publishing service now.
    Facts facts() const;
    /// Draws the line from the facts (the service's, or a test's).
    void present(const Facts& facts);
    const Look& shown() const { return m_look; }

    QLabel* statusLabel() const { return m_status; }
    SecondaryButton* connectButton() const { return m_connect; }
    SecondaryButton* reconnectButton() const { return m_reconnect; }
    LinkButton* disconnectButton() const { return m_disconnect; }
    const QList<QLabel*>& noteLabels() const { return m_notes; }
    /// The open confirmation; null while none is shown.
    InstagramDisconnectSheet* confirmation() const { return m_confirmation; }

    /// "Trennen …": opens the confirmation.
    void askDisconnect();

private:
    void refresh();

    InstagramConnectionPointer m_model;
    kelvast::tasks::BrandProfile m_brand;
    Look m_look;
    QVBoxLayout* m_column = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    SymbolGlyph* m_symbol = nullptr;
    QLabel* m_status = nullptr;
    SecondaryButton* m_connect = nullptr;
    SecondaryButton* m_reconnect = nullptr;
    LinkButton* m_disconnect = nullptr;
    QList<QLabel*> m_notes;
    QPointer<InstagramDisconnectSheet> m_confirmation;
};

} // namespace quorvel
