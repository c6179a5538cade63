// Symbol normaliser: venue prefixes, simulation markers and futures notations reduced to
// one canonical root. Lookup sets and expressions are built once, thread-safely.
#include "market/NormalizedSymbol.h"

#include "market/FuturesMonthCodes.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace quorvane {
namespace {

// Reduces an instrument's text to a root, expiry, asset class and contract key, and reads spot
// currency pairs. normalizeSymbol peels markers and prefixes off the front, keeping what they
// reveal as hints, then tries notations from the most distinctive to the loosest. The first that
// fits returns, so the order of the tests is part of the rule. Futures notations end in one shared
// step that builds the contract key, and the lookup tables are shared, read-only state.
enum class Venue { None, Futures, Forex, Crypto, Equity };

struct Tables {
    QSet<QString> futures{"CME",   "CME_MINI", "CBOT",  "CBOT_MINI", "NYMEX", "COMEX",
                          "EUREX", "ICE",      "ICEUS", "ICEEUR",    "CFE"};
    QSet<QString> forex{"FX", "FX_IDC", "OANDA", "FOREXCOM", "FXCM", "SAXO", "PEPPERSTONE"};
    QSet<QString> crypto{"BYBIT",  "BINANCE", "COINBASE", "BITSTAMP", "KRAKEN", "OKX",
                         "BITGET", "MEXC",    "PHEMEX",   "DERIBIT",  "BITMEX"};
    QSet<QString> equity{"NASDAQ", "NYSE", "AMEX", "ARCA", "BATS", "OTC", "LSE", "XETR", "EURONEXT", "TSX"};
    QSet<QString> currencies{"USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "NZD", "SEK", "NOK", "DKK",
                             "PLN", "HUF", "CZK", "MXN", "ZAR", "TRY", "SGD", "HKD", "CNH", "CNY"};
    QRegularExpression equityOption{QStringLiteral("^([A-Z][A-Z0-9./]{0,5})\\s*(\\d{6})([CP])(\\d{8})$")};
    QRegularExpression dottedPair{QStringLiteral("^([A-Z]{3})\\.([A-Z]{3})$")};
    QRegularExpression monthYear{QStringLiteral("^(\\S+)\\s+(\\d{1,2})-(\\d{2})$")};
    QRegularExpression monthName{
        QStringLiteral("^(\\S+)\\s+(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)\\s?(\\d{2})$")};
    QRegularExpression fullDate{QStringLiteral("^(\\S+)\\s+(\\d{8})(\\s+[A-Z])?$")};
    QRegularExpression continuous{QStringLiteral("\\d!$")};
    // The root is matched lazily but the code and digits must reach the end, so "M2KM26" splits
    // into M2K, M and 26, not at the earlier K.
    QRegularExpression monthCode{QStringLiteral("^(.+?)([%1])(\\d{4}|\\d{1,2})$").arg(futuresMonthCodes())};
    QRegularExpression plainEquity{QStringLiteral("^[A-Z]{1,6}([./][A-Z])?$")};
    QRegularExpression sierraPerp{QStringLiteral("_PERP_[A-Z]+$")};
    // A dot suffix needs at least two letters, so a share class such as "BRK.B" keeps its ending.
    QRegularExpression sierraSuffix{QStringLiteral("(_FUT_[A-Z]+|\\.[A-Z]{2,}|-[A-Z_]{2,})$")};
    // The series part of a futures option as tastytrade writes it after the future: expiry,
    // right and strike ("LO1X2 221104C91").
    QRegularExpression futuresOptionSeries{QStringLiteral("(\\d{6})([CP])(\\d+(?:\\.\\d+)?)$")};
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Picks the earliest year ending in the digit whose contract month starts no more than a year
// before the reference date. The month must be 1 to 12 for the dates to compare.
int inferDecadeYear(int digit, int month, const QDate& asOf) {
    const QDate ref = asOf.isValid() ? asOf : QDate::currentDate();
    const QDate cutoff = ref.addYears(-1);
    int year = ref.year() - ref.year() % 10 + digit;
    // As of 2029-06-15 the digit 0 starts at 2020, which is before the 2028-06-15 cutoff, and
    // moves on to 2030.
    while (QDate(year, month, 1) < cutoff)
        year += 10;
    // As of 2030-02-10 the digit 9 in December starts at 2039 and comes back to 2029, which is
    // still after the 2029-02-10 cutoff.
    while (year - 10 > 9 && QDate(year - 10, month, 1) >= cutoff)
        year -= 10;
    return year;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }

// The 'g' format drops trailing zeros, so strikes read from "91" and "91.0" give the same key. A
// right other than C is written as PUT.
QString optionContract(const QString& root, QChar right, double strike, const QDate& expiry) {
    return QStringLiteral("%1_%2_%3_%4")
        .arg(root, right == QLatin1Char('C') ? QStringLiteral("CALL") : QStringLiteral("PUT"),
             QString::number(strike, 'g', 12),
             QStringLiteral("%1%2%3").arg(twoDigits(expiry.year()), twoDigits(expiry.month()), twoDigits(expiry.day())));
}

QString rootAlias(const QString& root) {
    static const QHash<QString, QString> aliases{
        {"EP", "ES"}, {"ENQ", "NQ"}, {"CLE", "CL"}, {"GCE", "GC"}, {"NGE", "NG"}};
    return aliases.value(root, root);
}

} // namespace

// Removes venue, "=X" and separator in that order, because the separator test relies on a length
// of exactly seven. "fx:eur/usd" becomes "EUR/USD", then "EURUSD"; both halves must be known
// currencies.
QString currencyPairCode(const QString& text) {
    const Tables& t = tables();
    QString s = text.trimmed().toUpper();
    if (const qsizetype colon = s.lastIndexOf(QLatin1Char(':')); colon >= 1) {
        if (t.crypto.contains(s.left(colon).trimmed()))
            return {};
        s = s.mid(colon + 1).trimmed();
    }
    if (s.endsWith(QLatin1String("=X")))
        s.chop(2);
    if (s.size() == 7 && (s.at(3) == QLatin1Char('/') || s.at(3) == QLatin1Char('.') || s.at(3) == QLatin1Char('_')))
        s.remove(3, 1);
    if (s.size() != 6 || !t.currencies.contains(s.left(3)) || !t.currencies.contains(s.right(3)))
        return {};
    return s;
}

// No pair gives an empty code, whose last three letters are empty too.
QString currencyPairQuote(const QString& text) { return currencyPairCode(text).right(3); }

NormalizedSymbol normalizeSymbol(const QString& input, SourcePlatform platform, const QDate& asOf) {
    const Tables& t = tables();
    NormalizedSymbol r;
    QString s = input.trimmed();
    if (s.isEmpty())
        return r;
    // Stripped first, so that a venue prefix behind the marker is read cleanly.
    if (s.startsWith(QStringLiteral("[Sim]"), Qt::CaseInsensitive)) {
        r.simulated = true;
        s = s.mid(5).trimmed();
    }
    Venue venue = Venue::None;
    const int colon = s.lastIndexOf(QLatin1Char(':'));
    // A colon in first position has no prefix before it and is left alone. An unknown prefix is
    // still cut off, but leaves the venue at None.
    if (colon >= 1) {
        const QString prefix = s.left(colon).trimmed().toUpper();
        if (t.futures.contains(prefix))
            venue = Venue::Futures;
        else if (t.forex.contains(prefix))
            venue = Venue::Forex;
        else if (t.crypto.contains(prefix))
            venue = Venue::Crypto;
        else if (t.equity.contains(prefix))
            venue = Venue::Equity;
        s = s.mid(colon + 1).trimmed();
    }
    bool futuresHint = false, futuresOption = false, aliasMarker = false;
    QString optionSeries;
    // Has to be tested apart from the plain slash: "./CLZ2 LO1X2 221104C91" leaves "CLZ2" as the
    // future and keeps the rest as the option's series.
    if (s.startsWith(QStringLiteral("./"))) {
        s = s.mid(2).trimmed();
        const int blank = s.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            optionSeries = s.mid(blank + 1).trimmed().toUpper();
            s = s.left(blank);
        }
        futuresOption = futuresHint = true;
    } else if (s.startsWith(QLatin1Char('/'))) {
        s = s.mid(1).trimmed();
        futuresHint = true;
    } else {
        futuresHint = venue == Venue::Futures;
    }
    if (s.startsWith(QLatin1Char('@')))
        s = s.mid(1);
    // This prefix also turns on the root aliases: "F.US.EPM26" ends as "ESM26", whatever the
    // platform.
    if (s.startsWith(QStringLiteral("F.US."), Qt::CaseInsensitive)) {
        s = s.mid(5);
        aliasMarker = futuresHint = true;
    }
    // The patterns below accept capitals only, so this must come before them.
    s = s.trimmed().toUpper();
    if (s.isEmpty())
        return r;

    // Shared ending of the futures notations: it fills the captured result and returns a copy. An
    // invalid expiry means an undated future, whose contract is the bare root. Aliases are applied
    // before the key is built, so both spellings of a root share one key.
    auto finishFuture = [&](QString root, const QDate& expiry) {
        if (aliasMarker || platform == SourcePlatform::SierraChart || platform == SourcePlatform::MotiveWave)
            root = rootAlias(root);
        r.symbol = r.root = root;
        r.expiry = expiry;
        r.assetClass = futuresOption ? AssetClass::FutureOption : AssetClass::Future;
        r.contract = expiry.isValid()
                         ? root + futuresMonthCode(expiry.month()) + twoDigits(expiry.year())
                         : root;
        if (futuresOption) {
            // The series, not the future: an option is never booked, netted or valued as its
            // underlying. A series that cannot be read keeps its own text, still apart.
            const auto m = t.futuresOptionSeries.match(optionSeries);
            const QString d = m.captured(1);
            // For "221104C91" this is 2022-11-04, giving "CL_CALL_91_221104" for root CL, while
            // the result's expiry field keeps the date of the underlying future.
            const QDate seriesExpiry = m.hasMatch() ? QDate(2000 + d.left(2).toInt(), d.mid(2, 2).toInt(),
                                                            d.mid(4, 2).toInt())
                                                    : QDate();
            if (seriesExpiry.isValid())
                r.contract = optionContract(root, m.captured(2).at(0), m.captured(3).toDouble(), seriesExpiry);
            else
                r.contract = QString(s + QStringLiteral(" OPT ") + optionSeries)
                                 .trimmed()
                                 .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("_"));
        }
        return r;
    };

    // "AAPL  260116C00150000" has a strike field of 150000 thousandths, so the contract is
    // "AAPL_CALL_150_260116".
    if (const auto m = t.equityOption.match(s); m.hasMatch()) {
        const QString d = m.captured(2);
        r.symbol = r.root = m.captured(1);
        r.expiry = QDate(2000 + d.left(2).toInt(), d.mid(2, 2).toInt(), d.mid(4, 2).toInt());
        r.assetClass = AssetClass::EquityOption;
        // The OCC strike is eight digits in thousandths.
        r.contract = r.expiry.isValid()
                         ? optionContract(r.root, m.captured(3).at(0), m.captured(4).toLongLong() / 1000.0, r.expiry)
                         : s;
        return r;
    }
    // Must come before the Sierra Chart suffixes are cut, or "EUR.USD" would lose ".USD" as if it
    // were an exchange.
    if (const auto m = t.dottedPair.match(s);
        m.hasMatch() && t.currencies.contains(m.captured(1)) && t.currencies.contains(m.captured(2))) {
        r.symbol = r.root = r.contract = m.captured(1) + m.captured(2);
        r.assetClass = AssetClass::Forex;
        return r;
    }
    if (venue != Venue::Crypto && s.size() == 6 && t.currencies.contains(s.left(3)) &&
        t.currencies.contains(s.right(3))) {
        r.symbol = r.root = r.contract = s;
        r.assetClass = AssetClass::Forex;
        return r;
    }
    // Elsewhere ".P" stays, since it can be a share class, which the plain equity pattern accepts.
    if (s.endsWith(QStringLiteral(".P")) && (venue == Venue::Crypto || platform == SourcePlatform::TradingView)) {
        s.chop(2);
        r.assetClass = AssetClass::CryptoPerpetual;
    }
    // Sierra Chart appends the exchange and the instrument kind to its symbols.
    if (platform == SourcePlatform::SierraChart && r.assetClass != AssetClass::CryptoPerpetual) {
        // "BTCUSDT_PERP_BINANCE" becomes the perpetual "BTCUSDT", while "ESM26_FUT_CME" becomes
        // "ESM26" with the futures hint set.
        if (const auto m = t.sierraPerp.match(s); m.hasMatch()) {
            s.truncate(m.capturedStart());
            r.assetClass = AssetClass::CryptoPerpetual;
        } else if (const auto m2 = t.sierraSuffix.match(s); m2.hasMatch()) {
            if (m2.captured(1).startsWith(QStringLiteral("_FUT_")))
                futuresHint = true;
            s.truncate(m2.capturedStart());
        }
    }
    if (r.assetClass == AssetClass::CryptoPerpetual) {
        r.symbol = r.root = r.contract = s;
        return r;
    }
    // "ES 06-26" is June 2026. A month outside 1 to 12 falls through to the later notations.
    if (const auto m = t.monthYear.match(s); m.hasMatch()) {
        const int month = m.captured(2).toInt();
        if (month >= 1 && month <= 12)
            return finishFuture(m.captured(1), QDate(2000 + m.captured(3).toInt(), month, 1));
    }
    if (const auto m = t.monthName.match(s); m.hasMatch()) {
        static const QStringList names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        return finishFuture(m.captured(1), QDate(2000 + m.captured(3).toInt(), names.indexOf(m.captured(2)) + 1, 1));
    }
    // The day survives in the expiry field but not in the key: "ES 20260619" gives "ESM26", the
    // same as the month notations, which date the contract to the 1st.
    if (const auto m = t.fullDate.match(s); m.hasMatch()) {
        const QString d = m.captured(2);
        const QDate date(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt());
        if (date.isValid())
            return finishFuture(m.captured(1), date);
    }
    // "ES1!" names no month, so the result is the undated root "ES".
    if (const auto m = t.continuous.match(s); m.hasMatch())
        return finishFuture(s.left(m.capturedStart()), QDate());
    const bool monthCodePlatform = platform == SourcePlatform::SierraChart || platform == SourcePlatform::MotiveWave ||
                                   platform == SourcePlatform::NinjaTrader ||
                                   platform == SourcePlatform::InteractiveBrokers;
    // Month codes are read only with a futures hint or on these platforms; a bare "ESM26" from a
    // generic source stays as written with an unknown class.
    if (futuresHint || monthCodePlatform) {
        if (const auto m = t.monthCode.match(s); m.hasMatch()) {
            const int month = futuresMonthOfCode(m.captured(2).at(0));
            const QString digits = m.captured(3);
            const int year = digits.size() == 4   ? digits.toInt()
                             : digits.size() == 2 ? 2000 + digits.toInt()
                                                  : inferDecadeYear(digits.toInt(), month, asOf);
            return finishFuture(m.captured(1), QDate(year, month, 1));
        }
        // With a hint, "/ES" is still a future, undated. On a platform alone the text goes on, so
        // "AAPL" can be read as an equity.
        if (futuresHint)
            return finishFuture(s, QDate());
    }
    // Unrecognised text is its own key, so equal texts still compare equal.
    r.symbol = r.root = r.contract = s;
    if (venue == Venue::Equity || t.plainEquity.match(s).hasMatch())
        r.assetClass = AssetClass::Equity;
    return r;
}

} // namespace quorvane
