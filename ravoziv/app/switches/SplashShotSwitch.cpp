// Renders under the start-up look, which the entry applies before this row is tested.
#include "app/switches/SplashShotSwitch.h"

#include <QPixmap>

#include <cstdio>
#include <iterator>

#include "app/AppEntry.h"
#include "app/switches/SelfTestSwitch.h"
#include "ui/SplashCard.h"

namespace quorvane::switches {

// Draws the splash card in each style of a fixed table, saves each picture under the prefix taken
// from run.value and returns the number of failed saves, so 0 means success and a failed style
// does not stop the ones after it.
int runSplashShot(const SelfTestRun& run) {
    struct Style {
        SplashStyle style;
        const char* name;
    };
    static constexpr Style kStyles[] = {{SplashStyle::Refined, "refined"},
                                        {SplashStyle::TradingFloor, "tradingfloor"},
                                        {SplashStyle::Banner, "banner"},
                                        {SplashStyle::Minimal, "minimal"},
                                        {SplashStyle::Skyline, "skyline"}};
    int failed = 0;
    for (const Style& style : kStyles) {
        // With run.value "out/s" the refined style goes to "out/s-refined.png". The prefix is used
        // as given, so a folder in it must already exist: QPixmap::save() creates none, and the
        // style then counts as failed.
        const QString path = QStringLiteral("%1-%2.png").arg(run.value, QLatin1String(style.name));
        const QPixmap image = buildSplashPixmap(QString::fromLatin1(kAppVersion), style.style,
                                                QStringLiteral("Loading workspace…"), 0.62);
        const bool saved = image.save(path);
        failed += saved ? 0 : 1;
        std::fprintf(stderr, "splash[%s] %s: %s\n", style.name, saved ? "saved" : "FAILED", path.toUtf8().constData());
    }
    const int styles = int(std::size(kStyles));
    if (failed == 0)
        std::fprintf(stderr, "splashshot: PASS %d styles saved\n", styles);
    else
        std::fprintf(stderr, "splashshot: FAIL %d of %d styles not saved\n", failed, styles);
    std::fflush(stderr);
    return failed;
}

} // namespace quorvane::switches
