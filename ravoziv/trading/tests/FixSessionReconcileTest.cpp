// Broker-book reconciliation against the acceptor: what the broker answers, and what it
// leaves out, after each logon.
#include "FixTestWorld.h"
#include "LocaleScope.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::fixtest;
using State = FixSession::State;
using Alarm = FixSession::Alarm;
using Report = FixSession::ReconcileReport;

namespace {

// Eight digits with no separators, such as 20260807. The clearing date in the config, the check on
// tag 715 of the AN question and the 715 in matching AP answers all come from here, so question
// and answer agree on the day.
QByteArray todayUtc() { return QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyyMMdd")).toLatin1(); }

// A FixWorld whose session checks its book against the broker's at each logon. The constructor
// fills the config before start() builds the session from it, so a test that wants another setting
// changes w.config between the two.
struct ReconcileWorld : FixWorld {
    ReconcileWorld() {
        config.reconcileOnLogon = true;
        // The spaces around the account are deliberate: the first test expects tag 1 of the
        // position question to be plain ACC1, which holds only if the session trims it.
        config.brokerAccount = QStringLiteral(" ACC1 ");
        config.positionsClearingDate = QString::fromLatin1(todayUtc());
        // Long enough for an acceptor on the same machine to answer. Tests about silence do not
        // wait it out; they fire the deadline through FixSessionProbe.
        config.reconcileTimeoutSecs = 5;
    }
    // Builds the session but does not log it on. The providers and the signal must be in place
    // first, because the check begins with the logon. The connected lambda holds this world's
    // address, so the world has to outlive the session; tests declare w before s, which destroys s
    // first.
    std::unique_ptr<FixSession> start() {
        auto s = make();
        // The local book holds one order, with the same id, symbol and 2 that statusReport puts in
        // tags 11, 55 and 38. An answer naming MINE-1 therefore leaves no difference, and any
        // other id is an order only the broker has.
        s->setLocalOrdersProvider([] {
            return QList<FixSession::LocalWorkingOrder>{{"MINE-1", QStringLiteral("ES"), 2}};
        });
        // Three ES held locally. An answer that nets to 2 is a mismatch, which two of the tests
        // below rely on.
        s->setLocalPositionsProvider([] { return QList<FixSession::LocalPosition>{{QStringLiteral("ES"), 3}}; });
        QObject::connect(s.get(), &FixSession::reconciliationCompleted, [this](const Report& r) { reports << r; });
        return s;
    }
    // One entry for each finished pass, in order. Tests wait for the size to reach 1 before
    // reading reports[0].
    QList<Report> reports;
};

testkit::FixFields statusReport(const QByteArray& reqId, const QByteArray& clOrdId, int total, bool last) {
    testkit::FixFields f{{584, reqId},
                         {11, clOrdId},
                         {37, "B-" + clOrdId},
                         {17, "S-" + clOrdId},
                         {150, "I"},
                         {39, "0"},
                         {55, "ES"},
                         {54, "1"},
                         {38, "2"},
                         {44, "4500.25"},
                         {911, QByteArray::number(total)}};
    // Left out, not sent as N, on the earlier records; the list ends at the record that carries
    // 912=Y.
    if (last)
        f.append({912, "Y"});
    return f;
}

} // namespace

// Both legs are answered in full and both differ from the local book: the broker adds THEIRS-9 to
// the orders and holds 2 ES against the local 3.
TEST(FixSessionReconcile, AnsweredPassReportsEveryDifference) {
    ReconcileWorld w;
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        // AF asks for the open orders and AN for the positions. In tag 585, 7 means the status of
        // all orders, so the answer can show orders this book has never heard of.
        if (m.type() == "AF") {
            EXPECT_EQ(m.value(585), "7");
            w.acceptor.send("8", statusReport(m.value(584), "MINE-1", 2, false));
            w.acceptor.send("8", statusReport(m.value(584), "THEIRS-9", 2, true));
        } else if (m.type() == "AN") {
            EXPECT_EQ(m.value(1), "ACC1");
            EXPECT_EQ(m.value(715), todayUtc());
            // In tag 724, 0 asks for positions, as opposed to trades or exercises.
            EXPECT_EQ(m.value(724), "0");
            // The acknowledgement accepts the request (728=0) and promises one report (727=1), so
            // the single AP that follows completes the positions leg.
            w.acceptor.send("AO", {{710, m.value(710)}, {728, "0"}, {727, "1"}});
            // The amounts group holds two entries; reading only the last would give 1.
            w.acceptor.send("AP", {{710, m.value(710)},
                                   {715, todayUtc()},
                                   {55, "es "},
                                   {702, "2"},
                                   {703, "SOD"},
                                   {704, "1"},
                                   {705, "0"},
                                   {703, "TQ"},
                                   {704, "1"},
                                   {705, "0"},
                                   {730, "4501"}});
        }
    };
    // The handler above has to be set before the logon, since the questions go out then and one
    // that found no handler would stay unanswered.
    auto s = w.start();
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(w.waitFor([&] { return w.reports.size() == 1; }));
    const Report& r = w.reports[0];
    // Available means the broker's answer for that leg could be used; compared means it was then
    // held against the local book. A pass needs all four before its difference lists mean
    // anything.
    EXPECT_TRUE(r.ordersAvailable && r.positionsAvailable && r.ordersCompared && r.positionsCompared);
    ASSERT_EQ(r.brokerOnly.size(), 1);
    EXPECT_EQ(r.brokerOnly[0].clOrdId, "THEIRS-9");
    EXPECT_TRUE(r.brokerOnly[0].hasPrice);
    EXPECT_EQ(r.brokerOnly[0].price, 4500.25);
    // MINE-1 came back in the answer, so nothing is held here that the broker lacks.
    EXPECT_TRUE(r.localOnly.isEmpty());
    // The broker wrote the symbol as "es ", in lower case with a trailing space. A single entry
    // shows it was paired with the local ES; unpaired, the two spellings would stand as separate
    // differences.
    ASSERT_EQ(r.posMismatch.size(), 1);
    // Each amounts entry counts as long (704) less short (705): 1 - 0 for SOD and 1 - 0 for TQ,
    // together 2.
    EXPECT_EQ(r.posMismatch[0].netQty, 2.0) << "SOD 1 plus the day's 1";
    EXPECT_EQ(r.posMismatch[0].settlPrice, 4501.0);
    // The order and the position difference share one alarm.
    EXPECT_EQ(w.count(Alarm::ReconcileMismatch), 1);
    EXPECT_TRUE(
        w.textOf(Alarm::ReconcileMismatch).contains(QStringLiteral("1 working order at the broker that I don't have")));
    EXPECT_EQ(w.count(Alarm::ReconcileUnavailable), 0);
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

// No onMessage handler is set, so the acceptor leaves both questions without an answer.
TEST(FixSessionReconcile, SilenceIsUnverifiedNeverClean) {
    ReconcileWorld w;
    auto s = w.start();
    ASSERT_TRUE(w.online(*s));
    // The deadline only has something to end while a pass is running, so this is checked before
    // firing it.
    ASSERT_TRUE(FixSessionProbe::reconcileRunning(*s));
    FixSessionProbe::fireReconcileDeadline(*s);
    // No waitFor here: the report is expected to be delivered inside the call that fires the
    // deadline.
    ASSERT_EQ(w.reports.size(), 1);
    // The difference lists of an unanswered pass prove nothing, so the pass must not count as
    // verified.
    EXPECT_FALSE(w.reports[0].verifiedClean());
    EXPECT_EQ(w.reports[0].ordersUnavailableReason, QStringLiteral("your broker never answered"));
    EXPECT_EQ(w.reports[0].positionsUnavailableReason, QStringLiteral("your broker never answered"));
    ASSERT_EQ(w.count(Alarm::ReconcileUnavailable), 1);
    EXPECT_TRUE(w.textOf(Alarm::ReconcileUnavailable)
                    .contains(QStringLiteral("open orders (your broker never answered) and positions (your broker "
                                             "never answered)")));
}

// Each case spoils one leg and answers the other normally. An empty reason in a case means that
// leg's reason is not checked.
TEST(FixSessionReconcile, RefusalsAndForeignAnswersEndTheirLegUnavailable) {
    struct Case {
        const char* what;
        std::function<void(testkit::FixAcceptor&, const testkit::FixReceived&)> answer;
        bool ordersOk;
        QString positionsReason;
        QString ordersReason;
    } cases[] = {
        {"business reject of AF",
         [](testkit::FixAcceptor& a, const testkit::FixReceived& m) {
             // The reject names the request only by its sequence number (45, copied from the
             // request's 34) and type, so the session must trace it back to the orders leg. Code
             // 380=3, unsupported message type, gives the reason expected below.
             if (m.type() == "AF")
                 a.send("j", {{45, m.value(34)}, {372, "AF"}, {380, "3"}});
             // 728=2 says no positions were found, which is an answer and ends the leg without an
             // AP.
             if (m.type() == "AN")
                 a.send("AO", {{710, m.value(710)}, {728, "2"}});
         },
         false,
         {},
         QStringLiteral("your broker does not answer this request")},
        {"other clearing date",
         [](testkit::FixAcceptor& a, const testkit::FixReceived& m) {
             if (m.type() == "AF")
                 a.send("8", statusReport(m.value(584), "MINE-1", 1, true));
             // The quantity equals the local 3 on purpose: only the clearing date is wrong, and
             // that alone must keep the numbers from being used.
             if (m.type() == "AN")
                 a.send("AP", {{710, m.value(710)}, {715, "19990101"}, {55, "ES"}, {704, "3"}});
         },
         true,
         QStringLiteral("your broker answered for a different clearing session (19990101) than the one I asked "
                        "about (%1), so those numbers aren't comparable to what's on screen")
             .arg(QString::fromLatin1(todayUtc())),
         {}},
        {"declared four, finished after one",
         [](testkit::FixAcceptor& a, const testkit::FixReceived& m) {
             // 911 promises four records while 912=Y closes the list at the first. Taking it as
             // complete could hide three orders, so the leg must end unavailable.
             if (m.type() == "AF")
                 a.send("8", statusReport(m.value(584), "MINE-1", 4, true));
             if (m.type() == "AN")
                 a.send("AO", {{710, m.value(710)}, {728, "0"}, {727, "0"}});
         },
         false,
         {},
         QStringLiteral("your broker said there would be 4 order records and finished after 1, so I can't tell if I "
                        "have the whole list")},
    };
    // A fresh world for each case keeps the report and alarm counts at one.
    for (const Case& c : cases) {
        ReconcileWorld w;
        w.acceptor.onMessage = [&](const testkit::FixReceived& m) { c.answer(w.acceptor, m); };
        auto s = w.start();
        ASSERT_TRUE(w.online(*s)) << c.what;
        ASSERT_TRUE(w.waitFor([&] { return w.reports.size() == 1; })) << c.what;
        const Report& r = w.reports[0];
        EXPECT_EQ(r.ordersAvailable, c.ordersOk) << c.what;
        if (!c.ordersReason.isEmpty())
            EXPECT_EQ(r.ordersUnavailableReason, c.ordersReason) << c.what;
        if (!c.positionsReason.isEmpty()) {
            EXPECT_FALSE(r.positionsAvailable) << c.what;
            EXPECT_EQ(r.positionsUnavailableReason, c.positionsReason) << c.what;
        }
        // One leg without a usable answer is enough to withhold this, whatever the other leg
        // found.
        EXPECT_FALSE(r.verifiedClean()) << c.what;
        EXPECT_EQ(w.count(Alarm::ReconcileUnavailable), 1) << c.what;
    }
}

// The date with dashes is not in the yyyyMMdd form that tag 715 takes, so the session drops the
// positions question itself. The pass must then finish on the orders answer alone, without waiting
// for the deadline.
TEST(FixSessionReconcile, PositionsLegRefusedLocallyStillRunsTheOrdersLeg) {
    ReconcileWorld w;
    w.config.positionsClearingDate = QStringLiteral("2026-08-07");
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        if (m.type() == "AF")
            w.acceptor.send("8", statusReport(m.value(584), "MINE-1", 1, true));
    };
    auto s = w.start();
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(w.waitFor([&] { return w.reports.size() == 1; }));
    EXPECT_EQ(w.receivedCount("AN"), 0) << "no question whose answer cannot be scoped";
    EXPECT_TRUE(w.reports[0].ordersCompared);
    // Set apart from a broker's refusal, because here the cure lies in the desk's own settings;
    // the reason quotes the value as it was typed.
    EXPECT_TRUE(w.reports[0].positionsUnavailableForSetup);
    EXPECT_TRUE(w.reports[0].positionsUnavailableReason.contains(QStringLiteral("(2026-08-07)")));
}

// The broker's orders this book does not have are told in the trader's language, their count in
// the form that language gives it, within the alarm's own sentence.
TEST(FixSessionReconcile, TheMismatchCountsTheBrokersOrdersInTheTradersLanguage) {
    // A failed ASSERT returns from the middle of the loop with another language still set, so
    // going back to English is tied to this scope and not to a last statement.
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        int theirs;
        QString opening;
    };
    const auto n = [](const char* text, int count) { return QString::fromUtf8(text).arg(count); };
    std::vector<Said> cases;
    // These counts reach the different plural forms: German parts 1 from the rest, Japanese has
    // one form, and Arabic has separate forms for one, two, 3 to 10, and 11 upwards.
    for (const int c : {1, 2, 5, 11}) {
        cases.push_back({"de", c,
                         c == 1 ? n("Das Buch Ihres Brokers und meines stimmen nicht überein: %1 aktive Order beim "
                                    "Broker, die ich nicht habe; ",
                                    c)
                                : n("Das Buch Ihres Brokers und meines stimmen nicht überein: %1 aktive Orders beim "
                                    "Broker, die ich nicht habe; ",
                                    c)});
        cases.push_back(
            {"ja", c,
             n("ブローカーの台帳と私の台帳が一致しません: ブローカー側にあって私の側にない有効注文 %1 件; ", c)});
    }
    // Arabic says one and two in words with no digit, so these openings are written out in full
    // instead of being filled in by n.
    cases.push_back({"ar", 1, QStringLiteral("دفتر وسيطك ودفتري غير متطابقين: أمر قائم واحد لدى الوسيط ليس لدي; ")});
    cases.push_back({"ar", 2, QStringLiteral("دفتر وسيطك ودفتري غير متطابقين: أمران قائمان لدى الوسيط ليسا لدي; ")});
    cases.push_back({"ar", 5, QStringLiteral("دفتر وسيطك ودفتري غير متطابقين: 5 أوامر قائمة لدى الوسيط ليست لدي; ")});
    cases.push_back({"ar", 11, QStringLiteral("دفتر وسيطك ودفتري غير متطابقين: 11 أمرًا قائمًا لدى الوسيط ليست لدي; ")});
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.theirs));
        setCurrentLocale(QString::fromLatin1(c.locale));
        ReconcileWorld w;
        w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
            if (m.type() == "AF") {
                // The total includes MINE-1, which the book knows. For five unknown orders it is
                // 6: MINE-1, then THEIRS-1 to THEIRS-5, the fifth closing the list. A total that
                // did not match would end the leg as unavailable and no mismatch would be counted.
                const int total = c.theirs + 1;
                w.acceptor.send("8", statusReport(m.value(584), "MINE-1", total, false));
                for (int i = 1; i <= c.theirs; ++i)
                    w.acceptor.send(
                        "8", statusReport(m.value(584), "THEIRS-" + QByteArray::number(i), total, i == c.theirs));
            } else if (m.type() == "AN") {
                w.acceptor.send("AO", {{710, m.value(710)}, {728, "0"}, {727, "1"}});
                // ES nets to 2 against the local 3, so the positions differ as well. The orders
                // clause is thus tested as part of a longer sentence, which is why each opening
                // ends in a semicolon and a space.
                w.acceptor.send("AP", {{710, m.value(710)},
                                       {715, todayUtc()},
                                       {55, "ES"},
                                       {702, "1"},
                                       {703, "SOD"},
                                       {704, "2"},
                                       {705, "0"},
                                       {730, "4501"}});
            }
        };
        auto s = w.start();
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(w.waitFor([&] { return w.reports.size() == 1; }));
        ASSERT_EQ(w.reports[0].brokerOnly.size(), c.theirs);
        EXPECT_TRUE(w.textOf(Alarm::ReconcileMismatch).startsWith(c.opening))
            << w.textOf(Alarm::ReconcileMismatch).toStdString();
    }
}

// The alarms that carry no count read in the trader's language too: a check the broker left
// unanswered names both legs and their reasons in the desk's words (the report keeps them in
// English for the log), and a logout the broker started says its own words inside the desk's.
TEST(FixSessionReconcile, AnUnansweredCheckAndTheBrokersLogoutReadInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        const char* locale;
        // Compared in full, so a change to any word of the translation must be made here too;
        // loggedOut is only a prefix.
        const char* unverified; // the whole alarm of a check nobody answered
        const char* loggedOut;  // how the broker's logout opens, its words quoted
    };
    const Said cases[] = {
        {"de",
         "Ich konnte Ihr Buch nicht mit dem des Brokers abgleichen: offene Orders (Ihr Broker hat nie geantwortet) und "
         "Positionen (Ihr Broker hat nie geantwortet). Was Sie hier sehen, ist mein Stand, nicht seiner — ist die "
         "Sitzung gerade nach einem Abbruch zurück, prüfen Sie vor dem Handeln auf dem Bildschirm des Brokers.",
         "Ihr Broker hat diese Sitzung abgemeldet: „MsgSeqNum too low, expecting 55“. Ich bleibe offline"},
        {"ja",
         "帳簿をブローカーのものと照合できませんでした: 未約定注文（ブローカーから応答がありませんでした） と "
         "ポジション（ブローカーから応答がありませんでした）。ここに表示されているのは私の記録で、ブローカーの記録では"
         "ありません "
         "— 切断後にセッションが戻ったばかりなら、取引の前にブローカー自身の画面で確認してください。",
         "ブローカーがこのセッションをログアウトしました: 「MsgSeqNum too low, expecting 55」。オフラインのままにし"},
        {"ar",
         "تعذّر عليّ مطابقة دفترك مع دفتر الوسيط: الأوامر المفتوحة (لم يجب وسيطك قط) والمراكز (لم يجب وسيطك قط). ما "
         "تراه هنا هو ما لديّ وليس ما لديهم — إن كانت الجلسة قد عادت للتو بعد انقطاع فتحقق من شاشة الوسيط نفسه قبل أن "
         "تتداول.",
         "أنهى وسيطك هذه الجلسة: «MsgSeqNum too low, expecting 55». أبقى غير متصل"},
    };
    for (const Said& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocale(QString::fromLatin1(c.locale));
        ReconcileWorld w;
        auto s = w.start();
        ASSERT_TRUE(w.online(*s));
        ASSERT_TRUE(FixSessionProbe::reconcileRunning(*s));
        FixSessionProbe::fireReconcileDeadline(*s);
        ASSERT_EQ(w.reports.size(), 1);
        // The reason in the report stays English under every locale, while the alarm on the next
        // line is translated.
        EXPECT_EQ(w.reports[0].ordersUnavailableReason, QStringLiteral("your broker never answered"));
        EXPECT_EQ(w.textOf(Alarm::ReconcileUnavailable).toStdString(), std::string(c.unverified));
        // Sent only after the pass has ended, so the logout cannot cut the check short and change
        // its alarm. Tag 58 carries the broker's words, which must appear untranslated inside the
        // desk's sentence.
        w.acceptor.send("5", {{58, "MsgSeqNum too low, expecting 55"}});
        ASSERT_TRUE(w.waitFor([&] { return w.count(Alarm::BrokerLoggedOut) == 1; }));
        const QString out = w.textOf(Alarm::BrokerLoggedOut);
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.loggedOut))) << out.toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}
