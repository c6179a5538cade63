// Spreadsheet-safe text cells; see spreadsheet.h.
#include "core/spreadsheet.h"

namespace quorvane::spreadsheet {

namespace {

// Commas are dropped wherever they stand before parsing, so "-1,234" is tested as "-1234" and
// counts as a number.
bool looksNumeric(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    plain.toDouble(&ok);
    return ok;
}

} // namespace

QString defusedFormula(const QString& text) {
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const bool risky =
        first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    // "-12.5" passes unchanged, while "-5 lots" doesn't parse and becomes "'-5 lots".
    if (!risky || looksNumeric(text))
        return text;
    return u'\'' + text;
}

} // namespace quorvane::spreadsheet
