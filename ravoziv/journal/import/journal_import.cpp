// Splitting an export and recognising it: delimiter, fields, refused exports, presets, columns
// and the two cell cleaners; see journal_import.h.
#include "journal/import/journal_import.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <utility>

namespace quorvane::journal_import {

QString headerToken(const QString& cell) {
    QString out;
    out.reserve(cell.size());
    for (const QChar c : cell)
        if (!c.isSpace() && c != QChar(0xFEFF))
            out.append(c.toLower());
    return out;
}

QChar detectDelimiter(const QString& text) {
    int commas = 0, semis = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semis;
        else if (c == QLatin1Char('\t'))
            ++tabs;
    }
    if (semis > commas && semis >= tabs)
        return QLatin1Char(';');
    if (tabs > commas && tabs > semis)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

QChar detectDelimiter(ExportTextReader& text, QString* head) {
    head->clear();
    QString piece;
    bool quoted = false;
    bool lineEnded = false;
    while (!lineEnded && text.next(&piece)) {
        for (const QChar c : std::as_const(piece)) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if ((c == QLatin1Char('\n') || c == QLatin1Char('\r')) && !quoted) {
                lineEnded = true;
                break;
            }
        }
        *head += piece;
    }
    return detectDelimiter(*head);
}

CsvRowSplitter::CsvRowSplitter(const QString& text, QChar delimiter)
    : text_(text), data_(text_.constData()), size_(text_.size()), delimiter_(delimiter), heldHighWater_(text_.size()) {}

CsvRowSplitter::CsvRowSplitter(std::function<bool(QString*)> more, QChar delimiter)
    : delimiter_(delimiter), more_(std::move(more)), ended_(false) {}

bool CsvRowSplitter::pull(qsizetype keepFrom) {
    QString piece;
    if (ended_ || !more_ || !more_(&piece)) {
        ended_ = true;
        return false;
    }
    // Only the row in progress is kept of what was split already.
    if (keepFrom < size_) {
        QString joined;
        joined.reserve(size_ - keepFrom + piece.size());
        joined.append(QStringView(text_).sliced(keepFrom));
        joined.append(piece);
        text_ = std::move(joined);
    } else {
        text_ = std::move(piece);
    }
    data_ = text_.constData();
    size_ = text_.size();
    at_ = 0;
    heldHighWater_ = std::max(heldHighWater_, size_);
    return true;
}

CsvRowSplitter::Scan CsvRowSplitter::scanRow(QStringList* out, bool* hasField) {
    QStringList row;
    row.reserve(widest_);
    QString field;
    bool quoted = false;
    bool rowHasDelimiter = false;
    // Text that may go on in the next piece is not read as the end of a field or of the text.
    const auto needMore = [this] { return !ended_; };
    while (at_ < size_) {
        qsizetype j = at_;
        if (quoted) {
            // Copy up to the next quote in one piece.
            while (j < size_ && data_[j] != QLatin1Char('"'))
                ++j;
            // A quote that ends what is held may be the first of an escaped pair.
            if (j + 1 >= size_ && needMore())
                return Scan::NeedMore;
            field.append(data_ + at_, j - at_);
            if (j >= size_) {
                at_ = size_;
                break;
            }
            if (j + 1 < size_ && data_[j + 1] == QLatin1Char('"')) {
                field.append(QLatin1Char('"'));
                at_ = j + 2;
            } else {
                quoted = false;
                at_ = j + 1;
            }
            continue;
        }
        while (j < size_) {
            const QChar c = data_[j];
            if (c == QLatin1Char('"') || c == delimiter_ || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                break;
            ++j;
        }
        if (j >= size_ && needMore())
            return Scan::NeedMore;
        field.append(data_ + at_, j - at_);
        if (j >= size_) {
            at_ = size_;
            break;
        }
        const QChar c = data_[j];
        at_ = j + 1;
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == delimiter_) {
            row.append(field);
            field = QString();
            rowHasDelimiter = true;
        } else {
            // A line feed, a carriage return and the pair end a row alike: Excel's "CSV
            // (Macintosh)" ends its lines with a carriage return alone. The pair's line feed then
            // ends a row without a field, which is no row.
            *hasField = rowHasDelimiter || !field.isEmpty();
            if (*hasField) {
                row.append(field);
                *out = std::move(row);
            }
            return Scan::RowEnded;
        }
    }
    if (at_ >= size_ && needMore())
        return Scan::NeedMore;
    *hasField = rowHasDelimiter || !field.isEmpty();
    if (*hasField) {
        row.append(field);
        *out = std::move(row);
    }
    return Scan::TextEnded;
}

bool CsvRowSplitter::next(QStringList* out) {
    for (;;) {
        if (at_ >= size_ && !pull(size_))
            return false;
        const qsizetype rowStart = at_;
        bool hasField = false;
        const Scan scan = scanRow(out, &hasField);
        if (scan == Scan::NeedMore) {
            // The row runs on into the next piece: read it again with that piece behind it, or
            // as the last row of the text when there is none.
            at_ = rowStart;
            if (!pull(rowStart))
                at_ = rowStart;
            continue;
        }
        if (hasField) {
            widest_ = std::max(widest_, out->size());
            lastRowEnded_ = scan == Scan::RowEnded;
            return true;
        }
        if (scan == Scan::TextEnded)
            return false;
    }
}

std::unique_ptr<CsvRowSplitter> splitExportRows(ExportTextReader& text, QChar* delimiter) {
    // The pieces read to tell the delimiter are split first.
    auto head = std::make_shared<QString>();
    *delimiter = detectDelimiter(text, head.get());
    return std::make_unique<CsvRowSplitter>(
        [&text, head](QString* piece) {
            if (!head->isNull()) {
                *piece = std::exchange(*head, QString());
                return true;
            }
            return text.next(piece);
        },
        *delimiter);
}

CsvRows parseCsvText(const QString& text, QChar delimiter) {
    CsvRows rows;
    // A row a line: the list is made once at about its size, not grown row by row.
    rows.reserve(text.count(QLatin1Char('\n')) + 1);
    CsvRowSplitter split(text, delimiter);
    QStringList row;
    while (split.next(&row))
        rows.append(std::move(row));
    return rows;
}

const RejectRule* detectReject(const QStringList& headerRow) {
    QStringList tokens;
    tokens.reserve(headerRow.size());
    for (const QString& cell : headerRow)
        tokens << headerToken(cell);
    for (const RejectRule& rule : rejectRules()) {
        bool all = true;
        for (const QString& needle : rule.needles) {
            bool found = false;
            for (const QString& t : tokens)
                if (t.contains(needle)) {
                    found = true;
                    break;
                }
            if (!found) {
                all = false;
                break;
            }
        }
        if (all)
            return &rule;
    }
    return nullptr;
}

const ImportPreset* detectPreset(const QStringList& headerRow) {
    QSet<QString> tokens;
    for (const QString& cell : headerRow) {
        const QString t = headerToken(cell);
        if (!t.isEmpty())
            tokens.insert(t);
    }
    if (tokens.isEmpty())
        return nullptr;
    for (const ImportPreset& p : presets()) {
        bool ok = true;
        for (const QString& h : p.requiredHeaders)
            if (!tokens.contains(h)) {
                ok = false;
                break;
            }
        if (!ok)
            continue;
        if (p.anyOfHeaders.isEmpty())
            return &p;
        for (const QString& h : p.anyOfHeaders)
            if (tokens.contains(h))
                return &p;
    }
    return nullptr;
}

ColumnMap resolveColumns(const ImportPreset& preset, const QStringList& headerRow) {
    QHash<QString, int> first;
    for (int i = 0; i < headerRow.size(); ++i) {
        const QString t = headerToken(headerRow.at(i));
        if (!t.isEmpty() && !first.contains(t))
            first.insert(t, i);
    }
    const auto pick = [&first](const QStringList& aliases) {
        for (const QString& a : aliases)
            if (const auto it = first.constFind(a); it != first.cend())
                return it.value();
        return -1;
    };
    ColumnMap m;
    m.time = pick(preset.timeAliases);
    for (const QString& a : preset.timeFallbackAliases)
        if (const auto it = first.constFind(a); it != first.cend() && it.value() != m.time) {
            m.timeFallback = it.value();
            break;
        }
    m.symbol = pick(preset.symbolAliases);
    m.side = pick(preset.sideAliases);
    m.quantity = pick(preset.quantityAliases);
    m.price = pick(preset.priceAliases);
    m.commission = pick(preset.commissionAliases);
    m.fees = pick(preset.feeAliases);
    m.account = pick(preset.accountAliases);
    m.execId = pick(preset.execIdAliases);
    m.orderId = pick(preset.orderIdAliases);
    m.multiplier = pick(preset.multiplierAliases);
    if (!preset.activityColumn.isEmpty())
        m.activity = first.value(preset.activityColumn, -1);
    if (!preset.requiredColumn.isEmpty())
        m.required = first.value(preset.requiredColumn, -1);
    return m;
}

QString cleanNumber(const QString& cell, bool decimalCommaHint) {
    QString s;
    const QString t = cell.trimmed();
    s.reserve(t.size() + 1);
    // Every currency sign goes, not the dollar alone: a commission written "€2.10" or "2,10 €"
    // read as no number and was booked as no fee. The narrow no-break space groups thousands in
    // French figures.
    for (const QChar c : t)
        if (c.category() != QChar::Symbol_Currency && c != QLatin1Char('\'') && c != QLatin1Char(' ') &&
            c != QChar(0x00A0) && c != QChar(0x202F))
            s.append(c);
    // An amount in parentheses is the accountant's negative, as spreadsheets write commissions.
    if (s.size() > 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        s.chop(1);
        s[0] = QLatin1Char('-');
    }
    const qsizetype lastComma = s.lastIndexOf(QLatin1Char(','));
    const qsizetype lastDot = s.lastIndexOf(QLatin1Char('.'));
    if (lastComma >= 0 && lastDot >= 0) {
        if (lastComma > lastDot) {
            s.remove(QLatin1Char('.'));
            s.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            s.remove(QLatin1Char(','));
        }
        return s;
    }
    if (lastComma >= 0) {
        if (s.count(QLatin1Char(',')) > 1) {
            s.remove(QLatin1Char(','));
            return s;
        }
        QString before = s.left(lastComma);
        before.remove(QLatin1Char('-'));
        before.remove(QLatin1Char('+'));
        const bool grouping =
            s.size() - lastComma - 1 == 3 && !decimalCommaHint && !before.isEmpty() && before != QLatin1String("0");
        if (grouping)
            s.remove(lastComma, 1);
        else
            s[lastComma] = QLatin1Char('.');
        return s;
    }
    if (lastDot >= 0 && s.count(QLatin1Char('.')) > 1)
        s.remove(QLatin1Char('.'));
    return s;
}

double readNumber(const QString& cell, bool decimalCommaHint, bool* ok) {
    const QString s = cleanNumber(cell, decimalCommaHint);
    // Digits with at most a leading minus and dots: from_chars gives the same nearest double as
    // Qt's reader when it reads the whole text; anything else is Qt's to read.
    char text[64];
    const qsizetype n = s.size();
    bool plain = n > 0 && n < qsizetype(sizeof text);
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0);
        text[i] = char(c);
    }
    double value = 0;
    if (plain) {
        const auto [end, error] = std::from_chars(text, text + n, value);
        if (error == std::errc() && end == text + n) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    return s.toDouble(ok);
}

QString normalizeSide(const QString& cell, int quantitySign) {
    const QString s = cell.trimmed().toUpper();
    if (s.isEmpty())
        return quantitySign < 0 ? QStringLiteral("SELL") : quantitySign > 0 ? QStringLiteral("BUY") : QString();
    if (s == QLatin1String("LONG") || s == QLatin1String("1") || s == QLatin1String("+"))
        return QStringLiteral("BUY");
    if (s == QLatin1String("2"))
        return QStringLiteral("SELL");
    if (s.startsWith(QLatin1Char('B')))
        return QStringLiteral("BUY");
    if (s == QLatin1String("-") || s == QLatin1String("SHORT") || s.startsWith(QLatin1Char('S')))
        return QStringLiteral("SELL");
    return QString();
}

bool looksLikeHeader(const QStringList& row) {
    for (const QString& cell : row) {
        bool ok = false;
        readNumber(cell, false, &ok);
        if (ok)
            return false;
    }
    return true;
}

} // namespace quorvane::journal_import
