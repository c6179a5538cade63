// Where the reply reader tells of each reply it refused, for whoever shows the trader what
// happened (the window's notices): a refusal is never only a line in the log.
#pragma once

#include <QObject>
#include <QString>

namespace quorvane {

class ReplyRefusals : public QObject {
    Q_OBJECT
public:
    static ReplyRefusals& instance();

signals:
    // `what` is the kind's name ("chart history"), `host` the answering host, `reason` the
    // refusal ("reply too large (over 32 MB)"). Emitted on the reply's thread.
    void refused(const QString& what, const QString& host, const QString& reason);

private:
    ReplyRefusals() = default;
};

} // namespace quorvane
