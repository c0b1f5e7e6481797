/*
 * Draws a brand's Instagram connection line and the sheet that asks before disconnecting. A redraw
 * runs one way: refresh() collects a snapshot with facts(), look() turns it into a plain Look, and
 * present() puts that on the widgets. The buttons do not change the line themselves; they call the
 * model, whose change notification leads back to refresh(). The last Look stays in m_look, where
 * askDisconnect() reads the lock and the user name. The sheet reports its answer through two
 * callbacks, at most one of which runs.
 */
#include "Quorvel/BrandViews/InstagramConnectionView.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "core/PlatformWords.h"
#include "publish/InstagramConnection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;
namespace Connection = kelvast::publish::InstagramConnection;

// ---- InstagramDisconnectSheet ---------------------------------------------------

InstagramDisconnectSheet::InstagramDisconnectSheet(const QString& brandName, const QString& username,
                                                   std::function<void()> onConfirm, std::function<void()> onCancel,
                                                   QWidget* parent)
    : QDialog(parent), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Instagram trennen?"));
    setFixedWidth(sheetWidth);
    Palette::fillWithPaper(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    QLabel* title =
        makeLabel(QStringLiteral("Instagram trennen?"), Font::text(17, Font::Weight::semibold), Palette::ink(), this);
    column->addWidget(title);
    m_message = makeLabel(message(brandName, username), Font::text(14), Palette::ink(), this);
    // Brand and user names are data, so plain text keeps Qt from reading angle brackets in them as
    // markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addStretch();
    m_cancel = new LinkButton(QStringLiteral("Abbrechen"), false, this);
    m_confirm = new PrimaryButton(QStringLiteral("Trennen"), this);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    row->addWidget(m_confirm, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // Cancelling goes through reject() rather than straight to cancelled(), so the button takes
    // the same route as Escape: rejected is emitted and cancelled() runs once.
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        // The answer is recorded before the sheet closes, so a rejection arriving later finds it
        // answered and cannot also run m_onCancel. The callback comes after accept();
        // WA_DeleteOnClose defers the deletion to the event loop, so the members are still valid
        // then.
        m_answered = true;
        accept();
        if (m_onConfirm)
            m_onConfirm();
    });
    // Escape, the close box and "Abbrechen" all cancel.
    connect(this, &QDialog::rejected, this, &InstagramDisconnectSheet::cancelled);
}

QString InstagramDisconnectSheet::message(const QString& brandName, const QString& username)
{
    // The @ is added here, so the user name is expected without one: "nordlicht" and the brand
    // "Nord" give "... nicht mehr als @nordlicht für Nord. ...".
    return QStringLiteral("Quorvel postet dann nicht mehr als @") + username + QStringLiteral(" für ") + brandName
        + QStringLiteral(". Freigegebene Posts, die noch nicht online sind, gehen nicht raus. Was schon auf "
                         "Instagram ist, bleibt.");
}

void InstagramDisconnectSheet::keyPressEvent(QKeyEvent* event)
{
    // Return must not confirm a disconnection: only the button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here keeps the key from QDialog's own handler, which would click a default
        // button.
        event->accept();
        return;
    }
    // Other keys keep their dialog meaning; Escape becomes reject() and so ends in cancelled().
    QDialog::keyPressEvent(event);
}

void InstagramDisconnectSheet::cancelled()
{
    // The first answer wins. An empty m_onCancel is allowed, and askDisconnect() passes one
    // because cancelling needs no work there.
    if (m_answered)
        return;
    m_answered = true;
    if (m_onCancel)
        m_onCancel();
}

// ---- InstagramConnectionLine ----------------------------------------------------

InstagramConnectionLine::Look InstagramConnectionLine::look(const Facts& facts)
{
    // Works from the facts alone and touches no widget, so a given set of facts gives the same
    // Look each time. The fresh Look is hidden and offers nothing until a branch below fills it.
    Look look;
    const QUuid& id = facts.brand.id;
    std::optional<kelvast::publish::PublishAccess::Connection> connection;
    if (facts.access)
        connection = facts.access->connection(id);
    // A line that has no connection and cannot make one stays hidden, without notes even if a
    // message is set. An existing connection is shown even when canConnect is false, so it can
    // still be disconnected.
    if (!connection && !(facts.access && facts.access->canConnect))
        return look;
    // Busy means this brand, locked means some brand. While brand B is connecting, a connected
    // brand A keeps its normal label, but its buttons are disabled.
    const bool busy = facts.busyBrand && *facts.busyBrand == id;
    look.locked = facts.busyBrand.has_value();
    if (connection) {
        look.username = connection->username;
        const bool expired = Connection::isExpired(*connection, facts.now);
        if (busy) {
            look.status = Status::disconnecting;
            look.text = QStringLiteral("Trennt …");
        } else {
            look.status = expired ? Status::expired : Status::connected;
            look.text = Connection::label(*connection, facts.now, facts.timeZone);
        }
        // Expiry counts here even while the line is busy; the lock, not the offer, keeps the
        // button from being pressed then.
        look.offersReconnect = expired && facts.access && facts.access->canConnect;
        look.offersDisconnect = true;
        // The brand's own Instagram handle is checked against the connected account, and a
        // mismatch adds a note without changing the status.
        if (const std::optional<QString> mismatch =
                Connection::mismatch(facts.brand.handle(Platform::instagram), *connection))
            look.notes.append(*mismatch);
    } else {
        if (busy) {
            look.status = Status::connecting;
            look.text = QStringLiteral("Verbindet …");
        } else {
            look.status = Status::notConnected;
            look.text = QStringLiteral("Nicht verbunden. Planen geht trotzdem.");
        }
        look.offersConnect = true;
    }
    if (facts.message)
        look.notes.append(*facts.message);
    return look;
}

QString InstagramConnectionLine::connectTip()
{
    return QStringLiteral("Melde dich bei Instagram an. Danach postet Quorvel zur Uhrzeit, auch wenn der ")
        + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" zu ist.");
}

InstagramConnectionLine::InstagramConnectionLine(InstagramConnectionModel* model, BrandProfile brand, QWidget* parent)
    : QWidget(parent), m_model(model), m_brand(std::move(brand))
{
    setObjectName(QStringLiteral("instagramLine"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(42, 0, 8, 8);
    m_column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_spinner = new ActivitySpinner(12, this);
    m_symbol = new SymbolGlyph(QStringLiteral("checkmark.circle.fill"), 12, Palette::ok(), QSize(14, 14), this);
    m_status = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_status->setTextFormat(Qt::PlainText);
    status->addWidget(m_spinner, 0, Qt::AlignVCenter);
    status->addWidget(m_symbol, 0, Qt::AlignVCenter);
    status->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addLayout(status);
    row->addSpacing(8);
    row->addStretch(1);
    m_reconnect = new SecondaryButton(QStringLiteral("Neu verbinden …"), this);
    m_connect = new SecondaryButton(QStringLiteral("Mit Instagram verbinden …"), this);
    m_connect->setToolTip(connectTip());
    m_disconnect = new LinkButton(QStringLiteral("Trennen …"), true, this);
    row->addWidget(m_reconnect, 0, Qt::AlignVCenter);
    row->addWidget(m_connect, 0, Qt::AlignVCenter);
    row->addWidget(m_disconnect, 0, Qt::AlignVCenter);
    m_column->addLayout(row);

    // The brand is read at the click, not when the button is wired, so a brand given later through
    // setBrand() is the one connected.
    const auto connectNow = [this] {
        if (m_model)
            m_model->connectInstagram(m_brand);
    };
    connect(m_connect, &QAbstractButton::clicked, this, connectNow);
    connect(m_reconnect, &QAbstractButton::clicked, this, connectNow);
    connect(m_disconnect, &QAbstractButton::clicked, this, &InstagramConnectionLine::askDisconnect);
    if (m_model)
        m_model->connectInstagramChanges(this, [this] { refresh(); });
    // Must come last, since present() uses all the widgets created above.
    refresh();
}

void InstagramConnectionLine::setBrand(const BrandProfile& brand)
{
    // The whole profile is compared, not just the id: a changed handle or name can alter the
    // mismatch note or the tooltip.
    if (brand == m_brand)
        return;
    m_brand = brand;
    refresh();
}

InstagramConnectionLine::Facts InstagramConnectionLine::facts() const
{
    Facts facts;
    facts.brand = m_brand;
    // The clock is read once per snapshot, so a connection that runs out shows as expired at the
    // next refresh. Without a model, access stays empty and look() hides the line.
    facts.now = QDateTime::currentDateTimeUtc();
    facts.timeZone = QTimeZone::systemTimeZone();
    if (m_model) {
        facts.access = m_model->access();
        facts.busyBrand = m_model->instagramBusy();
        facts.message = m_model->instagramMessage(m_brand.id);
    }
    return facts;
}

void InstagramConnectionLine::refresh()
{
    present(facts());
}

void InstagramConnectionLine::present(const Facts& facts)
{
    // Stored before the early return, so shown() and askDisconnect() also see a hidden state. The
    // child widgets then keep their old contents until the next visible Look sets them again.
    m_look = look(facts);
    setVisible(m_look.status != Status::hidden);
    if (m_look.status == Status::hidden)
        return;
    const bool busy = m_look.status == Status::connecting || m_look.status == Status::disconnecting;
    m_spinner->setVisible(busy);
    // The symbol and the spinner exclude each other; notConnected shows neither.
    m_symbol->setVisible(m_look.status == Status::connected || m_look.status == Status::expired);
    if (m_look.status == Status::expired)
        m_symbol->set(QStringLiteral("exclamationmark.circle"), Palette::signal());
    else
        m_symbol->set(QStringLiteral("checkmark.circle.fill"), Palette::ok());
    m_status->setText(m_look.text);
    const QColor colour = m_look.status == Status::expired ? Palette::alert()
        : m_look.status == Status::notConnected            ? Palette::inkFaint()
                                                           : Palette::inkMuted();
    setLabelColour(m_status, colour);
    m_status->setAccessibleName(m_look.text);
    // An offer decides whether a button is visible, the lock whether it is enabled, so a locked
    // button stays in its place greyed out.
    m_connect->setVisible(m_look.offersConnect);
    m_reconnect->setVisible(m_look.offersReconnect);
    m_disconnect->setVisible(m_look.offersDisconnect);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_connect), static_cast<QAbstractButton*>(m_reconnect),
          static_cast<QAbstractButton*>(m_disconnect)})
        button->setEnabled(!m_look.locked);
    // Set on each redraw because setBrand() can change the name.
    m_disconnect->setToolTip(QStringLiteral("Quorvel postet dann nicht mehr für ") + m_brand.name
                             + QStringLiteral("."));

    // The labels themselves record which notes are on screen. They are rebuilt only when texts or
    // order differ, so a redraw with the same notes leaves the layout alone. Going from two notes
    // to one deletes both labels and makes one new one; the list is cleared right after the
    // deletion because its pointers are dead by then.
    QStringList shownNotes;
    for (QLabel* note : m_notes)
        shownNotes.append(note->text());
    if (shownNotes != m_look.notes) {
        qDeleteAll(m_notes);
        m_notes.clear();
        for (const QString& text : m_look.notes) {
            QLabel* note = makeLabel(text, Font::text(12), Palette::alert(), this);
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            m_column->addWidget(note);
            m_notes.append(note);
        }
    }
}

void InstagramConnectionLine::askDisconnect()
{
    // m_confirmation turns null by itself once the sheet is deleted, which allows the next one.
    // The lock is the one from the last redraw.
    if (m_confirmation || m_look.locked)
        return;
    // Id and model are copied for the callback, so the brand named in the sheet is the one
    // disconnected even if setBrand() changes m_brand while it is open.
    const QUuid id = m_brand.id;
    InstagramConnectionPointer model = m_model;
    auto* sheet = new InstagramDisconnectSheet(
        m_brand.name, m_look.username,
        [model, id] {
            // The model carries the disconnection on after the sheet closed.
            if (model)
                model->disconnectInstagram(id);
        },
        {}, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = sheet;
    // open() returns at once; the answer arrives later through the callback.
    sheet->open();
}

} // namespace quorvel
