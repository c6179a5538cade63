// A study's texts as the chart shows them; see StudyLabelText.h.
#include "chart/StudyLabelText.h"

#include <QRegularExpression>

#include "core/Translation.h"

namespace quorvane {
namespace {

bool labelLocaleIsEnglish() { return currentLocale() == QLatin1String("en"); }

// "(roll 09Z)" after a VWAP or session-levels name; other brackets hold numbers only.
QString shownLabelArguments(const QString& arguments) {
    static const QRegularExpression roll(QStringLiteral("^\\(roll (\\d+)Z\\)$"));
    const QRegularExpressionMatch m = roll.match(arguments);
    if (m.hasMatch())
        return QLatin1Char('(') + tr_("roll %1Z").arg(m.captured(1)) + QLatin1Char(')');
    return arguments;
}

} // namespace

QString shownStudyLabel(const QString& english) {
    if (english.isEmpty() || labelLocaleIsEnglish())
        return english;
    const QString whole = trProbe(english);
    if (!whole.isEmpty())
        return whole;
    // A problem or a hint after the label: "SMA(20) - pick a source study".
    const qsizetype dash = english.indexOf(QLatin1String(" - "));
    if (dash > 0)
        return shownStudyLabel(english.left(dash)) + QLatin1String(" - ") + tr_(english.mid(dash + 3));
    // A study that reads another: "SMA(20) of CVD".
    const qsizetype of = english.indexOf(QLatin1String(" of "));
    if (of > 0)
        return tr_("%1 of %2").arg(shownStudyLabel(english.left(of)), shownStudyLabel(english.mid(of + 4)));
    // A study computed on higher-timeframe bars: "HTF SMA(21) 1h derived".
    static const QRegularExpression derived(QStringLiteral("^(.+) (\\S+) derived$"));
    if (const QRegularExpressionMatch m = derived.match(english); m.hasMatch())
        return tr_("%1 %2 derived").arg(shownStudyLabel(m.captured(1)), m.captured(2));
    // A family prefix and a member: "Payoff: Long Call".
    const qsizetype colon = english.indexOf(QLatin1String(": "));
    if (colon > 0)
        return tr_(english.left(colon)) + QLatin1String(": ") + tr_(english.mid(colon + 2));
    // A name and its settings: "Stochastic(14)", "VWAP (roll 09Z)".
    const qsizetype paren = english.indexOf(QLatin1Char('('));
    if (paren > 0 && english.endsWith(QLatin1Char(')'))) {
        const QString name = english.left(paren);
        const QString trimmed = name.trimmed();
        return tr_(trimmed) + name.mid(trimmed.size()) + shownLabelArguments(english.mid(paren));
    }
    return tr_(english);
}

QString shownStudyLabel(const std::string& english) { return shownStudyLabel(QString::fromStdString(english)); }

QString shownStudyInputText(const std::string& english) {
    const QString text = QString::fromStdString(english);
    return text.isEmpty() || labelLocaleIsEnglish() ? text : tr_(text);
}

QString shownStudyPickerEntry(const std::string& english) {
    const QString text = QString::fromStdString(english);
    if (text.isEmpty() || labelLocaleIsEnglish())
        return text;
    static const QRegularExpression entry(QStringLiteral("^(\\d+) (.*?)( \\(this study\\))?$"));
    const QRegularExpressionMatch m = entry.match(text);
    if (!m.hasMatch())
        return tr_(text);
    QString shown = m.captured(1) + QLatin1Char(' ') + shownStudyLabel(m.captured(2));
    if (!m.captured(3).isEmpty())
        shown += QLatin1Char(' ') + tr_("(this study)");
    return shown;
}

} // namespace quorvane
