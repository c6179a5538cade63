#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QUrl>

namespace menus_test {
// Stands in for the system file browser: records what it was asked to open and whether the
// folder existed at that moment.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) {
        urls << url;
        existed << QDir(url.toLocalFile()).exists();
    }

public:
    QList<QUrl> urls;
    QList<bool> existed;
};
} // namespace menus_test
