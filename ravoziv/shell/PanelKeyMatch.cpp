// Panel key matching; see PanelKeyMatch.h.
//
// Words are compared with whole title words, never with arbitrary substrings: otherwise
// "germany" (synonym "de") would hit every title with "index" in it, and "us" any "status".
#include "shell/PanelKeyMatch.h"

#include <QSet>
#include <QStringList>

namespace quorvane {
namespace {

constexpr const char* kStopWords[] = {"the",    "a",    "an",     "open", "show", "my", "panel",
                                      "window", "view", "please", "up",   "me",   "to", "for"};

// Each row holds lower-case forms that stand for one another, eight at most; places left unfilled
// are null. A form must be a single word as words() yields it, since members are compared with
// whole title words.
constexpr const char* kSynonymRows[][8] = {
    {"us", "usa", "usd", "dollar", "american", "america"},
    {"china", "chinese", "cny", "yuan", "rmb", "renminbi"},
    {"ea", "euro", "eur", "eurozone", "europe", "european", "euroarea"},
    {"uk", "british", "britain", "gbp", "sterling", "pound"},
    {"japan", "japanese", "jpy", "yen"},
    {"de", "germany", "german", "deutschland"},
    {"fr", "france", "french"},
    {"it", "italy", "italian"},
    {"es", "spain", "spanish"},
    {"canada", "canadian", "cad"},
    {"mexico", "mexican", "mxn", "peso"},
    {"brazil", "brazilian", "brl"},
    {"india", "indian", "inr", "rupee"},
    {"turkey", "turkish", "try", "lira"},
    {"safrica", "southafrica", "zar", "rand"},
    {"korea", "korean", "krw", "won"},
    {"indonesia", "indonesian", "idr"},
    {"switzerland", "swiss", "chf"},
    {"australia", "australian", "aud"},
    {"ppi", "producer"},
    {"reer", "effective"},
};

const QSet<QString>& stopWords() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* w : kStopWords)
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

const QList<QStringList>& synonymGroups() {
    static const QList<QStringList> groups = [] {
        QList<QStringList> out;
        for (const auto& row : kSynonymRows) {
            QStringList g;
            for (const char* m : row) {
                if (m)
                    g << QString::fromLatin1(m);
            }
            out << g;
        }
        return out;
    }();
    return groups;
}

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    return c.isLetterOrNumber();
}

QStringList words(const QString& text) {
    QStringList out;
    qsizetype start = -1;
    // The loop runs one step past the end so that a word reaching the last character is still
    // closed and added.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inside = i < text.size() && isWordChar(text[i]);
        if (inside && start < 0)
            start = i;
        else if (!inside && start >= 0) {
            out << text.mid(start, i - start);
            start = -1;
        }
    }
    return out;
}

} // namespace

namespace {

// Tries the prefix test first, then the synonym rows. Both are case-sensitive, so token and
// titleWords must already be lower-case.
bool tokenMatchesWords(const QString& token, const QStringList& titleWords) {
    // An empty token is a prefix of every word and would match any title that has one.
    if (token.isEmpty())
        return false;
    for (const QString& w : titleWords) {
        if (w.startsWith(token))
            return true;
    }
    for (const QStringList& group : synonymGroups()) {
        // Only a request word given in full reaches its synonyms: "germ" matches the title word
        // "germany" by prefix, but not "de".
        if (!group.contains(token))
            continue;
        for (const QString& member : group) {
            if (member != token && titleWords.contains(member))
                return true;
        }
    }
    return false;
}

} // namespace

bool panelTokenMatches(const QString& token, const QString& title) { return tokenMatchesWords(token, words(title)); }

// Counts for each title how many wanted words it matches and keeps the best. For "open the us
// yield", "open" and "the" fall away; "Dollar Index" scores 1 through the synonym "dollar", "US
// Yield Curve" scores 2 and its key is returned.
QString bestPanelKeyPure(const QList<std::pair<QString, QString>>& catalog, const QString& request) {
    QStringList wanted;
    for (const QString& w : words(request.toLower())) {
        if (!stopWords().contains(w))
            wanted << w;
    }
    if (wanted.isEmpty())
        return {};

    const std::pair<QString, QString>* best = nullptr;
    int bestCount = 0;
    qsizetype bestLength = 0;
    for (const auto& entry : catalog) {
        const QString title = entry.second.toLower();
        const QStringList titleWords = words(title);
        int count = 0;
        for (const QString& w : wanted)
            count += tokenMatchesWords(w, titleWords) ? 1 : 0;
        if (count == 0)
            continue;
        // A higher count wins, then the shorter title; with both equal the earlier entry stays, so
        // catalog order decides.
        if (!best || count > bestCount || (count == bestCount && title.size() < bestLength)) {
            best = &entry;
            bestCount = count;
            bestLength = title.size();
        }
    }
    // bestCount is the highest count reached, so falling short of wanted.size() means that no
    // title matched every word. A word given twice counts twice on both sides.
    if (!best || bestCount != wanted.size())
        return {};
    return best->first;
}

} // namespace quorvane
