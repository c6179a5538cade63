// The docked trade journal: a summary strip, a wrapping bar of view tabs, filters and actions,
// the tag filter wall, the blotter of round trips beside a trade editor column, the analytics
// boards and the day debrief, and a status line with an undo offer. Every edit writes through
// to the store; typed notes are saved 600 ms after the last keystroke and before another trade
// or day loads. The CSV export runs on a worker of its own over copies.
#pragma once

#include "journal/ReportCardRenderer.h"
#include "market/JournalRecords.h"

#include <QDate>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace quorvane {

class TradeStore;
class AddTradeDialog;
class CsvImportDialog;
class DayRitualCard;
class JournalAnalyticsView;
class JournalBlotterModel;
class JournalBlotterProxy;
class JournalBlotterView;
class JournalDebriefView;
class PlaybookPickerChip;
class JournalSummaryStrip;
class StarRater;
class TagChipWall;
class TradeFactsCard;
class TradeStore;

// A reporting period as a range and a printed label.
struct PeriodPreset {
    QString label;
    QDateTime from;
    QDateTime to;
};

// Keys 1 week, 2 month, 3 quarter, 4 year to date, 5 today; 0 and any other: the filter's own
// range, labelled by the range combo's index. `today` is the local calendar date.
PeriodPreset periodForKey(int key, const TradeFilter& filter, int rangeIndex, const QDate& today);
// Whether this process must leave the system clipboard alone: a silent run (QUORVANE_SILENT) or a
// screenshot run (a switch ending in SHOT).
bool clipboardSilenced();
// Rebuilds the account scope combo from the accounts that traded; true when the chosen account
// disappeared and the scope fell back to NO SIM. Left alone while its popup is open.
bool syncAccountScopeCombo(QComboBox* combo, const TradeStore& store);

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* parent = nullptr);
    JournalWindow(TradeStore& store, QWidget* parent);
    ~JournalWindow() override;

    TradeFilter currentFilter() const;
    qint64 selectedTradeId() const;
    qint64 editorTradeId() const { return editorTradeId_; }
    QDate editorDay() const { return editorDay_; }

    void deleteTradeWithUndo(qint64 id);
    void undoDelete();
    void requestReplayForTrade(qint64 id);
    void requestRetradeForTrade(qint64 id);
    // The window a closed trade is re-traded over: two minutes before its entry to ten after
    // its exit, cut to one 390-minute drill from its start (exitPast then says the exit lies
    // beyond it). False for an open trade.
    struct RetradeWindow {
        qint64 fromMs = 0;
        qint64 toMs = 0;
        bool exitPast = false;
    };
    static bool retradeWindowOf(const RoundTripTrade& trade, RetradeWindow* out);
    void showStatus(const QString& text);
    void loadEditor(const RoundTripTrade* trade);
    void loadBlackBox(const RoundTripTrade* trade);
    void updateTagStats();
    void updateAutoJournalStrip();
    QWidget* buildAutoJournalEmptyState(QWidget* parent);

    // The CSV export after its picker: copies the filtered trades and writes them on a worker.
    void exportCsvTo(const QString& path);
    // The report card export after its dialog and before its picker: the request for a period
    // key and a scope code ("all", "tag:<id>", a "pb:" code), and its image.
    ReportCardRequest reportCardRequest(int periodKey, const QString& scopeCode, bool showDollars) const;
    QImage renderReportCard(int periodKey, const QString& scopeCode, bool showDollars) const;
    // The blotter's context menu as built for a click on proxy row `row` (run: false to only build).
    QMenu* buildContextMenu(int row);
    QString copyTagsFromRowAbove();
    QString applyBulkTags(const QList<qint64>& ids, const QList<int>& add, const QList<int>& remove);
    QList<qint64> selectedTradeIdsInViewOrder() const;

    static QString encodePlaybookScope(qint64 snapshotId, int nodeId);
    static bool parsePlaybookScope(const QString& text, qint64* snapshotId, int* nodeId);

    // For tests and the shot: the parts a trader sees.
    JournalBlotterView* blotterView() const { return view_; }
    JournalBlotterModel* blotterModel() const { return model_; }
    JournalBlotterProxy* blotterProxy() const { return proxy_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* undoButton() const { return undo_; }
    QTextEdit* noteEditor() const { return note_; }
    QTextEdit* dayNoteEditor() const { return dayNote_; }
    TagChipWall* filterWall() const { return filterWall_; }
    TagChipWall* editorWall() const { return editorWall_; }
    StarRater* starRater() const { return rater_; }
    DayRitualCard* dayCard() const { return dayCard_; }
    JournalDebriefView* debriefView() const { return debrief_; }
    JournalAnalyticsView* analyticsView() const { return analytics_; }
    JournalSummaryStrip* summaryStrip() const { return strip_; }
    TradeFactsCard* factsCard() const { return facts_; }
    QFrame* blackBoxCard() const { return blackBox_; }
    QLabel* blackBoxText() const { return blackBoxText_; }
    QLabel* blackBoxPicture() const { return blackBoxPicture_; }
    QStackedWidget* viewStack() const { return viewStack_; }
    QStackedWidget* emptyStack() const { return emptyStack_; }
    QLabel* autoJournalLabel() const { return autoJournal_; }
    QLabel* tagStatsLabel() const { return tagStats_; }
    QComboBox* rangeCombo() const { return range_; }
    QComboBox* directionCombo() const { return direction_; }
    QComboBox* accountCombo() const { return account_; }
    QLineEdit* symbolField() const { return symbol_; }
    QTimer* undoTimer() { return &undoTimer_; }
    QTimer* noteTimer() { return &noteTimer_; }
    QTimer* headerTimer() { return &headerTimer_; }
    AddTradeDialog* addTradeDialog() const;
    CsvImportDialog* importDialog() const;

signals:
    void replayRequested(const QString& symbol, qint64 fromMs, qint64 toMs, const QString& contextLine);
    void showTradeOnChartRequested(qint64 tradeId);
    void retradeRequested(const QString& symbol, qint64 fromMs, qint64 toMs, const QString& contextLine,
                          qint64 tradeId);
    // The CSV worker finished; ok is false when the file could not be written whole.
    void csvExportFinished(bool ok);

public slots:
    void focusTodayReview();
    void setViewMode(int mode);
    void showAnalyticsView() { setViewMode(1); }
    void onDayCardToClipboard();
    void selectAllRange();
    bool selectTradeForTest(qint64 tradeId);
    void setBrokerSessionLive(bool live);
    void applyStreamMask();
    void retradeForTest(qint64 tradeId) { requestRetradeForTrade(tradeId); }
    // The game film and the sim gym take replays and re-trades; until one is connected every
    // replay and re-trade control stands disabled and says so.
    void setGameFilmAvailable(bool available);

private slots:
    void onFilterChanged();
    void onFilterTagToggled(int tagId);
    void onSelectionChanged();
    void onEditorTagToggled(int tagId);
    void onPlaybookChanged(qint64 snapshotId, int nodeId, const QString& label, int colorIndex);
    void onRatingChanged(int rating);
    void onNoteEdited();
    void onDayNoteEdited();
    void onExportCsv();
    void onWatchFolder();
    void onExportReportCard();
    void onManageTags();
    void onAddTrade();
    void onImportCsv();
    void refreshAll();
    void onBlotterContextMenu(const QPoint& pos);

private:
    void build();
    void connectAll();
    void clearFilters();
    void pruneFilterTags();
    void closeSession();
    void rememberSelection();
    void restoreSelection();
    // Writes typed note and day-note text still waiting for its timer.
    void flushPendingTextSaves();
    void saveHeaderState();
    void updateFilmButtons();
    void updateStrip();
    void refreshEditorFacts();
    void onTradeUpdated(qint64 id);
    QPushButton* actionButton(const QString& text, const QString& objectName);

    TradeStore& store_;
    JournalSummaryStrip* strip_ = nullptr;
    QList<QPushButton*> tabs_;
    QLineEdit* symbol_ = nullptr;
    QComboBox* direction_ = nullptr;
    QComboBox* range_ = nullptr;
    QComboBox* account_ = nullptr;
    TagChipWall* filterWall_ = nullptr;
    QLabel* tagStats_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* addTrade_ = nullptr;
    QPushButton* importCsv_ = nullptr;
    QPushButton* autoImport_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QPushButton* manageTags_ = nullptr;
    QPushButton* exportCard_ = nullptr;
    QPushButton* backup_ = nullptr;
    QStackedWidget* viewStack_ = nullptr;
    JournalAnalyticsView* analytics_ = nullptr;
    JournalDebriefView* debrief_ = nullptr;
    DayRitualCard* dayCard_ = nullptr;
    JournalBlotterModel* model_ = nullptr;
    JournalBlotterProxy* proxy_ = nullptr;
    JournalBlotterView* view_ = nullptr;
    QStackedWidget* emptyStack_ = nullptr;
    QTimer headerTimer_;
    QLabel* autoJournal_ = nullptr;
    bool brokerSessionLive_ = false;
    bool filmAvailable_ = false;
    QPushButton* replay_ = nullptr;
    QPushButton* editorReplay_ = nullptr;
    QPushButton* editorRetrade_ = nullptr;
    QPointer<AddTradeDialog> addDialog_;
    QPointer<CsvImportDialog> importDialog_;
    QLabel* status_ = nullptr;
    QPushButton* undo_ = nullptr;
    QTimer undoTimer_;
    QTimer statusTimer_;
    TradeFactsCard* facts_ = nullptr;
    TagChipWall* editorWall_ = nullptr;
    PlaybookPickerChip* playbookChip_ = nullptr;
    StarRater* rater_ = nullptr;
    QTextEdit* note_ = nullptr;
    QTextEdit* dayNote_ = nullptr;
    QFrame* blackBox_ = nullptr;
    QLabel* blackBoxPicture_ = nullptr;
    QLabel* blackBoxText_ = nullptr;
    QTimer noteTimer_;
    QTimer dayNoteTimer_;
    qint64 editorTradeId_ = 0;
    QDate editorDay_;
    bool loadingEditor_ = false;
    QList<qint64> keptSelection_;
};

} // namespace quorvane
