// The Risk tab: its defaults, values clamped into the controls' ranges, the commission schedule
// stored exactly as typed (and read by the journal's parser as the fills will be), and a Restore
// Defaults that a Cancel does not undo.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "PrefsTestKit.h"
#include "SettingsText.h"
#include "core/Translation.h"
#include "journal/commission.h"
#include "preferences/SettingsDialog.h"

using namespace quorvane;
using namespace quorvane::prefstest;

namespace {

TEST(RiskTab, AFirstOpeningShowsTheReadersDefaults) {
    PrefsWorld world;
    SettingsDialog dialog;
    auto* loss = child<QDoubleSpinBox>(dialog, "riskDailyLoss");
    EXPECT_EQ(loss->text(), "$ 500.00");
    EXPECT_TRUE(child<QCheckBox>(dialog, "riskLockout")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "riskAutoFlatten")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "riskVitals")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxOrder")->text(), "off");
    EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxPosition")->text(), "off");
    EXPECT_TRUE(child<QPlainTextEdit>(dialog, "riskCommission")->toPlainText().isEmpty());
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "riskCommission")->placeholderText(), "ES = 2.50\nNQ = 2.50\nCL = 2.75");
}

TEST(RiskTab, InATallDialogTheRowsStayTogether) {
    PrefsWorld world;
    SettingsDialog dialog;
    dialog.resize(900, 760);
    dialog.tabs()->setCurrentIndex(SettingsDialog::Risk);
    dialog.show();
    QApplication::processEvents();
    // The spare height goes below the rows, not between the schedule and its note.
    auto* schedule = child<QPlainTextEdit>(dialog, "riskCommission");
    auto* restore = child<QPushButton>(dialog, "restoreDefaults1");
    EXPECT_LE(schedule->height(), 110);
    const int scheduleBottom = schedule->mapTo(&dialog, QPoint(0, schedule->height())).y();
    const int restoreTop = restore->mapTo(&dialog, QPoint(0, 0)).y();
    EXPECT_LT(restoreTop - scheduleBottom, 120) << "note and Restore Defaults sit under the schedule";
    EXPECT_GT(dialog.height() - restoreTop, 200) << "the spare height is at the page's end";
}

TEST(RiskTab, ValuesOutsideTheRangesShowAndStoreAsTheNearerBound) {
    const struct {
        const char* key;
        QVariant stored;
        QVariant written;
    } rows[] = {
        {"risk/max_order_qty", 20000, 10000},
        {"risk/max_position_qty", -4, 0},
        {"risk/daily_loss_limit", 5.0e6, 1.0e6},
        // Below 0 is no limit a trader sets (0 is the lock-out off): the default limit, never 0.
        {"risk/daily_loss_limit", -20.0, 500.0},
    };
    for (const auto& row : rows) {
        PrefsWorld world;
        QSettings().setValue(QLatin1String(row.key), row.stored);
        SettingsDialog dialog;
        dialog.onAccept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(QSettings().value(QLatin1String(row.key)).toDouble(), row.written.toDouble()) << row.key;
    }
}

// A hand-edited or older settings file with words where the loss limit or a cap belongs: the
// boxes show what is in force (the default limit, no cap) and a note under each says what the
// file held, so a trader who wrote a cap does not trade believing it is there. OK stores what the
// boxes show, and the notes are gone at the next opening.
TEST(RiskTab, AFigureTheFileHoldsAsWordsIsNamedUnderItsBox) {
    const struct {
        const char* file;
        bool loss, order, position;
    } rows[] = {
        {"daily_loss_limit=five hundred\nmax_order_qty=five\nmax_position_qty=\"5 lots\"\n", true, true, true},
        {"max_order_qty=-3\n", false, true, false},
        {"daily_loss_limit=750\nmax_order_qty=5\nmax_position_qty=1,000\n", false, false, false},
        {"max_order_qty=\nmax_position_qty=0\n", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        PrefsWorld world;
        testkit::writeSettingsText("[risk]\n" + QByteArray(row.file));
        {
            SettingsDialog dialog;
            dialog.tabs()->setCurrentIndex(SettingsDialog::Risk);
            dialog.show();
            QApplication::processEvents();
            const struct {
                const char* note;
                bool shown;
            } notes[] = {{"riskDailyLossUnreadable", row.loss},
                         {"riskMaxOrderUnreadable", row.order},
                         {"riskMaxPositionUnreadable", row.position}};
            for (const auto& n : notes) {
                auto* label = child<QLabel>(dialog, n.note);
                EXPECT_EQ(label->isVisible(), n.shown) << n.note;
                if (n.shown)
                    EXPECT_TRUE(label->text().contains("not a figure")) << label->text().toStdString();
            }
            if (row.order)
                EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxOrder")->text(), "off");
            if (row.loss)
                EXPECT_EQ(child<QDoubleSpinBox>(dialog, "riskDailyLoss")->text(), "$ 500.00");
            if (row.loss && row.order)
                EXPECT_TRUE(child<QLabel>(dialog, "riskMaxOrderUnreadable")->text().contains("\"five\""));
            dialog.onAccept();
        }
        SettingsDialog reopened;
        for (const char* note : {"riskDailyLossUnreadable", "riskMaxOrderUnreadable", "riskMaxPositionUnreadable"})
            EXPECT_TRUE(child<QLabel>(reopened, note)->isHidden()) << note << " after OK";
    }
}

// The daily loss limit typed as the trader's desk writes money and taken with OK: a German
// "1.500,50" and a French "750,25" are stored as those amounts, an English "1,500.50" as well. A
// plain spin box let the lockout trip at $1.50 and at $75,025.
TEST(RiskTab, TheDailyLossLimitTypedAsTheDeskWritesMoneyIsStoredAsThatAmount) {
    const i18n_testing::EnglishAfterScope english;
    const struct {
        const char* desk;
        const char* typed;
        double stored;
    } rows[] = {{"de", "1.500,50", 1500.5}, {"fr", "750,25", 750.25}, {"en", "1,500.50", 1500.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.desk);
        PrefsWorld world;
        world.sandbox.setEnv("QUORVANE_LOCALE", {});
        setCurrentLocale(QLatin1String(row.desk));
        {
            SettingsDialog dialog;
            dialog.tabs()->setCurrentIndex(SettingsDialog::Risk);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* loss = child<QDoubleSpinBox>(dialog, "riskDailyLoss");
            loss->setFocus();
            loss->selectAll();
            QTest::keyClicks(loss, QString::fromLatin1(row.typed));
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_DOUBLE_EQ(QSettings().value(QStringLiteral("risk/daily_loss_limit")).toDouble(), row.stored);
    }
}

// The order and position caps read "off" in the trader's language when no cap is set: the German
// Risk tab said "off" under captions that were all German.
TEST(RiskTab, AnUnsetCapSaysOffInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    const std::pair<const char*, const char*> rows[] = {{"en", "off"}, {"de", "aus"}, {"fr", "désactivé"},
                                                        {"ja", "オフ"}};
    for (const auto& [code, off] : rows) {
        SCOPED_TRACE(code);
        PrefsWorld world;
        world.sandbox.setEnv("QUORVANE_LOCALE", {});
        setCurrentLocale(QLatin1String(code));
        SettingsDialog dialog;
        EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxOrder")->text(), QString::fromUtf8(off));
        EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxPosition")->text(), QString::fromUtf8(off));
    }
}

TEST(RiskTab, TheScheduleIsStoredAsTypedAndOnlyItsValidLinesCost) {
    PrefsWorld world;
    const QString typed = QStringLiteral("# my broker, per side\n\nes: 2.1 # micro later\nNQ = -3\nZN = abc\n");
    {
        SettingsDialog dialog;
        child<QPlainTextEdit>(dialog, "riskCommission")->setPlainText(typed);
        child<QDoubleSpinBox>(dialog, "riskDailyLoss")->setValue(0.0);
        dialog.onAccept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    QSettings s;
    EXPECT_EQ(s.value(QStringLiteral("risk/commission_schedule")).toString(), typed);
    const auto schedule = parseCommissionSchedule(s.value(QStringLiteral("risk/commission_schedule")).toString());
    ASSERT_EQ(schedule.size(), 1);
    EXPECT_DOUBLE_EQ(schedule.value(QStringLiteral("ES")), 2.1);
    // A limit of 0 switches the limit off; the lock box keeps what it showed.
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("risk/daily_loss_limit")).toDouble(), 0.0);
    EXPECT_TRUE(s.value(QStringLiteral("risk/lockout_enabled")).toBool());
    SettingsDialog again;
    EXPECT_EQ(child<QPlainTextEdit>(again, "riskCommission")->toPlainText(), typed);
}

TEST(RiskTab, RestoreDefaultsThenCancelLeavesTheDefaultsInForce) {
    PrefsWorld world;
    QSettings s;
    s.setValue(QStringLiteral("risk/daily_loss_limit"), 1200.0);
    s.setValue(QStringLiteral("risk/max_order_qty"), 3);
    s.setValue(QStringLiteral("risk/lockout_enabled"), false);
    SettingsDialog dialog;
    EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxOrder")->value(), 3);
    dialog.restoreTabDefaults(1);
    dialog.reject();
    for (const QString& key : SettingsDialog::tabSettingKeys(1))
        EXPECT_FALSE(s.contains(key)) << key.toStdString();
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("risk/daily_loss_limit"), 500.0).toDouble(), 500.0);
    EXPECT_EQ(child<QSpinBox>(dialog, "riskMaxOrder")->text(), "off");
}

} // namespace
