// The economic calendar against a loopback service: release times by name, the day windows and
// importance filters, time order rather than text order, what the overlay says when the
// service fails, answers nothing, or the filters hide everything, and the release names in the
// trader's language where the terminal has their rows.
#include "desk/EconCalendarWindow.h"

#include "DeskTestKit.h"
#include "HttpService.h"
#include "LocaleScope.h"
#include "StandinWires.h"
#include "TraderLook.h"
#include "core/DisplayClock.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "market/NewYorkClock.h"
#include "services/AuthToken.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTest>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

QByteArray events(const QList<QPair<QDate, QString>>& rows, const char* importance = "medium") {
    QJsonArray list;
    for (const auto& [date, name] : rows)
        list.append(QJsonObject{{"date", date.toString(Qt::ISODate)}, {"name", name}, {"importance", importance}});
    return QJsonDocument(QJsonObject{{"events", list}}).toJson(QJsonDocument::Compact);
}

class EconCalendar : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        sandbox.setEnv("QUORVANE_PANEL_FIXTURES", {});
        sandbox.setEnv("QUORVANE_SHOT_NO_NET", {});
        setCurrentAuthToken({});
    }
    // Builds the window and waits for its first answer.
    std::unique_ptr<EconCalendarWindow> open() {
        auto w = std::make_unique<EconCalendarWindow>(nullptr);
        PanelDataFetcher::RetryPolicy fast;
        fast.transientBaseMs = fast.transientStepMs = fast.authDelayMs = 5;
        w->fetcher()->setRetryPolicy(fast);
        // The flag lives in this frame: the connections go with it, or a later answer of the same
        // window writes into whatever the stack holds by then.
        bool answered = false;
        const auto onFetched =
            QObject::connect(w->fetcher(), &PanelDataFetcher::fetched, [&answered] { answered = true; });
        const auto onFailed =
            QObject::connect(w->fetcher(), &PanelDataFetcher::failed, [&answered] { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 15000));
        QObject::disconnect(onFetched);
        QObject::disconnect(onFailed);
        return w;
    }
    int shownRows(EconCalendarWindow& w) { return w.view()->model()->rowCount(); }
    QDate today() const { return newYorkDate(kNowMs); }

    testkit::HttpService service;
};

} // namespace

TEST(EconCalendarParse, ReleaseTimesByNameAndImportance) {
    const QDate d(2026, 8, 12);
    QJsonArray list;
    const struct {
        const char* name;
        const char* importance;
        QTime time;
        int stars;
    } cases[] = {
        {"Weekly Jobless Claims", "medium", {8, 30}, 2},
        {"Existing Home Sales", "High", {10, 0}, 2},
        {"Industrial Production", "high", {9, 15}, 3},
        {"FOMC Statement", "high", {14, 0}, 3},
        {"fomc minutes", "low", {8, 30}, 2},
        {"Beige Book", nullptr, {14, 0}, 2},
    };
    for (const auto& c : cases) {
        QJsonObject o{{"date", "2026-08-12"}, {"name", c.name}};
        if (c.importance)
            o.insert("importance", c.importance);
        list.append(o);
    }
    list.append(QJsonObject{{"date", "2026-13-40"}, {"name", "Bad date"}});
    list.append(QJsonObject{{"date", "2026-08-12"}, {"name", ""}});
    const auto parsed = parseEconCalendar(QJsonDocument(QJsonObject{{"events", list}}).toJson());
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), std::size(cases));
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ((*parsed)[i].time.toMSecsSinceEpoch(), newYorkMs(d, cases[i].time));
        EXPECT_EQ((*parsed)[i].importance, cases[i].stars);
        EXPECT_EQ((*parsed)[i].country, QStringLiteral("US"));
    }
    EXPECT_FALSE(parseEconCalendar("[1,2]"));
    EXPECT_FALSE(parseEconCalendar("not json"));
}

TEST_F(EconCalendar, DayWindowsImportanceAndTimeOrder) {
    service.setReply(QStringLiteral("/api/panels/econ-calendar"),
                     testkit::HttpReply::json(events({{today().addDays(-2), QStringLiteral("Two back")},
                                                      {today().addDays(2), QStringLiteral("Day after tomorrow")},
                                                      {today().addDays(-1), QStringLiteral("Yesterday")},
                                                      {today().addDays(8), QStringLiteral("Eight ahead")},
                                                      {today().addDays(1), QStringLiteral("ISM Services")},
                                                      {today(), QStringLiteral("CPI")}})));
    auto w = open();
    ASSERT_EQ(w->model()->rowCount(), 6);
    // Week: yesterday to seven days ahead, in time order (yesterday, today, tomorrow, +2).
    ASSERT_EQ(shownRows(*w), 4);
    QAbstractItemModel* shown = w->view()->model();
    const QStringList order = {QStringLiteral("Yesterday"), QStringLiteral("CPI"), QStringLiteral("ISM Services"),
                               QStringLiteral("Day after tomorrow")};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(shown->index(r, 2).data().toString(), order[r]) << r;
    EXPECT_TRUE(shown->index(2, 0).data().toString().startsWith(QStringLiteral("Tmrw ")));
    EXPECT_FALSE(w->overlay()->isVisibleTo(w.get()));

    w->button(0)->click(); // Today: yesterday, today, tomorrow
    EXPECT_EQ(shownRows(*w), 3);
    w->button(2)->click(); // All
    EXPECT_EQ(shownRows(*w), 6);
    w->button(1)->click();
    w->button(1)->click(); // the checked Week clicked again stays checked
    EXPECT_TRUE(w->button(1)->isChecked());
    EXPECT_FALSE(w->button(0)->isChecked());
    w->button(5)->click(); // High: every event here is medium
    EXPECT_EQ(shownRows(*w), 0);
    EXPECT_TRUE(w->overlay()->isVisibleTo(w.get()));
    EXPECT_EQ(w->overlay()->text(), QStringLiteral("No calendar data in this window"));
}

TEST_F(EconCalendar, FailuresAndEmptyRepliesAreSaid) {
    service.setReply(QStringLiteral("/api/panels/econ-calendar"), testkit::HttpReply::withStatus(503));
    auto failing = open();
    EXPECT_TRUE(failing->overlay()->isVisibleTo(failing.get()));
    EXPECT_TRUE(failing->overlay()->text().startsWith(QStringLiteral("Economic calendar unavailable")))
        << failing->overlay()->text().toStdString();

    service.setReply(QStringLiteral("/api/panels/econ-calendar"), testkit::HttpReply::json(R"({"events":[]})"));
    auto empty = open();
    EXPECT_EQ(empty->overlay()->text(), QStringLiteral("No releases scheduled"));

    // Events held survive a later failure.
    service.setReply(QStringLiteral("/api/panels/econ-calendar"),
                     testkit::HttpReply::json(events({{today(), QStringLiteral("CPI")}}, "high")));
    auto held = open();
    ASSERT_EQ(held->model()->rowCount(), 1);
    service.setReply(QStringLiteral("/api/panels/econ-calendar"), testkit::HttpReply::json("[]"));
    bool answered = false;
    QObject::connect(held->fetcher(), &PanelDataFetcher::fetched, [&answered] { answered = true; });
    held->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(held->model()->rowCount(), 1);
    EXPECT_EQ(shownRows(*held), 1);
}

// The hourly refresh resets the table: the release the trader had picked stays picked wherever
// the new reply puts it, the view stays where it was scrolled, and a release that left the
// calendar leaves nothing picked.
TEST_F(EconCalendar, TheHourlyRefreshKeepsThePickedReleaseAndTheScroll) {
    // Forty releases, one a day from today on; the All window shows them all.
    const auto days = [this](int from, int to, int skip = -1) {
        QList<QPair<QDate, QString>> rows;
        for (int d = from; d < to; ++d)
            if (d != skip)
                rows.append({today().addDays(d), QStringLiteral("Release %1").arg(d, 2, 10, QLatin1Char('0'))});
        return events(rows);
    };
    const QString path = QStringLiteral("/api/panels/econ-calendar");
    service.setReply(path, testkit::HttpReply::json(days(0, 40)));
    auto w = open();
    w->resize(520, 360);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->button(2)->click(); // All
    QTableView* view = w->view();
    ASSERT_EQ(shownRows(*w), 40);
    QApplication::processEvents();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10) << "the calendar is longer than the table";
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    const QModelIndex top = view->indexAt(QPoint(4, 4)).siblingAtColumn(2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(top).center());
    const QString release = top.data().toString();
    ASSERT_TRUE(release.startsWith(QStringLiteral("Release "))) << release.toStdString();
    const auto picked = [&] {
        QStringList out;
        for (const QModelIndex& i : view->selectionModel()->selectedRows(2))
            out << i.data().toString();
        return out;
    };
    ASSERT_EQ(picked(), QStringList{release});
    const auto refreshWith = [&](const QByteArray& reply, int rows) {
        service.setReply(path, testkit::HttpReply::json(reply));
        bool answered = false;
        const auto c = QObject::connect(w->fetcher(), &PanelDataFetcher::fetched, [&answered] { answered = true; });
        w->refresh();
        const bool ok = QTest::qWaitFor([&] { return answered; }, 10000) && shownRows(*w) == rows;
        QObject::disconnect(c);
        QApplication::processEvents();
        return ok;
    };

    // The first five days are gone: the picked release's row is five rows up.
    ASSERT_TRUE(refreshWith(days(5, 40), 35));
    EXPECT_EQ(picked(), QStringList{release});
    EXPECT_EQ(view->currentIndex().siblingAtColumn(2).data().toString(), release);
    EXPECT_EQ(bar->value(), scrolled);

    // The picked release leaves the calendar: nothing is picked.
    ASSERT_TRUE(refreshWith(days(5, 40, release.mid(8).toInt()), 34));
    EXPECT_TRUE(picked().isEmpty()) << picked().join(u'|').toStdString();
}

TEST_F(EconCalendar, TheStandInsCalendarFills) {
    service.setReply(QStringLiteral("/api/panels/econ-calendar"),
                     testkit::HttpReply::json(standin::econCalendarJson(kNowMs)));
    auto w = open();
    EXPECT_GT(w->model()->rowCount(), 10);
    EXPECT_GT(shownRows(*w), 5);
    w->resize(520, 360);
    const QImage img = shot(*w);
    EXPECT_GT(countNear(img, img.rect(), kAccent, 30), 20) << "today's times and the high-importance stars";
}

// The feed names every release in English. A name the terminal has a row for (a series it also
// opens as a panel) reads in the trader's language; any other stays as the feed sent it.
TEST_F(EconCalendar, ReleaseNamesReadInTheTradersLanguageWhereTheTerminalHasTheirRows) {
    service.setReply(QStringLiteral("/api/panels/econ-calendar"),
                     testkit::HttpReply::json(events({{today(), QStringLiteral("Nonfarm Payrolls")},
                                                      {today(), QStringLiteral("Industrial Production")},
                                                      {today(), QStringLiteral("Richmond Fed Services Index")}})));
    auto w = open();
    ASSERT_EQ(shownRows(*w), 3);
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"de", "ja", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        QStringList shown;
        for (int r = 0; r < shownRows(*w); ++r)
            shown << w->view()->model()->index(r, 2).data().toString();
        for (const char* english : {"Nonfarm Payrolls", "Industrial Production"}) {
            const QString own = tr_(english);
            ASSERT_NE(own, QLatin1String(english)) << "the name's row";
            EXPECT_TRUE(shown.contains(own)) << own.toStdString() << " among " << shown.join(u'|').toStdString();
            EXPECT_FALSE(shown.contains(QLatin1String(english))) << english;
        }
        EXPECT_TRUE(shown.contains(QStringLiteral("Richmond Fed Services Index"))) << "a name without a row stays the feed's";
    }
}

// Every date the calendar shows, and every head, fits its column whole in each language: the
// Arabic weekday and month spelled out ran past the width the English "Wed Dec 30 08:30 ET" was
// given, and the calendar showed "الأربعاء 30 …".
TEST_F(EconCalendar, EveryDateAndHeadFitsItsColumnInEveryLanguage) {
    QList<QPair<QDate, QString>> week;
    for (int d = -1; d <= 7; ++d)
        week.append({today().addDays(d), QStringLiteral("Industrial Production")});
    service.setReply(QStringLiteral("/api/panels/econ-calendar"), testkit::HttpReply::json(events(week, "high")));
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* locale : {"en", "de", "fr", "ja", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        const testkit::TraderLook look;
        auto w = open();
        w->resize(900, 520);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->button(2)->click(); // All
        QTableView* view = w->view();
        ASSERT_EQ(view->model()->rowCount(), week.size());
        // The room a cell gives its text: the delegate's margin on both sides.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        for (int column = 0; column < 4; ++column) {
            const QString head = view->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(view->columnWidth(column), view->horizontalHeader()->sectionSizeHint(column))
                << "head " << head.toStdString();
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                const QModelIndex cell = view->model()->index(r, column);
                const QString text = cell.data().toString();
                // Today's rows and the high releases' names are set bold.
                QFont font = view->font();
                if (const QVariant own = cell.data(Qt::FontRole); own.isValid())
                    font.setWeight(own.value<QFont>().weight());
                EXPECT_GE(view->columnWidth(column), QFontMetrics(font).horizontalAdvance(text) + margins)
                    << column << ": " << text.toStdString();
            }
        }
    }
}
