#include "Quorvel/Cards/SetupSheetView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Components/FolderPanel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

SetupSheetView::Environment SetupSheetView::Environment::standard()
{
    Environment environment;
    environment.chooseFolder = [](QWidget*, const QString& message, const QString& start) {
        return FolderPanel::show(FolderAccess::Panel{start, message, QStringLiteral("Wählen")});
    };
    return environment;
}

QString SetupSheetView::message(const SetupSheet& sheet)
{
    if (sheet == SetupSheet::library())
        return QStringLiteral("Wähl einmal den Ordner auf deiner SSD.");
    if (sheet == SetupSheet::backup())
        return QStringLiteral("Wähl den Ordner für die zweite Kopie, auf einer anderen Platte als die Bibliothek.");
    return QStringLiteral("Das lässt sich hier noch nicht einrichten.");
}

SetupSheetView::SetupSheetView(SetupSheet sheet, std::function<void(const std::optional<SetupSheet>&)> replace,
                               AppModel* model, QWidget* parent, Environment environment)
    : QDialog(parent), m_sheet(std::move(sheet)), m_replace(std::move(replace)), m_model(model),
      m_environment(std::move(environment))
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("SetupSheetView"));
    setFixedWidth(460);
    Palette::fillWithPaper(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 20);
    stack->setSpacing(8);
    const QString title = m_sheet == SetupSheet::library() ? QStringLiteral("Bibliothek wählen")
        : m_sheet == SetupSheet::backup()                  ? QStringLiteral("Backup einrichten")
                                                           : QStringLiteral("Einrichten");
    m_title = makeLabel(title, Font::text(19, 600), Palette::ink(), this);
    stack->addWidget(m_title);
    m_message = makeLabel(message(m_sheet), Font::text(14), Palette::inkMuted(), this);
    m_message->setWordWrap(true);
    stack->addWidget(m_message);
    m_problem = makeLabel(QString(), Font::text(13), Palette::alert(), this);
    m_problem->setWordWrap(true);
    m_problem->hide();
    stack->addWidget(m_problem);
    stack->addSpacing(16);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    auto* cancel = new SecondaryButton(handlesCase() ? QStringLiteral("Abbrechen") : QStringLiteral("Schließen"), this);
    m_cancel = cancel;
    row->addWidget(cancel);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (handlesCase()) {
        auto* choose = new PrimaryButton(QStringLiteral("Ordner wählen …"), this);
        m_choose = choose;
        row->addWidget(choose);
        connect(choose, &QAbstractButton::clicked, this, &SetupSheetView::chooseFolder);
    }
    stack->addLayout(row);
}

bool SetupSheetView::handlesCase() const
{
    return m_sheet == SetupSheet::library() || m_sheet == SetupSheet::backup();
}

std::optional<QString> SetupSheetView::problem() const
{
    if (m_problem->isHidden())
        return std::nullopt;
    return m_problem->text();
}

void SetupSheetView::chooseFolder()
{
    if (!m_model || !handlesCase() || !m_environment.chooseFolder)
        return;
    const bool library = m_sheet == SetupSheet::library();
    const std::optional<QString> current =
        library ? m_model->library().folder() : m_model->protection().backupFolder();
    const std::optional<QString> picked =
        m_environment.chooseFolder(this, message(m_sheet), current.value_or(QDir::homePath()));
    if (!picked || !m_model)
        return;
    if (library) {
        m_model->library().choose(*picked);
    } else {
        if (const std::optional<QString> refusal = m_model->protection().validateBackupFolder(*picked)) {
            m_problem->setText(*refusal);
            m_problem->show();
            return;
        }
        m_model->protection().chooseBackupFolder(*picked);
    }
    m_problem->hide();
    accept();
}

} // namespace quorvel
