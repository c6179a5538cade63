// See TradeCsvExport.h.
#include "journal/window/TradeCsvExport.h"

#include "journal/window/JournalBlotterModel.h"
#include "core/StoredFile.h"
#include "core/spreadsheet.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <cmath>

namespace quorvane::trade_csv {

// Builds one CSV row per round trip and saves the header and rows as a whole file. write opens a
// save-file, streams kHeader and then line() for each trade, and commits only after the flush and
// both error checks pass. line() collects nineteen cells in the order of kHeader's columns, so the
// two must change together. The helpers above it quote text, format times and numbers, and average
// the fills.
const char* const kHeader = "open_time,close_time,account,symbol,side,qty,avg_entry,avg_exit,hold_s,gross_pnl,fees,"
                            "fee_source,net_pnl,r_multiple,mfe,mae,rating,tags,note\n";

namespace {

// Tags and note are always quoted; any other text only when it would break the row. Every text
// cell opens in a spreadsheet as the text it is, never as a formula.
QString quoted(const QString& raw) {
    // Runs on the raw text, before its quotes are doubled and the outer pair is added, so it sees
    // the characters as typed.
    QString text = spreadsheet::defusedFormula(raw);
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // Keeps the record on one physical line: a note of two lines joins with a space.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString plain(const QString& text) {
    // The first character that would break the row hands the whole text to quoted(): A,B becomes
    // "A,B" in quotes.
    for (const QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return quoted(text);
    return spreadsheet::defusedFormula(text);
}

QString localIso(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Quantity-weighted average price: 2 at 100 and 1 at 103 give 303 / 3 = 101. Absolute quantities
// keep signed fills from cancelling; without fills the average and *qty are 0.
double weighted(const QList<TradeFill>& fills, double* qty) {
    double num = 0, den = 0;
    for (const TradeFill& f : fills) {
        num += f.price * std::abs(f.qty);
        den += std::abs(f.qty);
    }
    *qty = den;
    return den > 0 ? num / den : 0;
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

} // namespace

QString line(const RoundTripTrade& t, const QHash<int, QString>& tagNames) {
    // Indexed by feeStateFor, so the order must match the states it returns.
    static const char* const kFeeSource[3] = {"broker_reported", "estimated", "unverified"};
    double entryQty = 0, exitQty = 0;
    const double entry = weighted(t.entryFills, &entryQty);
    const double exit = weighted(t.exitFills, &exitQty);
    QStringList tags;
    // An id without a name in the map is left out of the cell.
    for (const int id : t.tagIds) {
        const QString name = tagNames.value(id);
        if (!name.isEmpty())
            tags << name;
    }
    // Whole seconds, so 65000 ms gives 65; zero unless both times are set.
    const qint64 hold = t.openMs >= 1 && t.closeMs >= 1 ? (t.closeMs - t.openMs) / 1000 : 0;
    QStringList f;
    // A value that is missing becomes an empty cell, so the later columns keep their places.
    f << localIso(t.openMs) << (t.closeMs < 1 ? QString() : localIso(t.closeMs)) << plain(t.account)
      << plain(t.symbol) << (t.direction > 0 ? QStringLiteral("LONG") : QStringLiteral("SHORT"))
      << fixed(t.qtyMax, 0) << fixed(entry, 4) << (t.exitFills.isEmpty() ? QString() : fixed(exit, 4))
      << QString::number(hold) << fixed(t.grossPnl, 2) << fixed(t.fees, 2)
      << QString::fromLatin1(kFeeSource[JournalBlotterModel::feeStateFor(t)]) << fixed(t.netPnl, 2)
      << (std::isnan(t.rMultiple) ? QString() : fixed(t.rMultiple, 3)) << fixed(t.mfe, 2) << fixed(t.mae, 2)
      << QString::number(t.rating) << quoted(tags.join(QLatin1Char('|'))) << quoted(t.note);
    return f.join(QLatin1Char(',')) + QLatin1Char('\n');
}

bool write(const QString& path, const QList<RoundTripTrade>& trades, const QHash<int, QString>& tagNames) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << kHeader;
    for (const RoundTripTrade& t : trades)
        out << line(t, tagNames);
    // Pushes the buffered text to the file first, so a failed write shows in the checks below.
    out.flush();
    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

} // namespace quorvane::trade_csv
