// The floating voice display over the main window while the trader speaks: a pulsing dot, a live
// level meter and a status word ("Listening...", "Transcribing...", "Thinking...", "Heard", "No
// speech") above the text heard so far. Click-through, never takes focus, closes itself.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "voicedesk/VoiceLevelModel.h"

class QPaintDevice;
class QTimer;

namespace quorvane {

class VoiceHud : public QWidget {
    Q_OBJECT
public:
    explicit VoiceHud(QWidget* parent = nullptr);

    // Resets and shows the display for a new capture, centred on the anchor 60 % down it (the
    // primary screen's available area without one).
    void startListening(QWidget* anchor);
    void finishListening();
    void beginThinking(const QString& text);
    // The final text, then closing after the delay (at least 400 ms); blanks on a hidden display
    // do nothing, on a visible one they read "No speech".
    void showResultThenClose(const QString& text, int ms);
    void stopListening();

    QString statusWord() const { return m_status; }
    QString textLine() const { return m_text; }
    const VoiceLevelModel& levels() const { return m_levels; }
    bool ticking() const;
    int closeTimerIntervalForTest() const;
    bool closeTimerActiveForTest() const;

    // The text as the card holds it, and the font it is set in (made smaller where needed).
    static QString fittedText(const QString& text, const QRectF& box, QFont& font, QPaintDevice* device);

public slots:
    void pushLevel(float level) { m_levels.push(level); }
    void setPartial(const QString& text);
    void setStatus(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onTick();
    void showAndRaise();

    QTimer* m_tick;
    QTimer* m_close;
    VoiceLevelModel m_levels{46};
    QString m_text;
    // The text as last fitted to the card, with its cursor: fitted once per text and card, not
    // on every frame, and with the cursor always counted so its blink never changes the size.
    struct Fitted {
        QString text;
        QRectF box;
        qreal pixelRatio = 0;
        int dpi = 0;
        QString shown;
        double pointSize = 0;
    } m_fitted;
    QString m_status = QStringLiteral("Listening...");
    int m_ticks = 0;
};

} // namespace quorvane
