// Text cells of the files a trader opens in a spreadsheet. A cell that begins with "=", "+",
// "-" or "@" (or a tab or carriage return a spreadsheet strips first) is run as a formula
// there: a note or tag that came in from a broker's export, a voice note or a shared playbook
// could open a link or call out to another program the moment the file is opened.
#pragma once

#include <QString>

namespace quorvane::spreadsheet {

// The text as a spreadsheet shows it rather than runs it: such a cell gets a leading
// apostrophe, which spreadsheets hide. A plain number ("-12.5", "-1,234", "+3e5") stays a
// number; any other text is returned as it is.
QString defusedFormula(const QString& text);

} // namespace quorvane::spreadsheet
