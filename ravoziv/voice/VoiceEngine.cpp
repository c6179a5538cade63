// Spoken symbol aliases; see VoiceEngine.h.
#include "voice/VoiceEngine.h"

namespace quorvane {
namespace {

struct Alias {
    const char* phrase;
    const char* symbol;
};

// Phrases as a recogniser writes them: lower case, numbers often spelled out, letters of
// a ticker sometimes split ("e s"), and the mis-hearings met in practice.
constexpr Alias kAliases[] = {
    {"nasdaq", "NQ"},
    {"the nasdaq", "NQ"},
    {"nasdaq one hundred", "NQ"},
    {"nasdaq 100", "NQ"},
    {"nasdack", "NQ"},
    {"nas dak", "NQ"},
    {"naz", "NQ"},
    {"the naz", "NQ"},
    {"n q", "NQ"},
    {"s and p", "ES"},
    {"s p", "ES"},
    {"spx", "ES"},
    {"spooz", "ES"},
    {"spoos", "ES"},
    {"spoo", "ES"},
    {"e s", "ES"},
    {"e mini", "ES"},
    {"dow", "YM"},
    {"the dow", "YM"},
    {"dow jones", "YM"},
    {"y m", "YM"},
    {"russell", "RTY"},
    {"the russell", "RTY"},
    {"russell two thousand", "RTY"},
    {"russel", "RTY"},
    {"crude", "CL"},
    {"crude oil", "CL"},
    {"oil", "CL"},
    {"c l", "CL"},
    {"gold", "GC"},
    {"silver", "SI"},
    {"copper", "HG"},
    {"natural gas", "NG"},
    {"nat gas", "NG"},
    {"ten year", "ZN"},
    {"ten year note", "ZN"},
    {"the ten year", "ZN"},
    {"bonds", "ZB"},
    {"thirty year", "ZB"},
    {"five year", "ZF"},
    {"two year", "ZT"},
    {"euro", "6E"},
    {"yen", "6J"},
    {"pound", "6B"},
    {"dollar index", "DX"},
    {"vix", "VX"},
    {"dax", "FDAX"},
    {"the dax", "FDAX"},
    {"bitcoin", "BTC-PERP"},
    {"ethereum", "ETH-PERP"},
    {"ether", "ETH-PERP"},
    {"solana", "SOL-PERP"},
    {"spy", "SPY"},
    {"cubes", "QQQ"},
    {"triple q", "QQQ"},
    {"apple", "AAPL"},
    {"microsoft", "MSFT"},
    {"nvidia", "NVDA"},
    {"tesla", "TSLA"},
    {"amazon", "AMZN"},
    {"google", "GOOGL"},
    {"meta", "META"},
};

} // namespace

const QHash<QString, QString>& VoiceEngine::symbolAliases() {
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> map;
        for (const Alias& a : kAliases)
            map.insert(QString::fromLatin1(a.phrase), QString::fromLatin1(a.symbol));
        return map;
    }();
    return aliases;
}

} // namespace quorvane
