/*
 * Builds the advanced pane once and afterwards only shows, hides and fills its rows: the
 * automation server with its key and port, the Unsplash section, the folders in use and the
 * earlier version's data. followServer(), followPlaces() and followEarlierData() derive what is
 * shown from the models and from a few members such as m_copied, m_portError and m_asksAgain.
 * Model reports and user actions both end in these methods, so they have to bear being called at
 * any time and repeatedly. They touch the rows without null checks, which is why the constructor
 * calls them last.
 */
#include "Quorvel/SettingsView/AdvancedSettings.h"

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/UnsplashAdvancedSection.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "core/PlatformWords.h"
#include "mcp/MCPConnectionFile.h"
#include "platform/Clipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

using kelvast::FirstStartPlan::OldData;

namespace detail_AdvancedSettings {

// The limits stand here as text, while choosePort() tests the constants of AutomationServerModel;
// a change of the range has to reach both, and the detail line of the port row.
const QString portRange = QStringLiteral("Der Port muss eine Zahl von 1024 bis 65535 sein.");

/// A path as plain text: selectable, and wrapping onto further lines
/// (anywhere, when a folder name is longer than the line) instead of
/// being cut. Its height follows its width.
class PathText : public QTextEdit {
public:
    explicit PathText(QWidget* parent = nullptr) : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("placePath"));
        setAcceptRichText(false);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // The widget is made as high as its text, so there is nothing to scroll, and a bar would
        // take width from the lines and wrap them differently.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        setFont(Font::text(12));
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, Palette::inkMuted());
        setPalette(colours);
        viewport()->setAutoFillBackground(false);
        // Focus only when the user reaches for the text.
        setFocusPolicy(Qt::ClickFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tells the layouts that the height depends on the width, so that they ask
        // heightForWidth() and give a wrapped path all its lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setPath(const QString& path)
    {
        // followPlaces() passes the path again on each report of any folder; returning here keeps
        // the user's selection in an unchanged one.
        if (toPlainText() == path)
            return;
        setPlainText(path);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures in a scratch document, because the live one is laid out for the current width and
    // not for the one asked about. Font, margin and wrap mode must equal those of the live
    // document, or the height would not fit the text drawn.
    int heightForWidth(int width) const override
    {
        QTextDocument measure;
        measure.setDefaultFont(font());
        measure.setDocumentMargin(0);
        measure.setDefaultTextOption(document()->defaultTextOption());
        measure.setPlainText(toPlainText());
        // A negative text width would mean "do not wrap" to the document, so the width never falls
        // below 1.
        measure.setTextWidth(std::max(1, width - 2 * frameWidth()));
        // Rounded up so that the last line is not cut: a text 29.25 high asks for 30.
        return int(std::ceil(measure.size().height())) + 2 * frameWidth();
    }
    QSize sizeHint() const override
    {
        // A widget that has not been laid out yet may be very narrow and would report far too many
        // lines, so the hint assumes at least 200: a width of 100 is measured at 200, one of 420
        // at 420.
        const int width = std::max(this->width(), 200);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {40, heightForWidth(std::max(width(), 40))}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The new height is requested only while the current one does not fit; once both agree, no
        // further layout pass is started from here.
        QTextEdit::resizeEvent(event);
        // The wrapped height changes with the width.
        if (height() != heightForWidth(width()))
            updateGeometry();
    }
};

QLabel* lineLabel(const QColor& colour, const QString& name, QWidget* parent = nullptr)
{
    QLabel* label = makeLabel(QString(), Font::text(AdvancedSettings::copiedFontSize), colour, parent);
    label->setObjectName(name);
    // Plain text, so that a message containing "<" or "&" is shown literally and not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

/// Shows or hides a row together with the frame its section put it in.
void showRow(QWidget* row, bool shown)
{
    // The name is the one SettingsRowFrame gives itself. Without the test, a row outside a frame
    // would hide its whole parent.
    if (QWidget* frame = row->parentWidget(); frame && frame->objectName() == QLatin1String("settingsRowFrame"))
        frame->setVisible(shown);
    row->setVisible(shown);
}

} // namespace detail_AdvancedSettings

using namespace detail_AdvancedSettings;

// The server is taken only together with a setup model. Without one m_server stays null, and the
// rows that depend on it remain hidden.
AdvancedSettings::AdvancedSettings(const SetupFaces& faces, QWidget* parent, Environment environment)
    : QWidget(parent), m_model(faces), m_server(faces.setup ? faces.automationServer : nullptr),
      m_environment(std::move(environment))
{
    SetupModel* const model = faces.setup;
    setObjectName(QStringLiteral("AdvancedSettings"));
    // followEarlierData() calls this function without a test, so the default has to be in place
    // before the end of the constructor.
    if (!m_environment.oldData)
        m_environment.oldData = &AppBoot::oldDataState;
    // Read before the switch is made, which starts in this state. Its signal is connected only
    // afterwards, so the initial state does not count as a choice by the user.
    m_enabled = m_server && m_server->automationServer().enabled;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sections = new SettingsSections(this);
    layout->addWidget(m_sections);

    // 1. Claude and the terminal.
    m_connection = m_sections->addSection(QStringLiteral("Claude und Terminal"));
    m_toggle = m_connection->add(
        new SettingsToggleRow({QStringLiteral("Claude verbinden"),
                               QStringLiteral("Nur auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
                                   + QStringLiteral(", nur mit Schlüssel")},
                              m_enabled));
    connect(m_toggle, &SettingsToggleRow::toggled, this, &AdvancedSettings::setEnabledByUser);

    auto* claudeButtons = new QWidget;
    auto* claudeLine = new QHBoxLayout(claudeButtons);
    claudeLine->setContentsMargins(0, 0, 0, 0);
    claudeLine->setSpacing(8);
    claudeLine->setAlignment(Qt::AlignVCenter);
    auto* copyCommand = new SettingsButton(QStringLiteral("Befehl kopieren"));
    auto* newKey = new SettingsButton(QStringLiteral("Neuer Schlüssel …"));
    m_copyCommand = copyCommand;
    m_newKey = newKey;
    claudeLine->addWidget(copyCommand);
    claudeLine->addWidget(newKey);
    m_claudeRow =
        m_connection->add(new SettingsLabeledRow({QStringLiteral("Mit Claude Code verbinden")}, claudeButtons));
    connect(copyCommand, &QAbstractButton::clicked, this, &AdvancedSettings::copyCommand);
    connect(newKey, &QAbstractButton::clicked, this, &AdvancedSettings::askForNewKey);

    auto* copyConnection = new SettingsButton(QStringLiteral("Verbindung kopieren"));
    m_copyConnection = copyConnection;
    m_terminalRow = m_connection->add(new SettingsLabeledRow(
        {QStringLiteral("Mit dem Terminal verbinden"), QStringLiteral("Einmal im Terminal einfügen")}, copyConnection));
    connect(copyConnection, &QAbstractButton::clicked, this, &AdvancedSettings::copyConnection);

    // The message lines are rows like the others, each in its own frame. They are empty here;
    // followServer() hides them at the end of the constructor until there is something to say.
    m_copiedLabel = m_connection->add(lineLabel(Palette::ink(), QStringLiteral("copiedLine")));
    m_problemLabel = m_connection->add(lineLabel(Palette::alert(), QStringLiteral("problemLine")));

    // Where the port cannot be had: another one, and the server tries again.
    auto* portControls = new QWidget;
    auto* portLine = new QHBoxLayout(portControls);
    portLine->setContentsMargins(0, 0, 0, 0);
    portLine->setSpacing(8);
    portLine->setAlignment(Qt::AlignVCenter);
    m_portField = new QLineEdit(portControls);
    m_portField->setObjectName(QStringLiteral("portField"));
    m_portField->setAccessibleName(QStringLiteral("Port"));
    m_portField->setFont(Font::text(12));
    m_portField->setMaxLength(5);
    // Only digits are filtered here, so 80 or 99999 can be typed and is refused by choosePort().
    // The empty text has to match as well: QLineEdit sends returnPressed only for acceptable
    // input, and Return in an empty field should bring up the error line.
    m_portField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_portField));
    // Room for six digits, one more than the field accepts, plus 16 for what surrounds the text.
    m_portField->setFixedWidth(m_portField->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    auto* portButton = new SettingsButton(QStringLiteral("Übernehmen"));
    m_portButton = portButton;
    portLine->addWidget(m_portField);
    portLine->addWidget(portButton);
    m_portRow = m_connection->add(new SettingsLabeledRow(
        {QStringLiteral("Anderer Port"), QStringLiteral("Eine Zahl von 1024 bis 65535")}, portControls));
    m_portErrorLabel = m_connection->add(lineLabel(Palette::alert(), QStringLiteral("portErrorLine")));
    connect(portButton, &QAbstractButton::clicked, this, &AdvancedSettings::choosePort);
    connect(m_portField, &QLineEdit::returnPressed, this, &AdvancedSettings::choosePort);

    // 2. Unsplash's developer settings, always second.
    m_unsplash = new UnsplashAdvancedSection(model ? faces.workingMode : nullptr, faces.account,
                                             model ? faces.unsplash : nullptr);
    m_sections->addSectionWidget(m_unsplash);

    // 3. Where everything lies: one row per folder, shown while it is set.
    m_places = m_sections->addSection(QStringLiteral("Wo alles liegt"));
    // All three rows are made up front and followPlaces() hides those without a folder. It finds
    // them by these titles, so the strings must be the same as in places().
    for (const QString& title :
         {QStringLiteral("Bibliothek"), QStringLiteral("Backup"), QStringLiteral("Export-Ordner")}) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("placeRow"));
        row->setAccessibleName(title);
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        QLabel* titleLabel = makeLabel(title, Font::text(14, Font::Weight::medium), Palette::ink(), row);
        titleLabel->setTextFormat(Qt::PlainText);
        stack->addWidget(titleLabel);
        auto* path = new PathText(row);
        path->setAccessibleName(title);
        stack->addWidget(path);
        m_places->add(row);
        // The three lists run in parallel: one index stands for the row, its title and its path.
        m_placeRows.append(row);
        m_placeTitles.append(titleLabel);
        m_placePaths.append(path);
    }

    // 4. The earlier version's data, without a header.
    m_earlier = m_sections->addSection(std::nullopt);
    auto* takeOver = new SettingsButton(QStringLiteral("Beim nächsten Start übernehmen"));
    m_takeOver = takeOver;
    m_earlierRow = m_earlier->add(new SettingsLabeledRow(
        {QStringLiteral("Daten der bisherigen Fassung"), QStringLiteral("Liegen noch am alten Ort")}, takeOver));
    connect(takeOver, &QAbstractButton::clicked, this, &AdvancedSettings::askAgainAtNextStart);

    if (m_server)
        m_server->connectAutomationServerChanges(this, [this] { followServer(); });
    if (model) {
        if (faces.library)
            faces.library->connectFolderChanges(this, [this] { followPlaces(); });
        if (faces.places)
            faces.places->connectBackupChanges(this, [this] { followPlaces(); });
        if (faces.workflow)
            faces.workflow->connectExportFolderChanges(this, [this] { followPlaces(); });
    }
    // The connections above report changes only, so the first state is read here, after all rows
    // exist.
    followServer();
    followPlaces();
    followEarlierData();
}

AdvancedSettings::~AdvancedSettings()
{
    // The box is a child of the window and would outlive this pane. It is closed in the
    // destructor's body because its handler still uses members; with "Neuer Schlüssel" not
    // clicked, no key is renewed.
    if (m_confirmDialog)
        m_confirmDialog->close();
}

bool AdvancedSettings::confirmsRegenerate() const
{
    return m_confirmDialog != nullptr;
}

QMessageBox* AdvancedSettings::confirmDialog() const
{
    return m_confirmDialog;
}

// Asks isHidden() and not isVisible(), so the answer also holds while the pane itself is not on
// screen. The frame is asked too, because a hidden frame hides a row that is not hidden itself.
bool AdvancedSettings::rowShown(const QWidget* row)
{
    const QWidget* frame = row->parentWidget();
    return !row->isHidden() && !(frame && frame->isHidden());
}

// ---- Claude and the terminal -------------------------------------------------------

void AdvancedSettings::setEnabledByUser(bool on)
{
    // Stored before the call, so that a followServer() set off by switchServer() already sees the
    // new wish; the port row depends on it.
    m_enabled = on;
    if (m_server)
        m_server->switchServer(on);
    followServer();
}

void AdvancedSettings::followServer()
{
    // One reading serves the whole pass, so the rows cannot show a mixture of two states. Without
    // a server it is empty and every row handled below is hidden.
    const std::optional<AutomationServerReading> server =
        m_server ? std::optional(m_server->automationServer()) : std::nullopt;
    const bool running = server && server->running;
    showRow(m_claudeRow, running);
    showRow(m_terminalRow, running);
    showRow(m_copiedLabel, running && m_copied.has_value());
    m_copiedLabel->setText(m_copied.value_or(QString()));
    const std::optional<QString> problem = server ? server->problem : std::nullopt;
    m_problemLabel->setText(problem.value_or(QString()));
    showRow(m_problemLabel, problem.has_value());
    // The port row belongs to the problem while the server is wanted; it
    // comes up holding the port that was asked for.
    const bool portShown = m_enabled && problem.has_value();
    // Fills the field only at the moment the row appears. If the user has typed 5000 over 8123 and
    // another report arrives, both flags are true and the 5000 stays. The server reading can be
    // dereferenced because a problem exists only with one.
    if (portShown && !m_portShown) {
        m_portField->setText(QString::number(server->requestedPort));
        m_portError.reset();
    }
    // Updated after the comparison above, which needs the state of the previous pass.
    m_portShown = portShown;
    showRow(m_portRow, portShown);
    m_portErrorLabel->setText(m_portError.value_or(QString()));
    showRow(m_portErrorLabel, portShown && m_portError.has_value());
}

void AdvancedSettings::choosePort()
{
    if (!m_server)
        return;
    bool number = false;
    const qint64 port = m_portField->text().trimmed().toLongLong(&number);
    // The range is tested on the wide integer, before the cast to 16 bits: 70000 would turn into
    // 4464 there and pass for a valid port. An empty field fails the conversion and gets the same
    // message.
    if (!number || port < AutomationServerModel::lowestPort || port > AutomationServerModel::highestPort) {
        m_portError = portRange;
        followServer();
        return;
    }
    // Cleared before the server is told, so that no pass set off by the call still shows the old
    // error.
    m_portError.reset();
    m_server->useServerPort(quint16(port));
    followServer();
}

void AdvancedSettings::setCopied(const QString& text)
{
    m_copied = text;
    followServer();
}

void AdvancedSettings::copyCommand()
{
    const std::optional<AutomationServerReading> server =
        m_server ? std::optional(m_server->automationServer()) : std::nullopt;
    // Port and key are optional in the reading, and the command needs both; without either the
    // clipboard and the confirmation line stay as they were.
    if (!server || !server->port || !server->token)
        return;
    kelvast::MCPConnectionFile connection;
    connection.port = *server->port;
    connection.token = *server->token;
    // The bearer key stays out of clipboard histories; it stays on the
    // clipboard until something else replaces it.
    kelvast::platform::Clipboard::copyConcealed(connection.claudeCodeCommand(), [](auto, auto) {});
    setCopied(QStringLiteral("Befehl kopiert."));
}

void AdvancedSettings::copyConnection()
{
    if (!m_server)
        return;
    // This line comes ready-made from the server model, whereas copyCommand() assembles its text
    // from port and key.
    const std::optional<QString> line = m_server->automationServer().terminalCommand;
    if (!line)
        return;
    kelvast::platform::Clipboard::copyConcealed(*line, [](auto, auto) {});
    setCopied(QStringLiteral("Verbindung kopiert."));
}

void AdvancedSettings::askForNewKey()
{
    // A question that is already open stays as it is, and a second click adds no other.
    if (m_confirmDialog)
        return;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("NewKeyConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Neuen Schlüssel erzeugen?"));
    box->setText(QStringLiteral("Neuen Schlüssel erzeugen?"));
    box->setInformativeText(
        QStringLiteral("Claude und das Terminal sind dann getrennt, bis du den neuen Befehl dort einfügst."));
    QPushButton* renew = box->addButton(QStringLiteral("Neuer Schlüssel"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Return chooses "Abbrechen", so a key is not replaced by a hasty keystroke.
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, renew] {
        // Closed in any way, the question is gone.
        const bool confirmed = box->clickedButton() == renew;
        // The closed box is deleted only later, and until then the pointer would still report an
        // open question and make askForNewKey() return early. It is emptied before the key is
        // renewed, so whatever follows from that already sees the question gone.
        m_confirmDialog.clear();
        if (confirmed)
            if (m_server)
                m_server->renewKey();
    });
    m_confirmDialog = box;
    box->open();
}

// ---- where everything lies --------------------------------------------------------

QList<AdvancedSettings::Place> AdvancedSettings::places() const
{
    QList<Place> places;
    if (!m_model)
        return places;
    const LibraryReadingsModel* library = m_model.library();
    const WorkflowReadingsModel* workflow = m_model.workflow();
    const SetupPlacesModel* setupPlaces = m_model.places();
    // The order has to match the titles below, since both arrays are read with the same index. A
    // model that is absent counts as a folder that is not set.
    const std::optional<QString> folders[] = {library ? library->folder() : std::nullopt,
                                              setupPlaces ? setupPlaces->backupFolder() : std::nullopt,
                                              workflow ? workflow->exportFolder() : std::nullopt};
    const QString titles[] = {QStringLiteral("Bibliothek"), QStringLiteral("Backup"), QStringLiteral("Export-Ordner")};
    // Unset folders leave no gap: with library and export folder set, the list has two entries and
    // the export folder is at index 1, not 2.
    for (int i = 0; i < 3; ++i)
        if (folders[i])
            places.append({titles[i], *folders[i]});
    return places;
}

void AdvancedSettings::followPlaces()
{
    const QList<Place> set = places();
    for (qsizetype i = 0; i < m_placeRows.size(); ++i) {
        const QString title = m_placeTitles.at(i)->text();
        // Searched by title because the positions differ as soon as a folder is unset. A row
        // without a match keeps its old path but is hidden, and shownPlaces() skips it.
        const auto place =
            std::find_if(set.cbegin(), set.cend(), [&title](const Place& p) { return p.title == title; });
        if (place != set.cend())
            static_cast<PathText*>(m_placePaths.at(i))->setPath(place->path);
        showRow(m_placeRows.at(i), place != set.cend());
    }
    // With no folder at all the section goes too, so its header does not stand alone.
    m_places->setVisible(!set.isEmpty());
}

QList<QWidget*> AdvancedSettings::placeRows() const
{
    QList<QWidget*> shown;
    for (QWidget* row : m_placeRows)
        if (rowShown(row))
            shown.append(row);
    return shown;
}

QList<AdvancedSettings::Place> AdvancedSettings::shownPlaces() const
{
    // Read back from the widgets and not from the models, so the result is what the pane shows.
    QList<Place> shown;
    for (qsizetype i = 0; i < m_placeRows.size(); ++i)
        if (rowShown(m_placeRows.at(i)))
            shown.append({m_placeTitles.at(i)->text(), m_placePaths.at(i)->toPlainText()});
    return shown;
}

// ---- the earlier version's data ----------------------------------------------------

void AdvancedSettings::followEarlierData()
{
    bool waits = false;
    // The state of the old data is asked for only in the sandbox. Waiting and declined data both
    // lead to the offer, so an earlier "no" can be changed here.
    if (FolderAccess::isSandboxed()) {
        const OldData state = m_environment.oldData();
        waits = state == OldData::waiting || state == OldData::declined;
    }
    // After the click m_asksAgain alone keeps the section up, whatever the state now says, so the
    // user can read that the question will come; the button is disabled then.
    m_earlier->setVisible(waits || m_asksAgain);
    m_earlierRow->setDetails({m_asksAgain ? QStringLiteral("Quorvel fragt beim nächsten Start")
                                          : QStringLiteral("Liegen noch am alten Ort")});
    m_takeOver->setEnabled(!m_asksAgain);
}

void AdvancedSettings::askAgainAtNextStart()
{
    AppBoot::askAgainAtNextStart();
    // Set for the life of the pane; nothing is taken over now, only the text and the button
    // change.
    m_asksAgain = true;
    followEarlierData();
}

} // namespace quorvel
