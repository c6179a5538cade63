// The command phrases as a trigram model; see CommandLm.h.
#include "voice/helper/CommandLm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace quorvane::asrgrammar {

namespace {

// Turns word sequences into a back-off trigram model in ARPA text. Words become ids, and runs of
// two or three ids are packed into one integer key, so dropping a key's last word leaves its
// history. Counting comes first, then the free words' share, then the unigram, bigram and trigram
// estimates in that order, because each order's back-off weights need the finished probabilities
// of the order below. kDiscount is the count taken from each seen continuation to pay for unseen
// ones.
constexpr double kDiscount = 0.1;
// Three ids take 63 of the key's 64 bits, so an id must stay below 2097152 or it spills into its
// neighbour's bits.
constexpr int kBits = 21; // a vocabulary of up to two million words per key part

using Key = std::uint64_t;
Key key2(int u, int w) { return (Key(u) << kBits) | Key(w); }
Key key3(int u, int v, int w) { return (Key(u) << (2 * kBits)) | (Key(v) << kBits) | Key(w); }
int last(Key k) { return int(k & ((Key(1) << kBits) - 1)); }
Key history(Key k) { return k >> kBits; }

std::string log10of(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", p > 0 ? std::log10(p) : -99.0);
    return buf;
}

} // namespace

std::string commandLanguageModel(const std::vector<std::vector<std::string>>& phrases,
                                 const std::vector<std::string>& freeWords, double freeShare) {
    std::vector<std::string> vocab{"<s>", "</s>"};
    std::unordered_map<std::string, int> ids{{"<s>", 0}, {"</s>", 1}};
    const auto id = [&](const std::string& w) {
        const auto [it, added] = ids.emplace(w, int(vocab.size()));
        if (added)
            vocab.push_back(w);
        return it->second;
    };
    std::vector<double> c1;
    std::map<Key, double> c2, c3; // ordered, so each history's continuations are together
    double tokens = 0;
    for (const std::vector<std::string>& phrase : phrases) {
        if (phrase.empty())
            continue;
        // With the start and end markers, "open chart" becomes four ids: three tokens, since the
        // start is never predicted, three bigrams and two trigrams. A phrase listed twice counts
        // twice.
        std::vector<int> s{0};
        for (const std::string& w : phrase)
            s.push_back(id(w));
        s.push_back(1);
        c1.resize(vocab.size(), 0.0);
        for (size_t i = 1; i < s.size(); ++i) {
            c1[size_t(s[i])] += 1;
            tokens += 1;
            c2[key2(s[i - 1], s[i])] += 1;
            if (i >= 2)
                c3[key3(s[i - 2], s[i - 1], s[i])] += 1;
        }
    }
    if (tokens == 0)
        return std::string();
    if (!freeWords.empty() && freeShare > 0 && freeShare < 1) {
        // Solved so that the free words hold freeShare of the enlarged total: 90 phrase tokens, a
        // share of 0.1 and 5 free words give 2 each, 10 of 100.
        const double each = tokens * freeShare / (1 - freeShare) / double(freeWords.size());
        for (const std::string& w : freeWords) {
            const int i = id(w);
            c1.resize(vocab.size(), 0.0);
            c1[size_t(i)] += each;
        }
        tokens += each * double(freeWords.size());
    }
    c1.resize(vocab.size(), 0.0);

    std::vector<double> p1(vocab.size(), 0.0);
    for (size_t w = 1; w < vocab.size(); ++w)
        p1[w] = c1[w] / tokens;

    // Each history's total, its mass left after discounting, and the lower order's mass of what it saw.
    const auto backoffs = [](const std::map<Key, double>& counts, const auto& lowerOf) {
        std::unordered_map<Key, double> total, seenLower, types;
        for (const auto& [k, c] : counts) {
            total[history(k)] += c;
            types[history(k)] += 1;
            seenLower[history(k)] += lowerOf(k);
        }
        std::unordered_map<Key, double> alpha;
        for (const auto& [h, t] : total) {
            // A history seen 4 times with 2 different continuations frees 0.1 * 2 / 4 = 0.05; if
            // those two hold 0.2 of the lower order, the weight is 0.05 / 0.8 = 0.0625.
            const double left = kDiscount * types[h] / t;
            // The floor keeps the division finite when the seen continuations hold the whole lower
            // order, as after "up" when the only phrase is "up up" and there are no free words.
            const double lowerLeft = std::max(1e-9, 1.0 - seenLower[h]);
            alpha[h] = left / lowerLeft;
        }
        return std::make_pair(total, alpha);
    };
    // Named pairs, not structured bindings: a lambda may not capture a binding before C++20's
    // later compilers (clang 14, Apple's).
    const auto bigram = backoffs(c2, [&p1](Key k) { return p1[size_t(last(k))]; });
    const auto& total2 = bigram.first;
    const auto& alpha1 = bigram.second;
    const auto p2 = [&](Key k, double c) { return (c - kDiscount) / total2.at(history(k)); };
    std::unordered_map<Key, double> p2of;
    for (const auto& [k, c] : c2)
        p2of[k] = p2(k, c);
    const auto [total3, alpha2] = backoffs(c3, [&p2of](Key k) {
        // The continuation's bigram: the trigram's last two words, which were counted too.
        const Key v = history(k) & ((Key(1) << kBits) - 1);
        return p2of.at(key2(int(v), last(k)));
    });

    std::string out = "\\data\\\n";
    out += "ngram 1=" + std::to_string(vocab.size()) + "\n";
    out += "ngram 2=" + std::to_string(c2.size()) + "\n";
    out += "ngram 3=" + std::to_string(c3.size()) + "\n\n\\1-grams:\n";
    for (size_t w = 0; w < vocab.size(); ++w) {
        out += (w == 0 ? std::string("-99.000000") : log10of(p1[w])) + ' ' + vocab[w];
        // The end marker and words found only among the free words are no bigram's history, so
        // they get no weight.
        if (const auto a = alpha1.find(Key(w)); a != alpha1.end())
            out += ' ' + log10of(a->second);
        out += '\n';
    }
    out += "\n\\2-grams:\n";
    for (const auto& [k, c] : c2) {
        const int u = int(history(k)), w = last(k);
        out += log10of(p2of.at(k)) + ' ' + vocab[size_t(u)] + ' ' + vocab[size_t(w)];
        // A bigram's key equals the history of the trigrams that extend it, so it finds its weight
        // directly.
        if (const auto a = alpha2.find(k); a != alpha2.end())
            out += ' ' + log10of(a->second);
        out += '\n';
    }
    out += "\n\\3-grams:\n";
    for (const auto& [k, c] : c3) {
        const Key h = history(k);
        const int u = int(h >> kBits), v = int(h & ((Key(1) << kBits) - 1)), w = last(k);
        out += log10of((c - kDiscount) / total3.at(h)) + ' ' + vocab[size_t(u)] + ' ' + vocab[size_t(v)] + ' ' +
               vocab[size_t(w)] + '\n';
    }
    out += "\n\\end\\\n";
    return out;
}

} // namespace quorvane::asrgrammar
