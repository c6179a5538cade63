// The panel-title array: English, Spanish, Chinese, Korean, in four consecutive sets.
// Data only; an empty cell means that locale has no translation for the row.
#include "core/TranslationTables.h"

namespace quorvane {

namespace {

// Set A: short panel titles, then upper-case panel headings.
constexpr PanelTitleRow kSetA[] = {
    {"Account", "Cuenta", "账户", "계좌"},
    {"Vol Cone", "Cono de volatilidad", "波动率锥", "변동성 콘"},
    {"Engine Diagnostics", "Diagnóstico del motor", "引擎诊断", "엔진 진단"},
    {"ICHIMOKU CLOUD", "NUBE ICHIMOKU", "一目均衡云", "일목균형 구름"},
    {"ON-BALANCE VOLUME", "VOLUMEN EN BALANCE", "能量潮", "OBV 거래량"},
};

// Set B: the lines the voice persona speaks through the onboarding.
constexpr PanelTitleRow kSetB[] = {
    {"I'm Veylor. Let's set up your desk.", "Soy Veylor. Preparemos tu mesa.", "我是 Veylor。我们来布置你的交易台。",
     "저는 Veylor입니다. 데스크를 설정해 봅시다."},
};

// Set C: upper-case statistic labels and a few status texts.
constexpr PanelTitleRow kSetC[] = {
    {"NET P&&L", "P&&G NETO", "净盈亏", "순손익"},
    {"PROFIT FACTOR", "FACTOR DE BENEFICIO", "盈利因子", "수익 팩터"},
    {"MAX DRAWDOWN", "REDUCCIÓN MÁXIMA", "最大回撤", "최대 낙폭"},
    {"Awaiting data…", "Esperando datos…", "等待数据…", "데이터 대기 중…"},
};

// Set D: menu titles and entries with mnemonics, dock and desk names, explanations.
constexpr PanelTitleRow kSetD[] = {
    {"&Trading", "&Operativa", "交易(&T)", "거래(&T)"},
    {"&Charts", "&Gráficos", "图表(&C)", "차트(&C)"},
    {"Position &Sizing (risk calculator)", "Dimen&sionamiento (calculadora de riesgo)", "仓位规模(&S)（风险计算器）",
     "포지션 크기(&S) (리스크 계산기)"},
};

} // namespace

extern const PanelTitleSets kPanelTitleRows;
const PanelTitleSets kPanelTitleRows{kSetA, kSetB, kSetC, kSetD};

} // namespace quorvane
