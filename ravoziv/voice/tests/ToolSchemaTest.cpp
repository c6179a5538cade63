// The command tool schema: members in order, the panel and trade classification of the voice
// table, display names, timeframes and an empty registry.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "VoiceCommandFixture.h"
#include "voice/ToolSchema.h"
#include "voice/VoiceEngine.h"

using namespace quorvane;

namespace {

// Builds the schema from the commands of the VoiceCommandScope in force, so a test sets up its
// scope first. A parse error is reported but does not stop the test; the caller then gets an empty
// object.
QJsonObject schema(bool trade, const QStringList& symbols = {"ES", "NQ"}) {
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(buildToolSchemaJson(symbols, VoiceEngine::spokenTimeframes(), trade), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// Returns an empty object when no tool has this id. Every flag then reads as false, so a test that
// expects false should also check that the tool is there.
QJsonObject tool(const QJsonObject& s, const char* id) {
    for (const QJsonValue& v : s.value("tools").toArray())
        if (v.toObject().value("id").toString() == QLatin1String(id))
            return v.toObject();
    return {};
}

} // namespace

TEST(ToolSchema, ClassifiesAsTheVoiceTableDoes) {
    testkit::VoiceCommandScope scope;
    const QJsonObject off = schema(false);
    EXPECT_EQ(off.value("version").toInt(), 1);
    EXPECT_EQ(off.value("symbols").toArray(), QJsonArray({"ES", "NQ"}));
    const QJsonArray frames = off.value("timeframes").toArray();
    ASSERT_EQ(frames.size(), 8);
    EXPECT_EQ(frames.first().toObject(), QJsonObject({{"spoken", "one minute"}, {"canonical", "1m"}}));
    EXPECT_EQ(frames.last().toObject(), QJsonObject({{"spoken", "weekly"}, {"canonical", "1w"}}));
    for (const QJsonValue& v : off.value("tools").toArray()) {
        EXPECT_FALSE(v.toObject().value("isTrade").toBool());
        EXPECT_FALSE(v.toObject().value("id").toString().startsWith("trade."));
        // The eight keys are the ones these tests read: id, display, category, shortcut, isPanel,
        // isTrade, takesSymbol and takesTimeframe.
        EXPECT_EQ(v.toObject().keys().size(), 8);
    }
    EXPECT_EQ(off.value("tools").toArray().size(), 11);
    const QJsonObject chart = tool(off, "view.panel.chartCanvas");
    EXPECT_TRUE(chart.value("isPanel").toBool());
    EXPECT_TRUE(chart.value("takesSymbol").toBool());
    EXPECT_TRUE(chart.value("takesTimeframe").toBool());
    EXPECT_FALSE(tool(off, "view.panel.domV2").value("takesTimeframe").toBool());
    const QJsonObject entry = tool(off, "view.panel.orderEntry");
    EXPECT_FALSE(entry.isEmpty()) << "the order-entry panel is not a trade command";
    EXPECT_FALSE(entry.value("isTrade").toBool());
    EXPECT_EQ(tool(off, "view.panel.netLiquidity").value("display").toString(), "Toggle Net Liquidity");
    // The display name leaves out the category, which has its own key: "Save" here and "Workspace"
    // below.
    EXPECT_EQ(tool(off, "workspace.save").value("display").toString(), "Save");
    EXPECT_EQ(tool(off, "workspace.save").value("category").toString(), "Workspace");

    // An empty symbol list still gives a valid schema, with an empty array.
    const QJsonObject on = schema(true, {});
    EXPECT_EQ(on.value("symbols").toArray().size(), 0);
    const QJsonObject flatten = tool(on, "trade.flattenAll");
    EXPECT_TRUE(flatten.value("isTrade").toBool());
    EXPECT_FALSE(flatten.value("isPanel").toBool());
    EXPECT_FALSE(flatten.value("takesSymbol").toBool());
    EXPECT_FALSE(flatten.value("takesTimeframe").toBool());
    // Written in the document writer's key order.
    const QByteArray text = buildToolSchemaJson({}, {}, true);
    // The raw text is searched because a parsed QJsonObject sorts its keys itself and would hide
    // the written order.
    EXPECT_LT(text.indexOf("\"symbols\""), text.indexOf("\"timeframes\""));
    EXPECT_LT(text.indexOf("\"tools\""), text.indexOf("\"version\""));
}

TEST(ToolSchema, DisplayNamesAndAnEmptyRegistry) {
    // With trade off only "plain" is left, its title trimmed. With trade on there are two tools:
    // "desk.orderTicket" joins it, a trade command although its id lacks the "trade." prefix. The
    // entry without an id is dropped both times.
    testkit::VoiceCommandScope scope({{"plain", "  Plain Title  ", "Misc", "F9"},
                                      {"", "No id", "Misc", ""},
                                      {"desk.orderTicket", "Desk: Ticket", "Desk", ""}});
    const QJsonObject s = schema(false);
    ASSERT_EQ(s.value("tools").toArray().size(), 1);
    EXPECT_EQ(tool(s, "plain").value("display").toString(), "Plain Title");
    EXPECT_EQ(tool(s, "plain").value("shortcut").toString(), "F9");
    EXPECT_EQ(schema(true).value("tools").toArray().size(), 2);
    // Takes over from the outer scope while that one still exists. The empty list is passed
    // explicitly, since a scope built without arguments brings commands of its own, as in the test
    // above.
    testkit::VoiceCommandScope none(QList<VoiceCommand>{});
    EXPECT_EQ(schema(true).value("tools").toArray().size(), 0);
}
