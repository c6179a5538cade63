/*
 * Speaks a line by joining recorded word clips into one stream, and hands it to a neural voice
 * when the clips cannot cover it. The text is cut into sentences and tokens, which are matched to
 * manifest phrases or spelt as number clips; the clips found are decoded, trimmed, levelled and
 * joined into one buffer. The sound engine gets that buffer whole, and a timer watches for its
 * end. Two flags tell which side is speaking, the clip stream or the fallback. Matching relies on
 * the phrases being sorted longest first, which the constructor does once.
 */
#include "voice/ConcatTtsVoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/VoicePackManager.h"
#include "voice/desknumbers.h"
#include "voice/spokentemplates.h"
#include "voice/voicepacks.h"

namespace quorvane {

namespace {

// The neural fallback reads text: a line in the desk language gets its numbers in words.
QString fallbackText(const QString& text) {
    return spokentemplates::readsAsEnglish(text) ? text : desknumbers::spellNumbers(text, currentLocale());
}

// Shared by every voice in the process. The constructor reads the manifest through it, so a test
// sets it before it builds the voice; clip look-ups ask for the folder again each time.
QString g_testFragDir;

// Digits of other scripts pass here too, not just 0 to 9; numberKeys narrows this for the part
// before the point.
bool isDecimalDigit(QChar c) { return c.category() == QChar::Number_DecimalDigit; }

bool isSeparator(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 9 && u <= 13) || u == u' ' || u == 0x85 || u == 0xA0 || c.isSpace())
        return true;
    // Beside the ASCII marks these are the full-width and ideographic stops, commas and question
    // marks and the two long dashes, so a Chinese or Japanese line breaks at its own punctuation.
    switch (u) {
    case u',':
    case u'-':
    case u':':
    case u';':
    case 0xFF01:
    case 0xFF0C:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
    case 0x2013:
    case 0x2014:
    case 0x3001:
    case 0x3002:
        return true;
    default:
        return false;
    }
}

// Manifest phrases and spoken lines both pass through here, so they are folded alike and can be
// compared token by token. A change here shifts both sides at once. "Up 1.5 percent." gives up,
// 1.5 and percent.
QStringList normalizeTokens(const QString& text) {
    QStringList out;
    QString token;
    auto end = [&] {
        if (!token.isEmpty())
            out << token;
        token.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i).toLower();
        if (c == u'.') {
            if (token.isEmpty())
                continue;
            // A point stays in the token when it has a digit on both sides, so 5.25 is one token
            // while the stop in "at 5." ends it.
            if (isDecimalDigit(token.back()) && i + 1 < text.size() && isDecimalDigit(text.at(i + 1))) {
                token += c;
                continue;
            }
            end();
            continue;
        }
        if (isSeparator(c)) {
            end();
            continue;
        }
        token += c;
    }
    end();
    return out;
}

QString two(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Expects 0 to 999. 7 gives num_07, 342 gives num_03, num_hundred, num_42, and 305 gives num_03,
// num_hundred, num_oh_5; 300 ends after num_hundred.
void belowThousandKeys(qint64 v, QStringList& keys) {
    if (v < 100) {
        keys << QStringLiteral("num_") + two(v);
        return;
    }
    keys << QStringLiteral("num_0%1").arg(v / 100) << QStringLiteral("num_hundred");
    const qint64 r = v % 100;
    if (r >= 10)
        keys << QStringLiteral("num_") + two(r);
    else if (r >= 1)
        keys << QStringLiteral("num_oh_%1").arg(r);
}

// Covers 0 to 999999 and leaves keys alone when it refuses. The part above a thousand is said
// first: 12345 gives num_12, num_thousand, num_03, num_hundred, num_45. A small rest takes the
// "oh" clip, so 12005 ends in num_oh_5, and 2000 stops at num_thousand.
bool integerKeys(qint64 value, QStringList& keys) {
    if (value < 0 || value > 999999)
        return false;
    if (value < 1000) {
        belowThousandKeys(value, keys);
        return true;
    }
    belowThousandKeys(value / 1000, keys);
    keys << QStringLiteral("num_thousand");
    const qint64 r = value % 1000;
    if (r >= 100)
        belowThousandKeys(r, keys);
    else if (r >= 10)
        keys << QStringLiteral("num_") + two(r);
    else if (r >= 1)
        keys << QStringLiteral("num_oh_%1").arg(r);
    return true;
}

QString clipLang(const QString& key) {
    static const char* const kLangs[] = {"zh", "ko", "es", "de", "fr", "ja", "pt", "it", "ar"};
    for (const char* lang : kLangs)
        if (key.startsWith(QLatin1String(lang)))
            return QLatin1String(lang);
    // A key that starts with none of the codes counts as English, which is how the bare num_ keys
    // pass in an English line.
    return QStringLiteral("en");
}

// The keys of one number token, or false when the token is not a number the clips can say.
bool numberKeys(const QString& token, QStringList& keys) {
    QString t = token;
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    if (t.isEmpty())
        return false;
    int dots = 0, digits = 0;
    for (QChar c : t) {
        if (c == u'.')
            ++dots;
        else if (isDecimalDigit(c))
            ++digits;
        else
            return false;
    }
    if (dots > 1 || digits < 1)
        return false;
    const qsizetype dot = t.indexOf(u'.');
    QString whole = dot < 0 ? t : t.left(dot);
    const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Other scripts' digits got through the count above, but the whole part goes on to toLongLong
    // and must be plain 0 to 9.
    for (QChar c : whole)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    bool ok = false;
    const qint64 value = whole.toLongLong(&ok);
    // A digit run too long for 64 bits ends here; one that fits but passes 999999 is refused by
    // integerKeys.
    if (!ok)
        return false;
    // The keys gather in a list of their own, so a refused token leaves the caller's list as it
    // was.
    QStringList out;
    if (!integerKeys(value, out))
        return false;
    if (!fraction.isEmpty()) {
        // The fraction is read digit by digit and keeps its zeros: 2.50 gives num_02, num_point,
        // num_05, num_00.
        out << QStringLiteral("num_point");
        for (QChar c : fraction)
            out << QStringLiteral("num_0%1").arg(c.digitValue());
    }
    keys << out;
    return true;
}

// The room tone before and after a clip's voice, cut with a margin. The voice is what rises well
// above the clip's own room tone, and never less than 40 dB under its loudest 10 ms; not what
// passes a fixed level: a clip recorded quietly would lose the soft ends of its words ("up"'s
// release, "off"'s f, "seven"'s s) before the levelling lifts it.
std::vector<float> trimSilence(const std::vector<float>& x, int rate) {
    if (x.empty())
        return {};
    const size_t n = x.size();
    // Windows of 10 ms, 441 samples at 44100 Hz, and at least one sample at a tiny rate. The last
    // may be shorter, so its sum is divided by its real length.
    const size_t w = size_t(std::max(1, rate / 100));
    std::vector<double> windows;
    windows.reserve(n / w + 1);
    for (size_t start = 0; start < n; start += w) {
        const size_t stop = std::min(n, start + w);
        double sum = 0;
        for (size_t k = start; k < stop; ++k)
            sum += double(x[k]) * double(x[k]);
        windows.push_back(std::sqrt(sum / double(stop - start)));
    }
    // A clip with nothing louder than this holds no voice: digital quiet or a dither.
    constexpr double kNoVoice = 0.005;
    const double loudest = *std::max_element(windows.begin(), windows.end());
    if (loudest < kNoVoice)
        return {};
    // The room tone: the level a tenth of the clip stays under (a recording starts and ends in it).
    std::vector<double> sorted = windows;
    // nth_element shuffles what it works on, so it gets a copy; windows must keep its time order
    // for the search below. With fewer than ten windows the index is 0, the quietest one.
    std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 10), sorted.end());
    const double roomTone = sorted[sorted.size() / 10];
    // With the loudest window at 0.2 the level lies between 0.002 and 0.02: a room tone of 0.001
    // gives 0.003, and one of 0.01 is held at 0.02. As the level is at most a tenth of the loudest
    // window, that window passes and both ends get set.
    const double level = std::clamp(roomTone * 3, loudest * 0.01, loudest * 0.1);
    qint64 first = -1, lastEnd = -1;
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i] >= level) {
            if (first < 0)
                first = qint64(i * w);
            lastEnd = qint64(std::min(n, (i + 1) * w));
        }
    // 25 ms are kept on each side, 1102 samples at 44100 Hz, as far as the clip reaches.
    const qint64 margin = std::max(0, rate / 40);
    const qint64 from = std::max<qint64>(0, first - margin);
    const qint64 to = std::min<qint64>(lastEnd + margin, qint64(n));
    if (from == 0 && to == qint64(n))
        return x;
    return std::vector<float>(x.begin() + from, x.begin() + to);
}

} // namespace

QString ConcatTtsVoice::fragDir() {
    if (!g_testFragDir.isEmpty())
        return g_testFragDir;
    return appResourceDir() + QStringLiteral("/audio/voice/frag");
}

void ConcatTtsVoice::setFragDirForTest(const QString& folder) { g_testFragDir = folder; }

QStringList ConcatTtsVoice::normalizeTokensForTest(const QString& text) { return normalizeTokens(text); }

bool ConcatTtsVoice::integerKeysForTest(qint64 value, QStringList* keys) {
    QStringList out;
    const bool ok = integerKeys(value, out);
    if (keys)
        *keys << out;
    return ok;
}

// Each JSON key is a clip key and its value the words it says. A value that is no string or holds
// no token is passed over, so the result can be true with no phrase found; the constructor tests
// for that itself. Phrases are appended and out is not cleared.
bool ConcatTtsVoice::parseManifest(const QByteArray& bytes, QList<Phrase>* out, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("not an object");
        return false;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QStringList tokens = normalizeTokens(it.value().isString() ? it.value().toString() : QString());
        if (!tokens.isEmpty() && out)
            out->append(Phrase{tokens, it.key()});
    }
    return true;
}

ConcatTtsVoice::ConcatTtsVoice(QObject* parent) : TtsVoice(parent) {
    fallback = new NeuralTtsVoice(this);
    // The fallback's end is passed on just while it speaks for this voice. The flag is cleared
    // before the signal goes out, so a slot that starts the next line at once does not have its
    // new flag wiped.
    connect(fallback, &TtsVoice::speechFinished, this, [this] {
        if (fallbackActive) {
            fallbackActive = false;
            emit speechFinished();
        }
    });
    pollTimer = new QTimer(this);
    pollTimer->setInterval(60);
    connect(pollTimer, &QTimer::timeout, this, &ConcatTtsVoice::drainTick);

    const QString exeDir = QCoreApplication::applicationDirPath();
    // With a test folder set it is the one candidate, so a test does not pick up installed clips
    // by accident.
    QStringList folders{fragDir()};
    if (g_testFragDir.isEmpty())
        folders << exeDir + QStringLiteral("/../audio/voice/frag") << exeDir + QStringLiteral("/resources/audio/voice/frag");
    QString loadedFrom;
    for (const QString& folder : folders) {
        const QString path = folder + QStringLiteral("/_manifest.json");
        const QDir dir(folder);
        // -1 in the log tells a missing folder from an empty one, which counts 0.
        const int mp3Count = dir.exists() ? int(dir.entryList({QStringLiteral("*.mp3")}, QDir::Files).size()) : -1;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            logFormatted(LogLevel::Warn,
                         "ConcatTtsVoice: manifest probe FAILED — path={} dirExists={} mp3Count={} openError=\"{}\"",
                         QDir::toNativeSeparators(path).toStdString(), dir.exists() ? "yes" : "no", mp3Count,
                         file.errorString().toStdString());
            continue;
        }
        // The manifest names phrases, never megabytes: a runaway file is read only this far.
        // Asked for the file's own size, not the cap: a read of the cap sets aside a buffer of
        // twice the cap (16 MB) for a manifest of a few kilobytes, the largest block of the start.
        constexpr qint64 kManifestCap = 8 * 1024 * 1024;
        const QByteArray bytes = file.read(std::min(file.size(), kManifestCap));
        QString error;
        if (!parseManifest(bytes, &phrases, &error)) {
            logFormatted(LogLevel::Warn,
                         "ConcatTtsVoice: manifest PARSE failed — path={} bytes={} mp3Count={} parseError=\"{}\"",
                         path.toStdString(), bytes.size(), mp3Count, error.toStdString());
            continue;
        }
        if (!phrases.isEmpty()) {
            loaded = true;
            loadedFrom = path;
            logFormatted(LogLevel::Info, "ConcatTtsVoice: manifest LOADED — path={} dirExists=yes mp3Count={} phrases={}",
                         path.toStdString(), mp3Count, phrases.size());
            // The first folder that yields a phrase wins; the vocabularies of two folders are not
            // merged.
            break;
        }
        logFormatted(LogLevel::Warn, "ConcatTtsVoice: manifest parsed but yielded 0 phrases — path={} mp3Count={}",
                     path.toStdString(), mp3Count);
    }
    // resolveToKeys stops its search at the first phrase shorter than its match, which holds only
    // in this order. The stable sort keeps phrases of one length in manifest order.
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const Phrase& a, const Phrase& b) { return a.tokens.size() > b.tokens.size(); });
    if (loaded)
        logFormatted(LogLevel::Info, "ConcatTtsVoice: branded vocab loaded ({} phrases) from {}", phrases.size(),
                     loadedFrom.toStdString());
    else
        logFormatted(LogLevel::Warn,
                     "ConcatTtsVoice: vocab manifest NOT loaded from any candidate (primary={}) — every line falls "
                     "back to the neural voice",
                     (fragDir() + QStringLiteral("/_manifest.json")).toStdString());
}

ConcatTtsVoice::~ConcatTtsVoice() {
    // The stream lives in the sound engine and not in this object, so one that this voice began is
    // ended here.
    if (streamActive) {
        sound().speechVoiceStop();
        streamActive = false;
    }
    pollTimer->stop();
}

QString ConcatTtsVoice::passLanguage() const { return englishOnly ? QStringLiteral("en") : currentLocale(); }

// Walks the tokens from left to right and takes the longest phrase at each place, with no way
// back: with both "the market" and "the market is closed" in the manifest, the longer one is taken
// where it fits. keysOut is written only on success, and reason names the first token that found
// neither phrase nor number.
bool ConcatTtsVoice::resolveToKeys(const QString& line, QStringList* keysOut, QString* reason) const {
    const QString lang = passLanguage();
    const QStringList tokens = normalizeTokens(line);
    QStringList keys;
    qsizetype pos = 0;
    while (pos < tokens.size()) {
        const Phrase* best = nullptr;
        for (const Phrase& phrase : phrases) {
            // Phrases as long as the match are still looked at, because the same words may have a
            // clip in the wanted language further down.
            if (best && phrase.tokens.size() < best->tokens.size())
                break;
            if (pos + phrase.tokens.size() > tokens.size())
                continue;
            bool match = true;
            for (qsizetype k = 0; k < phrase.tokens.size() && match; ++k)
                match = phrase.tokens.at(k) == tokens.at(pos + k);
            if (!match)
                continue;
            if (!best) {
                // A match in another language is held for now and gives way to an equally long one
                // in the pass language. If none comes it stays, and the language test at the end
                // refuses the line.
                best = &phrase;
                if (clipLang(phrase.key) == lang)
                    break;
            } else if (clipLang(phrase.key) == lang) {
                best = &phrase;
                break;
            }
        }
        if (best) {
            keys << best->key;
            pos += best->tokens.size();
            continue;
        }
        QStringList numbers;
        // Numbers come after phrases, so a manifest phrase that starts with a number is preferred.
        // Outside English each number key gets the language in front, as in de_num_05.
        if (numberKeys(tokens.at(pos), numbers)) {
            if (lang != QLatin1String("en"))
                for (QString& k : numbers)
                    k.prepend(lang + QLatin1Char('_'));
            keys << numbers;
            ++pos;
            continue;
        }
        if (reason)
            *reason = tokens.at(pos);
        return false;
    }
    if (keys.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("(empty)");
        return false;
    }
    // One line keeps to one language: a single foreign clip refuses the whole line rather than
    // changing the speaker's tongue halfway.
    for (const QString& key : keys) {
        const QString keyLang = clipLang(key);
        if (keyLang != lang) {
            if (reason)
                *reason = QStringLiteral("(lang %1 clip in %2 line: %3)").arg(keyLang, lang, key);
            return false;
        }
    }
    if (keysOut)
        *keysOut = keys;
    return true;
}

// Each sentence becomes a group of its own, so that stitchKeys can put the longer pause between
// groups. When the result is false because a clip file is missing, groupsOut still holds the keys
// found, so the return value must be tested first.
bool ConcatTtsVoice::resolveLineBranded(const QString& line, QList<QStringList>* groupsOut, QString* reasonOut) const {
    QStringList sentences;
    QString current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        current += c;
        if (c == u'!' || c == u'.' || c == u'?') {
            // A mark between two digits ends no sentence: "Up 1.5 percent. Nasdaq down." gives two
            // sentences, not three.
            const bool between = i > 0 && i + 1 < line.size() && isDecimalDigit(line.at(i - 1)) &&
                                 isDecimalDigit(line.at(i + 1));
            if (!between || i == 0) {
                if (!current.trimmed().isEmpty())
                    sentences << current;
                current.clear();
            }
        }
    }
    if (!current.trimmed().isEmpty())
        sentences << current;
    QList<QStringList> groups;
    QString reason;
    bool failed = false;
    for (const QString& sentence : sentences) {
        QStringList keys;
        if (!resolveToKeys(sentence, &keys, &reason)) {
            failed = true;
            break;
        }
        groups << keys;
    }
    bool ok = true;
    if (failed || groups.isEmpty()) {
        QStringList keys;
        // A phrase may run across a full stop, so the line is tried once more as a single group,
        // which then has no sentence pauses. The null reason keeps the token the sentence pass
        // failed on.
        if (resolveToKeys(line, &keys, nullptr)) {
            groups = {keys};
        } else {
            ok = false;
            groups.clear();
        }
    }
    const QString lang = passLanguage();
    // Outside English each clip must be on disk before the line is accepted, so speak can still
    // turn to English. A missing English clip shows up later, as a decode failure in stitchKeys.
    if (ok && lang != QLatin1String("en")) {
        for (const QStringList& group : groups) {
            for (const QString& key : group) {
                if (!QFileInfo::exists(voicepacks::resolveClip(fragDir(), key))) {
                    ok = false;
                    reason = key;
                    // The request is queued, so it runs from the event loop and not inside this
                    // look-up; lang is captured by value because the method has returned by then.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [lang] { voicepacks::Manager::instance().ensure(lang); },
                        Qt::QueuedConnection);
                    break;
                }
            }
            if (!ok)
                break;
        }
    }
    if (groupsOut)
        *groupsOut = groups;
    if (reasonOut)
        *reasonOut = ok ? QString() : reason;
    return ok;
}

std::vector<float> ConcatTtsVoice::trimSilenceForTest(const std::vector<float>& pcm, int rate) {
    return trimSilence(pcm, rate);
}

// On failure error names the clip that would not decode, and pcmOut and rateOut stay untouched.
bool ConcatTtsVoice::stitchKeys(const QList<QStringList>& groups, std::vector<float>* pcmOut, int* rateOut,
                                QString* error) const {
    std::vector<float> out;
    int outRate = 0;
    bool appended = false;
    for (const QStringList& group : groups) {
        for (qsizetype g = 0; g < group.size(); ++g) {
            const QString& key = group.at(g);
            int clipRate = 0;
            std::vector<float> clip = SoundEngine::decodeMonoFloat(voicepacks::resolveClip(fragDir(), key), &clipRate);
            if (clip.empty() || clipRate < 1) {
                if (error)
                    *error = key;
                return false;
            }
            // The first clip decoded sets the rate for the whole line, and later clips are brought
            // to it.
            if (outRate == 0)
                outRate = clipRate;
            if (clipRate != outRate) {
                const double ratio = double(outRate) / double(clipRate);
                const size_t n = clip.size();
                const size_t m = std::max<size_t>(1, size_t(ratio * double(n)));
                std::vector<float> res(m);
                // Each output sample is mixed from its two neighbours in the source: from 22050 to
                // 44100 Hz the ratio is 2, so sample 3 reads position 1.5, halfway between samples
                // 1 and 2. The index limits keep the last step inside the clip.
                for (size_t k = 0; k < m; ++k) {
                    const double p = double(k) / ratio;
                    const size_t i = std::min(size_t(p), n - 1);
                    const size_t j = std::min(i + 1, n - 1);
                    const double frac = p - double(i);
                    res[k] = float(double(clip[i]) * (1 - frac) + frac * double(clip[j]));
                }
                clip.swap(res);
            }
            clip = trimSilence(clip, outRate);
            // A clip without voice adds neither samples nor a pause.
            if (clip.empty())
                continue;
            double sum = 0;
            float peak = 0;
            for (float s : clip) {
                if (!std::isfinite(s))
                    s = 0;
                sum += double(s) * double(s);
                peak = std::max(peak, std::abs(s));
            }
            const double rms = std::sqrt(sum / double(clip.size()));
            if (rms >= 0.00001) {
                // The aim is an RMS of 0.16, with the gain held between 0.25 and 4 and the peak to
                // 0.84. An RMS of 0.05 asks for 3.2, but a peak of 0.4 allows only 2.1, so 2.1 is
                // used.
                double gain = std::clamp(0.16 / rms, 0.25, 4.0);
                if (peak > 0.000001)
                    gain = std::min(gain, 0.84 / double(peak));
                for (float& s : clip)
                    s = std::isfinite(s) ? float(std::clamp(double(s) * gain, -1.0, 1.0)) : 0.0f;
            }
            const size_t n = clip.size();
            // The fade lasts 8 ms, 352 samples at 44100 Hz, and at most half the clip, so the two
            // fades do not overlap. It brings both ends to zero, since a cut in mid-wave would
            // click at the join. A clip of one sample gets f = 0 and skips the loop.
            size_t f = size_t(outRate) * 8 <= 1999 ? 1 : size_t(outRate * 8 / 1000);
            f = std::min(f, n / 2);
            for (size_t k = 0; k < f; ++k) {
                const float gk = float((1 - std::cos(M_PI * double(k) / double(f))) / 2);
                clip[k] *= gk;
                clip[n - 1 - k] *= gk;
            }
            if (appended) {
                // 340 ms part two sentences, 100 ms two clips within one, and 50 ms two num_
                // clips, so a number holds together.
                int gapMs = 100;
                if (g == 0)
                    gapMs = 340;
                else if (key.startsWith(QLatin1String("num_")) && group.at(g - 1).startsWith(QLatin1String("num_")))
                    gapMs = 50;
                const size_t gap = size_t(qint64(outRate) * gapMs / 1000);
                out.insert(out.end(), gap, 0.0f);
            }
            out.insert(out.end(), clip.begin(), clip.end());
            appended = true;
        }
    }
    if (pcmOut)
        *pcmOut = std::move(out);
    if (rateOut)
        *rateOut = outRate;
    return true;
}

// Tries the clips of the desk language, then the English ones, then the neural voice. True means
// the line was taken, and speechFinished marks its end later; false means no voice took it.
bool ConcatTtsVoice::speak(const QString& text, int tier) {
    QList<QStringList> groups;
    QString reason;
    bool ok = resolveLineBranded(text, &groups, &reason);
    if (!ok && currentLocale() != QLatin1String("en")) {
        // The flag turns passLanguage to English for this one look-up and is put back at once,
        // because the other look-ups read it too.
        englishOnly = true;
        QList<QStringList> english;
        const bool englishOk = resolveLineBranded(text, &english, nullptr);
        englishOnly = false;
        if (englishOk) {
            logFormatted(LogLevel::Info,
                         "ConcatTtsVoice: no clip in \"{}\" for \"{}\" — speaking it in Veylor's English rather than "
                         "demoting",
                         currentLocale().toStdString(), text.toStdString());
            groups = english;
            ok = true;
        }
    }
    if (!ok) {
        logFormatted(LogLevel::Info, "ConcatTtsVoice: line demoted to neural — first unresolved token \"{}\" in \"{}\"",
                     reason.toStdString(), text.toStdString());
        // The clip stream and its timer stop before the fallback starts, so the old line does not
        // sound under the new one.
        if (streamActive) {
            sound().speechVoiceStop();
            streamActive = false;
        }
        pollTimer->stop();
        // Every tier: a line the clips cannot cover is still the narrator's to say, so the
        // synthesiser says it at the line's own tier rather than the desk losing it.
        if (fallback) {
            QString why;
            fallbackActive = fallback->speak(fallbackText(text), tier);
            if (!fallbackActive) {
                fallback->available(&why);
                logFormatted(LogLevel::Warn, "ConcatTtsVoice: neural fallback refused — {}", why.toStdString());
            }
            return fallbackActive;
        }
        return false;
    }
    if (tier == 0) {
        if (fallbackActive)
            fallback->stop();
        fallbackActive = false;
    }
    if (streamActive) {
        sound().speechVoiceStop();
        streamActive = false;
    }
    pollTimer->stop();
    if (SoundEngine::headlessAudioSilenced() && &sound() == &SoundEngine::instance()) {
        // Queued, so speechFinished arrives after speak has returned, and a caller waiting for the
        // end gets it though nothing sounded. An engine other than the shared one still plays in a
        // silenced run.
        QMetaObject::invokeMethod(this, &TtsVoice::speechFinished, Qt::QueuedConnection);
        return true;
    }
    std::vector<float> pcm;
    int rate = 0;
    QString failedKey;
    if (!stitchKeys(groups, &pcm, &rate, &failedKey)) {
        logFormatted(LogLevel::Warn, "ConcatTtsVoice: clip decode failed ({}) — falling back to neural",
                     failedKey.toStdString());
        if (streamActive) {
            sound().speechVoiceStop();
            streamActive = false;
        }
        pollTimer->stop();
        if (fallback) {
            fallbackActive = fallback->speak(fallbackText(text), tier);
            return fallbackActive;
        }
        return false;
    }
    // All clips were trimmed away as silence: the line counts as spoken and ends at once.
    if (pcm.empty()) {
        QMetaObject::invokeMethod(this, &TtsVoice::speechFinished, Qt::QueuedConnection);
        return true;
    }
    sampleRate = rate;
    streamActive = sound().speechVoiceBegin(rate, voiceStreamGain(volume));
    if (streamActive) {
        // The whole line goes in with one call and is closed straight away, so the engine can run
        // dry and drainTick can see the end.
        sound().speechVoiceAppend(pcm.data(), int(pcm.size()));
        sound().speechVoiceEnd();
        pollTimer->start();
    } else {
        // A stream that will not open still reports its end, so whoever waits for speechFinished
        // is not left hanging.
        QMetaObject::invokeMethod(this, &TtsVoice::speechFinished, Qt::QueuedConnection);
    }
    return true;
}

void ConcatTtsVoice::drainTick() {
    if (!streamActive) {
        pollTimer->stop();
        return;
    }
    if (!sound().speechVoicePlaying()) {
        // State and timer are settled before the signal, since a slot may call speak at once; done
        // afterwards, these lines would cut off the line it had just begun.
        sound().speechVoiceStop();
        streamActive = false;
        pollTimer->stop();
        emit speechFinished();
    }
}

void ConcatTtsVoice::stop() {
    if (fallbackActive && fallback)
        fallback->stop();
    // With the flag down, a late end from the fallback is no longer passed on. Nor does this
    // method itself emit speechFinished.
    fallbackActive = false;
    if (streamActive) {
        sound().speechVoiceStop();
        streamActive = false;
    }
    pollTimer->stop();
}

bool ConcatTtsVoice::available(QString* reason) {
    if (SoundEngine::headlessAudioSilenced() && &sound() == &SoundEngine::instance()) {
        if (reason)
            *reason = QString::fromUtf8(QT_TR_NOOP("headless/harness run — speech voice never constructed"));
        return false;
    }
    // A missing manifest does not count against the voice, since its lines then go to the
    // fallback.
    return true;
}

bool ConcatTtsVoice::speaking() const {
    if (fallbackActive && fallback)
        return fallback->speaking();
    // streamActive stays set until drainTick notices the end, so this can read true for about one
    // 60 ms tick after the last sound.
    return streamActive || sound().speechVoicePlaying();
}

void ConcatTtsVoice::pollSpeechState() {
    if (fallbackActive && fallback) {
        fallback->pollSpeechState();
        return;
    }
    // Does the timer's check at once. The timer may follow without harm: with streamActive down,
    // drainTick emits nothing.
    drainTick();
}

void ConcatTtsVoice::setMastering(int rateStep, int volumePercent) {
    TtsVoice::setMastering(rateStep, volumePercent);
    // The fallback gets the same settings, so a line handed over to it keeps the chosen rate and
    // volume.
    if (fallback)
        fallback->setMastering(rateStep, volumePercent);
}

} // namespace quorvane
