/*
 * Shows the watched export folders and the controls for checking them, in one of two forms: a
 * single row to choose a folder while there are none, otherwise a row per folder, the copy switch
 * and the check row. A change of the folders rebuilds all rows, while a change of the watch's
 * state only updates the existing ones. Clicks go to the model, and their results come back
 * through these two notices.
 */
#include "Quorvel/SettingsView/ExportWatchSettings.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

ExportWatchSection::ExportWatchSection(ExportWatchSettingsModel* watch, QWidget* parent)
    : SettingsSection(QStringLiteral("Bearbeitetes erkennen"),
                      QStringLiteral("Erkennt Fassungen aus Lightroom, Capture One, DaVinci, Final Cut, Edits und "
                                     "CapCut. Verschoben oder umbenannt wird nie."),
                      parent),
      m_watch(watch)
{
    setObjectName(QStringLiteral("ExportWatchSection"));
    if (m_watch) {
        m_watch->connectFolderChanges(this, [this] { rebuild(); });
        m_watch->connectWatchChanges(this, [this] {
            followChecking();
            followReport();
            // The switch exists only while folders are watched, so it may be null here.
            if (m_copy && m_watch)
                m_copy->setOn(m_watch->exportWatchReading().copiesIntoLibrary);
        });
    }
    rebuild();
}

ExportWatchSettingsModel* ExportWatchSection::watch() const
{
    return m_watch;
}

QString ExportWatchSection::folderName(const QString& folder)
{
    QString trimmed = folder;
    // Trailing slashes would leave QFileInfo with an empty name. "/a/Export//" is cut to
    // "/a/Export" and gives "Export"; "/" keeps its one character, has no file name and is
    // returned as it is.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString name = QFileInfo(trimmed).fileName();
    return name.isEmpty() ? trimmed : name;
}

void ExportWatchSection::rebuild()
{
    // The old rows go once the event that changed the folders is done (it
    // may be the click of one of their buttons).
    if (m_rows) {
        // Deletion waits for the event loop, so the old rows are hidden now and do not show beside
        // the new ones.
        m_rows->hide();
        m_rows->deleteLater();
    }
    // These point into the old rows. Set to null, they make followChecking() and followReport()
    // skip whatever the new form does not have.
    m_choose = nullptr;
    m_chooseButton = nullptr;
    m_folderRows.clear();
    m_removeButtons.clear();
    m_copy = nullptr;
    m_check = nullptr;
    m_more = nullptr;
    m_checkNow = nullptr;

    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("exportWatchRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto addRow = [column, rows](QWidget* row) {
        // The count is read before the frame is added, so it is 0 for the first row only.
        column->addWidget(new SettingsRowFrame(row, column->count() == 0, rows));
    };
    m_rows = rows;

    const ExportWatchReading reading = m_watch ? m_watch->exportWatchReading() : ExportWatchReading{};
    const QStringList& folders = reading.folders;
    // This form leaves the switch, the check row and its buttons null.
    if (folders.isEmpty()) {
        auto* choose = new SettingsButton(QStringLiteral("Ordner wählen …"));
        m_chooseButton = choose;
        connect(choose, &QAbstractButton::clicked, this, [this] {
            if (m_watch)
                m_watch->chooseWatchedFolders();
        });
        m_choose = new PlaceRow(QStringLiteral("Export-Ordner beobachten"),
                                QStringLiteral("Neue Fassungen werden erkannt und ihrem Original zugeordnet"),
                                std::nullopt, choose);
        addRow(m_choose);
        addBlock(rows);
        return;
    }

    for (const QString& folder : folders) {
        auto* remove = new SettingsButton(QStringLiteral("Entfernen"));
        remove->setToolTip(QStringLiteral("Quorvel sieht hier nicht mehr nach. Im Ordner ändert sich nichts."));
        // The folder is captured by value, since the list it comes from is local to this rebuild
        // and gone by the time of a click.
        connect(remove, &QAbstractButton::clicked, this, [this, folder] {
            if (m_watch)
                m_watch->removeWatchedFolder(folder);
        });
        auto* row = new PlaceRow(folderName(folder), placeLabel(folder), std::nullopt, remove);
        m_folderRows.append(row);
        m_removeButtons.append(remove);
        addRow(row);
    }

    m_copy = new SettingsToggleRow({QStringLiteral("Neue Fassungen ins Abenteuer kopieren"),
                                    QStringLiteral("Nach „<Abenteuer>/bearbeitet“, geprüft wie jede Kopie. Der "
                                                   "Export bleibt im Export-Ordner.")},
                                   reading.copiesIntoLibrary);
    connect(m_copy, &SettingsToggleRow::toggled, this, [this](bool on) {
        // Only a real difference is written: a switch that was set to follow the model finds the
        // same value there and sends nothing back.
        if (m_watch && m_watch->exportWatchReading().copiesIntoLibrary != on)
            m_watch->setCopiesIntoLibrary(on);
    });
    addRow(m_copy);

    auto* buttons = new QWidget;
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* more = new SettingsButton(QStringLiteral("Weiterer Ordner …"), false, buttons);
    m_more = more;
    connect(more, &QAbstractButton::clicked, this, [this] {
        if (m_watch)
            m_watch->chooseWatchedFolders();
    });
    line->addWidget(more, 0, Qt::AlignVCenter);
    auto* checkNow = new SettingsButton(QStringLiteral("Jetzt nachsehen"), false, buttons);
    m_checkNow = checkNow;
    connect(checkNow, &QAbstractButton::clicked, this, [this] {
        // The result arrives through the watch's observed values.
        if (m_watch)
            m_watch->checkExports();
    });
    line->addWidget(checkNow, 0, Qt::AlignVCenter);
    m_check = new SettingsLabeledRow({QStringLiteral("Nachsehen")}, buttons);
    addRow(m_check);
    // Called once the row and its buttons exist, so fresh rows start with the current report and
    // checking state and need not wait for the next notice.
    followReport();
    followChecking();
    addBlock(rows);
}

void ExportWatchSection::followChecking()
{
    // Off while a check runs, so another cannot be asked for from here until it has ended.
    if (m_checkNow && m_watch)
        m_checkNow->setEnabled(!m_watch->exportWatchReading().checking);
}

void ExportWatchSection::followReport()
{
    if (!m_check || !m_watch)
        return;
    const std::optional<QString> report = m_watch->exportWatchReading().lastReport;
    // Without a report the empty list clears the details.
    m_check->setDetails(report ? QStringList{*report} : QStringList{});
}

} // namespace quorvel
