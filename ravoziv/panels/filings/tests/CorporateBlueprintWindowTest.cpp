// The corporate blueprint panel: its four routes against a loopback service, replies for
// another company dropped, what each reply sets, the build-up transition only on a filer's
// first blueprint, the cleared price on a symbol change, and the map as a trader uses it:
// hover cards, a click to focus a subsidiary, back by the node, the parent chip and Escape, a
// named company's click on a real symbol bus, the focus and progress switches, the places it
// names in the trader's language, and both palettes by their pixels.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "LocaleScope.h"
#include "PaintedCaptionFit.h"
#include "FilingsTestKit.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::filingstest;
using namespace quorvane::paneltest;
using quorvane::testing_support::RecordedTexts;

namespace {

class CorporateBlueprint : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kFilingsNowMs;
        applyTheme(Theme::Dark);
        applyBlueprintPalette(false);
        for (const char* name :
             {"QUORVANE_PANELSHOT", "QUORVANE_PRESETWS", "QUORVANE_BLUEPRINT_FOCUS", "QUORVANE_BLUEPRINT_ANIM_T"})
            sandbox.setEnv(name, {});
    }
    void TearDown() override {
        fixedNowMsRef() = 0;
        applyBlueprintPalette(false);
    }

    // A panel fed the stand-in's documents for a company, as the routes give them.
    std::unique_ptr<CorporateBlueprintWindow> loaded(SymbolBus* bus, const QString& symbol, int width = 1200) {
        auto panel = std::make_unique<CorporateBlueprintWindow>(nullptr, bus);
        panel->resize(width, 800);
        feed(*panel, symbol);
        return panel;
    }
    // NVDA's panel on a symbol bus, fed and painted as a shot run paints it.
    std::unique_ptr<CorporateBlueprintWindow> nvdaShot(SymbolBus& bus) {
        sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
        bus.setSymbol(QStringLiteral("NVDA"));
        return loaded(&bus, QStringLiteral("NVDA"));
    }
    static void feed(CorporateBlueprintWindow& panel, const QString& symbol) {
        const auto bytes = [&](standin::DocumentGenerator make) {
            return QJsonDocument(documentFor(make, symbol)).toJson();
        };
        panel.onBlueprint(bytes(&standin::corporateBlueprintJson));
        panel.onHolders(bytes(&standin::institutionalHoldingsJson));
        panel.onRelationships(bytes(&standin::companyRelationshipsJson));
        panel.onQuote(
            QStringLiteral(R"({"quotes":[{"symbol":"%1","last":123.45,"change_pct":-1.5}]})").arg(symbol).toUtf8());
    }
    static QImage paintNow(CorporateBlueprintWindow& panel) {
        QImage img(panel.size(), QImage::Format_RGB32);
        QPainter p(&img);
        panel.paintContentOnto(p);
        return img;
    }
    static int chipWith(const CorporateBlueprintWindow& panel,
                        const std::function<bool(const CorporateBlueprintWindow::HitChip&)>& ok) {
        for (int i = 0; i < panel.hitChips().size(); ++i)
            if (ok(panel.hitChips().at(i)))
                return i;
        return -1;
    }

    testkit::Sandbox sandbox;
};

TEST_F(CorporateBlueprint, FourRoutesAndRepliesForAnotherCompanyDropped) {
    BackendOnLoopback backend;
    ASSERT_TRUE(backend.started);
    serveCompanies(backend.service);
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("BRK.B"));
    CorporateBlueprintWindow panel(nullptr, &bus);
    panel.resize(1000, 700);
    EXPECT_FALSE(requestOnTheWire(&panel)) << "hidden, nothing asked";
    panel.show();
    ASSERT_TRUE(answered(&panel));
    QStringList targets;
    for (const auto& r : backend.service.requests())
        targets << r.target;
    targets.sort(); // four connections: their order on the wire is the network's
    EXPECT_EQ(
        targets,
        (QStringList{"/api/panels/batch-quote?symbols=BRK", "/api/panels/company-relationships?symbol=BRK",
                     "/api/panels/corporate-blueprint?symbol=BRK", "/api/panels/institutional-holdings?symbol=BRK"}))
        << targets.join(' ').toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.data().loaded);
    EXPECT_EQ(panel.data().name, QStringLiteral("Berkshire Hathaway Inc."));
    EXPECT_EQ(panel.data().holders.size(), 12) << "twenty sent, twelve kept";
    EXPECT_GT(panel.data().lastPrice, 0);
    EXPECT_FALSE(panel.data().mentions.isEmpty());

    // Replies naming another company change nothing; the reply's own symbol is compared with
    // the request form of the current one ("brk" for BRK.B, never "BRK.B").
    const QString name = panel.data().name;
    panel.onBlueprint(R"({"symbol":"BRK.B","identity":{"name":"Wrong"}})");
    panel.onBlueprint(R"({"symbol":"AAPL","identity":{"name":"Apple Inc."}})");
    panel.onBlueprint(R"({"identity":{"name":"No symbol"}})");
    panel.onHolders(R"({"symbol":"AAPL","holders":[]})");
    panel.onQuote(R"({"quotes":[{"symbol":"AAPL","last":1.0}]})");
    panel.onRelationships(R"({"symbol":"AAPL","mentions":[]})");
    EXPECT_EQ(panel.data().name, name);
    EXPECT_EQ(panel.data().holders.size(), 12);
    EXPECT_FALSE(panel.data().mentions.isEmpty());
    EXPECT_NE(panel.data().lastPrice, 1.0);
    panel.onBlueprint(R"({"symbol":"brk","identity":{"name":"Lower case accepted"}})");
    EXPECT_EQ(panel.data().name, QStringLiteral("Lower case accepted"));

    // A failed blueprint after a map keeps the map and says STALE; before one it says why.
    backend.service.setReply(QStringLiteral("/api/panels/corporate-blueprint"),
                             testkit::HttpReply::json(R"({"error":"gone"})", 404));
    shortRetries(&panel);
    ASSERT_TRUE(answerAfter(&panel, [&] { panel.refresh(); }));
    ASSERT_TRUE(answered(&panel));
    EXPECT_TRUE(paints(&panel, QStringLiteral("STALE")));
    EXPECT_TRUE(panel.data().loaded);
    bus.setSymbol(QStringLiteral("TSLA"));
    ASSERT_TRUE(answered(&panel));
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.data().loaded);
    EXPECT_TRUE(paints(&panel, QStringLiteral("Blueprint unavailable \u2014")))
        << paintedTexts(&panel).join('|').toStdString();
    panel.onBlueprint("[1]");
    EXPECT_EQ(panel.errorText(), QStringLiteral("bad json"));
}

TEST_F(CorporateBlueprint, WhatEachReplySets) {
    CorporateBlueprintWindow panel(nullptr, nullptr);
    panel.onBlueprint(R"({"symbol":"NVDA","ownership":{"insiders_pct":null,"institutions_pct":"n/a"},
        "profile":{"employees":"many"},
        "subsidiaries":[{"name":"a","jurisdiction":"Ireland"},{"name":"b","jurisdiction":"Delaware"},
                        {"name":"c","jurisdiction":"Cayman Islands","offshore":true},{"name":"d","jurisdiction":"Delaware"},
                        {"name":"e","jurisdiction":"Ireland"},{"name":"f","jurisdiction":"Delaware"},{"name":"g","jurisdiction":"Ireland"}],
        "sub_source":{"form":"10-K","filed":"2026-02-21"}})");
    const auto& d = panel.data();
    EXPECT_DOUBLE_EQ(d.insidersPct, -1);
    EXPECT_DOUBLE_EQ(d.institutionsPct, -1) << "a text is no figure: a dash, not 0 %";
    EXPECT_EQ(d.institutionsCount, -1);
    EXPECT_DOUBLE_EQ(d.employees, -1);
    EXPECT_EQ(d.offshoreCount, 1);
    ASSERT_EQ(d.jurisdictions.size(), 3);
    EXPECT_EQ(d.jurisdictions.at(0).name, QStringLiteral("Delaware"));
    EXPECT_EQ(d.jurisdictions.at(1).name, QStringLiteral("Ireland"));
    EXPECT_EQ(d.subSource, QStringLiteral("10-K \u00b7 filed 2026-02-21"));

    panel.onQuote(R"({"quotes":[{"symbol":"NVDA","last":10,"change_pct":2}]})");
    panel.onQuote(R"({"quotes":[{"symbol":"NVDA","last":0}]})");
    EXPECT_DOUBLE_EQ(d.lastPrice, 10) << "a zero price keeps the last one";
    EXPECT_FALSE(d.hasChange) << "no change in the reply hides it";
    panel.onRelationships(R"({"symbol":"NVDA","lei":"5493001","mentions":[{"name":"X","ticker":"X"}]})");
    EXPECT_TRUE(d.lei.isEmpty());
    EXPECT_EQ(d.leiChildrenTotal, 0);
    EXPECT_EQ(d.mentions.first().count, 0);
}

TEST_F(CorporateBlueprint, TransitionOnlyOnAFilersFirstBlueprint) {
    CorporateBlueprintWindow panel(nullptr, nullptr);
    panel.resize(1000, 700);
    panel.onBlueprint(R"({"symbol":"NVDA","data_state":"no_filer"})");
    EXPECT_FALSE(panel.transitionRunning()) << "no filer, no build-up";
    EXPECT_TRUE(paints(&panel, QStringLiteral("NVDA has no SEC filings")));
    panel.onBlueprint(R"({"symbol":"NVDA","identity":{"name":"NVIDIA"}})");
    EXPECT_TRUE(panel.transitionRunning()) << "the first blueprint of a filer builds up";
    EXPECT_DOUBLE_EQ(panel.progress(), 0.0);
    fixedNowMsRef() = kFilingsNowMs + 710;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.progress() > 0; }, 5000));
    EXPECT_DOUBLE_EQ(panel.progress(), 0.5);
    fixedNowMsRef() = kFilingsNowMs + 1420;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.transitionRunning(); }, 5000));
    panel.onBlueprint(R"({"symbol":"NVDA","identity":{"name":"NVIDIA again"}})");
    EXPECT_FALSE(panel.transitionRunning()) << "a refresh of the same company only repaints";
    EXPECT_DOUBLE_EQ(panel.progress(), 1.0);
}

TEST_F(CorporateBlueprint, ASymbolChangeClearsThePriceOfTheLastCompany) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    auto panel = loaded(&bus, QStringLiteral("AAPL"));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("AAPL   123.45")));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("\u22121.50%")));
    bus.setSymbol(QStringLiteral("MSFT"));
    EXPECT_DOUBLE_EQ(panel->data().lastPrice, 0);
    EXPECT_FALSE(panel->data().hasChange);
    // The blueprint of the new company comes before its quote: its node shows no price.
    panel->onBlueprint(QJsonDocument(documentFor(&standin::corporateBlueprintJson, "MSFT")).toJson());
    const QStringList texts = paintedTexts(panel.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("MSFT"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("123.45")));
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("1.50%")));
}

// A figure the reply sends as null or as text is a dash, never a zero painted as a value:
// "n/a" institutions read "inst 0.0%" (a company no fund holds), a null change "+0.00%" in
// green (a flat day), a holder's "n/a" float "Percent of float: 0.00%".
TEST_F(CorporateBlueprint, AFigureTheReplyLacksIsADashNotZero) {
    SymbolBus bus;
    auto panel = nvdaShot(bus);
    QJsonObject blueprint = documentFor(&standin::corporateBlueprintJson, "NVDA");
    blueprint[QStringLiteral("ownership")] = QJsonObject{{QStringLiteral("insiders_pct"), 3.4},
                                                         {QStringLiteral("institutions_pct"), QStringLiteral("n/a")},
                                                         {QStringLiteral("institutions_count"), 4100}};
    panel->onBlueprint(QJsonDocument(blueprint).toJson());
    QJsonObject holders = documentFor(&standin::institutionalHoldingsJson, "NVDA");
    QJsonArray list = holders.value(QStringLiteral("holders")).toArray();
    ASSERT_GE(list.size(), 2);
    QJsonObject first = list.at(0).toObject();
    first[QStringLiteral("float_pct")] = QStringLiteral("n/a");
    list[0] = first;
    QJsonObject second = list.at(1).toObject();
    second[QStringLiteral("float_pct")] = 1.25;
    list[1] = second;
    holders[QStringLiteral("holders")] = list;
    panel->onHolders(QJsonDocument(holders).toJson());

    struct Case {
        const char* quote;
        const char* change; // the painted change, or null for none
    };
    const Case cases[] = {
        {R"({"quotes":[{"symbol":"NVDA","last":123.45,"change_pct":-1.5}]})", "\u22121.50%"},
        {R"({"quotes":[{"symbol":"NVDA","last":123.45,"change_pct":null}]})", nullptr},
        {R"({"quotes":[{"symbol":"NVDA","last":123.45,"change_pct":"0.8"}]})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quote);
        panel->onQuote(c.quote);
        paintNow(*panel);
        const QString all = paintedTexts(panel.get()).join('|');
        EXPECT_TRUE(all.contains(QStringLiteral("NVDA   123.45"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("insiders 3.4%"))) << all.toStdString();
        // No zero percent anywhere: "inst 0.0%", "0.0%" in the header, "+0.00%".
        static const QRegularExpression zeroPercent(QStringLiteral("(^|[^0-9.])[+]?0\\.0+%"));
        EXPECT_FALSE(all.contains(zeroPercent)) << all.toStdString();
        if (c.change) {
            EXPECT_TRUE(all.contains(QString::fromUtf8(c.change))) << all.toStdString();
        }
        EXPECT_EQ(panel->data().hasChange, c.change != nullptr);
    }

    // A change that writes as 0.00% is no fall: -0.004 % painted "0.00%" in the fall's red.
    panel->onQuote(R"({"quotes":[{"symbol":"NVDA","last":123.45,"change_pct":-0.004}]})");
    paintNow(*panel);
    const testing_support::RecordedTexts flat = recordedTexts(panel.get());
    const auto* still = flat.find(QStringLiteral("0.00%"));
    ASSERT_NE(still, nullptr) << flat.all().join('|').toStdString();
    EXPECT_EQ(still->colour.name().toStdString(), kLong.name().toStdString());

    // The holders' cards: the known float is shown, the "n/a" one has no float line at all.
    const auto floatLinesOf = [&](const QJsonObject& holder) {
        QStringList floats;
        bool carded = false;
        for (const auto& chip : panel->hitChips())
            if (!chip.lines.isEmpty() && chip.lines.first() == holder.value(QStringLiteral("manager_name")).toString()) {
                carded = true;
                for (const QString& line : chip.lines)
                    if (line.startsWith(QStringLiteral("Percent of float")))
                        floats << line;
            }
        return carded ? floats.join('|') : QStringLiteral("no card");
    };
    EXPECT_EQ(floatLinesOf(first), QString());
    EXPECT_EQ(floatLinesOf(second), QStringLiteral("Percent of float: 1.25%"));
}

// A concentration the 10-K reply gives no share for is unknown, not none: a missing, null or
// "n/a" figure read as 0 put "customer \u00b7 0% of revenue" and "One customer accounted for 0% of
// revenue" on the map, and a negative one a share no counterparty can take.
TEST_F(CorporateBlueprint, AConcentrationWithoutAShareIsADashNotZero) {
    SymbolBus bus;
    auto panel = nvdaShot(bus);
    struct Case {
        const char* pct; // the JSON written for "pct", or null to leave the key out
        const char* label;
        const char* card;
    };
    const Case cases[] = {
        {"16.5", "customer \u00b7 16.5% of revenue", "One customer accounted for 16.5% of revenue"},
        {nullptr, "customer \u00b7 \u2014% of revenue", "One customer accounted for \u2014% of revenue"},
        {"null", "customer \u00b7 \u2014% of revenue", "One customer accounted for \u2014% of revenue"},
        {"\"n/a\"", "customer \u00b7 \u2014% of revenue", "One customer accounted for \u2014% of revenue"},
        {"-4", "customer \u00b7 \u2014% of revenue", "One customer accounted for \u2014% of revenue"},
        // More than the whole is no share either (and wrote "1.23e+03%").
        {"1234.5", "customer \u00b7 \u2014% of revenue", "One customer accounted for \u2014% of revenue"},
        {"100", "customer \u00b7 100% of revenue", "One customer accounted for 100% of revenue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pct ? c.pct : "absent");
        const QString pct = c.pct ? QStringLiteral(R"(,"pct":%1)").arg(QString::fromUtf8(c.pct)) : QString();
        panel->onRelationships(
            QStringLiteral(R"({"symbol":"NVDA","concentration":[{"kind":"customer"%1,"basis":"revenue"}]})")
                .arg(pct)
                .toUtf8());
        paintNow(*panel);
        const int chip = chipWith(*panel, [](const CorporateBlueprintWindow::HitChip& h) {
            return h.lines.contains(QStringLiteral("Disclosed concentration"));
        });
        ASSERT_GE(chip, 0);
        const QString all = paintedTexts(panel.get()).join('|');
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.label))) << all.toStdString();
        EXPECT_TRUE(panel->hitChips().at(chip).lines.contains(QString::fromUtf8(c.card)))
            << panel->hitChips().at(chip).lines.join('|').toStdString();
    }
}

// A company the 10-K names is named at least once: a mention without a count read as 0 wrote
// "Apple \u00b7 \u00d70" and "Named 0\u00d7 in NVDA's latest 10-K", and one with neither name nor ticker
// put a bare " \u00b7 \u00d70" chip on the map; one with a ticker alone goes by its ticker.
TEST_F(CorporateBlueprint, AMentionWithoutACountClaimsNone) {
    SymbolBus bus;
    auto panel = nvdaShot(bus);
    panel->onRelationships(R"({"symbol":"NVDA","mentions":[{"name":"Apple","ticker":"AAPL","count":3},
        {"name":"Intel","ticker":"INTC"},{"name":"Broadcom","ticker":"AVGO","count":null},
        {"name":"","ticker":""},{"ticker":""},{"ticker":"ARM","count":2}]})");
    paintNow(*panel);
    QStringList named;
    for (const auto& chip : panel->hitChips())
        if (!chip.symbol.isEmpty() || chip.lines.contains(QStringLiteral("A counterparty, competitor or partner the")))
            named << chip.lines.join('|');
    const QString all = paintedTexts(panel.get()).join('|');
    EXPECT_TRUE(all.contains(QStringLiteral("Apple \u00b7 \u00d73"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("|Intel|"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("|Broadcom|"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("|ARM \u00b7 \u00d72|"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("\u00d70"))) << all.toStdString();
    EXPECT_EQ(panel->data().mentions.size(), 4);
    EXPECT_EQ(named.join('\n').count(QStringLiteral("Named ")), 2) << named.join('\n').toStdString();
    EXPECT_TRUE(named.join('\n').contains(QStringLiteral("Named 3\u00d7 in NVDA's latest 10-K")))
        << named.join('\n').toStdString();
}

// A holder's position the 13F reply lacks is unknown, not zero: a null "shares" read as 0 drew
// "\u2193", "Shares held: 0" and a change of minus the whole prior stake, a fund selling out
// that sold nothing, and a missing prior quarter a new position of the whole stake.
TEST_F(CorporateBlueprint, AHoldingTheReplyLacksIsNoSaleOrPurchase) {
    SymbolBus bus;
    auto panel = nvdaShot(bus);
    struct Case {
        const char* holder;     // the holder's entry in the reply
        const char* label;      // its chip's label
        const char* held;       // and its lines
        const char* prior;
        const char* change;
    };
    const Case cases[] = {
        {R"({"manager_name":"Fund A","shares":1200000,"shares_prior":1000000})", "\u2191 Fund A", "Shares held: 1.2M",
         "Prior quarter: 1M", "Change: +200K"},
        {R"({"manager_name":"Fund A","shares":null,"shares_prior":1000000})", "Fund A", "Shares held: \u2014",
         "Prior quarter: 1M", "Change: \u2014"},
        {R"({"manager_name":"Fund A","shares":"1.2M","shares_prior":1000000})", "Fund A", "Shares held: \u2014",
         "Prior quarter: 1M", "Change: \u2014"},
        {R"({"manager_name":"Fund A","shares":1200000})", "Fund A", "Shares held: 1.2M", "Prior quarter: \u2014",
         "Change: \u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        panel->onHolders(QByteArray(R"({"symbol":"NVDA","quarter":"2026Q2","holders":[)") + c.holder + "]}");
        paintNow(*panel);
        QStringList lines;
        for (const auto& chip : panel->hitChips())
            if (!chip.lines.isEmpty() && chip.lines.first() == QLatin1String("Fund A"))
                lines = chip.lines;
        const QStringList texts = paintedTexts(panel.get());
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.label))) << texts.join('|').toStdString();
        if (QString::fromUtf8(c.label) == QLatin1String("Fund A")) {
            EXPECT_FALSE(texts.contains(QStringLiteral("\u2191 Fund A")));
            EXPECT_FALSE(texts.contains(QStringLiteral("\u2193 Fund A")));
        }
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.held))) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.prior))) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.change))) << lines.join('|').toStdString();
    }
}

TEST_F(CorporateBlueprint, HoverFocusAndBack) {
    SymbolBus bus;
    auto panel = nvdaShot(bus);
    paintNow(*panel);
    ASSERT_FALSE(panel->hitChips().isEmpty());
    EXPECT_EQ(panel->nodeRect().width(), 300);

    // Hovering a subsidiary: its card, and the arrow (it carries an entity, not a symbol).
    const int sub = chipWith(*panel, [](const auto& c) { return !c.entity.isEmpty(); });
    ASSERT_GE(sub, 0);
    const auto chip = panel->hitChips().at(sub);
    move(panel.get(), chip.rect.center());
    EXPECT_EQ(panel->hoveredIndex(), sub);
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("\u2192 click to map this entity's links")));
    EXPECT_TRUE(paints(panel.get(), chip.lines.at(1)));

    // A right-button press focuses it like a left one.
    press(panel.get(), chip.rect.center(), Qt::RightButton);
    EXPECT_EQ(panel->focus(), chip.entity);
    EXPECT_EQ(panel->hoveredIndex(), -1);
    paintNow(*panel);
    EXPECT_EQ(panel->nodeRect().width(), 340);
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("NVDA \u25b8 ENTITY")));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("ESC \u21a9")));
    EXPECT_TRUE(paints(panel.get(), QStringLiteral("PARENT")));

    // Back by the node.
    press(panel.get(), panel->nodeRect().center());
    EXPECT_TRUE(panel->focus().isEmpty());
    paintNow(*panel);
    // On the map, the node does nothing.
    press(panel.get(), panel->nodeRect().center());
    EXPECT_TRUE(panel->focus().isEmpty());

    // Back by Escape.
    press(panel.get(), chip.rect.center());
    ASSERT_EQ(panel->focus(), chip.entity);
    paintNow(*panel);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.get(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_TRUE(panel->focus().isEmpty());

    // Back by the parent chip.
    paintNow(*panel);
    press(panel.get(), chip.rect.center());
    paintNow(*panel);
    const int parent = chipWith(*panel, [](const auto& c) { return c.entity == blueprint::rootEntity(); });
    ASSERT_GE(parent, 0);
    press(panel.get(), panel->hitChips().at(parent).rect.center());
    EXPECT_TRUE(panel->focus().isEmpty());
}

TEST_F(CorporateBlueprint, ANamedCompanyOpensItsOwnMap) {
    SymbolBus bus;
    auto panel = nvdaShot(bus);
    paintNow(*panel);
    const int named = chipWith(*panel, [](const auto& c) { return !c.symbol.isEmpty(); });
    ASSERT_GE(named, 0);
    const QString ticker = panel->hitChips().at(named).symbol;
    move(panel.get(), panel->hitChips().at(named).rect.center());
    EXPECT_EQ(panel->cursor().shape(), Qt::PointingHandCursor);
    press(panel.get(), panel->hitChips().at(named).rect.center());
    EXPECT_EQ(bus.symbol(), ticker);
    EXPECT_EQ(panel->symbol(), ticker);
    EXPECT_FALSE(panel->data().loaded) << "the new company reads afresh";
}

TEST_F(CorporateBlueprint, SwitchesOpenFocusedAndPinTheTransition) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const QJsonObject doc = documentFor(&standin::corporateBlueprintJson, "NVDA");
    const QString first = doc.value("subsidiaries").toArray().at(0).toObject().value("name").toString();
    sandbox.setEnv("QUORVANE_BLUEPRINT_FOCUS", first.toUtf8());
    sandbox.setEnv("QUORVANE_BLUEPRINT_ANIM_T", "0.5");
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("NVDA"));
    auto panel = loaded(&bus, QStringLiteral("NVDA"));
    EXPECT_EQ(panel->focus(), first);
    EXPECT_DOUBLE_EQ(panel->progress(), 0.5);
    EXPECT_FALSE(panel->transitionRunning());
    bus.setSymbol(QStringLiteral("MSFT"));
    EXPECT_DOUBLE_EQ(panel->progress(), 0.5) << "a symbol change shows the half-built picture";
    EXPECT_FALSE(panel->transitionRunning());
    EXPECT_EQ(panel->focus(), first) << "read again from the environment";
    sandbox.setEnv("QUORVANE_BLUEPRINT_ANIM_T", "not a number");
    panel->startTransition(QRect());
    EXPECT_DOUBLE_EQ(panel->progress(), 0.0);
}

// On an Arabic desk the identity strip reads from the right, the CIK first at the right edge,
// and the central node reads its symbol at its right and its signed change at its left.
TEST_F(CorporateBlueprint, AnArabicDeskReadsTheStripAndTheNodeFromTheRight) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("NVDA"));
    auto panel = loaded(&bus, QStringLiteral("NVDA"));
    const RecordedTexts texts = recordedTexts(panel.get());
    const std::string all = texts.all().join('|').toStdString();
    const auto* cik = texts.find(tr_("CIK"));
    const auto* change = texts.find(QStringLiteral("\u22121.50%"));
    const auto head = std::find_if(texts.texts().cbegin(), texts.texts().cend(),
                                   [](const auto& t) { return t.text.startsWith(QStringLiteral("NVDA   ")); });
    ASSERT_TRUE(cik && change) << all;
    ASSERT_NE(head, texts.texts().cend()) << all;
    EXPECT_NEAR(cik->pos.x() + cik->width, panel->width() - 10, 2.0) << "the strip starts at the right edge";
    const QRect node = panel->nodeRect();
    EXPECT_NEAR(head->pos.x() + head->width, node.right() - 7, 2.0) << "the symbol at the node's right";
    EXPECT_NEAR(change->pos.x(), node.left() + 8, 2.0) << "its change at the node's left, signed in front";
}

// On an Arabic desk the ring is turned about the board's middle: every member's chip stands on
// the other side of the node at the English chip's mirrored place and height, painted there
// (its outline in its cluster's colour), and a hover hangs the member's card from the chip's
// right end, read from the right.
TEST_F(CorporateBlueprint, AnArabicDeskTurnsTheRingAboutTheBoardsMiddle) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    QList<CorporateBlueprintWindow::HitChip> chips[2];
    QImage pictures[2];
    int width = 0;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        auto panel = loaded(nullptr, QStringLiteral("NVDA"), 900);
        pictures[arabic] = paintNow(*panel);
        chips[arabic] = panel->hitChips();
        width = panel->width();
        // A hover over the first member: the card's lines (the runs the hover adds) start at the
        // chip's reading end.
        const auto member = std::find_if(chips[arabic].cbegin(), chips[arabic].cend(),
                                         [](const auto& c) { return !c.entity.isEmpty() && !c.lines.isEmpty(); });
        ASSERT_NE(member, chips[arabic].cend());
        const testkit::PaintedPage before = testkit::paintedPage(panel.get());
        move(panel.get(), member->rect.center());
        double cardLeft = width, cardRight = 0;
        for (const testkit::PaintedRun& run : testkit::paintedPage(panel.get()).runs) {
            const bool old = std::any_of(before.runs.cbegin(), before.runs.cend(), [&](const testkit::PaintedRun& b) {
                return b.text == run.text && b.box == run.box;
            });
            if (!old && !run.text.trimmed().isEmpty()) {
                cardLeft = std::min(cardLeft, run.box.left());
                cardRight = std::max(cardRight, run.box.right());
            }
        }
        ASSERT_LT(cardLeft, cardRight) << "the hover card is painted";
        if (arabic)
            EXPECT_NEAR(cardRight, member->rect.right() - 7, 3.0) << "from the chip's right end";
        else
            EXPECT_NEAR(cardLeft, member->rect.left() + 8, 3.0) << "from the chip's left end";
    }
    const double middle = (width - 1) / 2.0;
    // The chips are hit in the order the clusters are drawn, on either desk; a member may stand
    // in two clusters (its place's and the offshore one).
    ASSERT_EQ(chips[1].size(), chips[0].size());
    int compared = 0;
    for (qsizetype i = 0; i < chips[0].size(); ++i) {
        const auto& en = chips[0].at(i);
        const auto ar = chips[1].cbegin() + i;
        if (en.entity.isEmpty())
            continue;
        ASSERT_EQ(ar->entity, en.entity);
        SCOPED_TRACE(en.entity.toStdString());
        ++compared;
        EXPECT_EQ(ar->rect.top(), en.rect.top());
        EXPECT_LT((en.rect.center().x() - middle) * (ar->rect.center().x() - middle), 0) << "on the other side";
        // A stack is as wide as its widest chip, and a note chip reads other words: the stack's
        // edge by the node is where the turn puts it.
        const bool enRight = en.rect.center().x() > middle;
        if (enRight)
            EXPECT_NEAR(ar->rect.right(), width - 1 - en.rect.left(), 1);
        else
            EXPECT_NEAR(ar->rect.left(), width - 1 - en.rect.right(), 1);
        // The chip is painted where it is hit: its outline, not the board, at its mid height.
        const int y = ar->rect.center().y();
        const QRgb edge = pictures[1].pixel(enRight ? ar->rect.right() - 1 : ar->rect.left(), y);
        const QRgb board = pictures[1].pixel(enRight ? ar->rect.right() + 6 : ar->rect.left() - 6, y);
        EXPECT_NE(edge, board);
    }
    EXPECT_GT(compared, 0);
}

// The places the filing names (the state of incorporation, the jurisdiction clusters, a member's
// and an offshore chip's card, the focused entity's node and its jurisdiction cluster) read in
// the trader's language,
// while the subsidiaries keep the English jurisdiction they were filed under: it groups them and
// a click focuses the entity by its filed name.
TEST_F(CorporateBlueprint, PlacesReadInTheTradersLanguageWhileTheFilingKeepsThem) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* delaware;
        const char* cayman;
        // The cluster titles and the focused node's line as one run; in right-to-left text the
        // name and the figures are runs of their own, so there the name alone tells.
        const char* mapTitle;
        const char* focusTitle;
        const char* focusNode;
    } cases[] = {
        {"ja", "デラウェア州", "ケイマン諸島", "デラウェア州 · ×", "デラウェア州 · ", "デラウェア州  ·  "},
        {"ar", "ديلاوير", "جزر كايمان", nullptr, nullptr, nullptr},
        {"en", "Delaware", "Cayman Islands", "Delaware · ×", "Delaware · ", "Delaware  ·  "},
    };
    // A service that writes the state of incorporation out rather than as its code.
    QJsonObject blueprint = documentFor(&standin::corporateBlueprintJson, QStringLiteral("NVDA"));
    QJsonObject identity = blueprint.value("identity").toObject();
    identity.insert("incorporated", "Delaware");
    blueprint.insert("identity", identity);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        const bool english = QLatin1String(c.code) == QLatin1String("en");
        const QString delaware = QString::fromUtf8(c.delaware);
        const QString cayman = QString::fromUtf8(c.cayman);
        auto panel = loaded(nullptr, QStringLiteral("NVDA"));
        panel->onBlueprint(QJsonDocument(blueprint).toJson());
        EXPECT_EQ(panel->data().incorporated, QStringLiteral("Delaware"));
        const RecordedTexts map = recordedTexts(panel.get());
        EXPECT_TRUE(map.says(delaware)) << map.all().join('|').toStdString();
        if (c.mapTitle)
            EXPECT_TRUE(map.says(QString::fromUtf8(c.mapTitle))) << map.all().join('|').toStdString();
        if (!english)
            EXPECT_FALSE(map.says(QStringLiteral("Delaware"))) << map.all().join('|').toStdString();
        ASSERT_FALSE(panel->data().jurisdictions.isEmpty());
        EXPECT_EQ(panel->data().jurisdictions.first().name, QStringLiteral("Delaware")) << "the filing stays English";

        const auto filedIn = [&](const QString& entity) {
            for (const blueprint::Subsidiary& s : panel->data().subsidiaries)
                if (s.name == entity)
                    return s.jurisdiction;
            return QString();
        };
        const int member = chipWith(
            *panel, [&](const auto& chip) { return chip.lines.contains(tr_("Jurisdiction: %1").arg(delaware)); });
        ASSERT_GE(member, 0) << "a Delaware member's card names its place";
        const CorporateBlueprintWindow::HitChip chip = panel->hitChips().at(member);
        EXPECT_EQ(filedIn(chip.entity), QStringLiteral("Delaware")) << chip.entity.toStdString();
        const int offshore =
            chipWith(*panel, [&](const auto& chip) { return chip.lines.contains(tr_("Domiciled: %1").arg(cayman)); });
        ASSERT_GE(offshore, 0) << "an offshore chip's card names its centre";
        EXPECT_EQ(filedIn(panel->hitChips().at(offshore).entity), QStringLiteral("Cayman Islands"));

        // The hover card paints the place; a click focuses the entity by its English name.
        move(panel.get(), chip.rect.center());
        EXPECT_TRUE(paints(panel.get(), tr_("Jurisdiction: %1").arg(delaware)));
        press(panel.get(), chip.rect.center());
        ASSERT_EQ(panel->focus(), chip.entity);
        const RecordedTexts focus = recordedTexts(panel.get());
        EXPECT_TRUE(focus.says(delaware)) << focus.all().join('|').toStdString();
        if (c.focusTitle) {
            EXPECT_TRUE(focus.says(QString::fromUtf8(c.focusTitle))) << focus.all().join('|').toStdString();
            EXPECT_TRUE(focus.says(QString::fromUtf8(c.focusNode))) << focus.all().join('|').toStdString();
        }
        if (!english)
            EXPECT_FALSE(focus.says(QStringLiteral("Delaware"))) << focus.all().join('|').toStdString();
    }
}

// A cluster's count reads its mark first on either desk ("Delaware · ×9", "×9" read first from
// the right after the place's name), a folded stack's chip its signs ("+2 more · +6 more
// filers") and the footer the structure's form, which comes with the data: an Arabic desk drew
// them "9×", "2+" and "K-10", while the chips whose names are Latin kept "×14".
TEST_F(CorporateBlueprint, AClustersCountReadsItsMarkFirstOnEitherDesk) {
    // The ring as a shot takes it, its reveal run to its end.
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        auto panel = loaded(nullptr, QStringLiteral("NVDA"), 900);
        const testkit::PaintedPage page = testkit::paintedPage(panel.get());
        QStringList runs;
        int counts = 0;
        for (const testkit::PaintedRun& r : page.runs) {
            runs << r.text;
            counts += r.text.contains(QRegularExpression(QStringLiteral("\u00d7\\d"))) ? 1 : 0;
        }
        const std::string all = runs.join(QStringLiteral(" | ")).toStdString();
        for (const testkit::PaintedRun& r : page.runs) {
            const QString text = r.text.trimmed();
            EXPECT_FALSE(text.endsWith(QChar(0x00d7)) || text.endsWith(QLatin1Char('+')))
                << "\"" << r.text.toStdString() << "\" in " << all;
            // A form's letter stands after its figures ("10-K"): the run at its left ends in the hyphen.
            if (text == QStringLiteral("K")) {
                const auto before =
                    std::find_if(page.runs.cbegin(), page.runs.cend(), [&](const testkit::PaintedRun& o) {
                        return std::abs(o.box.center().y() - r.box.center().y()) < 2 &&
                               std::abs(o.box.right() - r.box.left()) < 1.5;
                    });
                EXPECT_TRUE(before != page.runs.cend() && before->text.endsWith(QLatin1Char('-')))
                    << "a form read \"K-10\" in " << all;
            }
        }
        // The place clusters, the offshore one and the filing's names each show their count.
        EXPECT_GE(counts, 5) << all;
    }
}

// The heads read longer in the trader's language (the holders' quarter written out, a place's
// name) and still keep to the board; the structure's source in the footer reads in that language
// around the form and the date it was filed.
TEST_F(CorporateBlueprint, HeadsKeepToTheBoardAndTheSourceReadsInTheTradersLanguage) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* holders; // the holders' head as it starts
        const char* filed;   // the source's frame, %1 the form and %2 the date (in right-to-left
                             // text the words alone, the figures being runs of their own)
    } cases[] = {
        {"ja", "保有者 · ", "%1 · %2 提出"},
        {"ar", "الحائزون", "أُودع في"},
        {"de", "HALTER · ", "%1 · eingereicht %2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        setCurrentLocale(QString::fromLatin1(c.code));
        auto panel = loaded(nullptr, QStringLiteral("NVDA"), 760);
        ASSERT_FALSE(panel->data().subFiled.isEmpty());
        const QString head = QString::fromUtf8(c.holders);
        const RecordedTexts texts = recordedTexts(panel.get());
        ASSERT_TRUE(texts.says(head)) << texts.all().join('|').toStdString();
        // Every text painted on the board stays inside it: the clip would cut what runs past.
        const QRect board = panel->boardRect();
        for (const auto& t : texts.texts()) {
            if (t.pos.y() < board.top() || t.pos.y() > board.bottom())
                continue;
            EXPECT_GE(t.pos.x(), board.left() - 1) << t.text.toStdString();
            EXPECT_LE(t.pos.x() + t.width, board.right() + 2) << t.text.toStdString();
        }
        QString filed = QString::fromUtf8(c.filed);
        if (filed.contains(QLatin1String("%1")))
            filed = filed.arg(panel->data().subForm, panel->data().subFiled);
        EXPECT_TRUE(texts.says(filed)) << texts.all().join('|').toStdString();
        EXPECT_FALSE(texts.says(QStringLiteral(" \u00b7 filed "))) << texts.all().join('|').toStdString();
    }
}

// At the size the panel opens, the company map holds more stacks than the board has room for on
// one side: the stacks over and under the middle stand on the side with room, the longest stacks
// fold their tails into a chip counting the rest, every stack keeps its head, and no text runs
// into another or past the board into the legend below, in English or in Arabic.
TEST_F(CorporateBlueprint, AFullMapKeepsItsStacksApartAndOnTheBoard) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        setCurrentLocale(QString::fromLatin1(code));
        auto panel = std::make_unique<CorporateBlueprintWindow>(nullptr, nullptr);
        panel->resize(900, 520);
        feed(*panel, QStringLiteral("NVDA"));
        const testkit::PaintedPage page = testkit::paintedPage(panel.get());
        const QRect board = panel->boardRect();
        for (const testkit::PaintedRun& a : page.runs) {
            if (a.text.trimmed().isEmpty() || a.box.top() < board.top())
                continue;
            if (a.box.center().y() < board.bottom())
                EXPECT_LE(a.box.bottom(), board.bottom() + 1) << a.text.toStdString() << " runs past the board";
            for (const testkit::PaintedRun& b : page.runs) {
                if (&a == &b || b.text.trimmed().isEmpty() || a.order > b.order)
                    continue;
                const QRectF meet = a.box & b.box;
                EXPECT_FALSE(meet.width() > 2 && meet.height() > 0.5 * std::min(a.box.height(), b.box.height()))
                    << "\"" << a.text.toStdString() << "\" runs " << meet.width() << " px into \""
                    << b.text.toStdString() << "\"";
            }
        }
        // Every stack keeps its head on the board: the longest ones fold their tails first. A
        // right-to-left head may be painted in pieces, its words apart from its count.
        const auto onBoard = [&](const QString& head) {
            return std::any_of(page.runs.cbegin(), page.runs.cend(), [&](const testkit::PaintedRun& r) {
                const QString run = r.text.trimmed();
                return r.box.bottom() <= board.bottom() &&
                       (run.startsWith(head) || (run.size() >= 4 && head.startsWith(run)));
            });
        };
        for (const blueprint::Cluster& cluster : blueprint::buildClusters(panel->data(), QStringLiteral("NVDA"), {})) {
            const QString head = cluster.title.section(QStringLiteral(" \u00b7 "), 0, 0).trimmed();
            EXPECT_TRUE(onBoard(head)) << head.toStdString() << " is not on the board";
        }
    }
}

TEST_F(CorporateBlueprint, BothPalettesByPixels) {
    sandbox.setEnv("QUORVANE_PANELSHOT", "shot.png");
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light);
        applyTheme(light ? Theme::Light : Theme::Dark);
        applyBlueprintPalette(light);
        auto panel = loaded(nullptr, QStringLiteral("NVDA"), 760);
        const QImage img = paintNow(*panel);
        img.save(shotPath(light ? QStringLiteral("corporateBlueprint-light.png")
                                : QStringLiteral("corporateBlueprint-dark.png")));
        EXPECT_EQ(panel->boardRect().width(), 740);
        EXPECT_EQ(panel->nodeRect().width(), 246);
        const QColor chipFill = light ? QColor(0xf3, 0xef, 0xea) : QColor(0x0d, 0x0d, 0x11);
        const QColor cardFill = light ? QColor(0xff, 0xff, 0xff) : QColor(0x10, 0x10, 0x14);
        ASSERT_FALSE(panel->hitChips().isEmpty());
        const QRect chip = panel->hitChips().first().rect;
        EXPECT_EQ(QColor(img.pixel(chip.left() + 2, chip.top() + 2)), chipFill);
        const QRect node = panel->nodeRect();
        EXPECT_EQ(QColor(img.pixel(node.right() - 3, node.bottom() - 3)), cardFill);
    }
    applyTheme(Theme::Dark);
    applyBlueprintPalette(false);
    EXPECT_EQ(bp_paint::NODE_BG, QColor(0x0d, 0x0d, 0x11)) << "the dark colours come back";
}

} // namespace
