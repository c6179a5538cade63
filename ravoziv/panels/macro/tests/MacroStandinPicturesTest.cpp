// Each macro panel painted from the stand-in's own documents, dark and light: the figures a
// trader reads are there (no waiting note, no failure), and the pictures are kept in
// QUORVANE_TEST_PNG_DIR for a look when it is set.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>

#include "StandinDocuments.h"
#include "core/Theme.h"
#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/HousingWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "panels/macro/MetricsPanelWindow.h"
#include "panels/tests/DataPanelTestKit.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using namespace quorvane::paneltest;

namespace {

constexpr int64_t kPictureNowMs = 1786492800000;

// One picture: the name also labels failures and forms the file name, and the reads are phrases
// looked for in the joined painted text. The widget from make has no parent, so whoever calls it
// must delete it.
struct MacroPicture {
    const char* name;
    QSize size;
    std::function<QWidget*()> make;
    QStringList reads;
};

standin::DocumentClock pictureClock() { return {7, kPictureNowMs}; }

QWidget* seriesSheet(const QString& title, const QString& source, const QList<MacroSheetWindow::SeriesDef>& defs) {
    auto* sheet = new MacroSheetWindow(nullptr, title, source, defs);
    for (const MacroSheetWindow::SeriesDef& d : defs)
        sheet->onFetched(*standin::macroDocumentFor(d.path, pictureClock()));
    return sheet;
}

QWidget* bulkSheet(const QString& title, const QString& source, const QString& path) {
    // Built with a single path, the sheet gets all its rows from one document, so a single
    // hand-over fills it.
    auto* sheet = new MacroSheetWindow(nullptr, title, source, path);
    sheet->onFetched(*standin::macroDocumentFor(path, pictureClock()));
    return sheet;
}

QWidget* chart(const QString& slug, const QString& title) {
    auto* c = new FredIndicatorWindow(nullptr, QStringLiteral("/api/panels/") + slug, title);
    c->onFetched(standin::indicatorJson(slug, pictureClock()));
    return c;
}

QWidget* list(standin::DocumentGenerator make, const char* title) {
    auto* l = new MetricsPanelWindow(nullptr, QString(), QLatin1String(title), 3600000);
    l->onFetched(make(pictureClock()));
    return l;
}

// The table is built during static initialisation, before a QApplication can be counted on, so
// each row holds a function rather than a widget. Building late also lets each panel start under
// the theme and clock the test has already set.
const MacroPicture kPictures[] = {
    {"macro-unemployment",
     {900, 420},
     [] { return chart(QStringLiteral("unemployment-rate"), "UNEMPLOYMENT RATE"); },
     {"UNEMPLOYMENT RATE", "PERIOD", "STEP"}},
    {"macro-sofr-2000", {1200, 500}, [] { return chart(QStringLiteral("sofr"), "SOFR"); }, {"SOFR", "of 2000 prints"}},
    {"macro-oil-sheet",
     {1100, 420},
     [] { return seriesSheet("OIL & ENERGY DESK", "EIA", MacroSheetWindow::oilDesk()); },
     {"CRUDE SUPPLY", "Henry Hub gas", "LATEST"}},
    {"macro-fx-board",
     {1100, 360},
     [] { return seriesSheet("EUR CROSS RATES", "ECB daily reference rates", MacroSheetWindow::fxCrossBoard()); },
     {"EUR CROSSES", "ZAR", "LATEST"}},
    {"macro-labor-sheet",
     {1100, 420},
     [] {
         return bulkSheet("US LABOR MARKET", "BLS \u00b7 Employment Situation / JOLTS",
                          QStringLiteral("/api/panels/bls-labor-table"));
     },
     {"PAYROLLS", "Nonfarm payrolls", "LATEST"}},
    {"macro-energy",
     {520, 300},
     [] { return list(&standin::energyMetricsJson, "ENERGY INVENTORIES"); },
     {"ENERGY INVENTORIES", "Crude inventories", "INDICATORS"}},
    {"macro-recession",
     {520, 300},
     [] { return list(&standin::recessionMetricsJson, "RECESSION WATCH"); },
     {"Sahm rule"}},
    {"macro-housing",
     {600, 420},
     [] {
         auto* h = new HousingWindow(nullptr);
         h->onFetched(standin::housingJson(pictureClock()));
         return h;
     },
     {"FINANCING", "HOME PRICES", "SUPPLY", "30Y Mortgage Rate"}},
};

} // namespace

TEST(MacroStandinPictures, EachPanelPaintsTheStandinsFiguresInBothThemes) {
    BackendOnLoopback backend; // the panels that ask at once ask nobody real
    // A failed start returns here, before the clock or the theme has been touched, so nothing
    // needs putting back.
    ASSERT_TRUE(backend.started);
    fixedNowMsRef() = kPictureNowMs;
    // Held by value, so the applyTheme calls below cannot change what is restored at the end.
    const Theme before = currentThemeRef();
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        for (const MacroPicture& row : kPictures) {
            SCOPED_TRACE(row.name);
            // A fresh panel for each row and theme, 16 in all, so no colour or state carries over
            // from the dark pass to the light one.
            std::unique_ptr<QWidget> panel(row.make());
            panel->resize(row.size);
            const QStringList texts = paintedTexts(panel.get());
            // Joined with spaces, so a phrase still matches when the panel draws it as several
            // neighbouring texts.
            const QString all = texts.join(QLatin1Char(' '));
            for (const QString& read : row.reads)
                EXPECT_TRUE(all.contains(read)) << read.toStdString() << " in " << all.toStdString();
            // Words of a waiting or failed panel. The match is case-sensitive, so a new wording of
            // such a note has to be added here in the case it is painted.
            for (const char* never : {"Awaiting", "Couldn't reach", "OFFLINE", "no data", "LOADING"})
                EXPECT_FALSE(all.contains(QLatin1String(never))) << never;
            const QImage image = picture(panel.get());
            EXPECT_FALSE(image.isNull());
            // The result of save is not checked, so a picture that cannot be written does not fail
            // the test. A name comes out as macro-housing-dark.png.
            image.save(shotPath(
                QStringLiteral("%1-%2.png").arg(QLatin1String(row.name), theme == Theme::Light ? "light" : "dark")));
        }
    }
    // Theme and clock are shared by the whole process, so later tests would inherit them. The
    // checks in the loop are EXPECTs, which do not return, so a mismatch still reaches these
    // lines.
    applyTheme(before);
    fixedNowMsRef() = 0;
}
