// Matching a composed English line against the spoken templates of the desk language.
#include "voice/spokentemplates.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/TranslationTables.h"
#include "voice/desknumbers.h"

namespace quorvane::spokentemplates {

namespace {

struct Template {
    QString english;
    QRegularExpression pattern;
    QList<int> order; // placeholder number of each capture, in the order they stand
    qsizetype words = 0;
};

const QRegularExpression& placeholder() {
    static const QRegularExpression re(QStringLiteral("%(\\d)"));
    return re;
}

// Templates with letters of their own, the most specific first: a bare word-order pattern
// ("%1 %2 %3 %4 %5") or "%1 — %2." would fit any line and says nothing a row could translate.
QList<Template> buildTemplates(const QString& code) {
    QList<Template> out;
    const QHash<QString, QString> rows = spokenLineTable(code);
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const QString& english = it.key();
        if (!english.contains(u'%'))
            continue;
        Template t;
        t.english = english;
        QString pattern = QStringLiteral("^");
        qsizetype at = 0;
        auto m = placeholder().globalMatch(english);
        while (m.hasNext()) {
            const QRegularExpressionMatch p = m.next();
            const QString literal = english.mid(at, p.capturedStart() - at);
            pattern += QRegularExpression::escape(literal) + QStringLiteral("(.+?)");
            t.order << p.captured(1).toInt();
            at = p.capturedEnd();
        }
        const QString tail = english.mid(at);
        pattern += QRegularExpression::escape(tail) + QStringLiteral("$");
        QString literals = english;
        literals.remove(placeholder());
        t.words = std::count_if(literals.cbegin(), literals.cend(), [](QChar c) { return c.isLetter(); });
        if (t.words < 2 || t.order.isEmpty())
            continue;
        t.pattern = QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
        out << t;
    }
    std::sort(out.begin(), out.end(), [](const Template& a, const Template& b) {
        return a.words != b.words ? a.words > b.words : a.english < b.english;
    });
    return out;
}

// The desk side of the templates: each row's translation as a pattern, so a line composed
// through the rows is known for what it is. A pattern without a letter of its own ("%1 %2.")
// would fit any line.
QList<Template> buildDeskTemplates(const QString& code) {
    QList<Template> out;
    const QHash<QString, QString> rows = spokenLineTable(code);
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const QString& translation = it.value();
        if (!translation.contains(u'%'))
            continue;
        Template t;
        t.english = it.key();
        QString pattern = QStringLiteral("^");
        qsizetype at = 0;
        auto m = placeholder().globalMatch(translation);
        while (m.hasNext()) {
            const QRegularExpressionMatch p = m.next();
            pattern += QRegularExpression::escape(translation.mid(at, p.capturedStart() - at)) + QStringLiteral("(.+?)");
            t.order << p.captured(1).toInt();
            at = p.capturedEnd();
        }
        pattern += QRegularExpression::escape(translation.mid(at)) + QStringLiteral("$");
        QString literals = translation;
        literals.remove(placeholder());
        t.words = std::count_if(literals.cbegin(), literals.cend(), [](QChar c) { return c.isLetter(); });
        if (t.words < 1 || t.order.isEmpty())
            continue;
        t.pattern = QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
        out << t;
    }
    return out;
}

// The translations of the desk's spoken rows, for the whole-line check.
const QHash<QString, QString>& deskRows(const QString& code) {
    static QHash<QString, QHash<QString, QString>> cache;
    auto it = cache.find(code);
    if (it == cache.end()) {
        QHash<QString, QString> byTranslation;
        const QHash<QString, QString> rows = spokenLineTable(code);
        for (auto r = rows.constBegin(); r != rows.constEnd(); ++r)
            byTranslation.insert(r.value(), r.key());
        it = cache.insert(code, byTranslation);
    }
    return *it;
}

const QList<Template>& deskTemplatesFor(const QString& code) {
    static QHash<QString, QList<Template>> cache;
    auto it = cache.find(code);
    if (it == cache.end())
        it = cache.insert(code, buildDeskTemplates(code));
    return *it;
}

const QList<Template>& templatesFor(const QString& code) {
    static QHash<QString, QList<Template>> cache;
    auto it = cache.find(code);
    if (it == cache.end())
        it = cache.insert(code, buildTemplates(code));
    return *it;
}

QString argumentInDesk(const QString& arg, int depth, bool* untranslated);

// A template fills in names and numbers, never whole sentences: "%1 is up slightly." does not
// take "Good morning. The S and P" for its %1, or a greeting would come out in English.
bool argumentSpansSentences(const QRegularExpressionMatch& m, qsizetype count) {
    static const QRegularExpression kBreak(QStringLiteral("[.!?\\x{3002}]\\s"));
    for (qsizetype i = 1; i <= count; ++i)
        if (m.captured(int(i)).contains(kBreak))
            return true;
    return false;
}

QString fill(const QString& translation, const QHash<int, QString>& args) {
    QString out;
    qsizetype at = 0;
    auto m = placeholder().globalMatch(translation);
    while (m.hasNext()) {
        const QRegularExpressionMatch p = m.next();
        out += translation.mid(at, p.capturedStart() - at);
        const int n = p.captured(1).toInt();
        out += args.contains(n) ? args.value(n) : p.captured();
        at = p.capturedEnd();
    }
    return out + translation.mid(at);
}

// The count a line says where its template has one: the first argument that is a whole number,
// in digits or in English words ("ninety-eight" lots, "5" minutes). -1 when none is.
qint64 countOf(const Template& t, const QRegularExpressionMatch& m) {
    for (qsizetype i = 0; i < t.order.size(); ++i) {
        const QString arg = m.captured(int(i) + 1).trimmed();
        bool whole = false;
        qint64 n = arg.toLongLong(&whole);
        if (!whole)
            n = desknumbers::digitsOfEnglishWords(arg).toLongLong(&whole);
        if (whole && n >= 0)
            return n;
    }
    return -1;
}

QString composedAt(const QString& line, int depth) {
    if (depth > 2 || line.isEmpty())
        return QString();
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return QString();
    for (const Template& t : templatesFor(code)) {
        const QRegularExpressionMatch m = t.pattern.match(line);
        if (!m.hasMatch() || argumentSpansSentences(m, t.order.size()))
            continue;
        QString translation = trProbe(t.english);
        if (translation.isEmpty())
            continue;
        // A line with a count says it in the form its language gives that count (Arabic's "3
        // عقود" beside "11 عقدًا"): the template is the plural of a text the same in English for
        // every count, whose forms are its rows.
        if (const qint64 count = countOf(t, m); count >= 0)
            translation = trCount(t.english, t.english, count);
        QHash<int, QString> args;
        bool untranslated = false;
        for (qsizetype i = 0; i < t.order.size() && !untranslated; ++i)
            args.insert(t.order.at(i), argumentInDesk(m.captured(int(i) + 1), depth + 1, &untranslated));
        // An English phrase with no row of its own would leave the line half in English: another
        // template may still fit, else the line stays whole in English and the caller names it.
        if (untranslated)
            continue;
        return fill(translation, args);
    }
    return QString();
}

QString argumentInDesk(const QString& arg, int depth, bool* untranslated) {
    const QString probe = trProbe(arg);
    if (!probe.isEmpty())
        return probe;
    const QString composed = composedAt(arg, depth);
    if (!composed.isEmpty())
        return composed;
    // A number the line says in English words (the tape's "fifty-one", "the twenty-four point
    // two five") goes to the desk language as digits, which its voice says in its own words.
    const QString digits = desknumbers::digitsOfEnglishWords(arg);
    if (!digits.isEmpty())
        return digits;
    // Tickers, prices and names ("ES", "6048.75", "IBKR", "Nonfarm Payrolls", a desk's name kept
    // as it is on purpose) are said as they are; a lower-case English word means a phrase still
    // without its row.
    static const QRegularExpression kEnglishWord(QStringLiteral("\\b[a-z]{3,}\\b"));
    if (arg.contains(kEnglishWord) && !isKeptEnglish(arg))
        *untranslated = true;
    return arg;
}

} // namespace

QString translateComposed(const QString& line) {
    // A sentence that opens with a filled-in name ("der Nasdaq liegt ...") starts with a capital
    // in the desk language, as the English sentence does where it starts one.
    QString said = composedAt(line, 0);
    if (!said.isEmpty() && said.at(0).isLower())
        said[0] = said.at(0).toUpper();
    return said;
}

bool isDeskLine(const QString& line) {
    const QString code = currentLocale();
    if (code == QLatin1String("en") || line.isEmpty())
        return false;
    const QHash<QString, QString>& rows = deskRows(code);
    if (rows.contains(line))
        return true;
    // English glue words ("Flat — the S and P, ...", "This is a pass.") mean the line was
    // composed in English, whatever desk pattern its short literals fit ("%1 a %2.").
    if (readsAsEnglish(line))
        return false;
    for (const Template& t : deskTemplatesFor(code))
        if (t.pattern.match(line).hasMatch())
            return true;
    return false;
}

QString englishOfDeskLine(const QString& line) {
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return line;
    const QHash<QString, QString>& rows = deskRows(code);
    if (const auto it = rows.constFind(line); it != rows.constEnd())
        return it.value();
    // The template with the most words of its own: a short one ("%1 durch %2.") fits lines that
    // a longer one says more about.
    const Template* best = nullptr;
    for (const Template& t : deskTemplatesFor(code))
        if ((!best || t.words > best->words) && t.pattern.match(line).hasMatch())
            best = &t;
    return best ? best->english : QString();
}

QString capitalizeSentences(const QString& line) {
    if (currentLocale() == QLatin1String("en"))
        return line;
    QString out = line;
    bool start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (start && c.isLetter()) {
            // "l'S and P" begins with its article: the article takes the capital.
            out[i] = c.toUpper();
            start = false;
        } else if (c == u'.' || c == u'!' || c == u'?') {
            // Only a stop followed by a blank ends a sentence ("5.25" does not), and not the stop
            // of an abbreviation of one or two letters ("EE. UU. está", "z. B. die").
            qsizetype w = i;
            while (w > 0 && out.at(w - 1).isLetter())
                --w;
            const bool abbreviation = c == u'.' && i - w >= 1 && i - w <= 2;
            start = !abbreviation && i + 1 < out.size() && out.at(i + 1).isSpace();
        } else if (start && !c.isSpace() && !c.isPunct()) {
            // A sentence that opens with a figure ("5 Minuten ...") keeps its next word as it is;
            // an opening mark ("¿", "«") still lets the word after it take the capital.
            start = false;
        }
    }
    return out;
}

bool readsAsEnglish(const QString& line) {
    // Words no other desk language writes, so a French, Italian or German line never counts.
    static const QRegularExpression kGlue(
        QStringLiteral("\\b(?:the|at|is|are|and|of|through|percent|with|has|for|you|your|by|all|from|this|that|have|been|were|into)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString words = line;
    words.remove(QStringLiteral("S and P")); // a name some desk languages say as it is
    return kGlue.match(words).hasMatch();
}

} // namespace quorvane::spokentemplates
