// Screen and floating-window records; see WallScreenRecord.h.
#include "shell/commands/WallScreenRecord.h"

#include <QJsonArray>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane {

namespace {

// Converts monitor and floating-window records to and from JSON, and works out where a saved
// window belongs on the monitors connected now. Placement runs in three steps: wallResolveScreen
// picks the monitor, wallMapRect scales the rectangle from the old geometry to the new one, and
// wallKeepOnScreens pulls it back if part of it falls outside the usable areas. The readers
// replace malformed values with defaults instead of failing, and the placement functions work from
// their arguments alone.
QJsonArray rectToJson(const QRect& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }

// Fractions, non-numbers and values beyond the int range become 0; the range check comes before
// the cast, which would otherwise be undefined.
int wholeOrZero(const QJsonValue& v) {
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (d != std::trunc(d) || std::fabs(d) > 2147483647.0)
        return 0;
    return static_cast<int>(d);
}

// Expects [x, y, width, height]. Anything else gives an empty rectangle, which wallResolveScreen
// treats as no geometry. One bad element zeroes only itself.
QRect rectFromJson(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 4)
        return QRect(0, 0, 0, 0);
    return QRect(wholeOrZero(a[0]), wholeOrZero(a[1]), wholeOrZero(a[2]), wholeOrZero(a[3]));
}

// A relative comparison that absorbs rounding: 1.25 and 1.5 differ, while a difference in the last
// digits does not count. Zero equals only zero.
bool sameRatio(double a, double b) { return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b)); }

// Halves away from zero.
int roundAway(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }

} // namespace

// The pixel ratio is not considered, since it identifies no monitor; a record with nothing but a
// non-empty geometry is not null.
bool WallScreenRecord::isNull() const {
    return name.isEmpty() && manufacturer.isEmpty() && model.isEmpty() && serialNumber.isEmpty() && geometry.isEmpty();
}

// The available area is not stored, so a record read back has only its default there.
QJsonObject WallScreenRecord::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("manufacturer"), manufacturer},
                       {QStringLiteral("model"), model},
                       {QStringLiteral("serialNumber"), serialNumber},
                       {QStringLiteral("geometry"), rectToJson(geometry)},
                       {QStringLiteral("devicePixelRatio"), devicePixelRatio}};
}

WallScreenRecord WallScreenRecord::fromJson(const QJsonObject& o) {
    WallScreenRecord r;
    r.name = o.value(QStringLiteral("name")).toString();
    r.manufacturer = o.value(QStringLiteral("manufacturer")).toString();
    r.model = o.value(QStringLiteral("model")).toString();
    r.serialNumber = o.value(QStringLiteral("serialNumber")).toString();
    r.geometry = rectFromJson(o.value(QStringLiteral("geometry")));
    r.devicePixelRatio = o.value(QStringLiteral("devicePixelRatio")).toDouble(1.0);
    return r;
}

WallScreenRecord WallScreenRecord::of(const char* name, const char* make, const char* model, const char* serial,
                                      const QRect& geometry, double devicePixelRatio) {
    WallScreenRecord r;
    r.name = QString::fromLatin1(name);
    r.manufacturer = QString::fromLatin1(make);
    r.model = QString::fromLatin1(model);
    r.serialNumber = QString::fromLatin1(serial);
    r.geometry = geometry;
    r.devicePixelRatio = devicePixelRatio;
    return r;
}

// A null screen gives a default record. This is the only builder here that fills in the available
// area.
WallScreenRecord WallScreenRecord::fromScreen(const QScreen* screen) {
    WallScreenRecord r;
    if (!screen)
        return r;
    r.name = screen->name();
    r.manufacturer = screen->manufacturer();
    r.model = screen->model();
    r.serialNumber = screen->serialNumber();
    r.geometry = screen->geometry();
    r.devicePixelRatio = screen->devicePixelRatio();
    r.available = screen->availableGeometry();
    return r;
}

QJsonObject WallFloatRecord::toJson() const {
    return QJsonObject{{QStringLiteral("docks"), QJsonArray::fromStringList(docks)},
                       {QStringLiteral("geometry"), rectToJson(geometry)},
                       {QStringLiteral("screen"), screen.toJson()},
                       {QStringLiteral("visible"), visible}};
}

WallFloatRecord WallFloatRecord::fromJson(const QJsonObject& o) {
    WallFloatRecord r;
    for (const QJsonValue& v : o.value(QStringLiteral("docks")).toArray()) {
        const QString name = v.toString();
        // Empty names are dropped; a record left without docks is then skipped when the layout is
        // applied.
        if (!name.isEmpty())
            r.docks << name;
    }
    r.geometry = rectFromJson(o.value(QStringLiteral("geometry")));
    r.screen = WallScreenRecord::fromJson(o.value(QStringLiteral("screen")).toObject());
    // A record without this key counts as visible, so its window is still placed.
    r.visible = o.value(QStringLiteral("visible")).toBool(true);
    return r;
}

// Tries the strongest evidence first: serial number with model, a unique make and model, the exact
// geometry, the connector name, and last a unique size and pixel ratio. Returns an index into
// screens, or -1 when nothing fits.
int wallResolveScreen(const WallScreenRecord& wanted, const QList<WallScreenRecord>& screens) {
    const int n = static_cast<int>(screens.size());
    if (!wanted.serialNumber.isEmpty())
        for (int i = 0; i < n; ++i)
            if (screens[i].serialNumber == wanted.serialNumber && screens[i].model == wanted.model)
                return i;
    // A unique match only: two identical monitors must fall through to placement.
    auto unique = [&](auto&& matches) {
        int found = -1;
        for (int i = 0; i < n; ++i) {
            if (!matches(screens[i]))
                continue;
            // A second match makes the answer ambiguous, so it is given up instead of taking the
            // first.
            if (found >= 0)
                return -1;
            found = i;
        }
        return found;
    };
    if (!wanted.model.isEmpty()) {
        const int i = unique([&](const WallScreenRecord& s) {
            return s.model == wanted.model && s.manufacturer == wanted.manufacturer;
        });
        if (i >= 0)
            return i;
    }
    if (!wanted.geometry.isEmpty())
        for (int i = 0; i < n; ++i)
            if (screens[i].geometry == wanted.geometry)
                return i;
    if (!wanted.name.isEmpty())
        for (int i = 0; i < n; ++i)
            if (screens[i].name == wanted.name)
                return i;
    // With one connected monitor of the wanted size and ratio the window goes there; with two, the
    // result is -1 and the caller folds the window.
    if (!wanted.geometry.isEmpty())
        return unique([&](const WallScreenRecord& s) {
            return s.geometry.width() == wanted.geometry.width() && s.geometry.height() == wanted.geometry.height() &&
                   sameRatio(s.devicePixelRatio, wanted.devicePixelRatio);
        });
    return -1;
}

// Scales position and size about the monitor's corner. A window at (200, 100) of 800x600 on a
// 1920x1080 monitor at (0, 0), moved to a 2560x1440 one at (1920, 0), lands at (2187, 133) with
// 1067x800. Empty or equal geometries return it unchanged, which also avoids a division by zero.
QRect wallMapRect(const QRect& r, const QRect& from, const QRect& to) {
    if (from.width() < 1 || from.height() < 1 || to.width() < 1 || to.height() < 1 || from == to)
        return r;
    const double sx = static_cast<double>(to.width()) / from.width();
    const double sy = static_cast<double>(to.height()) / from.height();
    const int left = to.x() + roundAway(sx * (r.x() - from.x()));
    const int top = to.y() + roundAway(sy * (r.y() - from.y()));
    // The minimum of 120 by 90 keeps a small window from shrinking too far on a smaller monitor;
    // it applies only when scaling takes place.
    const int width = std::max(roundAway(sx * r.width()), 120);
    const int height = std::max(roundAway(sy * r.height()), 90);
    return QRect(left, top, width, height);
}

QRect wallKeepOnScreens(const QRect& rect, const QMargins& frame, const WallScreenRecord& onto,
                        const QList<WallScreenRecord>& screens) {
    const QRect outer = rect.marginsAdded(frame);
    // The union of all monitors is tested, so a window that spans two connected ones is left where
    // it is.
    QRegion usable;
    for (const WallScreenRecord& s : screens)
        usable += s.usable();
    const QRect area = onto.usable();
    if (area.isEmpty() || rect.isEmpty() || (QRegion(outer) - usable).isEmpty())
        return rect;
    // The frame's own size is kept; only the window's part shrinks.
    const int width = std::min(outer.width(), area.width());
    const int height = std::min(outer.height(), area.height());
    // Each size was capped to the area above, so the upper bound is never below the lower one, as
    // clamp requires. With a 30 pixel title bar and a 1920x1040 area at (0, 0), a 600x400 window
    // at (1700, 10) has its outer top at -20 and ends at (1320, 30).
    const int left = std::clamp(outer.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(outer.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height).marginsRemoved(frame);
}

} // namespace quorvane
