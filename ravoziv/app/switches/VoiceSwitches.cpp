// The voice command checks register the thirteen self-check commands in the process-wide
// registry (they stay there until the run exits) and read them through the registry's voice
// source, the way the window's voice layer does.
#include "app/switches/VoiceSwitches.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <functional>

#include "app/switches/SelfTestSwitch.h"
#include "shell/PanelKeyMatch.h"
#include "shell/commands/CommandRegistry.h"
#include "voice/ToolSchema.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voicedesk/RegistryVoiceCommands.h"

namespace quorvane::switches {

namespace {

// One reporter for the voice checks: "<tag>: PASS|FAIL <name>" with " — detail" on a failure,
// every line kept for the result file.
class VoiceReport {
public:
    explicit VoiceReport(const char* tag) : m_tag(QString::fromLatin1(tag)) {}
    // The failure count rises before any text is built, so a check without a detail still counts.
    // Callers compose the detail whether or not the check passes, and a pass drops it.
    void check(bool pass, const QString& name, const QString& detail = QString()) {
        if (!pass)
            ++m_failures;
        // The three-string arg() fills all the places in one pass, so a percent sign inside a
        // name, such as a quoted transcript, is not taken for another placeholder.
        QString line =
            QStringLiteral("%1: %2 %3").arg(m_tag, pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), name);
        if (!pass && !detail.isEmpty())
            line += QStringLiteral(" — ") + detail;
        print(line);
    }
    // Printing never touches the failure count, which is why informational lines and the closing
    // summary come straight here. The text goes out as UTF-8 because names and details hold dashes
    // and arrows outside ASCII.
    void print(const QString& line) {
        m_lines << line;
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    }
    int failures() const { return m_failures; }
    // Reads the count as it stands, so it belongs after the last check().
    QString verdict() const { return m_failures == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"); }
    // A value other than "1" names the result file; one that cannot be opened is skipped.
    void writeFile(const QString& value) const {
        if (value.isEmpty() || value == QLatin1String("1"))
            return;
        // Truncating replaces the result of an earlier run. The file gets only what was printed
        // before this call, so the runners print their summary first.
        QFile file(value);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

private:
    QString m_tag;
    QStringList m_lines;
    int m_failures = 0;
};

// Each command gets an empty handler, so running one would do nothing; the checks look only at
// ids, phrases and slots. Both runners that need the registry call this before they construct
// their engine.
void registerFixture() {
    for (const VoiceCommand& c : voicecommands::selfCheckCommands())
        CommandRegistry::instance().registerCommand(Command{c.id, c.title, c.category, c.shortcut, [] {}});
    installRegistryVoiceCommands();
}

// Looks at the command id of each binding rather than its wording, so a trade command is found
// under whatever phrase leads to it.
bool anyTradePhrase(const VoiceEngine& engine) {
    for (const VoiceBinding& b : engine.phraseTable())
        if (b.commandId.startsWith(QLatin1String("trade.")))
            return true;
    return false;
}

} // namespace

// Goes from the default grammar to the grammar with trade verbs on and back again, then tests
// slots and the speech probe with them off. A failed check does not stop the run, so the exit code
// counts all the failures.
int runVoiceTest(const SelfTestRun& run) {
    registerFixture();
    VoiceReport r("voicetest");
    VoiceEngine engine;
    r.check(engine.state() == 0, QStringLiteral("idle-after-construction"),
            QStringLiteral("state=%1").arg(engine.state()));
    // The universe goes in before the table is built, since the later "nq dom" and "chart nq five
    // minute" checks expect NQ as a symbol slot.
    engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
    engine.ensurePhraseTableBuilt();
    // This binding is read only before the trade verbs are toggled; the summary calls
    // phraseTable() again to count the phrases left at the end.
    const auto& table = engine.phraseTable();
    r.check(!table.isEmpty(), QStringLiteral("phrase-table-builds"), QStringLiteral("table empty"));
    // The six phrases fold into one check, so a single missing form fails it and counts once.
    bool forms = true;
    for (const char* p :
         {"watchlist", "open watchlist", "close watchlist", "focus journal board", "net liquidity", "workspace save"})
        forms = forms && table.contains(QLatin1String(p));
    r.check(forms, QStringLiteral("phrase-forms-present"), QStringLiteral("expected open/close/focus + cleaned names"));
    // Runs while trade verbs are still at their default, so a panel whose name merely sounds like
    // trading must stay reachable without them.
    r.check(engine.resolvePhrase(QStringLiteral("open order entry")),
            QStringLiteral("order-entry-panel-not-trade-flagged"), QStringLiteral("'open order entry' missing"));
    // A one-word command must carry its category: "file quit" is in the table, while "quit" and
    // "save" alone are not, so one stray word cannot match them exactly.
    r.check(table.contains(QStringLiteral("file quit")) && !table.contains(QStringLiteral("quit")) &&
                !table.contains(QStringLiteral("save")),
            QStringLiteral("single-token-commands-category-qualified"),
            QStringLiteral("bare one-token phrase in grammar or qualified form missing"));
    r.check(engine.collisions().isEmpty(), QStringLiteral("no-phrase-collisions"),
            engine.collisions().join(QStringLiteral("; ")));
    // Tests absence from both sides: no binding carries a trade id, and a known trade phrase does
    // not resolve.
    r.check(!anyTradePhrase(engine) && !engine.resolvePhrase(QStringLiteral("flatten all positions")),
            QStringLiteral("trade-verbs-absent-by-default"),
            QStringLiteral("a trade.* phrase is in the default grammar"));
    // The same phrase must now resolve, which shows that its absence above came from the setting
    // and not from a command that was never registered.
    engine.setTradeVerbsEnabled(true);
    QString id;
    QVariantMap args;
    engine.resolvePhrase(QStringLiteral("flatten all positions"), &id);
    r.check(id == QLatin1String("trade.flattenAll"), QStringLiteral("trade-verbs-present-when-enabled"),
            QStringLiteral("got id '%1'").arg(id));
    engine.setTradeVerbsEnabled(false);
    r.check(!anyTradePhrase(engine) && !engine.resolvePhrase(QStringLiteral("flatten all positions")),
            QStringLiteral("trade-verbs-absent-after-retoggle"), QStringLiteral("trade phrase survived disable"));
    // Clears both outputs before each lookup. Without that, a phrase that fails to resolve could
    // pass on leftovers: "open dom floating" expects the same id and detached flag as "open dom
    // detached" just before it.
    const auto resolve = [&](const char* phrase) {
        id.clear();
        args.clear();
        engine.resolvePhrase(QLatin1String(phrase), &id, &args);
    };
    resolve("open dom detached");
    r.check(id == QLatin1String("view.panel.domV2") && args.value(QStringLiteral("detached")).toBool(),
            QStringLiteral("open-dom-detached"),
            QStringLiteral("id='%1' detached=%2").arg(id).arg(args.value(QStringLiteral("detached")).toBool()));
    resolve("open dom floating");
    r.check(id == QLatin1String("view.panel.domV2") && args.value(QStringLiteral("detached")).toBool(),
            QStringLiteral("open-dom-floating"), QStringLiteral("id='%1'").arg(id));
    // Closing keeps the id of the panel command and puts the verb in the action slot, so "close
    // dom" gives view.panel.domV2 with action "close".
    resolve("close dom");
    r.check(id == QLatin1String("view.panel.domV2") &&
                args.value(QStringLiteral("action")).toString() == QLatin1String("close"),
            QStringLiteral("close-dom-action-slot"),
            QStringLiteral("id='%1' action='%2'").arg(id, args.value(QStringLiteral("action")).toString()));
    resolve("nq dom");
    r.check(id == QLatin1String("view.panel.domV2") &&
                args.value(QStringLiteral("symbol")).toString() == QLatin1String("NQ"),
            QStringLiteral("symbol-slot-nq-dom"),
            QStringLiteral("id='%1' symbol='%2'").arg(id, args.value(QStringLiteral("symbol")).toString()));
    // Two slots in one phrase: "nq" becomes symbol "NQ" and "five minute" becomes timeframe "5m",
    // both beside the chart panel's id.
    resolve("chart nq five minute");
    r.check(id == QLatin1String("view.panel.chartCanvas") &&
                args.value(QStringLiteral("symbol")).toString() == QLatin1String("NQ") &&
                args.value(QStringLiteral("timeframe")).toString() == QLatin1String("5m"),
            QStringLiteral("timeframe-slot-chart-nq-5m"),
            QStringLiteral("id='%1' symbol='%2' timeframe='%3'")
                .arg(id, args.value(QStringLiteral("symbol")).toString(),
                     args.value(QStringLiteral("timeframe")).toString()));
    r.check(engine.resolvePhrase(QStringLiteral("es watchlist")), QStringLiteral("symbol-slot-es-watchlist"),
            QStringLiteral("'es watchlist' missing"));
    r.check(!engine.resolvePhrase(QStringLiteral("destroy the terminal")), QStringLiteral("unknown-phrase-rejected"),
            QStringLiteral("out-of-grammar phrase resolved"));
    QStringList rebuildFailures;
    const QMetaObject::Connection failures = QObject::connect(
        &engine, &VoiceEngine::grammarRebuildFailed, [&rebuildFailures](const QString& e) { rebuildFailures << e; });
    QString reason;
    // A failed probe prints its reason as INFO and leaves the failure count alone, so a session
    // without usable speech recognition can still pass.
    if (!engine.probeSapiGrammar(&reason))
        r.print(QStringLiteral("voicetest: INFO sapi grammar untestable in this session — %1 (phrase-table layer fully "
                               "verified above)")
                    .arg(reason));
    // Checked whether the probe succeeded or not: state 0, as after construction, must hold again.
    r.check(engine.state() == 0, QStringLiteral("no-auto-listen-after-probe"),
            QStringLiteral("state=%1").arg(engine.state()));
    // The lambda refers to rebuildFailures, which is destroyed before the engine because it was
    // declared later. Disconnecting here keeps a late signal from reaching a dead list.
    QObject::disconnect(failures);
    r.print(QStringLiteral("voicetest: %1 (%2 failure(s), %3 phrases)")
                .arg(r.verdict())
                .arg(r.failures())
                .arg(engine.phraseTable().size()));
    r.writeFile(run.value);
    return r.failures();
}

// Tests resolve() first, which hands back a result, then routeTranscript(), whose outcome is seen
// through signals, and last the tool schema built from the same engine's symbols.
int runVoiceRouterTest(const SelfTestRun& run) {
    registerFixture();
    VoiceReport r("voiceroutertest");
    VoiceEngine engine;
    engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
    TranscriptRouter router(&engine);
    // Fixed here so the expected routes do not depend on the router's own default.
    router.setFuzzyThreshold(82);
    for (const voicecommands::RouteCheck& c : voicecommands::selfCheckRoutes()) {
        const TranscriptRouteResult res = router.resolve(QString::fromUtf8(c.heard));
        const QString sym = res.args.value(QStringLiteral("symbol")).toString();
        const QString tf = res.args.value(QStringLiteral("timeframe")).toString();
        const bool det = res.args.value(QStringLiteral("detached")).toBool();
        const QString action = res.args.value(QStringLiteral("action")).toString();
        const QString detail = QStringLiteral("matched=%1 id=%2 action=%3 sym=%4 tf=%5 det=%6 key='%7' score=%8")
                                   .arg(int(res.matched))
                                   .arg(res.commandId, action, sym, tf)
                                   .arg(int(det))
                                   .arg(res.matchedPhrase)
                                   .arg(res.score, 0, 'f', 1);
        // A null id marks a transcript that must not match. The row ends here, before its id is
        // used as a string below.
        if (!c.id) {
            r.check(!res.matched, QStringLiteral("no-match: \"%1\"").arg(QString::fromUtf8(c.heard)), detail);
            continue;
        }
        // An empty expected symbol means the key must be missing from args, so an invented symbol
        // fails the row. The same goes for the timeframe. Both pointers are dereferenced, so rows
        // with an id need "" rather than null.
        const bool slotSym = *c.symbol ? sym == QLatin1String(c.symbol) : !res.args.contains(QStringLiteral("symbol"));
        const bool slotTf =
            *c.timeframe ? tf == QLatin1String(c.timeframe) : !res.args.contains(QStringLiteral("timeframe"));
        // The action is looser than the other slots: an empty expectation accepts whatever came
        // back. The detached flag is compared every time, and a missing key reads as false.
        r.check(res.matched && res.commandId == QLatin1String(c.id) &&
                    (!*c.action || action == QLatin1String(c.action)) && slotSym && slotTf && det == c.detached,
                QStringLiteral("route: \"%1\" → %2").arg(QString::fromUtf8(c.heard), QLatin1String(c.id)), detail);
    }

    // Passes on no match and also on a match with a command outside trade.*, since fuzzy matching
    // may land elsewhere.
    TranscriptRouteResult res = router.resolve(QStringLiteral("flatten all positions"));
    r.check(!res.matched || !res.commandId.startsWith(QLatin1String("trade.")),
            QStringLiteral("trade-verb-absent-by-default"),
            QStringLiteral("matched=%1 id=%2").arg(int(res.matched)).arg(res.commandId));
    engine.setTradeVerbsEnabled(true);
    res = router.resolve(QStringLiteral("flatten all positions"));
    r.check(
        res.matched && res.commandId == QLatin1String("trade.flattenAll"),
        QStringLiteral("trade-verb-routes-when-enabled"),
        QStringLiteral("matched=%1 id=%2 score=%3").arg(int(res.matched)).arg(res.commandId).arg(res.score, 0, 'f', 1));
    // Runs with trade verbs enabled, when a near miss could reach one. Matching some other command
    // is allowed; the first trade hit is kept for the detail and ends the loop.
    QString fired;
    for (const char* probe : {"flatten", "flatten all", "arm", "flatten the chart"}) {
        res = router.resolve(QLatin1String(probe));
        if (res.matched && res.commandId.startsWith(QLatin1String("trade."))) {
            fired =
                QStringLiteral("'%1'→%2 (score=%3)").arg(QLatin1String(probe), res.commandId).arg(res.score, 0, 'f', 1);
            break;
        }
    }
    r.check(fired.isEmpty(), QStringLiteral("fuzzy-trade-mismatch-never-fires"),
            QStringLiteral("a fuzzy mishearing fired a trade verb: %1").arg(fired));
    engine.setTradeVerbsEnabled(false);

    // These connections have no receiver object, so the lambdas run inside the emit, and each
    // check can read the values right after routeTranscript() without an event loop.
    QString recognised;
    int low = 0, esc = 0;
    QObject::connect(&router, &TranscriptRouter::commandRecognized,
                     [&recognised](const QString& i, const QVariantMap&) { recognised = i; });
    QObject::connect(&router, &TranscriptRouter::lowConfidence, [&low](const QString&) { ++low; });
    QObject::connect(&router, &TranscriptRouter::escalateToLlm, [&esc](const QString&) { ++esc; });
    router.routeTranscript(QStringLiteral("open watchlist"));
    r.check(recognised == QLatin1String("view.panel.watchlist") && low == 0,
            QStringLiteral("signal-commandRecognized-on-match"),
            QStringLiteral("id=%1 low=%2").arg(recognised).arg(low));
    // The counters are never reset. One unknown word raises low to 1; the three-word text that
    // follows must raise esc to 1 and leave low at 1.
    router.routeTranscript(QStringLiteral("asdf"));
    r.check(low == 1 && esc == 0, QStringLiteral("signal-lowConfidence-on-stray-token"),
            QStringLiteral("low=%1 esc=%2").arg(low).arg(esc));
    router.routeTranscript(QStringLiteral("asdf qwerty zxcv"));
    r.check(esc == 1 && low == 1, QStringLiteral("signal-escalate-on-coherent-no-match"),
            QStringLiteral("low=%1 esc=%2").arg(low).arg(esc));

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        buildToolSchemaJson(engine.symbolUniverse(), VoiceEngine::spokenTimeframes(), false), &error);
    r.check(error.error == QJsonParseError::NoError && doc.isObject(), QStringLiteral("schema-valid-json"),
            error.errorString());
    // A document without a tools array gives an empty one here. The loop below would then leave
    // reachable and noTrade true, so the non-empty check is what catches that case.
    const QJsonArray tools = doc.object().value(QStringLiteral("tools")).toArray();
    r.check(!tools.isEmpty(), QStringLiteral("schema-nonempty"), QStringLiteral("tools=%1").arg(tools.size()));
    // chartTakes starts false, so a schema that lacks the chart panel fails too.
    bool reachable = true, noTrade = true, chartTakes = false;
    for (const QJsonValue& v : tools) {
        const QJsonObject t = v.toObject();
        const QString tid = t.value(QStringLiteral("id")).toString();
        reachable = reachable && CommandRegistry::instance().contains(tid);
        noTrade = noTrade && !t.value(QStringLiteral("isTrade")).toBool();
        if (tid == QLatin1String("view.panel.chartCanvas"))
            chartTakes = t.value(QStringLiteral("takesTimeframe")).toBool();
    }
    r.check(reachable, QStringLiteral("schema-ids-all-reachable"),
            QStringLiteral("a schema id is not in the registry"));
    r.check(noTrade, QStringLiteral("schema-omits-trade-when-disabled"),
            QStringLiteral("a trade id leaked into the schema"));
    r.check(chartTakes, QStringLiteral("schema-chart-takes-timeframe"),
            QStringLiteral("chart panel not flagged takesTimeframe"));
    // Only the trade flag differs from the call above, so the id's presence here shows that the
    // flag decides it. The raw bytes are searched without parsing.
    r.check(buildToolSchemaJson(engine.symbolUniverse(), VoiceEngine::spokenTimeframes(), true)
                .contains("trade.flattenAll"),
            QStringLiteral("schema-includes-trade-when-enabled"),
            QStringLiteral("trade.flattenAll missing from enabled schema"));
    r.print(QStringLiteral("voiceroutertest: %1 (%2 failure(s))").arg(r.verdict()).arg(r.failures()));
    r.writeFile(run.value);
    return r.failures();
}

// Needs neither registry nor engine: the resolver gets five hand-written key and title pairs.
// "depth ladder" must find domV2 through its title, as the key shares no word with it.
int runPanelResolveTest(const SelfTestRun&) {
    const QList<std::pair<QString, QString>> panels = {
        {QStringLiteral("liquidityHeatmap"), QStringLiteral("Liquidity Heatmap")},
        {QStringLiteral("gex"), QStringLiteral("View: Toggle GEX Levels")},
        {QStringLiteral("domV2"), QStringLiteral("DOM V2 (Multi-lane depth ladder)")},
        {QStringLiteral("econCalendar"), QStringLiteral("Economic Calendar")},
        {QStringLiteral("volTerm"), QStringLiteral("Vol Term Structure")}};
    // An empty key means nothing may open, either because no word fits or because, as in "open the
    // panel", no word tells one panel from another.
    const struct {
        const char* name;
        const char* text;
        const char* key;
    } rows[] = {{"partial-name-heatmap", "open the heatmap", "liquidityHeatmap"},
                {"full-name-heatmap", "liquidity heatmap", "liquidityHeatmap"},
                {"economic-calendar", "economic calendar", "econCalendar"},
                {"semantic-depth-ladder", "depth ladder", "domV2"},
                {"unknown-name-opens-nothing", "xyzzy frobnitz", ""},
                {"stopwords-only-opens-nothing", "open the panel", ""}};
    int failures = 0;
    for (const auto& row : rows) {
        const bool pass = bestPanelKeyPure(panels, QString::fromUtf8(row.text)) == QLatin1String(row.key);
        failures += pass ? 0 : 1;
        std::fprintf(stderr, "panelresolvetest: %s %s\n", pass ? "PASS" : "FAIL", row.name);
    }
    std::fprintf(stderr, "panelresolvetest: %s (%d failure(s))\n", failures == 0 ? "ALL PASS" : "FAILED", failures);
    return failures;
}

} // namespace quorvane::switches
