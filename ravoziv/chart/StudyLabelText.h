// A study's texts as the chart shows them. The studies keep their labels, input names and
// choices in English (saved lists, references between studies and the self-checks read them);
// the chart translates them where it paints them, part by part for a composed label:
// "Stochastic(14)", "SMA(20) of CVD", "VWAP (roll 09Z)", "Payoff: Long Call",
// "SMA(20) - pick a source study".
#pragma once

#include <QString>

#include <string>

namespace quorvane {

// A study label (legend, pane title, study lists) in the current language.
QString shownStudyLabel(const std::string& english);
QString shownStudyLabel(const QString& english);

// An input's name or one of its choices, as the study settings show it.
QString shownStudyInputText(const std::string& english);

// An entry of a study picker ("None", "2 SMA(20)", "3 CVD (this study)").
QString shownStudyPickerEntry(const std::string& english);

} // namespace quorvane
