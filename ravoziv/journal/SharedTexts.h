// The texts a journal or an export repeats on every trade and fill (accounts, symbols, fill
// sources, sides), held once each: a book of half a million trades held half a million copies
// of "IMPORT". Beyond a bound of different texts each is kept as it comes. One thread at a time.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace quorvane {

class SharedTexts {
public:
    explicit SharedTexts(qsizetype atMost = 4096) : atMost_(atMost) {}
    QString of(const QString& text);
    // Stored UTF-8 (a database column): the last few are compared as bytes, so a text repeated
    // row after row is neither decoded nor looked up again.
    QString of(QByteArrayView utf8);

private:
    static constexpr int kRecent = 8;
    struct Recent {
        QByteArray bytes;
        QString text;
    };
    qsizetype atMost_;
    QHash<QString, QString> seen_;
    Recent recent_[kRecent];
    int next_ = 0;
};

} // namespace quorvane
