// Veylor's call of the previous session as the service recorded it: date, instrument, the wall
// she named with its price and time, whether it held, her line in the desk language, a chart
// snapshot and a chip that plays the recorded line (once by itself, ever, 12 s after the first
// complete receipt). Fetched once per card, without credentials.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;

namespace quorvane {

struct ReplyEnd;

class VeylorYesterdayCard : public QWidget {
    Q_OBJECT
public:
    struct Receipt {
        QString date;
        QString symbol;
        QString wall;
        double price = 0;
        QString time;
        bool held = false;
        QString line;
        QString audioUrl;
        QString chartUrl;
    };

    explicit VeylorYesterdayCard(QWidget* parent = nullptr);

    void refresh();
    static QString baseUrl();
    // The receipt of a reply's body in the desk language `language`; paths that are not absolute
    // on the service ("/...") give no address.
    static Receipt parseReceipt(const QByteArray& body, const QString& language, const QString& base);
    // The cache file a receipt date names: only a real "yyyy-MM-dd" date names one.
    static QString cachePathFor(const QString& date);
    static QString ravozivLanguage();

    void play();
    QRect playChipRect() const;
    QSize sizeHint() const override { return QSize(420, 210); }
    QSize minimumSizeHint() const override { return QSize(260, 150); }

    const Receipt& receiptForTest() const { return receipt; }
    bool completeForTest() const { return complete; }
    bool noReceiptForTest() const { return noReceipt; }
    bool playingForTest() const { return playing; }
    bool chartLoadedForTest() const { return !chart.isNull(); }
    QString cachedAudioForTest() const { return cachedAudio; }
    bool downloadingForTest() const { return audioInFlight; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onReceiptReply(const ReplyEnd& end, const Receipt& parsed);
    void fetchChart();
    void maybeAutoplayOnce();

    QNetworkAccessManager* net = nullptr;
    Receipt receipt;
    QImage chart;
    QString cachedAudio;
    bool complete = false;
    bool noReceipt = false;
    bool requestInFlight = false;
    bool chipHovered = false;
    bool playing = false;
    bool audioInFlight = false;
};

} // namespace quorvane
