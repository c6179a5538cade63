// Fuzzes the reply parsers of the service-fed panels with the bodies the service could send.
// Every parser refuses exactly the bodies that are not a JSON object or hold something else than
// a list under its list key, keeps only the rows its
// keep test allows, and orders the rows as its panel promises; nothing it reads (huge numbers
// included) may be undefined behaviour.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "panels/scanners/CatalystFeedWindow.h"
#include "panels/scanners/CorpActionsFeedWindow.h"
#include "panels/scanners/EarningsCalendarWindow.h"
#include "panels/scanners/FdaCatalystWindow.h"
#include "panels/scanners/HaltsWindow.h"
#include "panels/scanners/IntelScreenWindow.h"
#include "panels/scanners/IpoPipelineWindow.h"
#include "panels/scanners/OpexWindow.h"
#include "panels/scanners/PennyScannerWindow.h"
#include "panels/scanners/PreMarketScannerWindow.h"
#include "panels/scanners/PredictionMarketsWindow.h"
#include "panels/scanners/ScannerPanelWindow.h"
#include "panels/scanners/TrialSetbacksWindow.h"

using namespace quorvane;

namespace {

// A broken rule ends the process through abort, which libFuzzer reports as a crash together with
// the input. Unlike assert, the test stays in place when NDEBUG is defined.
void feedFuzzCheck(bool ok) {
    if (!ok)
        std::abort();
}

// Whether a reply object holds a list of objects under each key, or nothing there: anything
// else under a list's key, or a list element that is no object, is a broken reply.
bool listsWellTyped(const QJsonObject& root, const QStringList& keys) {
    for (const QString& key : keys) {
        const QJsonValue v = root.value(key);
        // A missing key reads as undefined and passes, but an explicit null does not:
        // {"rows":null} gives a Null value, which falls through to the array test and makes the
        // body a broken one.
        if (v.isUndefined())
            continue;
        if (!v.isArray())
            return false;
        // An empty list passes, while [{},1] fails at its second element, so one stray element
        // condemns the whole body.
        for (const QJsonValue& element : v.toArray())
            if (!element.isObject())
                return false;
    }
    return true;
}

// The keys are taken from the panel class itself, so the expectation follows the same key list
// that the class hands out.
QStringList pennyListKeys() {
    QStringList keys;
    for (const char* key : PennyScannerWindow::listKeys())
        keys.append(QString::fromLatin1(key));
    return keys;
}

// A parser answers exactly when the body is a JSON object whose list keys hold lists or nothing.
template <typename Result>
bool answered(const Result& result, const QByteArray& body, const QStringList& keys) {
    // Bytes that don't parse give a null document, for which isObject() is false, so the parser
    // must have refused them. The comparison works both ways: refusing a well-formed body aborts
    // just as accepting a broken one does. An object without the key, even {}, counts as
    // well-formed here.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    feedFuzzCheck(bool(result) == (doc.isObject() && listsWellTyped(doc.object(), keys)));
    return bool(result);
}

void parse(const QByteArray& body) {
    // The body has no say in which parser runs, so all of its bytes go to the parser under test.
    switch (QUORVANE_FEED_PARSER) {
    case 0:
        // The row loop runs only once answered() returns true, so a refused body's empty result is
        // not dereferenced. The cases below lean on the same order.
        if (const auto rows = HaltsWindow::read(body); answered(rows, body, {QStringLiteral("halts")}))
            for (const auto& r : *rows)
                feedFuzzCheck(!r.symbol.isEmpty());
        break;
    case 1:
        if (const auto rows = CatalystFeedWindow::read(body); answered(rows, body, {QStringLiteral("events")}))
            for (const auto& r : *rows)
                feedFuzzCheck(!r.company.isEmpty());
        break;
    case 2:
        // One of the two texts is enough to keep a row; only a row with both empty breaks the
        // rule.
        if (const auto rows = CorpActionsFeedWindow::read(body); answered(rows, body, {QStringLiteral("rows")}))
            for (const auto& r : *rows)
                feedFuzzCheck(!r.action.isEmpty() || !r.company.isEmpty());
        break;
    case 3:
        if (const auto rows = IpoPipelineWindow::read(body); answered(rows, body, {QStringLiteral("rows")}))
            for (const auto& r : *rows)
                feedFuzzCheck(!r.company.isEmpty());
        break;
    case 4:
        if (const auto reply = FdaCatalystWindow::read(body); answered(reply, body, {QStringLiteral("events")})) {
            // The two counters must add up to the list: 2 drug actions and 3 recalls need exactly
            // 5 events.
            feedFuzzCheck(reply->drugActions + reply->recalls == int(reply->events.size()));
            for (const auto& e : reply->events)
                feedFuzzCheck(!e.company.isEmpty() || !e.detail.isEmpty());
        }
        break;
    case 5: {
        // An object without any key is refused as well.
        const auto reply = TrialSetbacksWindow::read(body);
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        // This case can't go through answered(), which would demand an answer for {}. An object
        // such as {"x":1} must still be answered, although it has no rows.
        feedFuzzCheck(bool(reply) == (doc.isObject() && !doc.object().isEmpty() &&
                                      listsWellTyped(doc.object(), {QStringLiteral("rows")})));
        if (reply)
            for (const auto& t : reply->trials)
                feedFuzzCheck(!t.sponsor.isEmpty() || !t.title.isEmpty());
        break;
    }
    case 6:
        if (const auto reply = IntelScreenWindow::read(body); answered(reply, body, {QStringLiteral("signals")}))
            for (const auto& r : reply->rows)
                feedFuzzCheck(!r.symbol.isEmpty());
        break;
    case 7:
        // A figure whose flag is unset must be exactly 0, and a NaN there fails too because NaN ==
        // 0 is false. A set flag may still go with a figure of 0.
        if (const auto payload = PennyScannerWindow::read(body);
            answered(payload, body, pennyListKeys()))
            for (const auto& list : payload->lists)
                for (const auto& r : list)
                    feedFuzzCheck(!r.symbol.isEmpty() && (r.hasRvol || r.rvol == 0) && (r.hasGap || r.gapPct == 0) &&
                                  (r.hasFloat || r.floatShares == 0));
        break;
    case 8:
        // The same body is read once per key and judged by that key alone, so a broken list under
        // one key must not make the reading of another fail.
        for (const char* key : PennyScannerWindow::listKeys())
            if (const auto rows = ScannerPanelWindow::read(body, QString::fromLatin1(key));
                answered(rows, body, {QString::fromLatin1(key)}))
                for (const auto& r : *rows)
                    feedFuzzCheck(!r.symbol.isEmpty());
        break;
    case 9:
        if (const auto rows = PreMarketScannerWindow::read(body); answered(rows, body, {QStringLiteral("rows")})) {
            for (qsizetype i = 0; i < rows->size(); ++i) {
                const auto& m = rows->at(i);
                // The tag is worked out again from the finished row, so a field changed after
                // tagging would show up here.
                feedFuzzCheck(!m.symbol.isEmpty() && m.tag == PreMarketScannerWindow::tagFor(m));
                // Exactly 3 counts as unusual; a NaN compares false, so such a row must not be
                // marked.
                feedFuzzCheck(m.unusual == (m.rvol >= 3));
                // Larger moves come first whatever their sign, so -8 may precede 5. Comparing with
                // NaN is always false and would abort, hence the skip; only neighbours are
                // compared, so 5, NaN, 9 passes.
                if (i > 0 && !std::isnan(m.gap) && !std::isnan(rows->at(i - 1).gap))
                    feedFuzzCheck(std::fabs(rows->at(i - 1).gap) >= std::fabs(m.gap));
            }
        }
        break;
    case 10:
        if (const auto rows = EarningsCalendarWindow::read(body); answered(rows, body, {QStringLiteral("entries")})) {
            for (qsizetype i = 0; i < rows->size(); ++i) {
                const auto& e = rows->at(i);
                // A zero time and an invalid date must occur together, never one without the
                // other.
                feedFuzzCheck(!e.symbol.isEmpty() && (e.reportMs == 0) == !e.reportDate.isValid());
                // A report may have neither mark, but not both.
                feedFuzzCheck(e.beforeOpen + e.afterClose <= 1);
                if (i > 0)
                    feedFuzzCheck(rows->at(i - 1).daysToReport <= e.daysToReport);
            }
            // The result is dropped: the call is made to run the code over whatever rows the body
            // produced, with a constant argument so that a replay behaves alike.
            EarningsCalendarWindow::countdown(*rows, 1797000000000);
        }
        break;
    case 11:
        if (const auto reply = PredictionMarketsWindow::read(body); answered(reply, body, {QStringLiteral("contracts")})) {
            for (qsizetype i = 0; i < reply->rows.size(); ++i) {
                feedFuzzCheck(!reply->rows.at(i).title.isEmpty());
                // The first row has no predecessor, and the conditional keeps at(-1) from being
                // called before the test below.
                const double a = i > 0 ? reply->rows.at(i - 1).volume24h : 0;
                const double b = reply->rows.at(i).volume24h;
                // Volumes must not rise down the list; ties pass, and pairs with a NaN are left
                // out.
                if (i > 0 && !std::isnan(a) && !std::isnan(b))
                    feedFuzzCheck(a >= b);
            }
            PredictionMarketsWindow::categories(reply->rows);
        }
        break;
    case 12:
        if (const auto events = OpexWindow::read(body); answered(events, body, {QStringLiteral("events")}))
            for (const auto& e : *events) {
                feedFuzzCheck(!e.date.isEmpty());
                // Any non-empty date text gets this far, so the formatter has to cope with text
                // that is no date.
                OpexWindow::dateText(e.date);
            }
        break;
    default:
        // A parser number outside 0 to 12 stops at the first input instead of running without
        // checking anything.
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The explicit length keeps zero bytes inside the body, where a plain C string would end at
    // the first one.
    parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
