// The sign-in gate with real keys: Escape and closing never pass it, the pasted code leaves
// only through its signal (never into the log file, the settings or a label), and the idle and
// waiting looks.
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "WindowPictures.h"
#include "core/Logging.h"
#include "shell/windows/LoginGate.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

const QString kEmptyText = QStringLiteral("Paste the sign-in code first — the field was empty.");

struct Gate {
    LoginGate gate;
    QSignalSpy signIn{&gate, &LoginGate::signInRequested};
    QSignalSpy quit{&gate, &LoginGate::quitRequested};
    QSignalSpy code{&gate, &LoginGate::manualCodeSubmitted};
    Gate() {
        gate.show();
        (void)QTest::qWaitForWindowExposed(&gate);
        gate.activateWindow();
    }
    void openCodePanel() { QTest::mouseClick(gate.codeToggleButton(), Qt::LeftButton); }
};

// Every visible part of the gate lies inside it, is as tall as its text needs and lies over no
// other part.
void expectPartsApartAndWhole(LoginGate& gate) {
    QList<QWidget*> parts;
    for (QWidget* w : gate.findChildren<QWidget*>())
        if (w->isVisible() &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w)))
            parts << w;
    ASSERT_GE(parts.size(), 8);
    const auto rectOf = [&](QWidget* w) { return QRect(w->mapTo(&gate, QPoint(0, 0)), w->size()); };
    for (QWidget* w : parts) {
        const std::string name = w->metaObject()->className() + std::string(" ") +
                                 (qobject_cast<QLabel*>(w)        ? qobject_cast<QLabel*>(w)->text().left(24)
                                  : qobject_cast<QPushButton*>(w) ? qobject_cast<QPushButton*>(w)->text()
                                                                  : QStringLiteral("field"))
                                     .toStdString();
        EXPECT_TRUE(gate.rect().contains(rectOf(w))) << name << " leaves the gate";
        const int needed = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->minimumSizeHint().height();
        EXPECT_GE(w->height(), needed) << name << " is cut to " << w->height() << " of " << needed << " px";
        for (QWidget* other : parts)
            if (other != w && !w->isAncestorOf(other) && !other->isAncestorOf(w))
                EXPECT_FALSE(rectOf(w).intersects(rectOf(other)))
                    << name << " overlaps " << other->metaObject()->className();
    }
}

} // namespace

TEST(LoginGate, EscapeKeepsItOpenAndClosingAsksToQuitOnce) {
    Gate g;
    EXPECT_EQ(g.gate.objectName(), QStringLiteral("loginGate"));
    EXPECT_EQ(g.gate.windowModality(), Qt::ApplicationModal);
    EXPECT_GE(g.gate.minimumWidth(), 440);
    QTest::keyClick(&g.gate, Qt::Key_Escape);
    EXPECT_TRUE(g.gate.isVisible());
    EXPECT_EQ(g.quit.count() + g.signIn.count() + g.code.count(), 0);

    EXPECT_FALSE(g.gate.close());
    EXPECT_TRUE(g.gate.isVisible());
    EXPECT_EQ(g.quit.count(), 1);

    QTest::mouseClick(g.gate.quitButton(), Qt::LeftButton);
    EXPECT_EQ(g.quit.count(), 2);
    EXPECT_TRUE(g.gate.isVisible());
}

TEST(LoginGate, CodesAreTrimmedBlanksAnsweredAndReturnSubmitsOnlyFromTheField) {
    Gate g;
    EXPECT_FALSE(g.gate.codePanel()->isVisible());
    g.openCodePanel();
    ASSERT_TRUE(g.gate.codePanel()->isVisible());
    EXPECT_TRUE(g.gate.codeField()->hasFocus());
    EXPECT_EQ(g.gate.codeField()->echoMode(), QLineEdit::Password);

    QTest::keyClicks(g.gate.codeField(), "   ");
    QTest::mouseClick(g.gate.useCodeButton(), Qt::LeftButton);
    EXPECT_EQ(g.code.count(), 0);
    EXPECT_TRUE(g.gate.codeField()->text().isEmpty());
    EXPECT_EQ(g.gate.statusLabel()->text(), kEmptyText);

    QTest::keyClicks(g.gate.codeField(), "  qv-123 ");
    QTest::keyClick(g.gate.codeField(), Qt::Key_Return);
    ASSERT_EQ(g.code.count(), 1);
    EXPECT_EQ(g.code.at(0).at(0).toString(), QStringLiteral("qv-123"));
    EXPECT_TRUE(g.gate.codeField()->text().isEmpty());

    // Return elsewhere presses no button: nothing is emitted and the sign-in stays idle.
    g.gate.signInButton()->setFocus();
    QTest::keyClick(g.gate.signInButton(), Qt::Key_Return);
    QTest::keyClick(&g.gate, Qt::Key_Return);
    EXPECT_EQ(g.signIn.count(), 0);
    EXPECT_EQ(g.code.count(), 1);
    EXPECT_EQ(g.quit.count(), 0);
    EXPECT_TRUE(g.gate.signInButton()->isEnabled());
    for (QPushButton* b : g.gate.findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();

    // Closing the panel shrinks the dialog back.
    const int open = g.gate.height();
    g.openCodePanel();
    EXPECT_FALSE(g.gate.codePanel()->isVisible());
    EXPECT_LT(g.gate.height(), open);
}

// The gate grows with what it shows: the code panel opened and then the "field was empty" line
// (two lines at this width) take room of their own; none of the gate's parts lies over another,
// a wrapped text gets the height its lines need, and every part stays inside the gate.
TEST(LoginGate, TheEmptyFieldAnswerPushesTheRowsDownInsteadOfOverThem) {
    Gate g;
    g.openCodePanel();
    QApplication::processEvents();
    QTest::mouseClick(g.gate.useCodeButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(g.gate.statusLabel()->text(), kEmptyText);
    windowtest::grab(g.gate, "login_gate_empty_code");

    expectPartsApartAndWhole(g.gate);
}

TEST(LoginGate, WaitingAndErrorLooks) {
    Gate g;
    QTest::mouseClick(g.gate.signInButton(), Qt::LeftButton);
    EXPECT_EQ(g.signIn.count(), 1);
    EXPECT_FALSE(g.gate.signInButton()->isEnabled());
    EXPECT_EQ(g.gate.signInButton()->text(), QStringLiteral("Waiting for your browser…"));
    EXPECT_EQ(g.gate.statusLabel()->text(), QStringLiteral("A browser window opened — finish signing in there."));

    g.gate.setError(QStringLiteral("Sign-in failed: timeout — try again."));
    EXPECT_TRUE(g.gate.signInButton()->isEnabled());
    EXPECT_EQ(g.gate.signInButton()->text(), QStringLiteral("Sign in with your Quorvane account"));
    EXPECT_EQ(g.gate.statusLabel()->text(), QStringLiteral("Sign-in failed: timeout — try again."));
    windowtest::grab(g.gate, "login_gate");

    g.gate.setWaiting(true);
    g.gate.setWaiting(false);
    EXPECT_TRUE(g.gate.signInButton()->isEnabled());
    EXPECT_EQ(g.gate.statusLabel()->text(), QStringLiteral("A browser window opened — finish signing in there."));
}

TEST(LoginGate, ASubmittedCodeReachesNoLogSettingOrLabel) {
    Sandbox sandbox;
    initLogging();
    const QString secret = QStringLiteral("QVSECRET-7f3a9c-code");
    {
        Gate g;
        g.openCodePanel();
        QTest::keyClicks(g.gate.codeField(), secret);
        QTest::keyClick(g.gate.codeField(), Qt::Key_Return);
        ASSERT_EQ(g.code.count(), 1);
        EXPECT_EQ(g.code.at(0).at(0).toString(), secret);
        g.gate.setError(QStringLiteral("That code was not accepted."));
        for (QLabel* l : g.gate.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(secret)) << l->text().toStdString();
        for (QLineEdit* e : g.gate.findChildren<QLineEdit*>())
            EXPECT_FALSE(e->text().contains(secret));
        for (QWidget* w : QApplication::allWidgets())
            EXPECT_FALSE(w->windowTitle().contains(secret) || w->toolTip().contains(secret));
    }
    shutdownLogging();

    // Nothing under the sandbox (log, settings, anything) holds the code.
    QDirIterator it(sandbox.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        EXPECT_FALSE(Sandbox::readFile(path).contains(secret.toUtf8())) << path.toStdString();
    }
    EXPECT_GE(files, 1); // the log file at least
    EXPECT_TRUE(
        QFile::exists(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/logs/ravoziv.log"));
    QSettings settings;
    for (const QString& key : settings.allKeys())
        EXPECT_FALSE(settings.value(key).toString().contains(secret)) << key.toStdString();
}

// Without a browser the trader is told to visit the sign-in address by hand. It used to sit inside
// the sentence as one long word that ran off both sides of the gate, so it could be neither read
// nor copied: the whole address is in a read-only field with a copy button, the sentence wraps
// inside the gate, and the code panel is open for the address the browser ends on.
TEST(LoginGate, AnAddressToVisitByHandIsShownWholeAndCanBeCopied) {
    Gate g;
    const QString address = QStringLiteral(
        "http://127.0.0.1:37127/ravoziv-auth?redirect=http://127.0.0.1:41235&state=b1c8d6d3-5441-4674-8296-"
        "9ad3ba618b08&device=a4016ec8426049080df0c1cabe3c77a6ed0bff1c5e0471613b4ef29b199c2862");
    QTest::mouseClick(g.gate.signInButton(), Qt::LeftButton);
    g.gate.setError(QStringLiteral("Sign-in failed: Couldn't open your browser. Visit %1 manually to sign in. — try "
                                   "again.")
                        .arg(address));
    QApplication::processEvents();
    windowtest::grab(g.gate, "login_gate_address_by_hand");

    ASSERT_TRUE(g.gate.addressField()->isVisible());
    EXPECT_EQ(g.gate.addressField()->text(), address);
    EXPECT_TRUE(g.gate.addressField()->isReadOnly());
    EXPECT_EQ(g.gate.addressField()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(g.gate.copyAddressButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_TRUE(g.gate.codePanel()->isVisible());

    QLabel* status = g.gate.statusLabel();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Sign-in failed: Couldn't open your browser. Visit http://")));
    EXPECT_TRUE(status->text().endsWith(QStringLiteral(" manually to sign in. — try again.")));
    const QFontMetrics metrics(status->font());
    for (const QString& word : status->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_LE(metrics.horizontalAdvance(word), status->contentsRect().width())
            << word.toStdString() << " runs out of the gate";
    expectPartsApartAndWhole(g.gate);

    // A new attempt or a failure without an address takes the field away again.
    g.gate.setWaiting(true);
    EXPECT_FALSE(g.gate.addressField()->isVisible());
    g.gate.setError(QStringLiteral("Sign-in failed: timeout — try again."));
    EXPECT_FALSE(g.gate.addressField()->isVisible());
    EXPECT_EQ(g.gate.statusLabel()->text(), QStringLiteral("Sign-in failed: timeout — try again."));
}
