// The computer's pairing code and the sheet "iPhone koppeln": loading,
// making and renewing the code over an in-memory keychain, the texts the
// sheet shares and the sheet itself.

#include "KelvastCloud/KeychainItem.h"
#include "KelvastCloud/PairingKeychain.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/Keychain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>

namespace quorvel::testing {

using kelvast::platform::InMemorySecretStore;
using kelvast::tasks::WorkbenchExchange::PairingKey;

namespace {

const QString pairingTestService = kelvast::PairingKeychain::service;
const QString pairingTestAccount = kelvast::PairingKeychain::account;
const QString pairingTestCode = QStringLiteral("ABCDEFGHJKMNPQRS");

/// The in-memory keychain with the reads of the pairing code counted apart:
/// other services of the model read their own items when they please.
class PairingCountingStore : public InMemorySecretStore {
public:
    using InMemorySecretStore::InMemorySecretStore;
    kelvast::platform::SecretRead read(const kelvast::platform::SecretAddress& address) override
    {
        if (address.service == pairingTestService && address.key == pairingTestAccount)
            ++pairingReads;
        return InMemorySecretStore::read(address);
    }
    std::atomic<int> pairingReads{0};
};

} // namespace

class PhonePairingTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        m_before = kelvast::platform::Keychain::shared();
        kelvast::platform::Keychain::setShared(keychain);
    }
    void TearDown() override
    {
        kelvast::platform::Keychain::setShared(m_before);
        SidebarModelTest::TearDown();
    }
    /// A new model over a new, empty keychain, as after a restart on
    /// another computer.
    void restart()
    {
        model.reset();
        useKeychain(std::make_shared<PairingCountingStore>());
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
    }

public:
    /// Uses a keychain of its own (before anything asked for the key).
    void useKeychain(std::shared_ptr<InMemorySecretStore> store)
    {
        keychain = std::move(store);
        kelvast::platform::Keychain::setShared(keychain);
    }
    void store(const QString& text)
    {
        ASSERT_EQ(keychain->write({pairingTestService, pairingTestAccount, false}, text.toUtf8()), 0);
    }
    std::optional<QByteArray> stored() const { return keychain->peek(pairingTestService, pairingTestAccount); }
    /// Reads of the pairing code so far (none counted on another store).
    int reads() const
    {
        const auto* counting = dynamic_cast<const PairingCountingStore*>(keychain.get());
        return counting ? counting->pairingReads.load() : keychain->calls(InMemorySecretStore::Operation::read);
    }

    std::shared_ptr<InMemorySecretStore> keychain = std::make_shared<PairingCountingStore>();

private:
    std::shared_ptr<kelvast::platform::SecretStore> m_before;
};

TEST_F(PhonePairingTest, TheKeyIsLoadedMadeOrLeftAloneByWhatTheKeychainHolds)
{
    // Nothing stored: a key is made, stored, cached; the next call asks no keychain.
    std::optional<PairingKey> made = model->pairing().workbenchKey();
    ASSERT_TRUE(made);
    EXPECT_EQ(stored(), made->code().toUtf8());
    EXPECT_EQ(model->pairing().loadedWorkbenchKey(), made);
    EXPECT_FALSE(model->pairing().workbenchKeyFailure());
    const int readsAfterFirst = reads();
    EXPECT_EQ(model->pairing().workbenchKey(), made);
    EXPECT_EQ(reads(), readsAfterFirst);
}

TEST_F(PhonePairingTest, AStoredCodeIsReadAndShownInGroups)
{
    store(pairingTestCode);
    const std::optional<PairingKey> key = model->pairing().workbenchKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->display(), QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
    EXPECT_FALSE(model->pairing().workbenchKeyFailure());
}

TEST_F(PhonePairingTest, AFailingKeychainRecordsItsStatusAndNeverMakesACodeOverIt)
{
    const struct {
        const char* what;
        std::function<void(PhonePairingTest&)> arrange;
        std::int32_t status;
        std::optional<QByteArray> storedAfter;
    } cases[]{
        {"a stored code that cannot be read", [](PhonePairingTest& t) { t.store(QStringLiteral("kaputt")); },
         kelvast::KeychainItem::decodeFailed, QByteArrayLiteral("kaputt")},
        {"a keychain that does not answer",
         [](PhonePairingTest& t) { t.keychain->failWith(InMemorySecretStore::Operation::read, -25308); }, -25308,
         std::nullopt},
        {"a first code that cannot be stored",
         [](PhonePairingTest& t) { t.keychain->failWith(InMemorySecretStore::Operation::write, -128); }, -128,
         std::nullopt},
        {"no Secret Service: the code would live in memory only",
         [](PhonePairingTest& t) { t.useKeychain(std::make_shared<PairingCountingStore>(true)); },
         kelvast::platform::KeychainStatus::noBackend, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.arrange(*this);
        EXPECT_FALSE(model->pairing().workbenchKey());
        EXPECT_EQ(model->pairing().workbenchKeyFailure(), c.status);
        EXPECT_FALSE(model->pairing().loadedWorkbenchKey());
        EXPECT_EQ(stored(), c.storedAfter);
        // Nothing cached: every use asks the keychain again.
        const int before = reads();
        EXPECT_FALSE(model->pairing().workbenchKey());
        EXPECT_GT(reads(), before);

        // The sheet shows no code, the keychain text, and offers neither button.
        PhonePairingSheet sheet(&model->pairing());
        sheet.load();
        EXPECT_EQ(sheet.code(), QString());
        EXPECT_EQ(sheet.problem(), PhonePairingSheet::keychainProblem(c.status));
        // In words, never as a status number.
        ASSERT_TRUE(sheet.problem());
        EXPECT_FALSE(sheet.problem()->contains(QString::number(c.status))) << sheet.problem()->toStdString();
        if (c.status == kelvast::platform::KeychainStatus::noBackend) {
            EXPECT_TRUE(sheet.problem()->startsWith(QStringLiteral("Kein Schlüsselbund-Dienst erreichbar")));
        }
        EXPECT_FALSE(sheet.renewButton()->isEnabled());
        EXPECT_FALSE(sheet.copyButton()->isEnabled());
    }
}

TEST_F(PhonePairingTest, RenewingStoresANewCodeOrSaysWhyNot)
{
    store(pairingTestCode);
    QList<std::function<void()>> clearings;
    PhonePairingSheet::Environment environment = PhonePairingSheet::Environment::standard();
    environment.clearing = [&clearings](std::chrono::milliseconds, std::function<void()> action) {
        clearings.append(std::move(action));
    };
    PhonePairingSheet sheet(&model->pairing(), nullptr, environment);
    sheet.load();
    EXPECT_EQ(sheet.code(), QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
    sheet.copyButton()->click();
    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("Kopiert"));
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
    ASSERT_EQ(clearings.size(), 1);

    // A failed renewal: the sentence with the status, the old code still
    // shown, the key of this run forgotten.
    keychain->failWith(InMemorySecretStore::Operation::write, -61);
    sheet.renew();
    EXPECT_EQ(sheet.problem(),
              QStringLiteral("Der neue Code konnte nicht gespeichert werden. Der Schlüsselbund-Dienst hat einen "
                             "Fehler gemeldet. Versuch es noch einmal."));
    EXPECT_EQ(sheet.problemLabel()->text(), *sheet.problem());
    EXPECT_EQ(sheet.code(), QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
    EXPECT_FALSE(model->pairing().loadedWorkbenchKey());
    EXPECT_EQ(stored(), pairingTestCode.toUtf8());

    // Confirmed from the question: a new code, stored and shown; the copy
    // button reads "Code kopieren" again and the problem is gone.
    keychain->failWith(InMemorySecretStore::Operation::write, 0);
    sheet.copyButton()->click();
    EXPECT_TRUE(sheet.copied());
    sheet.renewButton()->click();
    QMessageBox* question = sheet.confirmation();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Neuen Code erzeugen?"));
    EXPECT_FALSE(question->informativeText().contains(QStringLiteral("Mac")));
    QPushButton* make = nullptr;
    for (QPushButton* each : question->findChildren<QPushButton*>())
        if (each->text() == QStringLiteral("Neuen Code erzeugen"))
            make = each;
    ASSERT_TRUE(make);
    make->click();
    ASSERT_TRUE(model->pairing().loadedWorkbenchKey());
    EXPECT_NE(model->pairing().loadedWorkbenchKey()->code(), pairingTestCode);
    EXPECT_EQ(stored(), model->pairing().loadedWorkbenchKey()->code().toUtf8());
    EXPECT_EQ(sheet.code(), model->pairing().loadedWorkbenchKey()->display());
    EXPECT_FALSE(sheet.problem());
    EXPECT_FALSE(sheet.copied());
    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("Code kopieren"));
}

TEST_F(PhonePairingTest, TheSharedTexts)
{
    // The keychain's status in words, never its number.
    EXPECT_EQ(PhonePairingSheet::keychainProblem(-25291),
              QStringLiteral("Kein Schlüsselbund-Dienst erreichbar (etwa GNOME-Schlüsselbund oder KWallet), darum "
                             "lässt sich nichts sicher ablegen. Bis die Schlüsselverwaltung wieder lesbar ist, "
                             "übernimmt der Rechner nichts vom iPhone. Ein neuer Code entsteht dabei nicht."));
    for (const std::int32_t status : {-25300, -25291, -25308, -128, -2070, -61})
        EXPECT_FALSE(PhonePairingSheet::keychainProblem(status).contains(QString::number(status))) << status;
    const std::optional<kelvast::Calendar> berlin = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin);
    const QDateTime now(QDate(2026, 12, 20), QTime(14, 30), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    EXPECT_EQ(PhonePairingSheet::lastContactLine(std::nullopt, now, *berlin), QStringLiteral("Noch nichts vom iPhone"));
    EXPECT_EQ(PhonePairingSheet::lastContactLine(now.addSecs(-3 * 3600), now, *berlin),
              QStringLiteral("Zuletzt vom iPhone: 11:30"));
    EXPECT_EQ(PhonePairingSheet::lastContactLine(now.addDays(-1), now, *berlin),
              QStringLiteral("Zuletzt vom iPhone: 19.12., 14:30"));
    EXPECT_EQ(PhonePairingSheet::spelled(QStringLiteral("AB-C")), QStringLiteral("Code A B - C"));
}

TEST_F(PhonePairingTest, TheSheetWithACodeWithoutOneAndWithAProblem)
{
    registerTestFonts();
    // With a code: the code in the ink colour, spelled for a screen reader.
    store(pairingTestCode);
    model->pairing().setWorkbenchLastPhone(QDateTime::currentDateTimeUtc().addSecs(-60));
    {
        PhonePairingSheet sheet(&model->pairing());
        saveGrab(&sheet, QStringLiteral("PhonePairing-code"));
        EXPECT_EQ(sheet.codeLabel()->text(), QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
        EXPECT_EQ(sheet.codeLabel()->accessibleName(), QStringLiteral("Code A B C D - E F G H - J K M N - P Q R S"));
        EXPECT_EQ(labelColour(sheet.codeLabel()), Palette::ink());
        EXPECT_TRUE(sheet.contactLabel()->isVisible());
        EXPECT_TRUE(sheet.contactLabel()->text().startsWith(QStringLiteral("Zuletzt vom iPhone: ")));
        EXPECT_FALSE(sheet.problemLabel()->isVisible());
        EXPECT_TRUE(sheet.renewButton()->isEnabled());
        EXPECT_TRUE(sheet.copyButton()->isEnabled());
        EXPECT_EQ(sheet.copyButton()->toolTip(),
                  QStringLiteral("Liegt verborgen und höchstens zwei Minuten in der Zwischenablage"));
        // The note about a synchronised keychain has no place here.
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("iCloud"))) << label->text().toStdString();
        // Escape closes the sheet.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
    }
    // Without a code (the keychain refuses): four en dashes in grey, both
    // buttons off, the problem in place of the last contact.
    model->pairing().setWorkbenchLastPhone(std::nullopt);
    restart();
    keychain->failWith(InMemorySecretStore::Operation::read, -25308);
    {
        PhonePairingSheet sheet(&model->pairing());
        saveGrab(&sheet, QStringLiteral("PhonePairing-problem"));
        EXPECT_EQ(sheet.codeLabel()->text(), QString(4, QChar(0x2013)));
        EXPECT_EQ(labelColour(sheet.codeLabel()), Palette::inkMuted());
        EXPECT_EQ(sheet.codeLabel()->accessibleName(), QStringLiteral("Code"));
        EXPECT_TRUE(sheet.problemLabel()->isVisible());
        EXPECT_EQ(sheet.problemLabel()->text(), PhonePairingSheet::keychainProblem(-25308));
        EXPECT_FALSE(sheet.contactLabel()->isVisible());
        EXPECT_FALSE(sheet.renewButton()->isEnabled());
        EXPECT_FALSE(sheet.copyButton()->isEnabled());
        // Return presses nothing without a code.
        QTest::keyClick(&sheet, Qt::Key_Return);
        EXPECT_FALSE(sheet.copied());
    }
    // No phone heard of yet: the phone symbol and "Noch nichts vom iPhone".
    restart();
    {
        PhonePairingSheet sheet(&model->pairing());
        saveGrab(&sheet, QStringLiteral("PhonePairing-new"));
        EXPECT_EQ(sheet.contactLabel()->text(), QStringLiteral("Noch nichts vom iPhone"));
        EXPECT_FALSE(sheet.code().isEmpty());
    }
}

} // namespace quorvel::testing
