// Ranked command search; see CommandSearch.h.
#include "shell/commands/CommandSearch.h"

#include <rapidfuzz/fuzz.hpp>

#include <algorithm>
#include <string>

#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"

namespace quorvane {

namespace command_search {

namespace {

// Turns typed letters into a ranked list of commands. CommandRegistry::rankedSearch() walks the
// table, strips each title with matchedTitle(), takes the better of the rule score and the fuzzy
// ratio, drops weak matches and sorts the rest. matchScore() scores one command from the same
// parts but without its translated title, so a change to the scoring belongs in both.
const QLatin1String kAreaSeparator(": ");
const QLatin1String kToggle("Toggle ");

QString leafOf(const QString& id) {
    const qsizetype dot = id.lastIndexOf(u'.');
    return dot < 0 ? id : id.mid(dot + 1);
}

// The rule part of the score: title and leaf rules and compactness, without the fuzzy ratio.
double ruleScore(const QString& trimmedQuery, const QString& q, const QString& t, const QString& matched,
                 const QString& id) {
    // The rules compete through max and are not added up. Leaf rules aside, "all" against "flatten
    // all" has greedy spans 2, 9 and 10, so compactness gives 68 + 24 * 3/9 = 76 and the substring
    // rule wins with 82. "pos" against "flatten all positions" sits in one run, so compactness
    // gives 92 and wins.
    double score = 0.0;
    if (t.startsWith(q))
        score = kTitlePrefix;
    else if (t.contains(q))
        score = kTitleSubstring;
    const QString l = leafOf(id).toLower();
    if (l.startsWith(q))
        score = std::max(score, kLeafPrefix);
    else if (l.contains(q))
        score = std::max(score, kLeafSubstring);
    const QList<int> spans = subsequenceSpans(trimmedQuery, matched);
    if (!spans.isEmpty()) {
        const int width = std::max(1, spans.last() - spans.first() + 1);
        score = std::max(score, kCompactBase + kCompactRange * (static_cast<double>(q.size()) / width));
    }
    return score;
}

} // namespace

// "View: Toggle Grid" loses 6 characters for the area and 7 for the toggle word, giving "Grid" and
// an offset of 13. Both comparisons are case-sensitive, and only the first ": " splits the title.
QString matchedTitle(const QString& title, int* offset) {
    int dropped = 0;
    QString rest = title;
    const qsizetype colon = title.indexOf(kAreaSeparator);
    if (colon >= 0) {
        dropped = static_cast<int>(colon + kAreaSeparator.size());
        rest = title.mid(dropped);
    }
    if (rest.startsWith(kToggle)) {
        rest.remove(0, kToggle.size());
        dropped += static_cast<int>(kToggle.size());
    }
    if (offset)
        *offset = dropped;
    return rest;
}

double matchScore(const QString& trimmedQuery, const QString& title, const QString& id) {
    const QString matched = matchedTitle(title, nullptr);
    const QString q = trimmedQuery.toLower();
    const QString t = matched.toLower();
    const double rules = ruleScore(trimmedQuery, q, t, matched, id);
    const double fuzzy = rapidfuzz::fuzz::WRatio(q.toStdString(), t.toStdString(), 0.0);
    return std::max(rules, fuzzy);
}

// The bounds are inclusive. A score from 58 up to just below 68 is tier 0 and still a hit.
int tierOf(double m) {
    if (m >= kTier3)
        return 3;
    if (m >= kTier2)
        return 2;
    if (m >= kTier1)
        return 1;
    return 0;
}

} // namespace command_search

QList<int> subsequenceSpans(const QString& query, const QString& target) {
    // Lower-cased one code unit at a time, so positions stay indices into the original target.
    QList<int> out;
    if (query.isEmpty())
        return out;
    out.reserve(query.size());
    qsizetype qi = 0;
    for (qsizetype i = 0; i < target.size() && qi < query.size(); ++i) {
        if (target.at(i).toLower() == query.at(qi).toLower()) {
            out.append(static_cast<int>(i));
            ++qi;
        }
    }
    // A partial match is thrown away, so an empty list can be read as "not a subsequence".
    if (qi < query.size())
        out.clear();
    return out;
}

QList<RankedCommand> CommandRegistry::rankedSearch(const QString& query, SearchScope scope) const {
    using namespace command_search;
    QList<RankedCommand> hits;
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return hits;
    const CommandFrecency& frecency = CommandFrecency::instance();
    // Read once, so that the use history of every candidate is aged against the same instant.
    const int64_t now = frecency.nowMs();
    const QString q = trimmed.toLower();
    const std::string qUtf8 = q.toStdString();
    // One prepared scorer for the whole pass; it gives the same ratio as the plain call.
    const rapidfuzz::fuzz::CachedWRatio<char> fuzzy(qUtf8);

    for (const Command& c : m_commands) {
        if (!inScope(c.id, scope))
            continue;
        int offset = 0;
        const QString matched = matchedTitle(c.title, &offset);
        const QString t = matched.toLower();
        double m = ruleScore(trimmed, q, t, matched, c.id);
        m = std::max(m, fuzzy.similarity(t.toStdString(), 0.0));
        bool exact = t == q;
        // A translated title is found by what the palette shows as well as by its English.
        if (const QString shown = CommandPalette::displayTitle(c.title); shown != c.title) {
            const QString shownMatched = matchedTitle(shown, nullptr);
            const QString shownLower = shownMatched.toLower();
            // The translated title goes through the rules only; the fuzzy ratio is taken on the
            // stored title alone.
            m = std::max(m, ruleScore(trimmed, q, shownLower, shownMatched, c.id));
            exact = exact || shownLower == q;
        }
        // Tested before the use boost is added, so frequent use cannot lift a poor match into the
        // list.
        if (m < kCutOff)
            continue;
        RankedCommand hit;
        hit.command = c;
        // An unused title prefix scores 3000 + 96 = 3096. A compact 92 with a boost of 0.5 reaches
        // 3112 and passes it, while a title substring of 82 with a boost of 1 stops at 2122, a
        // tier below.
        hit.score = tierOf(m) * kTierWeight + m + kFrecencyWeight * frecency.boost(c.id, now) +
                    (exact ? kExactTitleBonus : 0.0);
        // Spans are taken in the stripped stored title and then shifted to index the full one.
        // They stay empty for a hit that only the fuzzy ratio, the leaf or the translation found.
        hit.spans = subsequenceSpans(trimmed, matched);
        for (int& p : hit.spans)
            p += offset;
        hits.append(std::move(hit));
    }
    std::sort(hits.begin(), hits.end(), [](const RankedCommand& a, const RankedCommand& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return QString::compare(a.command.title, b.command.title, Qt::CaseSensitive) < 0;
    });
    return hits;
}

} // namespace quorvane
