// Which markets belong together and which ones a focus market is read against at each time of
// the New York day, their spoken names, and the pure reads behind a cross-market line: the move
// of a minute series, the correlation of two series' returns and the lead or decouple read.
// Free functions over read-only tables; any thread may call them.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvane::xmarket {

// Start of a minute (seconds since the epoch) to the last price of that minute.
using MinuteSeries = QMap<int64_t, double>;

struct Complex {
    const char* root;
    const char* members[6];
};

extern const Complex kComplexes[15];
extern const char* const kDefaultComplex[6];

enum Bucket : int { Asia = 0, London = 1, Cash = 2 };

struct PartnerSeries {
    QString symbol;
    MinuteSeries series;
};

struct CrossRead {
    int kind = 0; // 0 none, 1 a partner leads, 2 the focus has come off its partner
    QString partner;
    double focusMovePct = 0;
    double partnerMovePct = 0;
    double r30 = 0;
    double r120 = 0;
};

QString complexRootFor(const QString& symbol);
const Complex* complexFor(const QString& root);
double pearson(const std::vector<double>& x, const std::vector<double>& y);
std::pair<double, int> joinedR(const MinuteSeries& a, const MinuteSeries& b, int window, int minimum);
Bucket bucketForEtMinutes(int minutes);
const char* bucketName(Bucket bucket);
QStringList crossPartnersFor(const QString& symbol, Bucket bucket);
QStringList crossPartnersFor(const QString& symbol);
QString spokenMarketName(const QString& root);
double moveOverPure(const MinuteSeries& series, int minutes, bool* covered = nullptr);
CrossRead crossReadPure(const MinuteSeries& focus, const QList<PartnerSeries>& partners);

} // namespace quorvane::xmarket
