// The fixed pairs every Spanish, Chinese and Korean table starts from: the texts of the
// onboarding chooser. Data only; these win over every row array.
#include "core/TranslationTables.h"

namespace quorvane {

namespace {

// A pair holds just the English and its translation. Unlike a row of the locale files it has no
// code, so the language is given by the array alone, and a pair put into the wrong array shows the
// wrong language. The three arrays hold the same 35 English texts in the same order; a text that
// is added or reworded needs the same change in all three. Placeholders must survive translation,
// since arg() fills them by number: step 2 of 5 reads "PASO 2 DE 5".
constexpr TranslationPair kEs[] = {
    {"STEP %1 OF %2", "PASO %1 DE %2"},
    {"◐ DARK", "◐ OSCURO"},
    {"◑ LIGHT", "◑ CLARO"},
    {"What do you trade?", "¿Qué operas?"},
    {"< BACK", "< ATRÁS"},
    {"Pick one to start - you can add more after.", "Elige uno para empezar; luego puedes añadir más."},
    {"Which contracts?", "¿Qué contratos?"},
    {"On what?", "¿Sobre qué?"},
    {"Which markets?", "¿Qué mercados?"},
    {"What kind of stock trader?", "¿Qué tipo de operador de acciones?"},
    {"Which pairs?", "¿Qué pares?"},
    {"FUTURES", "FUTUROS"},
    {"OPTIONS", "OPCIONES"},
    {"STOCKS", "ACCIONES"},
    {"CRYPTO", "CRIPTO"},
    {"FOREX", "DIVISAS"},
    {"index, metals, energy", "índices, metales, energía"},
    {"index and single name", "índices y valores individuales"},
    {"US, Europe, China", "EE. UU., Europa, China"},
    {"perpetuals and spot", "perpetuos y contado"},
    {"majors and crosses", "principales y cruces"},
    {"dealer walls on the chart", "muros de los dealers en el gráfico"},
    {"buy and sell volume inside each bar", "volumen comprador y vendedor dentro de cada barra"},
    {"where the day spent its time", "dónde pasó el tiempo la sesión"},
    {"says what is moving your market", "dice qué mueve tu mercado"},
    {"Pick as many as you watch.", "Elige todos los que sigas."},
    {"This orders your market board.", "Así se ordena tu panel de mercado."},
    {"What should be on it?", "¿Qué debe incluir?"},
    {"Pick none and you get a clean chart - add these any time.",
     "Si no eliges nada tendrás un gráfico limpio; puedes añadirlos cuando quieras."},
    {"CONTINUE", "CONTINUAR"},
    {"SKIP", "OMITIR"},
    {"OPEN MY DESK", "ABRIR MI MESA"},
    {"Your desk", "Tu mesa"},
    {"Language", "Idioma"},
    {"Appearance", "Apariencia"},
};

// The numbers sit inside the Chinese phrase, so step 2 of 5 reads "第 2 步 / 共 5 步". The signs
// before DARK, LIGHT and BACK are part of both texts, so a translation without them would lose the
// sign on screen.
constexpr TranslationPair kZh[] = {
    {"STEP %1 OF %2", "第 %1 步 / 共 %2 步"},
    {"◐ DARK", "◐ 深色"},
    {"◑ LIGHT", "◑ 浅色"},
    {"What do you trade?", "你交易什么？"},
    {"< BACK", "< 返回"},
    {"Pick one to start - you can add more after.", "先选一个开始，之后还可以再添加。"},
    {"Which contracts?", "哪些合约？"},
    {"On what?", "标的是什么？"},
    {"Which markets?", "哪些市场？"},
    {"What kind of stock trader?", "你是哪种股票交易者？"},
    {"Which pairs?", "哪些交易对？"},
    {"FUTURES", "期货"},
    {"OPTIONS", "期权"},
    {"STOCKS", "股票"},
    {"CRYPTO", "加密货币"},
    {"FOREX", "外汇"},
    {"index, metals, energy", "指数、金属、能源"},
    {"index and single name", "指数与个股"},
    {"US, Europe, China", "美国、欧洲、中国"},
    {"perpetuals and spot", "永续与现货"},
    {"majors and crosses", "主要货币对与交叉盘"},
    {"dealer walls on the chart", "图表上的做市商墙"},
    {"buy and sell volume inside each bar", "每根K线内的买卖成交量"},
    {"where the day spent its time", "当天价格停留的位置"},
    {"says what is moving your market", "告诉你是什么在推动市场"},
    {"Pick as many as you watch.", "你关注的都可以选。"},
    {"This orders your market board.", "这将决定你的行情板顺序。"},
    {"What should be on it?", "上面应该放些什么？"},
    {"Pick none and you get a clean chart - add these any time.", "都不选就是干净的图表，随时可以添加。"},
    {"CONTINUE", "继续"},
    {"SKIP", "跳过"},
    {"OPEN MY DESK", "打开我的交易台"},
    {"Your desk", "你的交易台"},
    {"Language", "语言"},
    {"Appearance", "外观"},
};

// Here the word for "step" follows both numbers: step 2 of 5 reads "2 / 5 단계". A pair broken over
// two lines, as the one about the clean chart, is still one entry; the comma inside its braces
// parts English from Korean.
constexpr TranslationPair kKo[] = {
    {"STEP %1 OF %2", "%1 / %2 단계"},
    {"◐ DARK", "◐ 다크"},
    {"◑ LIGHT", "◑ 라이트"},
    {"What do you trade?", "무엇을 거래하시나요?"},
    {"< BACK", "< 뒤로"},
    {"Pick one to start - you can add more after.", "하나를 골라 시작하세요. 나중에 더 추가할 수 있습니다."},
    {"Which contracts?", "어떤 계약인가요?"},
    {"On what?", "무엇에 대해?"},
    {"Which markets?", "어떤 시장인가요?"},
    {"What kind of stock trader?", "어떤 주식 트레이더인가요?"},
    {"Which pairs?", "어떤 페어인가요?"},
    {"FUTURES", "선물"},
    {"OPTIONS", "옵션"},
    {"STOCKS", "주식"},
    {"CRYPTO", "암호화폐"},
    {"FOREX", "외환"},
    {"index, metals, energy", "지수, 금속, 에너지"},
    {"index and single name", "지수와 개별 종목"},
    {"US, Europe, China", "미국, 유럽, 중국"},
    {"perpetuals and spot", "무기한 및 현물"},
    {"majors and crosses", "메이저 및 크로스"},
    {"dealer walls on the chart", "차트 위 딜러 월"},
    {"buy and sell volume inside each bar", "각 봉 안의 매수·매도 거래량"},
    {"where the day spent its time", "하루가 시간을 보낸 곳"},
    {"says what is moving your market", "무엇이 시장을 움직이는지 알려 줍니다"},
    {"Pick as many as you watch.", "지켜보는 것을 모두 고르세요."},
    {"This orders your market board.", "시장 보드의 순서가 정해집니다."},
    {"What should be on it?", "무엇을 올려 둘까요?"},
    {"Pick none and you get a clean chart - add these any time.",
     "아무것도 고르지 않으면 깔끔한 차트가 됩니다. 언제든 추가할 수 있습니다."},
    {"CONTINUE", "계속"},
    {"SKIP", "건너뛰기"},
    {"OPEN MY DESK", "내 데스크 열기"},
    {"Your desk", "내 데스크"},
    {"Language", "언어"},
    {"Appearance", "화면 모양"},
};

} // namespace

// These declarations have to come before the definitions: without them the const spans would be
// private to this file and no other file could link to them.
extern const std::span<const TranslationPair> kOnboardingPairs_es;
extern const std::span<const TranslationPair> kOnboardingPairs_zh;
extern const std::span<const TranslationPair> kOnboardingPairs_ko;
// Each span takes its length from its array, so a new pair is counted without further edits. The
// arrays are local to this file but live for the whole run, so the spans never dangle. Their
// constructor is constexpr and its arguments are constants, so they are set before any dynamic
// initialization and can be read from the static initializers of other files.
const std::span<const TranslationPair> kOnboardingPairs_es{kEs};
const std::span<const TranslationPair> kOnboardingPairs_zh{kZh};
const std::span<const TranslationPair> kOnboardingPairs_ko{kKo};

} // namespace quorvane
