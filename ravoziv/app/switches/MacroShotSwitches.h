// The macro desk's screenshots: the single-indicator chart and the macro sheet built alone, off
// screen, from fixture documents (neither asks a service), saved as pictures.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace quorvane {
class MacroSheetWindow;
struct SelfTestRun;
} // namespace quorvane

namespace quorvane::switches {

// "W" "x" "H" as the panel shot reads it; any other form is the fallback.
QSize macroShotSize(const QString& text, const QSize& fallback);
// The fixture of one series of a sheet: the folder, "/", the last section of its path, ".json".
QString macroSeriesFixture(const QString& folder, const QString& path);

// Feeds each series of the sheet its fixture from the folder, in row order; a series without one
// is passed as failed ("no fixture"), so every later fixture still lands on its own row. The
// fixtures fed; the paths not found go to `missing`.
int feedSeriesFixtures(MacroSheetWindow& sheet, const QString& folder, QStringList* missing);

// QUORVANE_FREDSHOT (value: picture path; _JSON the fixture, _TITLE, _SIZE 360x150, _ZOOM
// "first:count", _HOVER "x,y"): "fredshot: PASS fixture read: N point(s), LIVE" (or FAIL when
// the fixture cannot be read or holds no live series), then "fredshot: saved|FAILED -> path";
// the number of failures (a fixture not read, a picture not saved).
int runFredShot(const SelfTestRun& run);
// QUORVANE_MACROSHEETSHOT (value: picture path; QUORVANE_MACROSHEET_DIR the series fixtures,
// _FONT, _DESK "fx", _BULK one bulk fixture, _TITLE, _SRC, _SIZE 1000x400):
// "macrosheetshot: PASS|FAIL fed=… whitefrac=… nonbgfrac=… (WxH) -> path"; 0 on a pass.
int runMacroSheetShot(const SelfTestRun& run);

} // namespace quorvane::switches
