/*
 * Builds the advanced pane's Unsplash block and discards and remakes it whenever the work setup or
 * the username changes. Two independent conditions decide its content: a connect row appears while
 * Unsplash is not in use, a password field while UnsplashConfig::accessKey() is empty. Typed text
 * goes from the field into a shared string, and AutoSave later compares that string with the
 * stored key before writing it. Key changes coming from the account model travel the other way,
 * into the field, unless a typed edit is still waiting.
 */
#include "Quorvel/SettingsView/UnsplashAdvancedSection.h"

#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/UnsplashConnectRow.h"
#include "Quorvel/SettingsView/UnsplashSection.h"
#include "unsplash/UnsplashConfig.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

UnsplashAdvancedSection::UnsplashAdvancedSection(WorkingModeModel* model, MakerAccountModel* account,
                                                 UnsplashAccountModel* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_account(account), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashAdvancedSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Typed keys are written after a pause, when the pane hides and when it
    // goes; never once per key press.
    const UnsplashAccountPointer service = m_unsplash;
    // The save callback holds its own copies of the account pointer and the string instead of
    // capturing this, so it can still run after this object's members are destroyed.
    const std::shared_ptr<QString> typed = m_typedKey;
    m_keySave = new AutoSave(this, [service, typed] {
        if (service && service->accountReading().storedAccessKey != *typed)
            service->setStoredAccessKey(*typed);
    });
    if (m_model)
        m_model->connectWorkSetupChanges(this, [this] { rebuild(); });
    if (m_unsplash) {
        m_unsplash->connectUsernameChanges(this, [this] { rebuild(); });
        // Told also of the sign-in's changes, which leave the key as it is.
        m_unsplash->connectAccountChanges(this, [this] {
            // A pending save means the user is still typing. Loading the stored key now would
            // replace the unsaved text, so the notification is skipped.
            if (!m_key || !m_unsplash || m_keySave->isPending())
                return;
            *m_typedKey = m_unsplash->accountReading().storedAccessKey;
            if (m_key->text() != *m_typedKey)
                m_key->setText(*m_typedKey);
        });
    }
    rebuild();
}

WorkingModeModel* UnsplashAdvancedSection::model() const
{
    return m_model;
}

UnsplashAccountModel* UnsplashAdvancedSection::unsplash() const
{
    return m_unsplash;
}

bool UnsplashAdvancedSection::inUse() const
{
    return UnsplashSection::isShown(m_model, m_unsplash);
}

void UnsplashAdvancedSection::flushKey()
{
    m_keySave->flush();
}

void UnsplashAdvancedSection::rebuild()
{
    // A key typed a moment ago is written before its field is rebuilt.
    m_keySave->flush();
    // Deletion is deferred because the change that led here may have been sent by a widget inside
    // this section, such as the connect row, whose method is still running.
    if (m_section) {
        m_layout->removeWidget(m_section);
        m_section->hide();
        m_section->deleteLater();
    }
    m_section = nullptr;
    m_connect = nullptr;
    m_key = nullptr;

    const bool needsKey = kelvast::unsplash::UnsplashConfig::accessKey().isEmpty();
    // With no key needed and Unsplash in use there is nothing to show, so the widget hides. In use
    // but needing a key gives the field alone; not in use with a key present gives the connect row
    // alone.
    if (!m_unsplash || (inUse() && !needsKey)) {
        hide();
        return;
    }
    m_section = new SettingsSection(QStringLiteral("Unsplash"), std::nullopt, this);
    m_layout->addWidget(m_section);
    if (!inUse())
        m_connect = m_section->add(new UnsplashConnectRow(m_account, m_unsplash));
    if (needsKey) {
        m_key = new QLineEdit;
        m_key->setObjectName(QStringLiteral("unsplashAccessKey"));
        m_key->setEchoMode(QLineEdit::Password);
        m_key->setPlaceholderText(QStringLiteral("Access Key"));
        m_key->setAccessibleName(QStringLiteral("Access Key"));
        m_key->setFont(Font::text(13));
        m_key->setMinimumWidth(220);
        *m_typedKey = m_unsplash->accountReading().storedAccessKey;
        m_key->setText(*m_typedKey);
        // textEdited fires for user input only, so the setText calls that load the stored key do
        // not schedule a save.
        connect(m_key, &QLineEdit::textEdited, this, [this](const QString& text) {
            *m_typedKey = text;
            m_keySave->touch();
        });
        m_section->add(new SettingsRowLayout(
            {QStringLiteral("Access Key"), QStringLiteral("Nur bis Quorvel freigeschaltet ist")}, std::nullopt, m_key));
    }
    show();
}

} // namespace quorvel
