// The agreement: who is asked, what each button writes, and how the text is laid out.
#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "LocaleScope.h"
#include "Sandbox.h"
#include "core/Translation.h"
#include "services/EulaDialog.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// Plays the user once the modal dialog is up.
// The look-out ends with `context`, so one armed for a dialog that never came does not wake in
// a later test.
void whenShown(std::function<void(QDialog&)> act, QObject* context = qApp) {
    // The zero timer only queues the work: the test goes on to open its dialog, and the dialog's
    // own event loop then runs this lambda. It must therefore be armed before the call that
    // blocks. Destroying `context` drops a timer that has not fired yet.
    QTimer::singleShot(0, context, [act = std::move(act)] {
        // The timer can fire before the dialog has become modal, so this keeps serving events for
        // up to 3 s until one is there.
        QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000);
        // The widget is looked up again because the wait may have timed out. With no dialog up,
        // `act` is skipped and the test's own expectations have to notice.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            act(*d);
    });
}

// Both helpers search by object name through all descendants and give null for an unknown name, so
// the names used here must match the ones the dialog sets.
QCheckBox* box(QDialog& d, const char* name) { return d.findChild<QCheckBox*>(QLatin1String(name)); }
QPushButton* button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(QLatin1String(name)); }

TEST(EulaDialog, AStoredVersionOfFiveOrMoreSkipsItAnythingElseAsks) {
    Sandbox sandbox;
    // Text counts when it reads as a number: INI settings hand a stored 5 back as "5". An invalid
    // QVariant stands for a key that is absent.
    const std::pair<QVariant, bool> cases[] = {{5, true},  {7, true},       {"5", true},        {4, false},
                                               {0, false}, {"five", false}, {QVariant(), false}};
    for (const auto& [stored, accepted] : cases) {
        QSettings settings;
        // The key has to be removed outright, since the case before has left "five" in it.
        if (stored.isValid())
            settings.setValue("eula/acceptedVersion", stored);
        else
            settings.remove("eula/acceptedVersion");
        EXPECT_EQ(EulaDialog::isAccepted(settings), accepted) << stored.toString().toStdString();
    }
    // The last case removed the key, so an accepted version is put back before the dialog is asked
    // for.
    QSettings().setValue("eula/acceptedVersion", 5);
    bool asked = false;
    // Declared after `asked`, so it is destroyed first, and a timer still pending can never write
    // to a variable that is gone.
    QObject lookout;
    whenShown(
        [&](QDialog& d) {
            // Rejecting closes a dialog that should not have come, so the test fails on `asked`
            // instead of blocking in it.
            asked = true;
            d.reject();
        },
        &lookout);
    // Asking runs the dialog before the call returns, and the look-out meets it there.
    EXPECT_TRUE(EulaDialog::ensureAccepted());
    EXPECT_FALSE(asked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(EulaDialog, TheAgreeButtonWaitsForTheBoxAndTheHintGoesWithIt) {
    Sandbox sandbox;
    auto d = EulaDialog::build();
    // A child counts as visible only while its window is shown, so the hint checks below need
    // this.
    d->show();
    QPushButton* agree = button(*d, "agreeBtn");
    QLabel* hint = d->findChild<QLabel*>("hint");
    ASSERT_TRUE(agree && hint);
    EXPECT_FALSE(agree->isEnabled());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(agree->isDefault());
    // Qt takes a single ampersand as a shortcut mark; the doubled one is drawn as one, "Agree &
    // Continue".
    EXPECT_EQ(agree->text(), "Agree && Continue");
    box(*d, "agreeBox")->setChecked(true);
    EXPECT_TRUE(agree->isEnabled());
    EXPECT_FALSE(hint->isVisible());
    // Unticking must undo both effects, so neither is a one-time switch.
    box(*d, "agreeBox")->setChecked(false);
    EXPECT_FALSE(agree->isEnabled());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(d->findChild<QLabel*>("brandVer")->text(), "EULA v5");
    EXPECT_EQ(d->windowTitle(), "Welcome to Quorvane Ravoziv");
}

TEST(EulaDialog, AgreeingWritesTheVersionAndTheOptInDecliningWritesNothing) {
    struct Case {
        const char* name;
        bool optIn;
        int how; // 0 agree, 1 decline, 2 Escape
        bool accepted;
    };
    const Case cases[] = {{"agree, opt-in off", false, 0, true},
                          {"agree, opt-in on", true, 0, true},
                          {"decline", true, 1, false},
                          {"escape", false, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        // Starting from true makes the first case telling: agreeing with the box off has to write
        // false, not merely leave the key alone.
        QSettings().setValue("telemetry/crashUploadEnabled", true); // an earlier choice
        // Version 4 is below 5, so the dialog is shown, and a 4 found afterwards proves that
        // declining left it untouched.
        QSettings().setValue("eula/acceptedVersion", 4);
        whenShown([&](QDialog& d) {
            box(d, "optBox")->setChecked(c.optIn);
            // Ticked in every case: a click on the disabled agree button would do nothing, and for
            // decline and Escape it shows that the tick alone accepts nothing.
            box(d, "agreeBox")->setChecked(true);
            if (c.how == 0)
                QTest::mouseClick(button(d, "agreeBtn"), Qt::LeftButton);
            else if (c.how == 1)
                QTest::mouseClick(button(d, "declineBtn"), Qt::LeftButton);
            else
                QTest::keyClick(&d, Qt::Key_Escape);
        });
        // This blocks until the lambda above has closed the dialog, which is why the lambda may
        // hold `c` by reference.
        EXPECT_EQ(EulaDialog::ensureAccepted(), c.accepted);
        QSettings settings;
        EXPECT_EQ(settings.value("eula/acceptedVersion").toInt(), c.accepted ? 5 : 4);
        // For Escape the opt-in box is off while the stored choice is true, so a stray write of
        // the box would show here.
        EXPECT_EQ(settings.value("telemetry/crashUploadEnabled").toBool(), c.accepted ? c.optIn : true);
    }
}

TEST(EulaDialog, ParagraphsHeadingsAndEscapingFollowTheRules) {
    const QString text = QStringLiteral("Copyright title first\n\n"
                                        "Second line one\nline two\n\n\n\n"
                                        "Copyright 2026 owner\n\n"
                                        "Visit quorvane.com for help\n\n"
                                        "1. DEFINITIONS\n\n"
                                        "2. LICENSE GRANT. We grant a licence.\n\n"
                                        "3. Lower case. Not a heading.\n\n"
                                        "1.1 Clause. Never a heading.\n\n"
                                        "4. R&D USE. Escaped heading.\n\n"
                                        "x < y & \"z\"");
    const QString html = EulaDialog::buildEulaBodyHtml(text);
    EXPECT_TRUE(html.startsWith("<div style='color:#c3c9d2;'><p style='color:#eaf0f6;font-size:13px;font-weight:700;"
                                "letter-spacing:0.4px;margin:0 0 2px 0;'>Copyright title first</p>"))
        << "the first paragraph is the title whatever it says";
    // A single line break becomes a space; only a blank line starts a new paragraph.
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'>Second line one line two</p>"));
    EXPECT_TRUE(html.contains("<p style='color:#6b7280;font-size:11px;margin:0 0 13px 0;'>Copyright 2026 owner</p>"));
    EXPECT_TRUE(
        html.contains("<p style='color:#8b93a0;font-size:11px;margin-top:15px;'>Visit quorvane.com for help</p>"));
    // Without a full stop after the capitals the paragraph stays plain, though it is numbered.
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'>1. DEFINITIONS</p>"));
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'><span style='color:#ff8a4d;font-weight:700;'>2. LICENSE "
                              "GRANT.</span> We grant a licence.</p>"));
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'>3. Lower case. Not a heading.</p>"));
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'>1.1 Clause. Never a heading.</p>"));
    // The ampersand among the capitals keeps this from being a heading, and the text is escaped
    // all the same.
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'>4. R&amp;D USE. Escaped heading.</p>"));
    EXPECT_TRUE(html.contains("x &lt; y &amp; &quot;z&quot;"));
    EXPECT_EQ(html.count("<p "), 10) << "blank lines in a row make no empty paragraph";
    EXPECT_TRUE(html.endsWith("</div>"));
}

TEST(EulaDialog, TheShippedAgreementIsVersionFiveWithItsTwentySevenSections) {
    const QString text = EulaDialog::agreementText();
    ASSERT_TRUE(text.startsWith("END USER LICENSE AGREEMENT — QUORVANE RAVOZIV")) << "the resource is compiled in";
    // The line breaks on both sides demand a line of its own, so "Version: 50" would not pass.
    EXPECT_TRUE(text.contains("\nVersion: 5\n"));
    const QString html = EulaDialog::buildEulaBodyHtml(text);
    // Sections 7 and 11 carry a semicolon, which the heading expression does not take.
    EXPECT_EQ(html.count("<span style='color:#ff8a4d;font-weight:700;'>"), 25);
    // The closing tag is left out because the section's text follows in the same paragraph.
    EXPECT_TRUE(html.contains("<p style='margin:0 0 10px 0;'>7. NO INVESTMENT ADVICE; NO FIDUCIARY RELATIONSHIP."));
    for (const char* heading : {"1. DEFINITIONS.", "8. RISK OF LOSS.", "14. AUTOMATIC UPDATES.",
                                "23. PRIVACY AND TELEMETRY.", "27. GENERAL PROVISIONS."})
        EXPECT_TRUE(html.contains(QString::fromUtf8(heading) + "</span>")) << heading;
    // The agreement keeps its hard line breaks, so rewrapping that sentence in the resource breaks
    // this check even if no word changes.
    EXPECT_TRUE(text.contains("up to fourteen\ncall-stack lines")) << "the crash-report consent is stated";
}

} // namespace

// The first thing a new trader reads is the agreement dialog, in his language and at the size it
// opens: every label and button shows its whole text, the hint beside the buttons wrapping rather
// than being cut.
TEST(EulaDialog, EveryTextShowsWholeInTheLongerLanguages) {
    Sandbox sandbox;
    // A named object lives until the test returns, including the early return of the ASSERT inside
    // the loop.
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* code : {"de", "fr", "es", "pt", "it", "ja", "ko", "zh", "ar", "en"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        auto d = EulaDialog::build();
        d->show();
        // Widths and heights are measured below, so the window must be on screen with its layout
        // applied first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        QStringList cut;
        for (QLabel* label : d->findChildren<QLabel*>()) {
            // Hidden labels, empty ones and those showing a picture have no text that could be
            // cut.
            if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const int room = label->contentsRect().width();
            if (label->wordWrap()) {
                // Wrapped text runs out of height, not width: if it needs 48 pixels at the label's
                // present width and the label is 32 high, the last line is lost.
                if (label->heightForWidth(label->width()) > label->height())
                    cut << label->objectName() + QStringLiteral(": ") + label->text();
            } else if (label->fontMetrics().horizontalAdvance(label->text()) > room) {
                cut << label->objectName() + QStringLiteral(": ") + label->text();
            }
        }
        // The base class takes in the check boxes along with the push buttons.
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            QString shown = b->text();
            shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
            // The size hint covers the text plus the button's padding or tick mark, so a button
            // narrower than its hint is reported.
            if (b->sizeHint().width() > b->width())
                cut << b->objectName() + QStringLiteral(": ") + shown;
        }
        // Checked once per language, so one failure lists every cut text together.
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}
