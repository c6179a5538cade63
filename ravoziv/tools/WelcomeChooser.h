// The picker a new trader meets over the main window: what they trade, which instruments they
// watch, which extras the desk carries, and a summary of the resulting desk with the theme and
// language, painted by hand and animated. When it finishes it stores the picks and hands them
// to its caller, which deletes it; it never closes itself.
#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QTimer;
class QToolButton;

namespace quorvane {

class WelcomeChooser : public QWidget {
    Q_OBJECT
public:
    enum class Page { Splash, Markets, Instruments, Style, Extras, Review };
    // Hit targets: choices 0..5, the theme chips, languages 0..9, back, continue.
    enum Target : int {
        TargetNone = -1,
        TargetChoice0 = 0,
        TargetDark = 10,
        TargetLight = 11,
        TargetLanguage0 = 20,
        TargetBack = 40,
        TargetContinue = 41,
    };

    struct Choice {
        QStringList markets;
        QStringList instruments;
        QString style; // lower case; empty for none
    };

    using ThemeFn = std::function<void(bool light)>;
    using PicksFn =
        std::function<void(const QStringList& markets, const QStringList& instruments, const QString& style)>;
    using SpeakFn = std::function<void(const QString& line)>;

    WelcomeChooser(QWidget* parent, ThemeFn onTheme, PicksFn onPicks, SpeakFn onSpeak);

    static constexpr int kMarketCount = 5;
    static constexpr int kExtraCount = 4;
    static constexpr int kVeylorExtra = 3;
    // The market keys ("futures", ...), the extras' names ("GAMMA", ...) and their settings keys.
    static const QStringList& marketKeys();
    static const QStringList& extraNames();
    static QStringList firstList(int market);
    static QStringList secondList(int market);
    static QString spokenLine(Page page);

    // Applies QUORVANE_WELCOME_PRESELECT's tokens (comma-separated, any case).
    void applyPreselect(const QString& tokens);
    void setExtrasOnly(bool on) { m_extrasOnly = on; }
    bool extrasOnly() const { return m_extrasOnly; }
    void setPage(Page page) { m_page = page; }
    Page page() const { return m_page; }
    int currentMarket() const { return m_currentMarket; }
    bool marketPicked(int market) const { return market >= 0 && market < kMarketCount && m_marketPicked[market]; }
    QSet<int> extrasPicks() const { return m_extrasPicks; }
    double entryProgress() const { return m_entryProgress; }
    double staggerProgress() const { return m_staggerProgress; }
    bool staticMode() const { return m_staticMode; }
    bool finished() const { return m_finished; }

    Choice collect() const;
    // The header's "STEP position OF total" for the page on show.
    struct StepCount {
        int position;
        int total;
    };
    StepCount stepCount() const;
    void done(bool cancelled);
    void chooseIndex(int index);
    void advance();
    void back();
    void restartAnim();
    void relayout();
    Target hitTest(const QPoint& pos) const;
    // The area of a target on the current page (empty when it is not there).
    QRect targetRect(Target target) const;
    // A left press at the target's centre, as the scripted clicks deliver it.
    void clickTarget(Target target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The skip button's text and tip in the language in force.
    void nameSkip();
    void animTick();
    void goTo(Page page);
    int choiceCount() const;
    QColor cardTitleInk(bool picked, int index, double hover) const;
    void drawChip(QPainter& p, const QRect& rect, const QString& label, bool selected, int number, double hover,
                  double appear) const;
    void drawPings(QPainter& p) const;
    void paintBackground(QPainter& p) const;
    void paintSplash(QPainter& p) const;
    void paintHeader(QPainter& p) const;
    void paintReview(QPainter& p) const;
    double hoverOf(Target t) const { return m_hoverLevels.value(int(t), 0.0); }

    Page m_page = Page::Splash;
    bool m_extrasOnly = false;
    int m_currentMarket = -1;
    std::array<bool, kMarketCount> m_marketPicked{};
    std::array<QSet<int>, kMarketCount> m_instrumentPicks;
    std::array<QSet<int>, kMarketCount> m_stylePicks;
    QSet<int> m_extrasPicks{kVeylorExtra};
    Target m_hovered = TargetNone;
    QHash<int, double> m_hoverLevels;
    QHash<int, double> m_pings;
    double m_entryProgress = 0;
    double m_staggerProgress = 0;
    double m_animTime = 0;
    bool m_staticMode = false;
    bool m_finished = false;
    std::optional<Page> m_lastSpokenPage;
    QTimer* m_animTimer = nullptr;
    QPixmap m_logo;
    std::array<QRect, 6> m_choiceRects;
    QRect m_continueRect;
    QRect m_backRect;
    QRect m_darkRect;
    QRect m_lightRect;
    std::array<QRect, 10> m_languageRects;
    QToolButton* m_skip = nullptr;
    ThemeFn m_onTheme;
    PicksFn m_onPicks;
    SpeakFn m_onSpeak;
};

} // namespace quorvane
