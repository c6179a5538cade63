// The recogniser's command grammar and its coverage rule; see AsrGrammar.h.
#include "voice/helper/AsrGrammar.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

namespace quorvane::asrgrammar {

namespace {

// The names of this terminal that no dictionary spells, with the ways a speaker says them.
const std::map<std::string, std::vector<std::string>>& ownNames() {
    static const std::map<std::string, std::vector<std::string>> names{
        {"quorvane", {"K W AO R V EY N", "K W AO V EY N", "K W OW R V EY N"}},
        {"veylor", {"V EY L ER", "V EY L AO R"}},
        {"spooz", {"S P UW Z"}},
        {"spoo", {"S P UW"}},
        {"nasdack", {"N AE Z D AE K"}},
    };
    return names;
}

// Words of the near pairs as British speech says them: its rounded "o" (the vowel of "lot") is
// nearer the model's "AO" than the "AA" its American dictionary spells, and heard with "AA" a
// British "dom" comes out as "dollar" ("open E S dom" as "open es dollar" in espeak-ng's British
// voices, every time). Each word keeps its dictionary form beside this one.
const std::map<std::string, std::string>& britishVowels() {
    static const std::map<std::string, std::string> forms{
        {"dom", "D AO M"},
        {"dollar", "D AO L ER"},
        {"bonds", "B AO N D Z"},
    };
    return forms;
}

const char* letterPhones(char c) {
    static const char* const kLetters[26] = {"EY",  "B IY", "S IY",   "D IY",           "IY",   "EH F", "JH IY",
                                             "EY CH", "AY", "JH EY",  "K EY",           "EH L", "EH M", "EH N",
                                             "OW",  "P IY", "K Y UW", "AA R",           "EH S", "T IY", "Y UW",
                                             "V IY", "D AH B AH L Y UW", "EH K S",      "W AY", "Z IY"};
    static const char* const kDigits[10] = {"Z IH R OW", "W AH N", "T UW",  "TH R IY",   "F AO R",
                                            "F AY V",    "S IH K S", "S EH V AH N", "EY T", "N AY N"};
    if (c >= 'a' && c <= 'z')
        return kLetters[c - 'a'];
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    return nullptr;
}

std::string spelled(const std::string& word) {
    std::string out;
    for (char c : word) {
        const char* p = letterPhones(c);
        if (!p)
            return std::string();
        if (!out.empty())
            out += ' ';
        out += p;
    }
    return out;
}

// The fewest dictionary words of three letters or more that make up the word, joined.
std::string fromParts(const std::string& word, const Lookup& lookup) {
    const size_t n = word.size();
    std::vector<int> best(n + 1, 1 << 20);
    std::vector<std::string> phones(n + 1);
    best[0] = 0;
    for (size_t end = 3; end <= n; ++end)
        for (size_t start = 0; start + 3 <= end; ++start) {
            if (best[start] >= (1 << 20) || best[start] + 1 >= best[end])
                continue;
            if (start == 0 && end == n)
                continue; // the whole word is what the dictionary lacks
            const std::string p = lookup(word.substr(start, end - start));
            if (p.empty())
                continue;
            best[end] = best[start] + 1;
            phones[end] = phones[start].empty() ? p : phones[start] + ' ' + p;
        }
    return best[n] < (1 << 20) ? phones[n] : std::string();
}

// Words a speaker says that sound like the wake phrase's name, or like the phrase run together,
// for the wake grammar's other branch. Left out: "quarter", since British speech says the name
// "K W AO V EY N", which the model hears as "quarter" as readily as the name; and words that join
// into the name ("quorum" and "raven"), or the name would lose to itself.
const std::vector<std::string>& soundAlikes() {
    static const std::vector<std::string> words{
        "go",     "away",   "over",   "vane",    "covariance", "corvette", "cover",    "covers",
        "cove",   "core",   "vein",   "vain",    "van",        "corbin",   "corvin",   "quaver",
        "quiver", "carver", "carvin", "convene", "caravan",    "covenant", "governor", "gavin",
        "kevin",  "mervin", "marvin", "corvus",  "convey",     "caravel",  "quarry",   "quarrel"};
    return words;
}

// Near misses whose only difference from the name is the sound before its W ("hey swore vane",
// "hey sworn vane", "hey door vein"), in the same branch: with nothing that spells them, the
// grammar's nearest was the name, and it woke the terminal. Left out, though they are near misses
// of the same kind: those the model hears in the names of slower voices ("swarm", "dwarf", "war",
// "warn", "four", "for", "more", and "lane" for the name's end), which took more names from those
// voices than they kept near misses out.
//
// And words that say the name's own "K W AO" and part from it after the vowel ("hey squawk vane",
// "hey quarts vane"): they stand for the near misses that do so ("squaw", "squall", "sward",
// "quart"), to which nothing else in the grammar was nearer than the name. Left out: "quart", the
// name's own first half, which names were heard as in fast voices and in a slower one ("hey quart"
// for the whole phrase, "hay quart vane"), and "squall" and "squalls", which Welsh voices' names
// were heard as ("a squall quaver", "a squalls away"). A loop of any phones in place of the name,
// or of its first half before "vane", at whatever cost a phone, took names as fast as it refused
// near misses: the loop explains a name's frames as well as a near miss's.
const std::vector<std::string>& nearMisses() {
    static const std::vector<std::string> words{"swore", "sworn", "door", "squawk", "quarts"};
    return words;
}

// A stop's burst of breath, the sound the name's K is heard as.
bool isBurst(const std::string& p) {
    return p == "P" || p == "T" || p == "K" || p == "B" || p == "D" || p == "G";
}

// A burst of breath without the voice: a P, a T or a K, or one rubbed against the next sound (a CH
// or a JH).
bool isVoicelessBurst(const std::string& p) { return p == "P" || p == "T" || p == "K" || p == "CH" || p == "JH"; }

// Silence or a filler in a loop's reading.
bool isQuiet(const std::string& p) { return p.empty() || p == "SIL" || p[0] == '+' || p[0] == '<' || p[0] == '['; }

bool isVowel(const std::string& p) {
    static const std::set<std::string> vowels{"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                              "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
    return vowels.count(p) > 0;
}

// The same pronunciation as British speech says it, without the "R" after a vowel that no vowel
// follows ("chart" as "CH AA T", "order" as "AO D AH"); empty when nothing changes.
std::string nonRhotic(const std::string& phones) {
    const std::vector<std::string> ps = phonesOf(phones);
    bool changed = false;
    std::string out;
    for (size_t i = 0; i < ps.size(); ++i) {
        const bool vowelFollows = i + 1 < ps.size() && isVowel(ps[i + 1]);
        std::string p = ps[i];
        if (p == "R" && i > 0 && isVowel(ps[i - 1]) && !vowelFollows)
            p.clear();
        else if (p == "ER" && !vowelFollows)
            p = "AH";
        changed = changed || p != ps[i];
        if (!p.empty())
            out += (out.empty() ? "" : " ") + p;
    }
    return changed ? out : std::string();
}

// The name said without one of the two sounds it opens on, each as one word: without its W
// ("hey core vane" run together), the sound after the K is the name's own vowel in many voices,
// and only the W the name has and this lacks tells them apart; without its K ("hey war vein"),
// the W glides into the same vowel, and only the burst before it does. Left out: the name with
// another sound in place of its onset ("hey torvane"), which is not one form but one for every
// consonant a speaker may put there.
struct NameWithoutAnOnsetSound {
    const char* word;
    const char* kept; // the onset sound it keeps, in place of the name's "K W"
};
constexpr NameWithoutAnOnsetSound kNameWithoutAnOnsetSound[] = {{"corevane", "K"}, {kNameWithoutK, "W"}};

// The name's own pronunciations with one sound of its "K W" onset taken out ("K W OW R V EY N"
// as "K OW R V EY N", or as "W OW R V EY N").
std::vector<std::string> withOnsetKept(const std::string& kept) {
    std::vector<std::string> out;
    for (const std::string& phones : ownNames().at(kWakeName))
        if (phones.rfind("K W ", 0) == 0)
            out.push_back(kept + " " + phones.substr(4));
    return out;
}

// The wake phrases as one alternative; the same phrases with the name said without its W, and
// without its K, as the next, in the same places and with the same weight, so that the sound alone
// decides whether the name was said; and a lead word (theirs, or "a") followed by one or more words
// that sound like them as the other.
void wakeBranches(const std::vector<std::vector<std::string>>& wakePhrases, const Lookup& lookup, Grammar& g) {
    std::set<std::string> leads{"a"};
    for (const auto& ws : wakePhrases) {
        std::string phrase;
        for (const std::string& w : ws)
            phrase += (phrase.empty() ? "" : " ") + w;
        g.wakePhrases += (g.wakePhrases.empty() ? "" : " | ") + phrase;
        if (ws.size() > 1 && ws.front() != kWakeName)
            leads.insert(ws.front());
    }
    for (const NameWithoutAnOnsetSound& form : kNameWithoutAnOnsetSound) {
        for (const auto& ws : wakePhrases) {
            std::string rival;
            for (const std::string& w : ws)
                rival += (rival.empty() ? "" : " ") + (w == kWakeName ? std::string(form.word) : w);
            g.withoutAnOnsetSound += (g.withoutAnOnsetSound.empty() ? "" : " | ") + rival;
        }
        for (const std::string& phones : withOnsetKept(form.kept))
            g.coined.push_back(Coined{form.word, phones, false});
    }
    std::string alikes, lead;
    for (const auto* list : {&soundAlikes(), &nearMisses()})
        for (const std::string& w : *list)
            if (!lookup(w).empty())
                alikes += (alikes.empty() ? "" : " | ") + w;
    for (const std::string& w : leads)
        if (!lookup(w).empty())
            lead += (lead.empty() ? "" : " | ") + w;
    if (!alikes.empty())
        g.soundAlike = (lead.empty() ? "" : "[" + lead + "] ") + "(" + alikes + ")+";
}

} // namespace

std::string wakeGrammar(const Grammar& g, const std::string& heardCommand) {
    if (g.wakePhrases.empty())
        return std::string();
    std::string heard;
    for (const std::string& w : words(heardCommand))
        heard += (heard.empty() ? "" : " ") + w;
    std::string body = "(" + g.wakePhrases + ")";
    if (!g.withoutAnOnsetSound.empty())
        body += " | (" + g.withoutAnOnsetSound + ")";
    if (!g.soundAlike.empty())
        body += " | " + g.soundAlike;
    if (!heard.empty() && !callsTheTerminal(heard))
        body += " | " + heard;
    return "#JSGF V1.0;\ngrammar wake;\npublic <heard> = " + body + ";\n";
}

bool callsTheTerminal(const std::string& hyp) {
    const std::vector<std::string> ws = words(hyp);
    return std::find(ws.begin(), ws.end(), kWakeName) != ws.end();
}

bool heardTheNamesOpening(const std::string& wake) {
    const std::vector<std::string>& spelled = nearMisses();
    for (const std::string& w : words(wake))
        if (w == "core" || w == "quarry" || std::find(spelled.begin(), spelled.end(), w) != spelled.end())
            return true;
    return false;
}

bool heardTheNameWithoutItsK(const std::string& wake) {
    const std::vector<std::string> ws = words(wake);
    return std::find(ws.begin(), ws.end(), kNameWithoutK) != ws.end();
}

std::string withTheNamesK(const std::string& wake) {
    std::vector<std::string> ws = words(wake);
    std::replace(ws.begin(), ws.end(), std::string(kNameWithoutK), std::string(kWakeName));
    return joined(ws);
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<std::string> phonesOf(const std::string& joined) {
    std::vector<std::string> ps;
    for (size_t at = 0; at < joined.size();) {
        const size_t end = std::min(joined.find(' ', at), joined.size());
        if (end > at)
            ps.push_back(joined.substr(at, end - at));
        at = end + 1;
    }
    return ps;
}

size_t theNamesGlide(const std::vector<std::string>& phones) {
    size_t glide = 0;
    while (glide < phones.size() &&
           !(phones[glide] == "W" || (glide > 0 && phones[glide] == "UW" && isBurst(phones[glide - 1]))))
        ++glide;
    return glide;
}

std::vector<std::string> fromTheNamesK(const std::vector<std::string>& phones) {
    const size_t glide = theNamesGlide(phones);
    if (glide == phones.size())
        return {};
    size_t from = glide;
    bool burstOfBreath = false;
    while (from > 0) {
        const std::string& p = phones[from - 1];
        if (isVowel(p) || p == "Y" || isQuiet(p))
            break;
        burstOfBreath = burstOfBreath || isVoicelessBurst(p);
        --from;
    }
    if (!burstOfBreath)
        return {};
    return std::vector<std::string>(phones.begin() + long(from), phones.end());
}

std::vector<std::string> theNameSaidToItsEnd(const std::vector<std::string>& phones) {
    static const std::set<std::string> namesVowel{"AA", "AO", "OW", "UW", "UH", "AW", "AY"};
    size_t end = phones.size();
    while (end > 0 && isQuiet(phones[end - 1]))
        --end;
    for (size_t glide = 1; glide + 1 < end; ++glide) {
        if (phones[glide] != "W" || !namesVowel.count(phones[glide + 1]))
            continue;
        size_t from = glide;
        while (from > 0 && !isVowel(phones[from - 1]) && phones[from - 1] != "Y" && !isQuiet(phones[from - 1]))
            --from;
        const std::string& closing = phones[glide - 1];
        if (glide - from < 2 || !isVoicelessBurst(phones[from]) || (closing != "M" && closing != "N"))
            continue;
        bool voiced = true;
        int consonants = 0;
        for (size_t i = glide + 1; voiced && i < end; ++i) {
            const std::string& p = phones[i];
            const bool tapped = p == "D" && (isVowel(phones[i - 1]) || phones[i - 1] == "R");
            voiced = !isVoicelessBurst(p) && !isQuiet(p) && !tapped;
            consonants += !isVowel(p) && p != "Y";
        }
        if (voiced && consonants >= 2)
            return std::vector<std::string>(phones.begin() + long(from), phones.begin() + long(end));
    }
    return {};
}

std::string asTheWakePhrase(const Grammar& g, const std::string& wake) {
    // The kept phrases that call the terminal by its name are the wake phrases, in their order.
    const std::vector<std::string> heard = words(wake);
    const std::vector<std::string>* first = nullptr;
    for (const std::vector<std::string>& ws : g.said) {
        if (std::find(ws.begin(), ws.end(), kWakeName) == ws.end())
            continue;
        if (!heard.empty() && ws.front() == heard.front())
            return joined(ws);
        if (!first)
            first = &ws;
    }
    return first ? joined(*first) : std::string();
}

bool goesIntoVaneInOneSound(const std::vector<std::string>& fromTheK) {
    const auto quietOrGlide = [](const std::string& p) { return isQuiet(p) || p == "L" || p == "R" || p == "HH"; };
    const auto vanesVowel = [](const std::string& p) { return p == "EY" || p == "IY" || p == "AY"; };
    size_t i = 0;
    while (i < fromTheK.size() && fromTheK[i] != "W")
        ++i;
    while (i < fromTheK.size() && !isVowel(fromTheK[i]))
        ++i;
    const size_t namesVowel = i;
    bool intoVane = false;
    while (i < fromTheK.size() && (isVowel(fromTheK[i]) || quietOrGlide(fromTheK[i]))) {
        // The V heard as a glide into "vane"'s vowel comes after the R's own glide or a pause
        // ("AO L SIL R EY"); a glide straight from the name's vowel into that vowel is the R of a
        // word going on in a syllable of its own ("hey wolverine" as "W AH L IY").
        intoVane = intoVane || (vanesVowel(fromTheK[i]) && i >= namesVowel + 3 && quietOrGlide(fromTheK[i - 1]) &&
                                quietOrGlide(fromTheK[i - 2]));
        ++i;
    }
    int sounds = 0;
    for (; i < fromTheK.size() && !isVowel(fromTheK[i]); ++i)
        sounds += !quietOrGlide(fromTheK[i]);
    // Read to its end with no vowel after the stretch, it is the name only where the stretch
    // already went into "vane"'s vowel and at most its N follows ("SIL R EY IY M"). A reading that
    // ends inside the R's stretch ("W OW L") is as much "hey quarter" cut short as the name, and
    // "hey wolverine" closes its last syllable on more than one sound ("L IY N F").
    if (i == fromTheK.size())
        return intoVane && sounds <= 1;
    return sounds <= 1 && vanesVowel(fromTheK[i]);
}

bool opensAsTheName(const std::vector<std::string>& heard) {
    std::vector<std::string> phones = heard;
    const auto pause = [](const std::string& p) { return p.empty() || p == "SIL" || p[0] == '+'; };
    // The name's K is a burst of breath: the loop hears it as a stop, as the hiss of its release
    // or, when it loses the burst into the W, as the W itself. It never hears it as a sound made
    // with the voice running and no burst (a nasal or a liquid), nor as the D of "door": a word
    // that opens on one of those, after the end of the word before (its Y or HH), is no name,
    // even when the lips round for a W next ("more" as "M W", "door" as "D W").
    size_t onset = 0;
    for (; onset < phones.size(); ++onset) {
        const std::string& p = phones[onset];
        if (pause(p) || isVowel(p) || p == "Y" || p == "HH")
            continue;
        if (p == "M" || p == "N" || p == "NG" || p == "L" || p == "R" || p == "D")
            return false;
        break;
    }
    // The name's frames may open inside "hey", whose H the loop hears as a burst and a breath
    // before its vowel: after the terminal's first command, the wake grammar gave a slower voice's
    // name the frames of "SIL T HH UW IY K G AO", and read from that T, the K past the vowel was
    // taken for a consonant that parts from the name. Where a burst and an HH before a vowel are
    // followed, past the vowel, by another burst, that burst is the name's K, and the word's first
    // consonants below are counted from it: counted from the T, the L of a "K L EH L" ("hey quaff
    // vane" so read in a faster voice) was never reached, and the near miss woke.
    size_t word = 0; // where the word past "hey" opens
    if (onset + 1 < phones.size() && isBurst(phones[onset]) && phones[onset + 1] == "HH") {
        size_t next = onset + 2;
        while (next < phones.size() && pause(phones[next]))
            ++next;
        if (next < phones.size() && isVowel(phones[next])) {
            while (next < phones.size() && (pause(phones[next]) || isVowel(phones[next]) || phones[next] == "Y"))
                ++next;
            if (next < phones.size() && isBurst(phones[next]))
                onset = word = next;
        }
    }
    // Where the loop heard no W, it may have heard the lips rounding after the K's burst as the
    // vowel they make, a UW straight after a burst: that UW is the name's W, and the L after it
    // its R ("K UW L OW", "T EH IH K UW L OW" with the end of "hey" before it, a fast voice's
    // name, refused as a word whose second consonant is an L). No word that only sounds like the
    // name has been heard so.
    if (std::find(phones.begin(), phones.end(), "W") == phones.end())
        for (size_t i = onset; i + 1 < phones.size(); ++i)
            if (isBurst(phones[i]) && phones[i + 1] == "UW") {
                phones[i + 1] = "W";
                break;
            }
    // The K's release is a hiss, and the loop may hear it as an S or a Z after the burst, or as
    // the burst itself; but a hiss followed by a burst is the S of "squ-" before its K ("hey
    // squall vane", "hey squaw vane"), which the wake grammar alone took for the name: a hiss that
    // opens the word, a Z (the hiss voiced on from the vowel before) or an S before a voiceless
    // burst. The name's own hiss goes on into the glide, a vowel or a nasal, or at most into the
    // voiced G the loop hears for the lips closing on the W ("G S G W").
    std::vector<std::string> cluster;
    bool quietAfterTheBurst = false;
    size_t glide = onset;
    for (; glide < phones.size() && !isVowel(phones[glide]) && phones[glide] != "W"; ++glide) {
        if (!pause(phones[glide]))
            cluster.push_back(phones[glide]);
        else if (!cluster.empty())
            quietAfterTheBurst = true;
    }
    // The name's K closes before its burst and goes on straight into the W, so whatever quiet the
    // loop hears comes before that burst ("SIL T G W", "SIL K HH W"). A quiet after the first
    // sound past "hey" and before the W is the hiss of an "sw-" the loop heard as none ("hey swarm
    // vane" as "IY K SIL W", "G Z SIL W", "hey swore vane" as "IY G SIL W").
    if (quietAfterTheBurst && glide < phones.size() && phones[glide] == "W")
        return false;
    // Nor does the name open on a hiss that goes straight into the W: its hiss is the K's release,
    // after the burst, and the loop hears a nasal or a G between it and the W ("SIL S N W", "G S G
    // W"). A word that opens on "S W" is "hey swarm vane" or "hey swore vane" ("IY S W AA L").
    const auto hiss = [](const std::string& p) { return p == "S" || p == "Z" || p == "SH"; };
    if (cluster.size() == 1 && hiss(cluster.front()) && glide < phones.size() && phones[glide] == "W")
        return false;
    for (size_t i = 0; i + 1 < cluster.size(); ++i) {
        const std::string& next = cluster[i + 1];
        const bool voiceless = next == "P" || next == "T" || next == "K";
        if ((cluster[i] == "Z" || (cluster[i] == "S" && i == 0)) && isBurst(next))
            return false;
        if (cluster[i] == "S" && voiceless)
            return false;
    }
    // Nor is a D among them, where the loop heard the end of "hey" as a burst before the D of
    // "door" ("G D W") or a slower "swore" so ("G D N W"): no name has been heard with one there.
    if (std::find(cluster.begin(), cluster.end(), "D") != cluster.end())
        return false;
    // After its vowel the name's tongue curls for the R before the lips meet the teeth for the V
    // of "vane": the loop hears that stretch as an L, an R or a second vowel, then the V as a D, a
    // G, an N, an M or the V itself, never as a voiceless fricative or burst. A word that says the
    // name's K W and vowel and parts from it there ("hey quaff vane", "hey qualm vane") is heard
    // with a P, a K, an F or a TH as the first sound past the vowel that is no L, R or vowel, or
    // with a V or an M straight after the vowel, where the name has its R first. The vowel is the
    // one after the W, or the first after the onset where the loop heard no W.
    //
    // Where the loop heard the W, a consonant straight after it means the W stood for the glide
    // and the vowel both ("hey quash vane" as "K W L F", "K W L S"), and what follows is read from
    // the W on. And there the name's R comes straight after the vowel, heard as an L, an R, another
    // vowel or a breath: a nasal or a stop there is no name's ("hey swan vane" as "K L W AO N",
    // "hey quad vane" as "K W AA N K" or "K W AA D", "hey sworn vane" as "G S G W AO N N"). Where
    // the loop heard no W, the vowel it heard may be the K's release and the nasal the lips
    // rounding for the W ("K AH N AO R"), so only a V or an M counts there. An S or an SH past the
    // vowel is the hiss of "quash"; the name has none there.
    size_t vowel = onset;
    while (vowel < phones.size() && phones[vowel] != "W")
        ++vowel;
    const bool heardTheW = vowel < phones.size();
    if (!heardTheW) {
        vowel = onset;
        while (vowel < phones.size() && !isVowel(phones[vowel]))
            ++vowel;
    } else {
        size_t next = vowel + 1;
        while (next < phones.size() && pause(phones[next]))
            ++next;
        if (next < phones.size() && isVowel(phones[next]))
            vowel = next;
    }
    // Past the R, though, plain British and Caribbean voices' V is heard as a K, the lips meeting
    // the teeth heard as a closure ("SIL T G W AA L K R", "T G W AA L K M", "T G W OW UH K"): where
    // the K's own burst was heard before the W, a K after the L, the R or the second vowel that the
    // voice goes on from (into the EY N of "vane", the end of the burst, or a pause) is the name's V,
    // and the rest of the name is not read further. The words that part from the name at its vowel
    // do so straight after it ("quaff" as "K W AA F"), or go from that K on into their own hiss
    // ("T G W AY L K TH M"); and the words with a K of their own past the R ("war vein" as "G W AA UH
    // K R", "G M W AO OW K S") were heard with no burst before the W.
    const bool burstBeforeTheW = heardTheW && std::any_of(cluster.begin(), cluster.end(), isVoicelessBurst);
    const auto voicedOnAfter = [&](size_t k) {
        size_t next = k + 1;
        while (next < phones.size() && pause(phones[next]))
            ++next;
        if (next == phones.size())
            return true;
        const std::string& p = phones[next];
        return !isVoicelessBurst(p) && p != "F" && p != "TH" && p != "S" && p != "SH" && p != "HH";
    };
    bool straightAfterTheVowel = true;
    for (size_t i = vowel + 1; i < phones.size(); ++i) {
        const std::string& p = phones[i];
        if (pause(p))
            continue;
        const bool glide = p == "L" || p == "R" || p == "HH" || p == "W" || p == "Y";
        if (p == "K" && !straightAfterTheVowel && burstBeforeTheW && voicedOnAfter(i))
            break;
        if (p == "P" || p == "K" || p == "F" || p == "TH" || p == "S" || p == "SH" ||
            (straightAfterTheVowel && (p == "M" || p == "V" || (heardTheW && !isVowel(p) && !glide))))
            return false;
        if (!isVowel(p) && p != "L" && p != "R")
            break;
        straightAfterTheVowel = false;
    }
    int consonants = 0;
    for (size_t i = word; i < phones.size() && consonants < 2; ++i) {
        // A Y before any consonant is the glide off the word before ("hi", "hey"); the name never
        // opens on one.
        if (pause(phones[i]) || isVowel(phones[i]) || (consonants == 0 && phones[i] == "Y"))
            continue;
        ++consonants;
        if (phones[i] != "L" && phones[i] != "M")
            continue;
        // "K L W", "K M W": the loop may hear the K's release as an L, or the lips rounding for
        // the W as an M, before the name's W.
        size_t next = i + 1;
        while (next < phones.size() && pause(phones[next]))
            ++next;
        if (next == phones.size() || phones[next] != "W")
            return false;
    }
    return true;
}

bool goesIntoItsVowelAsTheNameDoes(const std::vector<std::string>& phones) {
    if (std::find(phones.begin(), phones.end(), "W") != phones.end())
        return true;
    // The W heard as the vowel the rounding lips make, straight after the K's burst or after the
    // hiss of its release ("K UW", "K F UW").
    std::vector<std::string> heard;
    for (const std::string& p : phones)
        if (!isQuiet(p))
            heard.push_back(p);
    const auto hiss = [](const std::string& p) {
        return p == "F" || p == "V" || p == "S" || p == "Z" || p == "SH" || p == "TH" || p == "HH";
    };
    for (size_t i = 0; i + 1 < heard.size(); ++i)
        if (heard[i + 1] == "UW" && (isBurst(heard[i]) || (i > 0 && isVoicelessBurst(heard[i - 1]) && hiss(heard[i]))))
            return true;
    // Past the end of the word before (its quiet, its vowel, its Y or its breath), the last sound
    // before the first vowel.
    size_t i = 0;
    while (i < phones.size() && (isQuiet(phones[i]) || isVowel(phones[i]) || phones[i] == "Y" || phones[i] == "HH"))
        ++i;
    std::string intoTheVowel;
    for (; i < phones.size() && !isVowel(phones[i]); ++i)
        if (!isQuiet(phones[i]))
            intoTheVowel = phones[i];
    return intoTheVowel != "F" && intoTheVowel != "V";
}

bool reachesItsVowelThroughItsW(const std::vector<std::string>& phones) {
    static const std::set<std::string> hiss{"F", "V", "S", "Z", "SH", "TH", "DH", "HH"};
    static const std::set<std::string> heysVowel{"EY", "IY", "AY"};
    std::vector<std::string> heard;
    for (const std::string& p : phones)
        if (!isQuiet(p))
            heard.push_back(p);
    size_t i = 0;
    while (i < heard.size()) {
        if (isVowel(heard[i]) || heard[i] == "Y" || heard[i] == "HH")
            ++i;
        else if (hiss.count(heard[i]) && i + 1 < heard.size() && heysVowel.count(heard[i + 1]))
            i += 2;
        else
            break;
    }
    size_t vowel = i;
    for (; vowel < heard.size() && !isVowel(heard[vowel]); ++vowel)
        if (heard[vowel] == "W")
            return true;
    if (vowel == heard.size() || heard[vowel] != "UW")
        return false;
    // The UW as the W: a burst, then only its release's hiss up to it.
    size_t burst = vowel;
    while (burst > i && hiss.count(heard[burst - 1]))
        --burst;
    return burst > i && isBurst(heard[burst - 1]);
}

std::vector<std::string> words(const std::string& phrase) {
    std::vector<std::string> out;
    std::string word;
    for (char c : phrase + ' ') {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '\'') {
            word += char(std::tolower(u));
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

Coined coin(const std::string& word, const Lookup& lookup) {
    Coined c{word, std::string(), false};
    if (const auto it = ownNames().find(word); it != ownNames().end()) {
        c.phones = it->second.front();
        return c;
    }
    c.fromDictionaryParts = true;
    c.phones = fromParts(word, lookup);
    if (c.phones.empty() && word.size() <= 4)
        c.phones = spelled(word);
    return c;
}

Grammar build(const std::vector<std::string>& phrases, const Lookup& lookup, const Lookup& synthesiser) {
    Grammar g;
    std::set<std::string> known, unpronounceable, tickers;
    std::map<std::string, Coined> coined;
    std::vector<std::vector<std::string>> wakePhrases;
    for (const std::string& phrase : phrases) {
        // A word written in capitals is a ticker: said letter by letter, whatever else it spells.
        std::string word;
        for (char c : phrase + ' ') {
            if (std::isalnum(static_cast<unsigned char>(c))) {
                word += c;
                continue;
            }
            if (word.size() >= 2 && std::all_of(word.begin(), word.end(), [](char ch) {
                    return std::isdigit(static_cast<unsigned char>(ch)) || std::isupper(static_cast<unsigned char>(ch));
                }))
                tickers.insert(words(word).front());
            word.clear();
        }
        const std::vector<std::string> ws = words(phrase);
        if (ws.empty())
            continue;
        bool ok = true;
        for (const std::string& w : ws) {
            if (known.count(w) || coined.count(w))
                continue;
            if (unpronounceable.count(w)) {
                ok = false;
                continue;
            }
            if (!lookup(w).empty()) {
                known.insert(w);
                continue;
            }
            Coined c = coin(w, lookup);
            if (c.phones.empty() && synthesiser)
                c = Coined{w, synthesiser(w), false};
            if (c.phones.empty()) {
                unpronounceable.insert(w);
                ok = false;
                continue;
            }
            coined.emplace(w, c);
        }
        if (!ok) {
            g.dropped.push_back(phrase);
            continue;
        }
        g.said.push_back(ws);
        ++g.phrases;
        if (std::find(ws.begin(), ws.end(), kWakeName) != ws.end())
            wakePhrases.push_back(ws);
    }
    for (const auto& [w, c] : coined) {
        g.coined.push_back(c);
        // The other ways a speaker says one of the terminal's names are its own pronunciations.
        if (const auto it = ownNames().find(w); it != ownNames().end())
            for (size_t i = 1; i < it->second.size(); ++i)
                g.coined.push_back(Coined{w, it->second[i], false});
    }
    // Each word as British speech says it too, where that differs; a name's own ways of being
    // said already cover it.
    std::set<std::pair<std::string, std::string>> said;
    for (const Coined& c : g.coined)
        said.emplace(c.word, c.phones);
    const auto british = [&g, &said](const std::string& w, const std::string& phones, bool fromParts) {
        if (const std::string b = nonRhotic(phones); !b.empty() && said.emplace(w, b).second)
            g.coined.push_back(Coined{w, b, fromParts});
    };
    for (const std::string& w : known)
        british(w, lookup(w), false);
    for (const auto& [w, phones] : britishVowels())
        if ((known.count(w) || coined.count(w)) && said.emplace(w, phones).second) {
            g.coined.push_back(Coined{w, phones, false});
            british(w, phones, false);
        }
    for (const auto& [w, c] : coined)
        british(w, c.phones, c.fromDictionaryParts);
    for (const std::string& t : tickers)
        if (const std::string s = spelled(t); !s.empty() && (known.count(t) || !coined.count(t) ||
                                                               coined.at(t).phones != s))
            g.coined.push_back(Coined{t, s, true});

    if (!wakePhrases.empty())
        wakeBranches(wakePhrases, lookup, g);
    return g;
}

} // namespace quorvane::asrgrammar
