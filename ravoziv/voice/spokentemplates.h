// Lines the voice layer composes in English from a spoken template ("%1 through %2.", "%1
// dropped.") are said in the desk language through the template's own row, never glued from
// translated and untranslated pieces.
#pragma once

#include <QString>

namespace quorvane::spokentemplates {

// The line in the current desk language when it is one of the spoken templates with its
// arguments filled in: the template's translation with each argument put back, an argument
// translated when it has a row of its own (a market's spoken name), a number in English words
// given as digits, and kept as it is otherwise (digits, tickers, names). Empty when the desk is
// English or no template with words of its own fits without leaving an English phrase in it.
QString translateComposed(const QString& line);

// Whether a line is already said in the desk language: the translation of a spoken row, or a
// spoken template's translation with its arguments filled in ("Ziel — der S und P, 1 bei
// 2345.6."). The squawk's call-outs and the narrator compose through the rows before the line
// reaches the voice, and such a line is neither translated again nor a text without a row.
bool isDeskLine(const QString& line);

// The English a desk line was said from: the spoken row whose translation the line is, or the
// template whose translation the line fills in ("%1, bids outweigh offers, %2 to one."), so a
// reader of its words (which way a narration leans) reads every desk language alike. An English
// desk gets the line back; empty when no row fits.
QString englishOfDeskLine(const QString& line);

// The line with the first letter of each sentence in capitals, for the desk languages that
// write them: a name filled in after a sentence ("Sauberer Fill. der S und P, ...") begins the
// next one. English lines and scripts without capitals come back unchanged.
QString capitalizeSentences(const QString& line);

// Whether a line still reads as English (its glue words: "the", "at", "is", "percent"...): a
// line left untranslated keeps its digits, so the voice does not say "in fünf minutes".
bool readsAsEnglish(const QString& line);

} // namespace quorvane::spokentemplates
