// Data font of the dense panels; painters derive their sizes and weights from it.
#include "core/MonoFont.h"

#include <QStringList>

namespace quorvane {

QFont monoFont(double pointSize, bool bold) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace quorvane
