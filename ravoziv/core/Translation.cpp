// The current UI locale, lookups in its table and their variants, the reverse lookup, the
// miss file and locale-aware dates. Tables are built on first use and never change after.
#include "core/LiveSettings.h"
#include "core/Translation.h"

#include "core/QtOwnTexts.h"

#include "core/AsciiDigits.h"
#include "core/Logging.h"
#include "core/bidi_runs.h"
#include "core/TranslationPlurals.h"
#include "core/TranslationTables.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quorvane {

const LocaleInfo kLocales[kLocaleCount] = {
    {"en", "EN"},       {"es", "ES"},     {"zh", "中文"},      {"ko", "한국어"},   {"de", "Deutsch"},
    {"fr", "Français"}, {"ja", "日本語"}, {"pt", "Português"}, {"it", "Italiano"}, {"ar", "العربية"},
};

// Numbers on screen are always ASCII digits, also in scripts with their own digits.
QString asciiDigits(QString text) {
    for (QChar& ch : text) {
        if (ch.unicode() > 0x7F) {
            const int value = ch.digitValue();
            if (value >= 0 && value <= 9)
                ch = QChar(u'0' + value);
        }
    }
    return text;
}

namespace {

const QString kLanguageKey = QStringLiteral("prefs/language");
const QString kEulaKey = QStringLiteral("eula/acceptedVersion");

using Table = QHash<QString, QString>;

constexpr int kUnresolved = -2; // the locale has not been worked out yet
constexpr int kNoTable = -1;    // "en", or a stored value that is no supported code

// Locale state is read from any thread that formats a text, so it sits behind a mutex.
// The index of the current locale's table is mirrored in an atomic so that the hit path
// of tr_ takes no lock and copies no string.
struct LocaleState {
    std::mutex mutex;
    bool envRead = false;
    QString envOverride;
    bool storedLoaded = false;
    QString stored;
    std::atomic<int> tableIndex{kUnresolved};
};

LocaleState& localeState() {
    static LocaleState state;
    return state;
}

// Index in kLocales of a supported code (exactly two characters, exact match), or -1.
int localeIndex(const QString& code) {
    if (code.size() != 2)
        return -1;
    for (int i = 0; i < kLocaleCount; ++i)
        if (code == QLatin1String(kLocales[i].code))
            return i;
    return -1;
}

struct BuiltTables {
    std::array<std::once_flag, kLocaleCount> once;
    std::array<Table, kLocaleCount> tables;
    // The same with the spoken rows in front, for the voice (built on its first line).
    std::array<std::once_flag, kLocaleCount> voiceOnce;
    std::array<Table, kLocaleCount> voiceTables;
    std::array<std::once_flag, kLocaleCount> keptOnce;
    std::array<QSet<QString>, kLocaleCount> kept;
};

BuiltTables& builtTables() {
    static BuiltTables built;
    return built;
}

// Test fixture tables, replacing the compiled ones while set.
const QHash<QString, Table>*& overrideTablesRef() {
    static const QHash<QString, Table>* tables = nullptr;
    return tables;
}

// An Arabic text with each code that leads with figures before a hyphen ("10-K", "8-K/10-K")
// in a left-to-right isolate: the layout reads the digits after an Arabic word as an Arabic
// number, and the hyphen between it and the letters then sends the letters to the other side
// ("K-10"). A code led by letters ("S-1", "EX-21", "13F-HR") reads in order as it stands, and a
// figure's sign comes with the figure's own isolate where it is composed in. A text that sets
// its own direction marks is left as written.
QString withHeldRuns(const QString& text) {
    const auto arabic = [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; };
    const auto isolate = [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; };
    if (std::none_of(text.cbegin(), text.cend(), arabic) || std::any_of(text.cbegin(), text.cend(), isolate))
        return text;
    QString out;
    qsizetype done = 0;
    bidi::forEachHeldRun(text.utf16(), std::size_t(text.size()), [&](std::size_t from, std::size_t to) {
        const QStringView run = QStringView(text).mid(qsizetype(from), qsizetype(to - from));
        bool figuresThenLetters = false;
        for (qsizetype i = 1; i + 1 < run.size() && !figuresThenLetters; ++i)
            figuresThenLetters = run[i] == u'-' && run[i - 1].isDigit() && run[i + 1].isLetter();
        if (!figuresThenLetters)
            return;
        out += QStringView(text).mid(done, qsizetype(from) - done);
        out += QChar(0x2066);
        out += QStringView(text).mid(qsizetype(from), qsizetype(to - from));
        out += QChar(0x2069);
        done = qsizetype(to);
    });
    if (done == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

Table buildTable(int index) {
    const char* code = kLocales[index].code;
    Table table;
    if (qstrcmp(code, "es") == 0)
        table = makeEs();
    else if (qstrcmp(code, "zh") == 0)
        table = makeZh();
    else if (qstrcmp(code, "ko") == 0)
        table = makeKo();
    else
        table = withPanels({}, code);
    if (localeNeedsShaping(QString::fromLatin1(code)))
        for (QString& text : table)
            text = withHeldRuns(text);
    logFormatted(LogLevel::Debug, "Translation: built {} table, {} entries", code, table.size());
    return table;
}

const Table* tableForIndex(int index) {
    if (index <= 0 || index >= kLocaleCount) // "en" has no table
        return nullptr;
    if (const auto* fixture = overrideTablesRef()) {
        auto it = fixture->constFind(QString::fromLatin1(kLocales[index].code));
        return it == fixture->cend() ? nullptr : &it.value();
    }
    BuiltTables& built = builtTables();
    std::call_once(built.once[index], [&] { built.tables[index] = buildTable(index); });
    return &built.tables[index];
}

const Table* tableFor(const QString& code) { return tableForIndex(localeIndex(code)); }

thread_local int spokenLookupDepth = 0;

// The voice's table of the locale whose interface table this is: every spoken row in place of
// the interface row of the same English.
const Table* voiceTableOf(const Table* table) {
    BuiltTables& built = builtTables();
    for (int index = 1; index < kLocaleCount; ++index) {
        if (table != &built.tables[index])
            continue;
        std::call_once(built.voiceOnce[index], [&] {
            const QString code = QString::fromLatin1(kLocales[index].code);
            Table voice = withSpokenRows(*table, code);
            if (localeNeedsShaping(code))
                for (QString& text : voice)
                    text = withHeldRuns(text);
            built.voiceTables[index] = std::move(voice);
        });
        return &built.voiceTables[index];
    }
    return table;
}

// Built beside the table, on the first coverage question only: the lookup never needs it.
const QSet<QString>* keptForIndex(int index) {
    if (index <= 0 || index >= kLocaleCount || overrideTablesRef() != nullptr)
        return nullptr;
    BuiltTables& built = builtTables();
    std::call_once(built.keptOnce[index],
                   [&] { built.kept[index] = keptEnglishRows(QString::fromLatin1(kLocales[index].code)); });
    return &built.kept[index];
}

// Everything below is touched only on the miss path of a lookup; one mutex keeps it sound
// when a worker thread formats a text while the GUI thread registers headings.
struct MissPathState {
    std::mutex mutex;
    QHash<QString, QString> headings;
    std::unordered_map<const void*, std::unique_ptr<QSet<QString>>> valueSets;
    QSet<QString> misses;
    std::optional<bool> missSwitch;
    std::optional<Table> reverse;
};

MissPathState& missPath() {
    static MissPathState state;
    return state;
}

QString headingViaTitle(const Table& table, const QString& text) {
    QString title;
    {
        MissPathState& s = missPath();
        std::lock_guard lock(s.mutex);
        title = s.headings.value(text);
    }
    if (title.isEmpty())
        return {};
    const auto it = table.constFind(title);
    return it == table.cend() ? QString() : it->toUpper();
}

bool missSwitchOn() {
    MissPathState& s = missPath();
    std::lock_guard lock(s.mutex);
    if (!s.missSwitch)
        s.missSwitch = !qEnvironmentVariableIsEmpty("QUORVANE_I18N_MISSES");
    return *s.missSwitch;
}

// Kana, Han, Hangul or Arabic letters: no English text holds them, so such a text is a
// translation composed around data (a symbol, a count) that a painting helper looked up again.
bool holdsTranslatedScript(const QString& text) {
    for (const QChar ch : text) {
        switch (ch.script()) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Arabic:
            return true;
        default:
            break;
        }
    }
    return false;
}

void noteMiss(const QString& text) {
    if (holdsTranslatedScript(text))
        return;
    {
        MissPathState& s = missPath();
        std::lock_guard lock(s.mutex);
        if (s.misses.contains(text))
            return;
        // Kept even if the write fails: each text is attempted once per process.
        s.misses.insert(text);
    }
    const QString path = qEnvironmentVariable("QUORVANE_I18N_MISSES");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QString line = text;
    line.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    line += QLatin1Char('\n');
    file.write(line.toUtf8());
}

const QString& statusSeparator() {
    static const QString sep = QStringLiteral(" \u2014 ");
    return sep;
}

const QRegularExpression& numberPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\d[\\d,.]*"));
    return pattern;
}

// A status line's head and tail around its first separator; false when it has none.
bool i18nSplitStatus(const QString& text, QString* head, QString* tail) {
    const QString& sep = statusSeparator();
    const qsizetype at = text.indexOf(sep);
    if (at < 0)
        return false;
    *head = text.left(at);
    *tail = text.mid(at + sep.size());
    return true;
}

// The text with its first number replaced by "%1", the form numbered rows are keyed by; empty
// when the text holds no number.
QString i18nNumberedPattern(const QString& text, QString* number) {
    const QRegularExpressionMatch match = numberPattern().match(text);
    if (!match.hasMatch())
        return {};
    if (number)
        *number = match.captured();
    QString pattern = text;
    return pattern.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("%1"));
}

// The table of the current locale without taking the lock once the locale is known.
const Table* interfaceTable() {
    const int index = localeState().tableIndex.load(std::memory_order_acquire);
    if (index == kUnresolved)
        return tableFor(currentLocale());
    if (index == kNoTable)
        return nullptr;
    return tableForIndex(index);
}

// The voice's rows where a spoken line is being composed or said; a test's fixture tables are
// one table each.
const Table* currentTable() {
    const Table* table = interfaceTable();
    if (table == nullptr || spokenLookupDepth == 0 || overrideTablesRef() != nullptr)
        return table;
    return voiceTableOf(table);
}

} // namespace

static QString currentLocaleLocked(LocaleState& s);

namespace {
// Set once a language other than English was the current one in this process: only then can
// the window hold texts built in another language that a walk has to re-express.
std::atomic<bool> g_translationShown{false};
std::atomic<uint64_t> g_localeGeneration{0};
} // namespace

uint64_t localeGeneration() { return g_localeGeneration.load(std::memory_order_acquire); }

namespace {
// The language as this thread last read it and the generation it was read at. Readers run per
// print, per row and per paint (keys of kept pictures, figures held left to right, the voice's
// words): between two changes a read is a load of the generation and a copy of the supported
// code, made once from the table, with no lock and no search among the supported codes. Kept as
// an index, not a string, so nothing of it is left to destroy when the
// thread ends: a reader in a late destructor still finds it whole.
struct ReadLocale {
    uint64_t generation = UINT64_MAX;
    int index = -1;
};
constinit thread_local ReadLocale t_readLocale;

// A supported code by its place in kLocales. The strings are made once from the table and never
// destroyed, so a reader in a late destructor still copies a whole one.
QString supportedCode(int index) {
    static const auto* const codes = [] {
        auto* made = new std::array<QString, kLocaleCount>;
        for (int i = 0; i < kLocaleCount; ++i)
            (*made)[size_t(i)] = QString::fromLatin1(kLocales[i].code);
        return made;
    }();
    return index >= 0 && index < kLocaleCount ? (*codes)[size_t(index)] : QString();
}
} // namespace

QString currentLocale() {
    ReadLocale& read = t_readLocale;
    if (read.generation == g_localeGeneration.load(std::memory_order_acquire))
        return supportedCode(read.index);
    LocaleState& s = localeState();
    std::lock_guard lock(s.mutex);
    // Taken under the lock a change moves it under: what is read below is that generation's.
    const uint64_t generation = g_localeGeneration.load(std::memory_order_relaxed);
    const QString code = currentLocaleLocked(s);
    const int index = localeIndex(code);
    s.tableIndex.store(index > 0 ? index : kNoTable, std::memory_order_release);
    if (index > 0)
        g_translationShown.store(true, std::memory_order_relaxed);
    // A stored value that is no supported code is read again at every use, as it is given.
    if (index >= 0) {
        read.index = index;
        read.generation = generation;
    }
    return code;
}

QString currentLocaleLocked(LocaleState& s) {
    if (!s.envRead) {
        s.envRead = true;
        const QString env = qEnvironmentVariable("QUORVANE_LOCALE");
        if (localeIndex(env) >= 0)
            s.envOverride = env;
    }
    if (!s.envOverride.isEmpty())
        return s.envOverride;
    if (!s.storedLoaded) {
        s.storedLoaded = true;
        s.stored = livesettings::value(kLanguageKey).toString();
    }
    return s.stored.isEmpty() ? QStringLiteral("en") : s.stored;
}

void setCurrentLocale(const QString& code) {
    if (localeIndex(code) < 0)
        return;
    {
        LocaleState& s = localeState();
        std::lock_guard lock(s.mutex);
        s.stored = code;
        s.storedLoaded = true;
        s.tableIndex.store(kUnresolved, std::memory_order_release);
        g_localeGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    livesettings::write(kLanguageKey, code);
    logFormatted(LogLevel::Info, "Translation: language set to {}", code.toStdString());
    applyLocaleShaping();
}

QString seedLocaleOnFirstRun() {
    if (const QSettings& settings = livesettings::store();
        settings.contains(kLanguageKey) || settings.contains(kEulaKey))
        return {};
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty())
        return {};
    const QString code = localeCodeForUiLanguage(languages.first());
    if (code.isEmpty())
        return {};
    setCurrentLocale(code);
    return code;
}

QString localeCodeForUiLanguage(const QString& uiLanguage) {
    if (uiLanguage.isEmpty())
        return {};
    const QLocale locale(uiLanguage);
    switch (locale.language()) {
    case QLocale::Arabic:
        return QStringLiteral("ar");
    case QLocale::Chinese:
        return locale.script() == QLocale::SimplifiedHanScript ? QStringLiteral("zh") : QString();
    case QLocale::French:
        return QStringLiteral("fr");
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::Italian:
        return QStringLiteral("it");
    case QLocale::Japanese:
        return QStringLiteral("ja");
    case QLocale::Korean:
        return QStringLiteral("ko");
    case QLocale::Portuguese:
        return QStringLiteral("pt");
    case QLocale::Spanish:
        return QStringLiteral("es");
    default:
        return {};
    }
}

bool localeNeedsShaping(const QString& code) { return code == QLatin1String("ar"); }

void applyLocaleShaping() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    followLocaleInQtTexts();
    // Arabic reads right to left: Qt mirrors layouts, menus and dock areas by itself.
    const Qt::LayoutDirection direction = localeNeedsShaping(currentLocale()) ? Qt::RightToLeft : Qt::LeftToRight;
    if (QApplication::layoutDirection() != direction)
        QApplication::setLayoutDirection(direction);
    QFont font = QApplication::font();
    // Only Arabic needs complex shaping; skipping it elsewhere makes text layout cheaper.
    const auto wanted = localeNeedsShaping(currentLocale()) ? QFont::PreferDefault : QFont::PreferNoShaping;
    if (font.styleStrategy() == wanted)
        return;
    font.setStyleStrategy(wanted);
    QApplication::setFont(font);
    // A window built before the switch and not on screen kept the font it had resolved before
    // the new application font, and a widget with a style sheet, on screen or not, kept the font
    // its sheet was applied to: such a panel went on laying Arabic unshaped after the switch, its
    // runs 6 to 15 px wider than on the same panel opened on an Arabic desk. Each window resolves its font again, its
    // children after it, and each styled widget has its sheet applied again over the new font.
    // Only a switch into or out of Arabic changes the font, so only such a switch pays for this.
    QEvent change(QEvent::ApplicationFontChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QApplication::sendEvent(window, &change);
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->testAttribute(Qt::WA_StyleSheet)) {
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
}

SpokenLookup::SpokenLookup() { ++spokenLookupDepth; }
SpokenLookup::~SpokenLookup() { --spokenLookupDepth; }

QString tr_(const QString& english) {
    const Table* table = currentTable();
    if (table == nullptr)
        return english;
    const auto it = table->constFind(english);
    if (it != table->cend())
        return *it;
    const QString heading = headingViaTitle(*table, english);
    if (!heading.isEmpty())
        return heading;
    // Callers routinely pass texts that were already translated.
    if (translatedValues(*table).contains(english))
        return english;
    // A row kept in English on purpose is no miss.
    if (!english.isEmpty() && missSwitchOn() && !isKeptEnglish(english))
        noteMiss(english);
    return english;
}

QString tr_(const char* english) { return tr_(english ? QString::fromUtf8(english) : QString()); }

QString trProbe(const QString& english) {
    const Table* table = currentTable();
    if (table == nullptr)
        return {};
    const auto it = table->constFind(english);
    if (it != table->cend())
        return *it;
    return headingViaTitle(*table, english);
}

QString trNumbered(const QString& english) {
    const QString whole = trProbe(english);
    if (!whole.isEmpty())
        return whole;
    QString number;
    const QString pattern = i18nNumberedPattern(english, &number);
    if (pattern.isEmpty())
        return english;
    QString translated = trProbe(pattern);
    if (translated.isEmpty())
        return english;
    // A whole number is a count: the pattern's form for it, where its language has one ("in 2
    // minutes" is one word in Arabic, "in 1 minute" takes the singular in German).
    bool isCount = false;
    if (const qint64 count = number.toLongLong(&isCount); isCount)
        translated = trCount(pattern, pattern, count);
    return translated.replace(QStringLiteral("%1"), number);
}

QString trStatus(const QString& english) {
    const QString whole = trProbe(english);
    if (!whole.isEmpty())
        return whole;
    const QString& sep = statusSeparator();
    QString head;
    QString tail;
    if (!i18nSplitStatus(english, &head, &tail))
        return english;
    QString tailTr = trProbe(tail);
    if (tailTr.isEmpty())
        tailTr = tail;
    QString pattern = trProbe(head + sep + QStringLiteral("%1"));
    if (!pattern.isEmpty())
        return pattern.replace(QStringLiteral("%1"), tailTr);
    QString headTr = trProbe(head);
    if (headTr.isEmpty())
        headTr = head;
    return headTr + sep + tailTr;
}

QString trShown(const QString& text) {
    const QString numbered = trNumbered(text);
    return numbered != text ? numbered : trStatus(text);
}

namespace {

const QString& partSeparator() {
    static const QString sep = QStringLiteral(" \u00b7 ");
    return sep;
}

bool i18nClosesToken(QChar ch) { return ch == u',' || ch == u'.' || ch == u';' || ch == u':' || ch == u')'; }

// The numbers of a part that stand as words of their own ("10 sponsors", "in 30 days,", "8 of
// 12 filers"), each its start and length, in order; a figure glued to letters or signs
// ("13E-3", "$100M", "10b5-1", "5%", "06:24") belongs to its token and counts nothing.
QList<std::pair<qsizetype, qsizetype>> i18nCountTokens(const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> out;
    auto it = numberPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype from = match.capturedStart();
        qsizetype to = match.capturedEnd();
        // The pattern takes the sentence's comma or full stop after a figure with it.
        while (to - from > 1 && (text.at(to - 1) == u',' || text.at(to - 1) == u'.'))
            --to;
        const bool opens = from == 0 || text.at(from - 1).isSpace() || text.at(from - 1) == u'(';
        bool closes = to == text.size() || text.at(to).isSpace();
        if (!closes && i18nClosesToken(text.at(to)))
            closes = to + 1 == text.size() || text.at(to + 1).isSpace();
        if (opens && closes)
            out.append({from, to - from});
    }
    return out;
}

// The first of them; false when the part has none.
bool i18nCountToken(const QString& text, qsizetype* start, qsizetype* length) {
    const auto tokens = i18nCountTokens(text);
    if (tokens.isEmpty())
        return false;
    *start = tokens.first().first;
    *length = tokens.first().second;
    return true;
}

// A part with several counts ("8 of 12 filers by revenue"), read by the pattern with each count
// as its placeholder in order ("%1 of %2 filers by revenue") in the form of its last count, the
// one its noun follows; empty without a row for that pattern.
QString i18nMultiCountedPart(const QString& part) {
    const auto tokens = i18nCountTokens(part);
    if (tokens.size() < 2 || tokens.size() > 9)
        return {};
    QString pattern = part;
    for (qsizetype i = tokens.size() - 1; i >= 0; --i)
        pattern.replace(tokens.at(i).first, tokens.at(i).second, QStringLiteral("%") + QString::number(i + 1));
    if (trProbe(pattern).isEmpty())
        return {};
    QString plain = part.mid(tokens.last().first, tokens.last().second);
    plain.remove(QLatin1Char(','));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    bool ok = false;
    QString shown;
    if (point < 0) {
        const qint64 count = plain.toLongLong(&ok);
        if (ok)
            shown = trCount(pattern, pattern, count);
    } else {
        const double value = plain.toDouble(&ok);
        const QByteArray key = pattern.toUtf8();
        if (ok)
            shown = trCountDecimal(key.constData(), key.constData(), value, int(plain.size() - point - 1));
    }
    if (!ok)
        return {};
    // Each count in its place; a form that says a count in words has no place for it.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i)
        shown.replace(QStringLiteral("%") + QString::number(i + 1), part.mid(tokens.at(i).first, tokens.at(i).second));
    return shown;
}

// A part with a count in its pattern's form for that count; empty when the pattern has no row
// (the forms sit beside the plural's own row, or the singular's when the service wrote one).
QString i18nCountedPart(const QString& part) {
    qsizetype start = 0;
    qsizetype length = 0;
    if (!i18nCountToken(part, &start, &length))
        return {};
    QString pattern = part;
    pattern.replace(start, length, QStringLiteral("%1"));
    if (trProbe(pattern).isEmpty())
        return {};
    const QString written = part.mid(start, length);
    QString plain = written;
    plain.remove(QLatin1Char(','));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    bool ok = false;
    if (point < 0) {
        const qint64 count = plain.toLongLong(&ok);
        return ok ? trCountArg(pattern, pattern, count, written) : QString();
    }
    const double value = plain.toDouble(&ok);
    if (!ok)
        return {};
    const QByteArray key = pattern.toUtf8();
    QString shown = trCountDecimal(key.constData(), key.constData(), value, int(plain.size() - point - 1));
    return shown.replace(QStringLiteral("%1"), written);
}

// A part whose figure is data inside a token ("scanned 06:24 UTC", "above $100M"): its pattern
// with that token as the placeholder; empty without a row or when the token is the whole part.
QString i18nTokenPart(const QString& part) {
    static const QRegularExpression token(QStringLiteral("\\S*\\d\\S*"));
    const QRegularExpressionMatch match = token.match(part);
    if (!match.hasMatch())
        return {};
    qsizetype length = match.capturedLength();
    while (length > 1 && i18nClosesToken(part.at(match.capturedStart() + length - 1)) &&
           part.at(match.capturedStart() + length - 1) != u')')
        --length;
    if (length == part.size())
        return {};
    QString pattern = part;
    pattern.replace(match.capturedStart(), length, QStringLiteral("%1"));
    QString shown = trProbe(pattern);
    if (shown.isEmpty())
        return {};
    return shown.replace(QStringLiteral("%1"), part.mid(match.capturedStart(), length));
}

QString i18nServicePart(const QString& part) {
    const QString whole = trProbe(part);
    if (!whole.isEmpty())
        return whole;
    const QString counted = i18nCountedPart(part);
    if (!counted.isEmpty())
        return counted;
    const QString counts = i18nMultiCountedPart(part);
    if (!counts.isEmpty())
        return counts;
    const QString numbered = trNumbered(part);
    if (numbered != part)
        return numbered;
    const QString token = i18nTokenPart(part);
    return token.isEmpty() ? part : token;
}

} // namespace

QString trServiceSentence(const QString& text) {
    if (currentTable() == nullptr)
        return text;
    const QString whole = trProbe(text);
    if (!whole.isEmpty())
        return whole;
    const QString& dot = partSeparator();
    if (!text.contains(dot))
        return i18nServicePart(text);
    QStringList parts = text.split(dot);
    for (QString& part : parts)
        part = i18nServicePart(part);
    return parts.join(dot);
}

QString trSense(const QString& word, const QString& senseKey) {
    if (currentLocale() == QLatin1String("en"))
        return word;
    const QString sensed = trProbe(senseKey);
    return sensed.isEmpty() ? tr_(word) : sensed;
}

QString countrySenseKey(const QString& name) { return name + QLatin1String(" (country or region)"); }

QString trCountry(const QString& name) {
    if (name.isEmpty() || currentTable() == nullptr)
        return name;
    const QString shown = trProbe(countrySenseKey(name));
    return shown.isEmpty() ? name : shown;
}

bool isKeptEnglish(const QString& english) {
    const QSet<QString>* kept = keptForIndex(localeIndex(currentLocale()));
    return kept != nullptr && kept->contains(english);
}

namespace {

bool i18nHasLetters(const QString& text) {
    for (const QChar ch : text)
        if (ch.isLetter())
            return true;
    return false;
}

bool i18nCoveredAsIs(const QString& text) {
    return !i18nHasLetters(text) || !trProbe(text).isEmpty() || isKeptEnglish(text);
}

bool i18nCoveredNumbered(const QString& text) {
    if (i18nCoveredAsIs(text))
        return true;
    const QString pattern = i18nNumberedPattern(text, nullptr);
    return !pattern.isEmpty() && i18nCoveredAsIs(pattern);
}

} // namespace

bool hasTranslationRow(const QString& english) {
    if (currentTable() == nullptr)
        return true; // English needs no rows
    if (i18nCoveredNumbered(english))
        return true;
    QString inner;
    if (splitBracketed(english, &inner))
        return i18nCoveredNumbered(inner);
    const QString& sep = statusSeparator();
    QString head;
    QString tail;
    if (!i18nSplitStatus(english, &head, &tail))
        return false;
    return (i18nCoveredAsIs(head + sep + QStringLiteral("%1")) || i18nCoveredNumbered(head)) &&
           i18nCoveredNumbered(tail);
}

bool translationShownInProcess() {
    return g_translationShown.load(std::memory_order_relaxed) || overrideTablesRef() != nullptr;
}

namespace {

// Every English source behind each translated text, of every language. A text more than one
// source gives is read back only where its sources differ in letter case alone (Korean has no
// capitals: "Start Drill" and "START DRILL" are one text), as the caption form; a text that is
// itself an English source read back as another source is refused too, since the widget may have
// been built with it in English. Qt's own "OK" is the Spanish for "PASS" as well, and read back as
// that it showed a German trader "ERFÜLLT" on a dialog's confirming button.
Table i18nReverseTable() {
    QHash<QString, QStringList> sources;
    QSet<QString> english;
    for (int i = 1; i < kLocaleCount; ++i) {
        const Table* table = tableFor(QString::fromLatin1(kLocales[i].code));
        if (table == nullptr)
            continue;
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            english.insert(it.key());
            QStringList& found = sources[it.value()];
            if (!found.contains(it.key()))
                found << it.key();
        }
        // The rows a language keeps in English ("OK") are English sources too, with no entry.
        if (const QSet<QString>* kept = keptForIndex(i))
            english.unite(*kept);
    }
    Table reverse;
    reverse.reserve(sources.size());
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        QStringList& found = it.value();
        if (english.contains(it.key()) && !found.contains(it.key()))
            found << it.key(); // the shown text is a translation and an English source of its own
        std::sort(found.begin(), found.end());
        const bool oneWord = std::all_of(found.cbegin(), found.cend(), [&found](const QString& source) {
            return source.compare(found.front(), Qt::CaseInsensitive) == 0;
        });
        if (!oneWord)
            continue;
        const auto caption = std::find_if(found.cbegin(), found.cend(),
                                          [](const QString& source) { return source != source.toUpper(); });
        reverse.insert(it.key(), caption != found.cend() ? *caption : found.front());
    }
    return reverse;
}

} // namespace

QString englishFor(const QString& translated) {
    // Built outside the lock: building tables may take a while and logs.
    MissPathState& s = missPath();
    {
        std::lock_guard lock(s.mutex);
        if (s.reverse)
            return s.reverse->value(translated);
    }
    Table reverse = i18nReverseTable();
    std::lock_guard lock(s.mutex);
    if (!s.reverse)
        s.reverse = std::move(reverse);
    return s.reverse->value(translated);
}

const QSet<QString>& translatedValues(const QHash<QString, QString>& table) {
    MissPathState& s = missPath();
    std::lock_guard lock(s.mutex);
    auto& slot = s.valueSets[&table];
    if (!slot) {
        slot = std::make_unique<QSet<QString>>();
        slot->reserve(table.size());
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            slot->insert(it.value());
    }
    return *slot;
}

void registerHeadingTitle(const QString& heading, const QString& title) {
    if (heading.isEmpty() || title.isEmpty() || heading == title)
        return;
    MissPathState& s = missPath();
    std::lock_guard lock(s.mutex);
    s.headings.insert(heading, title);
}

QString uiDate(const QDate& date, const QString& format) {
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return date.toString(format);
    return asciiDigits(QLocale(code).toString(date, tr_(format)));
}

QString uiDateTime(const QDateTime& dateTime, const QString& format) {
    const QString code = currentLocale();
    if (code == QLatin1String("en"))
        return dateTime.toString(format);
    return asciiDigits(QLocale(code).toString(dateTime, tr_(format)));
}

QString uiQuarter(int year, int quarter) {
    const QString y = QString::number(year);
    const QString q = QString::number(quarter);
    if (quarter < 1 || quarter > 4)
        return QStringLiteral("Q%1 %2").arg(q, y);
    return tr_("Q%1 %2").arg(q, y);
}

QString uiQuarterShown(const QString& label) {
    static const QRegularExpression quarterFirst(QStringLiteral("^Q([1-4]) (\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})-Q([1-4])$"));
    if (currentLocale() == QLatin1String("en"))
        return label;
    if (const QRegularExpressionMatch m = quarterFirst.match(label); m.hasMatch())
        return uiQuarter(m.captured(2).toInt(), m.captured(1).toInt());
    if (const QRegularExpressionMatch m = yearFirst.match(label); m.hasMatch())
        return uiQuarter(m.captured(1).toInt(), m.captured(2).toInt());
    return label;
}

QString uiFiscalYear(int year) { return tr_("FY%1").arg(QString::number(year)); }

QString uiDayName(int weekday) {
    if (weekday < 1 || weekday > 7)
        return {};
    const QString code = currentLocale();
    if (code == QLatin1String("en")) {
        static const char* const kNames[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
        return QString::fromLatin1(kNames[weekday - 1]);
    }
    return QLocale(code).dayName(weekday, QLocale::ShortFormat).toUpper();
}

bool splitBracketed(const QString& text, QString* inner) {
    if (text.size() < 5 || !text.startsWith(QLatin1String("[ ")) || !text.endsWith(QLatin1String(" ]")))
        return false;
    if (inner)
        *inner = text.mid(2, text.size() - 4);
    return true;
}

void startStartupSampler() {}

namespace i18n_testing {

void overrideTables(const QHash<QString, QHash<QString, QString>>& tables) {
    static QHash<QString, Table> fixture;
    fixture = tables;
    overrideTablesRef() = tables.isEmpty() ? nullptr : &fixture;
    MissPathState& s = missPath();
    std::lock_guard lock(s.mutex);
    s.valueSets.clear();
    s.reverse.reset();
}

void resetProcessState() {
    {
        LocaleState& s = localeState();
        std::lock_guard lock(s.mutex);
        s.envRead = false;
        s.envOverride.clear();
        s.storedLoaded = false;
        s.stored.clear();
        s.tableIndex.store(kUnresolved, std::memory_order_release);
        g_localeGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    MissPathState& s = missPath();
    std::lock_guard lock(s.mutex);
    s.misses.clear();
    s.missSwitch.reset();
    s.headings.clear();
}

} // namespace i18n_testing

} // namespace quorvane
