// See SharedTexts.h.
#include "journal/SharedTexts.h"

namespace quorvane {

QString SharedTexts::of(const QString& text) {
    if (text.isEmpty())
        return text;
    if (const auto it = seen_.constFind(text); it != seen_.cend())
        return it.value();
    // Nothing is evicted at the bound: texts already held stay shared, later new ones come back as
    // given.
    if (seen_.size() < atMost_)
        seen_.insert(text, text);
    return text;
}

QString SharedTexts::of(QByteArrayView utf8) {
    if (utf8.isEmpty())
        return QString();
    for (const Recent& r : recent_)
        if (r.bytes == utf8)
            return r.text;
    const QString held = of(QString::fromUtf8(utf8));
    // The bytes are copied because the caller's view need not outlive this call; the slot filled
    // longest ago is overwritten.
    recent_[next_] = {QByteArray(utf8.data(), utf8.size()), held};
    next_ = (next_ + 1) % kRecent;
    return held;
}

} // namespace quorvane
