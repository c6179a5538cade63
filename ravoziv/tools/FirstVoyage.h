// The guided tour a new trader gets on the first launch: once the main window is on screen and
// settled it opens the welcome chooser, applies its picks (desk preset, opening symbol,
// remembered markets) and walks a short arc of steps, each pointing at one panel with a ring
// around it and a card beside it. When the arc ends or is skipped the tour is marked done and
// never starts again by itself. It reaches the window only through its hooks.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "shell/startup/FirstVoyageHooks.h"
#include "tools/WelcomeChooser.h"

class QPushButton;
class QTimer;
class QToolButton;

namespace quorvane {

struct VoyageStep {
    QString panelKey; // empty: a step without an anchor
    QString title;
    QString body;
    QString actionLabel; // empty: none
    bool showsSymbol = false;
};

// The band around the panel a step points at; clicks pass through it.
class VoyageRing : public QWidget {
    Q_OBJECT
public:
    explicit VoyageRing(QWidget* parent);
    void setHole(const QRect& hole);
    QRect hole() const { return m_hole; }
    void applyMask();
    // The hole when valid, else the widget inset by 6 (invalid when too small).
    QRect innerRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect m_hole;
};

// The step's card: title, counter, the desk symbol, the wrapped body and three buttons.
class VoyageCard : public QWidget {
    Q_OBJECT
public:
    VoyageCard(QWidget* parent, std::function<void()> onAction, std::function<void()> onNext,
               std::function<void()> onSkip);
    void relayoutChildren();
    // The width the button row takes with its captions as they are, at least kButtonGap between
    // NEXT and SKIP.
    static constexpr int kButtonGap = 8;
    int buttonRowWidth() const;
    // Each button's width: its caption's, at least its floor (the action's 0 while it is hidden).
    // The row's layout and its width read these, so the two never disagree.
    struct ButtonWidths {
        int action, next, skip;
    };
    ButtonWidths buttonWidths() const;

    QPushButton* actionButton() const { return m_action; }
    QPushButton* nextButton() const { return m_next; }
    QToolButton* skipButton() const { return m_skip; }

    QString title;
    QString counter;
    QString symbol;
    QStringList lines;
    bool showsSymbol = false;
    // The language the texts above were filled in (`localeGeneration`), and what lays them out
    // again after a switch: the desk repaints every widget on a switch, and a card still in the
    // old language asks for its step again, in the new one.
    uint64_t filledGeneration = 0;
    std::function<void()> onLanguageSwitched;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_action = nullptr;
    QPushButton* m_next = nullptr;
    QToolButton* m_skip = nullptr;
};

class FirstVoyage : public QObject {
    Q_OBJECT
public:
    static constexpr char kSentinelKey[] = "prefs/first_voyage_v1";
    static constexpr char kPending[] = "pending";
    static constexpr char kDone[] = "done";
    static constexpr char kLaunchedKey[] = "prefs/has_launched_before";
    static constexpr char kForceEnv[] = "QUORVANE_FIRST_VOYAGE";
    // The markets the tour's Welcome was answered with; there once it was answered.
    static constexpr char kArchetypeKey[] = "prefs/first_run_archetype";
    static constexpr int kMaxPolls = 150;
    static constexpr int kTickMs = 2000;

    // The tour for this launch, or null (not the first launch, a harness run, minimal mode).
    static FirstVoyage* maybeStart(QWidget* parent, const FirstVoyageHooks& hooks);
    static bool isHarnessSession();
    // Runs with a harness switch (QUORVANE_SILENT, QUORVANE_NO_LIVE_REFRESH, a switch ending in
    // SHOT or TEST) count as harness sessions; a test may set the answer (nullopt: the
    // environment's again).
    static void setHarnessSessionForTesting(std::optional<bool> harness);
    // The extras question once, for those who used the terminal before the tour existed.
    static void maybeAskExtrasOnce(QWidget* parent);
    // The whole chooser on demand (the menu, the harness); its picks go to the callbacks.
    static void promptWelcome(QWidget* parent, std::function<void(const QString&)> onPreset,
                              std::function<void(const QString&)> onSymbol, std::function<void(bool)> onTheme);
    static void retire();
    static QList<VoyageStep> planFor();
    // The environment rules, read fresh (the cached ones are per process).
    static bool forcedByEnvironment();
    static bool harnessByEnvironment();
    // The chooser opened by promptWelcome or maybeAskExtrasOnce, while it is alive.
    static WelcomeChooser* sharedChooser();

    // The body wrapped to the card's text width in the 9 pt interface font, at the places
    // Unicode allows a line break (between words, or between the characters of Japanese and
    // Chinese); each line fits the width.
    static constexpr int kBodyWidth = 316;
    static QStringList wrapBody(const QString& body);
    // Where the card goes for an anchor rectangle (invalid: none) in a window of `window` size.
    // It covers as few of `controls` (the buttons on screen) as the places it may take allow:
    // the tour points at controls, it does not hide them.
    static QPoint cardPosition(const QRect& anchor, const QSize& card, const QSize& window,
                               const QList<QRect>& controls = {});

    ~FirstVoyage() override;

    bool isForced() const { return m_forced; }
    bool isRunning() const { return m_running; }
    int ticks() const { return m_ticks; }
    int stepIndex() const { return m_index; }
    VoyageCard* card() const { return m_card.data(); }
    VoyageRing* ring() const { return m_ring.data(); }
    WelcomeChooser* chooser() const { return m_chooser.data(); }
    QTimer* tickTimer() const { return m_tickTimer; }

    void tick();
    void begin();
    void beginArc();
    void showStep(int index);
    void reposition();
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstVoyage(QWidget* window, const FirstVoyageHooks& hooks, bool forced);
    void watchAnchor(QWidget* anchor);
    void refreshSymbol();
    void onPicks(const QStringList& markets, const QStringList& instruments, const QString& style);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_anchor;
    QPointer<VoyageRing> m_ring;
    QPointer<VoyageCard> m_card;
    FirstVoyageHooks m_hooks;
    QList<VoyageStep> m_steps;
    QTimer* m_tickTimer = nullptr;
    QTimer* m_symbolTimer = nullptr;
    int m_index = 0;
    int m_ticks = 0;
    int m_readyPolls = 0;
    bool m_running = false;
    bool m_forced = false;
    QPointer<WelcomeChooser> m_chooser;
};

} // namespace quorvane
