// "/api/panels/bank-stress": failed banks, latest first, with their total assets and the
// estimated cost to the Deposit Insurance Fund; the latest failure's cost is not yet estimated
// (null), as the insurer publishes it later.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane::standin {

namespace {

// Approximate public figures; the stand-in does not claim them exact. Dates are sent as the
// insurer lists them, month first.
struct Failure {
    const char* name;
    const char* location;
    const char* date;
    double assets; // dollars
    double cost;   // dollars
};

const Failure kFailures[] = {
    {"The Santa Anna National Bank", "Santa Anna, TX", "06/27/25", 65.7e6, 0},
    {"Pulaski Savings Bank", "Chicago, IL", "01/17/25", 49.5e6, 28.5e6},
    {"First National Bank of Lindsay", "Lindsay, OK", "10/18/24", 108.2e6, 68.0e6},
    {"Republic First Bank", "Philadelphia, PA", "04/26/24", 6.0e9, 667.0e6},
    {"Citizens Bank", "Sac City, IA", "11/03/23", 66.0e6, 14.8e6},
    {"Heartland Tri-State Bank", "Elkhart, KS", "07/28/23", 139.0e6, 54.2e6},
    {"First Republic Bank", "San Francisco, CA", "05/01/23", 229.0e9, 15.6e9},
    {"Signature Bank", "New York, NY", "03/12/23", 110.4e9, 2.4e9},
    {"Silicon Valley Bank", "Santa Clara, CA", "03/10/23", 209.0e9, 16.1e9},
};

} // namespace

QByteArray bankStressJson(const DocumentClock& clock) {
    QJsonArray rows;
    for (qsizetype i = 0; i < qsizetype(std::size(kFailures)); ++i) {
        const Failure& f = kFailures[i];
        QJsonObject row{{QStringLiteral("name"), QString::fromLatin1(f.name)},
                        {QStringLiteral("location"), QString::fromLatin1(f.location)},
                        {QStringLiteral("date"), QString::fromLatin1(f.date)},
                        {QStringLiteral("assets"), f.assets}};
        // The insurer revises its estimates now and then: a small drift keeps the document live.
        row.insert(
            QStringLiteral("cost"),
            i == 0
                ? QJsonValue(QJsonValue::Null)
                : QJsonValue(docnoise::rounded(
                      f.cost * (1.0 + 0.01 * docnoise::drift(clock.seed, docnoise::keyOf(f.name), clock.nowMs)), -3)));
        rows.append(row);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("rows"), rows}}).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
