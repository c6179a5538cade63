// The texts the terminal shows and says, as tools/i18n/collect_texts.py finds them in the source
// tree, for the tests that hold every one of them to its rows.
#pragma once

#include <QString>

#include <vector>

namespace quorvane::testkit {

struct CollectedText {
    QString text;
    QString kind; // the array the text belongs in: "ui", "menu", "spoken" or "sense"
};

// A line of a collector list with its escapes read (a backslash-n a newline, backslash-t a tab).
QString unescapeListed(const QString& line);

// Runs the collector over the source tree into `outPath`; empty with a reason when it cannot run
// (a reason that starts with "python3" when there is no interpreter). With a counts path, the
// texts with a count are written there too (plural TAB singular).
std::vector<CollectedText> collectTexts(const QString& outPath, QString* why, const QString& countsPath = QString());

} // namespace quorvane::testkit
