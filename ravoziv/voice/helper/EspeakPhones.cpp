// espeak-ng's IPA in the recogniser's phones; see EspeakPhones.h.
#include "voice/helper/EspeakPhones.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <vector>

namespace quorvane::asrgrammar {

namespace {

// Asks espeak-ng how a word sounds and rewrites its IPA answer as a spaced string of the
// recogniser's phones. The text is decoded to code points, stripped of marks, then matched from
// left to right against one table. An empty string is the sign of failure, whether the synthesiser
// did not start, the text could not be decoded or a symbol has no entry.
struct Sound {
    const char32_t* ipa;
    const char* phones;
};

// Longest first where one sound begins another ("tʃ" before "t", "eɪ" before "e"). An r-coloured
// vowel takes the "ɹ" after it, as the dictionary writes "ER" and "AO R".
constexpr Sound kSounds[] = {
    {U"tʃ", "CH"},  {U"dʒ", "JH"},  {U"eɪ", "EY"},  {U"aɪ", "AY"},  {U"aʊ", "AW"},  {U"oʊ", "OW"},
    {U"ɔɪ", "OY"},  {U"ɜɹ", "ER"},  {U"ɚɹ", "ER"},  {U"oɹ", "AO R"}, {U"iə", "IY AH"}, {U"eə", "EH R"},
    {U"ʊə", "UH R"}, {U"ɑ", "AA"},  {U"ɒ", "AA"},   {U"æ", "AE"},   {U"a", "AE"},   {U"ʌ", "AH"},
    {U"ə", "AH"},   {U"ɐ", "AH"},   {U"ɔ", "AO"},   {U"ɛ", "EH"},   {U"e", "EH"},   {U"ɜ", "ER"},
    {U"ɚ", "ER"},   {U"ɪ", "IH"},   {U"ᵻ", "IH"},   {U"i", "IY"},   {U"o", "OW"},   {U"ʊ", "UH"},
    {U"u", "UW"},   {U"b", "B"},    {U"d", "D"},    {U"ð", "DH"},   {U"f", "F"},    {U"ɡ", "G"},
    {U"g", "G"},    {U"h", "HH"},   {U"j", "Y"},    {U"k", "K"},    {U"x", "K"},    {U"l", "L"},
    {U"ɫ", "L"},    {U"m", "M"},    {U"n", "N"},    {U"ŋ", "NG"},   {U"p", "P"},    {U"ɹ", "R"},
    {U"r", "R"},    {U"s", "S"},    {U"ʃ", "SH"},   {U"t", "T"},    {U"ɾ", "T"},    {U"θ", "TH"},
    {U"v", "V"},    {U"w", "W"},    {U"z", "Z"},    {U"ʒ", "ZH"},
};

// Marks that say how a sound is said, not which: stress, length, syllable breaks, ties.
bool ignored(char32_t c) {
    // The glottal stop goes too: the table has no entry for it, and one unmatched symbol empties
    // the whole result.
    return c == U'ˈ' || c == U'ˌ' || c == U'ː' || c == U'ˑ' || c == U'.' || c == U'‿' || c == U'͡' || c == U'ʔ' ||
           c == U'-' || c == U'\'' || (c >= 0x0300 && c <= 0x036F) || c == U'ʲ' || c == U'ʰ';
}

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: "ʃ" is CA 83, CA >> 5 is 6, so two bytes, and
        // they make 0283. Length 0 marks a byte that cannot start a character.
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size())
            return std::u32string();
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

} // namespace

std::string arpabetFromIpa(const std::string& ipa) {
    std::u32string text;
    // Marks go before matching, or one inside a pair would split it: "ɜːɹ" must become "ɜɹ" to
    // give ER alone.
    for (char32_t c : decodeUtf8(ipa))
        if (!ignored(c))
            text.push_back(c);
    std::string out;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == U' ') {
            ++at;
            continue;
        }
        const Sound* hit = nullptr;
        size_t hitLen = 0;
        for (const Sound& s : kSounds) {
            const std::u32string_view v(s.ipa);
            // Only a longer match replaces the one held, whatever the table's order: "tʃɑɹt" gives
            // CH AA R T.
            if (v.size() > hitLen && text.compare(at, v.size(), v) == 0) {
                hit = &s;
                hitLen = v.size();
            }
        }
        if (!hit)
            return std::string();
        out += (out.empty() ? "" : " ") + std::string(hit->phones);
        at += hitLen;
    }
    return out;
}

std::string synthesiserPronunciation(const std::string& word) {
    // espeak-ng keeps global state and returns phonemes in a buffer of its own, so the lock covers
    // the calls and the copy into ipa.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // Runs once; a failed start is remembered, and later calls return empty.
    static const bool ready = [] {
        return espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) > 0 &&
               espeak_SetVoiceByName("en-us") == EE_OK;
    }();
    if (!ready || word.empty())
        return std::string();
    // espeak-ng moves this pointer past each clause and sets it to null at the end, which stops
    // the loop.
    const void* text = word.c_str();
    std::string ipa;
    // Each call gives one clause; a word is one.
    while (text)
        if (const char* p = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, espeakPHONEMES_IPA))
            ipa += std::string(ipa.empty() ? "" : " ") + p;
        else
            break;
    return arpabetFromIpa(ipa);
}

} // namespace quorvane::asrgrammar
