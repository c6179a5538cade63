// Contextual shaping to Arabic Presentation Forms-B and a reduced bidirectional reordering
// (right-to-left paragraph, no explicit embeddings) of each line, in which a left-to-right
// isolate, a filing code and a signed figure each read as one left-to-right run.
#include "render/canvas/arabic_visual.h"

#include "core/bidi_runs.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane {

namespace {

// U+0621..U+064A: isolated, final, initial, medial (0 = no such form).
constexpr char32_t kArabicForms[42][4] = {
    {0xFE80, 0, 0, 0},                // 0621 hamza
    {0xFE81, 0xFE82, 0, 0},           // 0622 alef with madda above
    {0xFE83, 0xFE84, 0, 0},           // 0623 alef with hamza above
    {0xFE85, 0xFE86, 0, 0},           // 0624 waw with hamza above
    {0xFE87, 0xFE88, 0, 0},           // 0625 alef with hamza below
    {0xFE89, 0xFE8A, 0xFE8B, 0xFE8C}, // 0626 yeh with hamza above
    {0xFE8D, 0xFE8E, 0, 0},           // 0627 alef
    {0xFE8F, 0xFE90, 0xFE91, 0xFE92}, // 0628 beh
    {0xFE93, 0xFE94, 0, 0},           // 0629 teh marbuta
    {0xFE95, 0xFE96, 0xFE97, 0xFE98}, // 062A teh
    {0xFE99, 0xFE9A, 0xFE9B, 0xFE9C}, // 062B theh
    {0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0}, // 062C jeem
    {0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4}, // 062D hah
    {0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8}, // 062E khah
    {0xFEA9, 0xFEAA, 0, 0},           // 062F dal
    {0xFEAB, 0xFEAC, 0, 0},           // 0630 thal
    {0xFEAD, 0xFEAE, 0, 0},           // 0631 reh
    {0xFEAF, 0xFEB0, 0, 0},           // 0632 zain
    {0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4}, // 0633 seen
    {0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8}, // 0634 sheen
    {0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC}, // 0635 sad
    {0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0}, // 0636 dad
    {0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4}, // 0637 tah
    {0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8}, // 0638 zah
    {0xFEC9, 0xFECA, 0xFECB, 0xFECC}, // 0639 ain
    {0xFECD, 0xFECE, 0xFECF, 0xFED0}, // 063A ghain
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},                     // 063B..0640
    {0xFED1, 0xFED2, 0xFED3, 0xFED4}, // 0641 feh
    {0xFED5, 0xFED6, 0xFED7, 0xFED8}, // 0642 qaf
    {0xFED9, 0xFEDA, 0xFEDB, 0xFEDC}, // 0643 kaf
    {0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0}, // 0644 lam
    {0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4}, // 0645 meem
    {0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8}, // 0646 noon
    {0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC}, // 0647 heh
    {0xFEED, 0xFEEE, 0, 0},           // 0648 waw
    {0xFEEF, 0xFEF0, 0, 0},           // 0649 alef maksura
    {0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4}, // 064A yeh
};

// These values index the columns of kArabicForms, so their order must match the table's.
enum Form { kIsolated, kFinal, kInitial, kMedial };

// The table covers U+0621 to U+064A, 42 rows. A row of zeros, such as that of U+0640, gives null
// just like a character out of range, so a non-null result always has an isolated form.
const char32_t* formsOf(char32_t c) {
    if (c < 0x0621 || c > 0x064A)
        return nullptr;
    const char32_t* f = kArabicForms[c - 0x0621];
    return f[kIsolated] ? f : nullptr;
}

// A letter connects to the one after it exactly when it has an initial form: beh does, alef does
// not. The tatweel and the zero-width joiner have no forms here but join on both sides.
bool joinsForward(char32_t c) {
    if (c == 0x0640 || c == 0x200D)
        return true;
    const char32_t* f = formsOf(c);
    return f && f[kInitial];
}

bool joinsBackward(char32_t c) {
    if (c == 0x0640 || c == 0x200D)
        return true;
    const char32_t* f = formsOf(c);
    return f && f[kFinal];
}

// The vowel signs and Koranic marks that shape() leaves out of its output.
bool isMark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED); }

enum Bidi : uint8_t { L, R, AL, EN, AN, ES, ET, CS, WS, ON, BN };

// The order of the tests matters: single characters and small ranges come before the wide blocks
// that contain them. U+2212 must be found as ES before the symbol range from U+2190, and the
// Arabic comma, percent sign and digits before the Arabic block.
Bidi classify(char32_t c) {
    if (c == 0x200B || c == 0x200C || c == 0x200D || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
        c == 0xFEFF)
        return BN;
    if (c == 0x200E)
        return L;
    if (c == 0x200F)
        return R;
    if (c == 0x061C)
        return AL;
    // Digits U+06F0 to U+06F9 class with the ASCII ones, while U+0660 to U+0669 become AN further
    // down.
    if ((c >= '0' && c <= '9') || (c >= 0x06F0 && c <= 0x06F9))
        return EN;
    if (c == '+' || c == '-' || c == 0x2212)
        return ES;
    if ((c >= 0x00A2 && c <= 0x00A5) || c == 0x00B0 || c == 0x00B1 || c == '#' || c == '$' || c == '%' || c == 0x066A ||
        (c >= 0x2030 && c <= 0x2034) || (c >= 0x20A0 && c <= 0x20CF))
        return ET;
    if (c == ',' || c == '.' || c == '/' || c == ':' || c == 0x00A0 || c == 0x060C || c == 0x202F || c == 0x2044)
        return CS;
    if (c == '\t' || c == ' ' || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x205F || c == 0x3000)
        return WS;
    if ((c >= 0x0660 && c <= 0x0669) || c == 0x066B || c == 0x066C)
        return AN;
    // The last two ranges hold the presentation forms. They are needed because a line is shaped
    // before it is classified.
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE))
        return AL;
    if (c >= 0x0590 && c <= 0x05FF)
        return R;
    if ((c >= 0x2190 && c <= 0x2BFF) || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2035 && c <= 0x205E) || c == 0x00A6 ||
        c == 0x00A7 || c == 0x00A9 || c == 0x00AB || c == 0x00AC || c == 0x00AE || c == 0x00AF || c == 0x00B4 ||
        (c >= 0x00B6 && c <= 0x00B8) || c == 0x00BB || c == 0x00BF || c == 0x00D7 || c == 0x00F7)
        return ON;
    // Whatever is above ASCII and not named so far counts as left-to-right, including the U+FFFD
    // that decode() puts in for bad bytes.
    if (c > 0x7F)
        return L;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return L;
    return ON;
}

// Each pair is listed in both directions, as a character shown at a right-to-left level needs its
// counterpart whichever side it stands on.
char32_t mirror(char32_t c) {
    switch (c) {
    case '(':
        return ')';
    case ')':
        return '(';
    case '<':
        return '>';
    case '>':
        return '<';
    case '[':
        return ']';
    case ']':
        return '[';
    case '{':
        return '}';
    case '}':
        return '{';
    case 0x00AB:
        return 0x00BB;
    case 0x00BB:
        return 0x00AB;
    case 0x2039:
        return 0x203A;
    case 0x203A:
        return 0x2039;
    case 0x2264:
        return 0x2265;
    case 0x2265:
        return 0x2264;
    default:
        return c;
    }
}

// The lead byte gives the sequence length and the top bits, and each further byte adds six. For D8
// A8, 0x18 shifted by six is 0x600, plus 0x28 gives U+0628. Malformed input never fails; it leaves
// U+FFFD in its place.
void decode(const unsigned char* s, size_t n, std::u32string& out) {
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (b >= 0xC0 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF7) {
            extra = 3;
            cp = b & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            const size_t at = i + size_t(k);
            if (at >= n) { // cut off by the end of the text
                out.push_back(0xFFFD);
                return;
            }
            if (s[at] < 0x80 || s[at] > 0xBF) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (s[at] & 0x3F);
        }
        // Only the lead byte is used up, so the byte that broke the sequence is read again on its
        // own: D8 41 gives U+FFFD and then "A".
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | ((c >> 18) & 0x07)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Picks each letter's form from its neighbours in logical order, so it must run before
// reorderLine(). Beh, alef, beh becomes FE91, FE8E, FE8F: alef takes a final form but does not
// join onward, which leaves the last beh isolated.
void shape(const std::u32string& in, std::u32string& out) {
    std::u32string letters;
    letters.reserve(in.size());
    // Marks go first, since a mark left between two letters would hide them from each other and
    // break the join.
    for (const char32_t c : in)
        if (!isMark(c))
            letters.push_back(c);
    out.clear();
    for (size_t i = 0; i < letters.size(); ++i) {
        const char32_t c = letters[i];
        const bool prevJoins = i > 0 && joinsForward(letters[i - 1]);
        const char32_t next = i + 1 < letters.size() ? letters[i + 1] : 0;
        // Lam followed by one of the four alefs becomes a single ligature. The final form's code
        // is one above the isolated one, so beh, lam, alef gives FE91 and FEFC.
        if (c == 0x0644 && (next == 0x0622 || next == 0x0623 || next == 0x0625 || next == 0x0627)) {
            const char32_t lig = next == 0x0622 ? 0xFEF5 : next == 0x0623 ? 0xFEF7 : next == 0x0625 ? 0xFEF9 : 0xFEFB;
            out.push_back(prevJoins ? lig + 1 : lig);
            // Skips the alef that the ligature has taken in. The next letter still looks back at
            // that alef, which correctly does not join forward.
            ++i;
            continue;
        }
        const char32_t* f = formsOf(c);
        if (!f) {
            out.push_back(c);
            continue;
        }
        const bool nextJoins = next && joinsBackward(next);
        // Hamza has no final form, so it falls through to the isolated one even after a joining
        // letter.
        if (prevJoins && f[kFinal])
            out.push_back(nextJoins && f[kInitial] ? f[kMedial] : f[kFinal]);
        else
            out.push_back(nextJoins && f[kInitial] ? f[kInitial] : f[kIsolated]);
    }
}

bool isBracketOpen(char32_t c) { return c == '(' || c == '[' || c == '{'; }
// Expects an opening bracket; anything other than "(" and "[" is answered with "}".
char32_t closerOf(char32_t c) { return c == '(' ? ')' : c == '[' ? ']' : '}'; }
bool isBracketClose(char32_t c) { return c == ')' || c == ']' || c == '}'; }

// Left-to-right isolates (U+2066, and U+2068 over text without Arabic) whose content holds no
// right-to-left letter: their content reads as one left-to-right unit. A figure wrapped for the
// right-to-left interface ("+19.50") keeps its sign in front that way.
void holdIsolates(const std::u32string& line, std::vector<Bidi>& cls) {
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        if (line[i] != 0x2066 && line[i] != 0x2068)
            continue;
        // Nested isolates of all three kinds raise the depth, so the scan stops at the closer that
        // matches this opener, or at the end of the line if there is none.
        size_t depth = 1, end = i + 1;
        bool rightToLeft = false;
        for (; end < n; ++end) {
            if (line[end] >= 0x2066 && line[end] <= 0x2068)
                ++depth;
            else if (line[end] == 0x2069 && --depth == 0)
                break;
            else if (cls[end] == R || cls[end] == AL)
                rightToLeft = true;
        }
        // Goes on with the very next character, so an isolate nested inside this one can still be
        // held by itself.
        if (rightToLeft)
            continue;
        for (size_t k = i + 1; k < end; ++k)
            if (cls[k] != BN)
                cls[k] = L;
        i = end;
    }
}

// Turns one shaped line from logical into visual order, in place. The steps follow the rule names
// of the Unicode Bidirectional Algorithm and each relies on the classes left by the one before, so
// they cannot be swapped.
void reorderLine(std::u32string& line) {
    const size_t n = line.size();
    if (n == 0)
        return;
    std::vector<Bidi> cls(n);
    for (size_t i = 0; i < n; ++i)
        cls[i] = classify(line[i]);
    // Codes and signed figures read in their own order inside Arabic, where the rules below
    // would turn "10-K" into "K-10" and "+19.50" into "19.50+".
    holdIsolates(line, cls);
    // Marking the run L before the weak rules start keeps them from splitting its digits, signs
    // and separators.
    bidi::forEachHeldRun(line.data(), n, [&cls](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            cls[k] = L;
    });

    // W2, W3
    Bidi strong = R;
    // European digits after an Arabic letter become AN. The paragraph's own direction stands in as
    // the strong class at the start of the line, so leading digits stay EN.
    for (size_t i = 0; i < n; ++i) {
        if (cls[i] == L || cls[i] == R || cls[i] == AL)
            strong = cls[i];
        else if (cls[i] == EN && strong == AL)
            cls[i] = AN;
    }
    // AL had to stay distinct until the digits were settled; from here on it is the same as R.
    for (Bidi& c : cls)
        if (c == AL)
            c = R;
    // W4
    if (n >= 3) {
        // One separator between two numbers of the same kind joins them, as the comma in "1,234".
        // Two in a row do not, since neither then has a digit on both sides.
        for (size_t i = 1; i + 1 < n; ++i) {
            if ((cls[i] == ES || cls[i] == CS) && cls[i - 1] == EN && cls[i + 1] == EN)
                cls[i] = EN;
            else if (cls[i] == CS && cls[i - 1] == AN && cls[i + 1] == AN)
                cls[i] = AN;
        }
    }
    // W5
    for (size_t i = 0; i < n;) {
        if (cls[i] != ET) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && cls[j] == ET)
            ++j;
        // A whole run of signs follows a European number on either side, as in "50%". Beside an AN
        // number it stays as it is and turns neutral next.
        if ((i > 0 && cls[i - 1] == EN) || (j < n && cls[j] == EN))
            for (size_t k = i; k < j; ++k)
                cls[k] = EN;
        i = j;
    }
    // W6
    for (Bidi& c : cls)
        if (c == ES || c == ET || c == CS)
            c = ON;
    // W7
    strong = R;
    // Digits after Latin text join it. In "A 5 B" the 5 becomes L, so both spaces lie between L
    // and the phrase keeps its order; as EN it would split the phrase into three parts.
    for (size_t i = 0; i < n; ++i) {
        if (cls[i] == L || cls[i] == R)
            strong = cls[i];
        else if (cls[i] == EN && strong == L)
            cls[i] = L;
    }

    // N0: bracket pairs
    struct Open {
        char32_t closer;
        size_t pos;
    };
    std::vector<Open> stack;
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < n; ++i) {
        if (cls[i] != ON)
            continue;
        if (isBracketOpen(line[i])) {
            // Past 63 open brackets the search ends, but the pairs already found are still
            // resolved.
            if (stack.size() >= 63)
                break;
            stack.push_back({closerOf(line[i]), i});
        } else if (isBracketClose(line[i])) {
            for (size_t k = stack.size(); k-- > 0;) {
                if (stack[k].closer == line[i]) {
                    pairs.emplace_back(stack[k].pos, i);
                    // Drops the matched opener along with any unclosed ones above it: in "([)" the
                    // square bracket is left without a pair.
                    stack.resize(k);
                    break;
                }
            }
        }
    }
    // Pairs were recorded in closing order. Sorted by opener, an outer pair is resolved before an
    // inner one, whose look back can then see the outer bracket's new class.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [open, close] : pairs) {
        bool strongR = false, strongL = false;
        for (size_t k = open + 1; k < close; ++k) {
            if (cls[k] == R || cls[k] == EN || cls[k] == AN)
                strongR = true;
            else if (cls[k] == L)
                strongL = true;
        }
        // Numbers count as right-to-left here. If only L is inside, the nearest strong class
        // before the opener decides, with R at the start of the line; a pair with nothing strong
        // inside stays neutral.
        Bidi to = ON;
        if (strongR) {
            to = R;
        } else if (strongL) {
            to = R;
            for (size_t k = open; k-- > 0;) {
                if (cls[k] == L) {
                    to = L;
                    break;
                }
                if (cls[k] == R || cls[k] == EN || cls[k] == AN)
                    break;
            }
        }
        if (to != ON)
            cls[open] = cls[close] = to;
    }

    // N1/N2 with I1/I2 as levels
    std::vector<uint8_t> level(n, 1);
    // Level 1 is right-to-left and level 2 a run read left to right. Only R, L, EN, AN and the
    // three neutral classes may remain by now: any other class would leave j equal to i and the
    // loop would never end.
    for (size_t i = 0; i < n;) {
        if (cls[i] == R) {
            level[i++] = 1;
            continue;
        }
        if (cls[i] == L || cls[i] == EN || cls[i] == AN) {
            level[i++] = 2;
            continue;
        }
        size_t j = i;
        while (j < n && (cls[j] == WS || cls[j] == ON || cls[j] == BN))
            ++j;
        // Neutrals rise to level 2 only between two L. Between numbers they keep the paragraph's
        // level, so "12 34" after Arabic is shown as "34 12".
        const bool between = i > 0 && j < n && cls[i - 1] == L && cls[j] == L;
        for (size_t k = i; k < j; ++k)
            level[k] = between ? 2 : 1;
        i = j;
    }
    // L1
    for (size_t k = n; k-- > 0;) {
        // Classifies the characters afresh because the rules above may have overwritten cls.
        // Trailing spaces fall back to the paragraph's level and so end up at the far left.
        if (classify(line[k]) != WS && classify(line[k]) != BN)
            break;
        level[k] = 1;
    }
    // L4
    for (size_t k = 0; k < n; ++k)
        if (level[k] == 1)
            line[k] = mirror(line[k]);
    // L2
    std::reverse(line.begin(), line.end());
    // The levels are reversed along with the text to keep the two aligned. Each level 2 run is
    // then turned back, so its characters read left to right again while the runs keep their
    // right-to-left order.
    std::reverse(level.begin(), level.end());
    for (size_t i = 0; i < n;) {
        if (level[i] != 2) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && level[j] == 2)
            ++j;
        std::reverse(line.begin() + std::ptrdiff_t(i), line.begin() + std::ptrdiff_t(j));
        i = j;
    }
}

// These controls steer joining, classes and isolates, so they may be removed only after shaping
// and reordering.
bool dropped(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF || c == 0x061C || c == 0x200E || c == 0x200F;
}

struct Memo {
    std::unordered_map<std::string, std::string> entries;
};
// One memo per thread, so lookups need no lock.
thread_local Memo t_memo;

} // namespace

// Returns true with the visual text in `out`, or false with `out` untouched when there is nothing
// to convert.
bool arabicVisual(const char* text, size_t length, std::string& out) {
    if (!text || length == 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Bytes D8 to DB are the UTF-8 lead bytes of U+0600 to U+06FF. Text without them, even if it
    // holds presentation forms or Hebrew, is left to the caller.
    if (std::none_of(bytes, bytes + length, [](unsigned char b) { return b >= 0xD8 && b <= 0xDB; }))
        return false;
    const std::string_view key(text, length);
    auto& memo = t_memo.entries;
    if (const auto it = memo.find(std::string(key)); it != memo.end()) {
        out = it->second;
        return true;
    }
    // The memo is emptied as a whole once it holds 512 entries, which bounds its size without
    // tracking use.
    if (memo.size() > 511)
        memo.clear();

    std::u32string cps;
    cps.reserve(length);
    decode(bytes, length, cps);
    std::string result;
    result.reserve(length + 8);
    std::u32string line, shaped;
    size_t start = 0;
    // Each line is shaped and reordered separately, so letters never join across a break and lines
    // keep their order. A trailing newline gives one last empty line and is itself kept.
    while (true) {
        const size_t end = cps.find(U'\n', start);
        line.assign(cps, start, end == std::u32string::npos ? std::u32string::npos : end - start);
        shape(line, shaped);
        reorderLine(shaped);
        for (const char32_t c : shaped)
            if (!dropped(c))
                encode(c, result);
        if (end == std::u32string::npos)
            break;
        result.push_back('\n');
        start = end + 1;
    }
    memo.emplace(std::string(key), result);
    out = std::move(result);
    return true;
}

size_t arabicMemoSize() { return t_memo.entries.size(); }

} // namespace quorvane
