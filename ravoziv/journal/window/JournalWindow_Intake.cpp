// See JournalWindow.h: the action row (intake and export), the black-box card, the views and
// periods, the playbook scope code and the day card.
#include "journal/window/JournalWindow.h"

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "core/prompt.h"
#include "journal/JournalTagNames.h"
#include "journal/JournalTagPalette.h"
#include "journal/ReportCardRenderer.h"
#include "journal/TradeStore.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/analytics/JournalDebriefView.h"
#include "journal/gallery/CaptureImage.h"
#include "journal/import/AddTradeDialog.h"
#include "journal/import/CsvImportDialog.h"
#include "journal/import/WatchedFolderImport.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/window/DayRitualCard.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/TagEditorDialog.h"
#include "journal/window/TradeCsvExport.h"
#include "voice/SquawkEngine.h"
#include "core/LocaleText.h"
#include "core/ShownWords.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace quorvane {

namespace {

// Takes trades in and out of the journal and moves the window between its pages. Dialogs and the
// watched folder bring trades in; CSV files, report-card images and the clipboard day card take
// them out. An export starts from currentFilter(). For cards, periodForKey then replaces the
// dates, a scope code such as "pb:12:7" or "tag:5" narrows the trades, and the resulting
// ReportCardRequest goes to ReportCardRenderer. The export dialog writes the dollar setting under
// this key, and the day card only reads it.
const QString kShowDollarsKey = QStringLiteral("reportcard/showDollars");

// The slot is a QPointer, so it turns null by itself once the dialog is destroyed. A closed dialog
// may still await its deferred deletion, hence the test for visibility too: such a dialog is
// replaced by a new one, not raised.
template <typename Dialog>
void openOnce(QPointer<Dialog>& slot, JournalWindow* window, TradeStore& store) {
    if (slot && slot->isVisible()) {
        slot->raise();
        slot->activateWindow();
        return;
    }
    slot = new Dialog(store, window);
    // The journal stays usable while the dialog is open, which is why a second click can arrive
    // and needs the check above.
    slot->setWindowModality(Qt::NonModal);
    slot->setAttribute(Qt::WA_DeleteOnClose);
    slot->show();
}

// The leader and laggard of a group of instruments, one line of the black box.
void leaderLaggardLine(const QJsonObject& context, const char* key, const char* title, QStringList* lines) {
    // A missing key, or one that holds no object, reads as an empty object. The leader is then
    // empty and the line is left out, so callers need not test the context first.
    const QJsonObject o = context.value(QLatin1String(key)).toObject();
    const QString leader = o.value(QLatin1String("leader")).toString();
    const QString laggard = o.value(QLatin1String("laggard")).toString();
    if (leader.isEmpty())
        return;
    // A laggard is shown only beside a leader. The finished text is escaped before it goes into
    // the markup, while the title goes in as it is and so must be plain text without markup
    // characters.
    QString text = tr_("leader %1").arg(leader);
    if (!laggard.isEmpty())
        text += QStringLiteral(" · ") + tr_("laggard %1").arg(laggard);
    *lines << QStringLiteral("<b>%1</b> %2").arg(QString::fromLatin1(title), text.toHtmlEscaped());
}

} // namespace

// Tells the card exports to leave the system clipboard alone. Only the names of the environment
// variables count, so a variable set to an empty value silences it as well.
bool clipboardSilenced() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("QUORVANE_SILENT")))
        return true;
    // Matches on both ends of the name: QUORVANE_CARD_SHOT would silence the clipboard,
    // QUORVANE_CARD would not.
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("QUORVANE_")) && name.endsWith(QLatin1String("SHOT")))
            return true;
    return false;
}

// Turns a period key into a start, an end and a title. Keys 1 to 5 are computed from `today` and
// set only the start; `filter` and `rangeIndex` matter only for the remaining keys, which copy the
// board's own range.
PeriodPreset periodForKey(int key, const TradeFilter& filter, int rangeIndex, const QDate& today) {
    PeriodPreset p;
    switch (key) {
    case 1: {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days, a
        // Sunday 6 and a Monday none.
        const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
        p.from = journalDayStart(monday);
        p.label = tr_("WEEK OF %1").arg(uiDate(monday, QStringLiteral("MMM d, yyyy")));
        break;
    }
    case 2:
        p.from = journalDayStart(QDate(today.year(), today.month(), 1));
        p.label = uiDate(today, QStringLiteral("MMMM yyyy")).toUpper();
        break;
    case 3: {
        // Whole-number division gives a quarter from 0 to 3. For August, (8 - 1) / 3 is 2, so the
        // period starts in month 3 * 2 + 1 = 7 and the label says Q3.
        const int q = (today.month() - 1) / 3;
        p.from = journalDayStart(QDate(today.year(), 3 * q + 1, 1));
        p.label = QStringLiteral("Q%1 %2").arg(q + 1).arg(today.year());
        break;
    }
    case 4:
        p.from = journalDayStart(QDate(today.year(), 1, 1));
        p.label = tr_("%1 YTD").arg(today.year());
        break;
    case 5:
        p.from = journalDayStart(today);
        p.label = uiDate(today, QStringLiteral("ddd MMM d, yyyy")).toUpper();
        break;
    default: {
        // These follow the order of the range box's first three entries. An index outside 0 to 2,
        // such as the 3 that selectAllRange sets or the -1 of an empty selection, is titled ALL
        // TIME. The words stay English here and are translated at each use.
        static const char* const kLabels[3] = {"TODAY", "LAST 7 DAYS", "LAST 30 DAYS"};
        p.from = filter.from;
        p.to = filter.to;
        p.label = rangeIndex >= 0 && rangeIndex < 3 ? tr_(kLabels[rangeIndex]) : tr_("ALL TIME");
        break;
    }
    }
    return p;
}

// The inverse of parsePlaybookScope: snapshot 12 and node 7 become "pb:12:7". Change the two
// together, since the export dialog stores this text as item data and reportCardRequest reads it
// back.
QString JournalWindow::encodePlaybookScope(qint64 snapshotId, int nodeId) {
    return QStringLiteral("pb:%1:%2").arg(snapshotId).arg(nodeId);
}

// Accepts "pb:snapshot:node" and the shorter "pb:node". The outputs are written only on success,
// so a caller's defaults survive a text that does not parse.
bool JournalWindow::parsePlaybookScope(const QString& text, qint64* snapshotId, int* nodeId) {
    if (!text.startsWith(QLatin1String("pb:")))
        return false;
    const QString rest = text.mid(3);
    bool ok = false;
    const int colon = int(rest.indexOf(QLatin1Char(':')));
    // Without a second colon the number is the node and the snapshot is -1: "pb:7" gives snapshot
    // -1, node 7.
    if (colon < 0) {
        const int node = rest.toInt(&ok);
        if (!ok)
            return false;
        *snapshotId = -1;
        *nodeId = node;
        return true;
    }
    // Each half needs its own flag, because a good second conversion would otherwise hide a bad
    // first one. "pb:12:" fails on the empty node, and "pb:1:2:3" fails because "2:3" is not a
    // number.
    bool okNode = false;
    const qint64 snap = rest.left(colon).toLongLong(&ok);
    const int node = rest.mid(colon + 1).toInt(&okNode);
    if (!ok || !okNode)
        return false;
    *snapshotId = snap;
    *nodeId = node;
    return true;
}

// Null until the dialog is first opened, and null again once it has closed and been destroyed.
AddTradeDialog* JournalWindow::addTradeDialog() const { return addDialog_.data(); }

CsvImportDialog* JournalWindow::importDialog() const { return importDialog_.data(); }

void JournalWindow::onAddTrade() { openOnce(addDialog_, this, store_); }

void JournalWindow::onImportCsv() { openOnce(importDialog_, this, store_); }

// With a folder already set, the trader first chooses to change it, stop or cancel; with none, the
// folder picker opens at once. An empty folder name is the sign for "not watching", both when read
// and when set.
void JournalWindow::onWatchFolder() {
    WatchedFolderImport* importer = WatchedFolderImport::instance();
    const QString current = importer->folder();
    if (!current.isEmpty()) {
        QMessageBox box(this);
        box.setWindowTitle(tr_("Auto-Import Folder"));
        box.setText(tr_("Auto-importing new export files from:\n%1").arg(current));
        box.setInformativeText(tr_("Files that match a known broker export are journaled the moment they land. "
                                   "Re-importing the same file never double-counts a trade."));
        QPushButton* change = box.addButton(tr_("Change…"), QMessageBox::AcceptRole);
        QPushButton* stop = box.addButton(tr_("Stop"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == stop) {
            importer->setFolder(QString());
            // The button is found by its object name, so that name must stay the same where the
            // button is built.
            findChild<QPushButton*>(QStringLiteral("autoImport"))
                ->setToolTip(tr_("Watch a folder and auto-import broker export files as they land "
                                 "(re-importing the same file never double-counts)."));
            showStatus(tr_("Auto-import stopped."));
            return;
        }
        // Cancel, or closing the box, leaves the current folder being watched.
        if (box.clickedButton() != change)
            return;
    }
    // The picker opens at the current folder. Cancelling it returns an empty string, which must
    // not reach setFolder, where it would mean stop.
    const QString folder = QFileDialog::getExistingDirectory(this, tr_("Choose a folder to auto-import"), current,
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    importer->setFolder(folder);
    findChild<QPushButton*>(QStringLiteral("autoImport"))->setToolTip(tr_("Auto-importing from %1").arg(folder));
    showStatus(tr_("Auto-importing new export files from %1").arg(folder));
}

void JournalWindow::onExportCsv() {
    const QString path = QFileDialog::getSaveFileName(this, tr_("Export trades"), QStringLiteral("journal_trades.csv"),
                                                      QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty())
        exportCsvTo(path);
}

// Writes the filtered trades on a worker thread. The trades and tag names are gathered here first
// and handed over by value, so the worker has no need to touch the store.
void JournalWindow::exportCsvTo(const QString& path) {
    const QList<RoundTripTrade> trades = store_.trades(currentFilter());
    QHash<int, QString> names;
    for (const JournalTag& tag : store_.tags())
        names.insert(tag.id, tag.name);
    // The button stays disabled until the worker finishes, so a second click cannot start another
    // export meanwhile.
    QPushButton* button = findChild<QPushButton*>(QStringLiteral("exportCsv"));
    button->setEnabled(false);
    // Taken now, so that the closing message counts the trades that were handed to the writer,
    // even if the journal changes in the meantime.
    const int n = int(trades.size());
    showStatus(trCountArg("Exporting %1 trade…", "Exporting %1 trades…", n));
    // Shared by the worker's lambda and the finished handler, so the result lives until both have
    // let go of it. It starts as false, and only a successful write turns it true.
    auto ok = std::make_shared<std::atomic<bool>>(false);
    QThread* worker = QThread::create([path, trades, names, ok] { ok->store(trade_csv::write(path, trades, names)); });
    worker->setObjectName(QStringLiteral("journal-csv-export"));
    // The thread object has no parent, so it must arrange its own deletion.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With the window as context, the handler runs on the window's thread, where widgets may be
    // touched, and it is disconnected if the window is destroyed before the export ends.
    connect(worker, &QThread::finished, this, [this, button, path, n, ok] {
        button->setEnabled(true);
        const bool written = ok->load();
        if (written)
            showStatus(
                trCount("Exported %1 trade → %2", "Exported %1 trades → %2", n).arg(n).arg(QFileInfo(path).fileName()));
        else
            showStatus(tr_("Export FAILED — could not write %1").arg(path));
        // Sent after a failure as well as a success, so a listener always learns the outcome of an
        // export whose window still exists.
        emit csvExportFinished(written);
    });
    // Started only after both connections are made; a very short export could otherwise finish
    // before anyone listens.
    worker->start(QThread::InheritPriority);
}

QImage JournalWindow::renderReportCard(int periodKey, const QString& scopeCode, bool showDollars) const {
    return ReportCardRenderer::render(reportCardRequest(periodKey, scopeCode, showDollars), &store_);
}

// Begins with the board's filter and replaces only its dates, so the other conditions set on the
// board still apply to the card. Scope 1 is a playbook node and scope 2 a tag; a code that is
// neither, including a malformed "pb:" one, keeps the default scope and is labelled ALL TRADES.
ReportCardRequest JournalWindow::reportCardRequest(int periodKey, const QString& scopeCode, bool showDollars) const {
    ReportCardRequest request;
    request.filter = currentFilter();
    const PeriodPreset period = periodForKey(periodKey, request.filter, range_->currentIndex(), journalToday());
    request.filter.from = period.from;
    request.filter.to = period.to;
    request.title = period.label;
    request.showDollars = showDollars;
    qint64 snapshot = -1;
    int node = 0;
    if (parsePlaybookScope(scopeCode, &snapshot, &node)) {
        request.scope = 1;
        request.scopeId = node;
        request.playbookSnapshotId = snapshot;
        // Node and snapshot must both match, as the scope code carries both. The rows are those of
        // the chosen period, so with no matching row the scope still holds but its label and
        // colour stay at their defaults.
        for (const EdgeRow& row : store_.edgeRowsByPlaybook(request.filter))
            if (row.id == node && row.snapshotId == snapshot) {
                request.scopeLabel = PlaybookModel::shownLabel(row.label);
                request.scopeColor = row.color;
                break;
            }
    } else if (scopeCode.startsWith(QLatin1String("tag:"))) {
        // The id follows the four characters of "tag:", so "tag:5" gives 5. A tag that is no
        // longer in the store leaves the label and colour unset.
        request.scope = 2;
        request.scopeId = scopeCode.mid(4).toInt();
        if (const JournalTag* tag = store_.tagById(request.scopeId)) {
            request.scopeLabel = shownTagName(tag->name);
            request.scopeColor = QColor::fromRgb(journalTagColor(tag->colorIndex));
        }
    } else {
        request.scopeLabel = tr_("ALL TRADES");
    }
    return request;
}

// Asks for period, scope and dollar display, renders the card, saves it as a PNG and then copies
// it to the clipboard. Each step can end the export, and the later ones then do not run.
void JournalWindow::onExportReportCard() {
    QDialog dialog(this);
    dialog.setWindowTitle(tr_("Export Report Card"));
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(new QLabel(tr_("PERIOD"), &dialog));
    auto* period = new QComboBox(&dialog);
    // Each number is a key for periodForKey and travels as item data, so the entries can be
    // reordered freely as long as the default index below is adjusted. Key 0 falls to its default
    // case, the board's range.
    const std::pair<const char*, int> periods[] = {{"Today", 5},        {"This week", 1},    {"This month", 2},
                                                   {"This quarter", 3}, {"Year to date", 4}, {"Current range (board)", 0}};
    for (const auto& [text, key] : periods)
        addWordChoice(period, text, key);
    // This is a position in the list, not a period key: the third entry, "This month".
    period->setCurrentIndex(2);
    box->addWidget(period);
    box->addWidget(new QLabel(tr_("SCOPE"), &dialog));
    auto* scope = new QComboBox(&dialog);
    addWordChoice(scope, "ALL TRADES", QStringLiteral("all"));
    // The dates are cleared so that the scope list does not depend on the board's range: the
    // period is chosen separately in this dialog and may reach further back. The board's other
    // conditions stay.
    TradeFilter history = currentFilter();
    history.from = QDateTime();
    history.to = QDateTime();
    // The caption is a function holding copies of the label and count, so it can be worded again
    // without the row, which is gone after the loop. The item data carries the code that
    // reportCardRequest parses.
    for (const EdgeRow& row : store_.edgeRowsByPlaybook(history))
        addWordChoice(scope, LocaleText([label = row.label, trades = row.trades] {
                          return tr_("Setup · %1  (%2)").arg(PlaybookModel::shownLabel(label), QString::number(trades));
                      }),
                      encodePlaybookScope(row.snapshotId, row.id));
    for (const EdgeRow& row : store_.edgeRowsByTag(history))
        addWordChoice(scope, LocaleText([label = row.label, trades = row.trades] {
                          return tr_("Tag · %1  (%2)").arg(shownTagName(label), QString::number(trades));
                      }),
                      QStringLiteral("tag:%1").arg(row.id));
    box->addWidget(scope);
    auto* dollars = new QCheckBox(tr_("Show $ amounts (off by default — privacy)"), &dialog);
    dollars->setChecked(QSettings().value(kShowDollarsKey, false).toBool());
    box->addWidget(dollars);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    showLocaleText(buttons->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Export…"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    box->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Remembered as soon as the dialog is accepted, so cancelling the file picker later does not
    // lose the choice. Cancelling the dialog itself saves nothing.
    QSettings().setValue(kShowDollarsKey, dollars->isChecked());
    const QImage image = renderReportCard(period->currentData().toInt(), scope->currentData().toString(),
                                          dollars->isChecked());
    if (image.isNull())
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, tr_("Export report card"), QStringLiteral("quorvane_report_card.png"), tr_("PNG images (*.png)"));
    if (path.isEmpty())
        return;
    // A failed write stops here, so neither the clipboard nor the spoken line suggests a card that
    // was not saved.
    if (!image.save(path, "PNG")) {
        prompt::alert(this, tr_("Report Card"), tr_("Could not write the PNG."));
        return;
    }
    // Silencing affects only the copy: the file is already written and the announcement still
    // follows.
    if (!clipboardSilenced())
        QApplication::clipboard()->setImage(image);
    SquawkEngine::instance()->announceSessionMark(QStringLiteral("Report card ready."));
}

// The dialog is modal, so by this point the tags may have been added or deleted; both walls are
// refreshed without asking whether anything changed.
void JournalWindow::onManageTags() {
    TagEditorDialog dialog(this, &store_);
    dialog.exec();
    filterWall_->update();
    editorWall_->update();
}

// Shows what was captured with a trade: the first readable screenshot and a few lines from its
// JSON context. The card is hidden when there is no trade or the trade has neither, and it does
// nothing at all if the card was not built.
void JournalWindow::loadBlackBox(const RoundTripTrade* trade) {
    if (!blackBox_)
        return;
    auto hideCard = [this] {
        blackBox_->hide();
        blackBoxPicture_->clear();
        blackBoxText_->clear();
    };
    if (!trade || (trade->screenshots.isEmpty() && trade->contextJson.isEmpty())) {
        hideCard();
        return;
    }
    blackBox_->show();
    // Read at the card's size, as the gallery reads it: a whole six-screen capture does not
    // decode, and an 8K one would be decoded in full at every selection.
    const int w = blackBoxPicture_->width() > 0 ? blackBoxPicture_->width() : 260;
    // Paths are tried in order until one loads. Files that were moved or cannot be decoded are
    // passed over, so one bad capture does not hide a good one behind it.
    QImage picture;
    for (const QString& path : trade->screenshots) {
        if (!QFileInfo::exists(path))
            continue;
        picture = readCaptureToFit(path, QSize(w, 148));
        if (!picture.isNull())
            break;
    }
    if (!picture.isNull()) {
        // Fits the picture inside w by 148 and keeps its shape: a 1920 by 1080 picture in a width
        // of 260 becomes 260 by 146.
        blackBoxPicture_->setPixmap(
            QPixmap::fromImage(picture.scaled(w, 148, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        blackBoxPicture_->clear();
    }
    blackBoxPicture_->setVisible(!picture.isNull());
    // Text that is not valid JSON, or whose root is not an object, gives an empty context. Every
    // lookup below then finds nothing, so no further checks are needed.
    const QJsonDocument doc = QJsonDocument::fromJson(trade->contextJson.toUtf8());
    const QJsonObject context = doc.isObject() ? doc.object() : QJsonObject();
    QStringList lines;
    // The values are shown as rich text, so each is escaped; a "<" in a captured vital would
    // otherwise be read as markup.
    for (const QJsonValue& vital : context.value(QLatin1String("entry")).toObject().value(QLatin1String("vitals")).toArray())
        if (!vital.toString().isEmpty())
            lines << QStringLiteral("<b>%1</b> %2").arg(tr_("At entry"), vital.toString().toHtmlEscaped());
    const QJsonObject gex = context.value(QLatin1String("gex")).toObject();
    if (!gex.isEmpty()) {
        QStringList parts;
        // One part per wall, with the price at two decimals: a label A at 5900 reads "A 5900.00".
        // A missing price reads as 0.00.
        for (const QJsonValue& wall : gex.value(QLatin1String("walls")).toArray()) {
            const QJsonObject w = wall.toObject();
            parts << QStringLiteral("%1 %2").arg(tr_(w.value(QLatin1String("label")).toString()),
                                                 numtext::number(w.value(QLatin1String("price")).toDouble(), 'f', 2));
        }
        if (!parts.isEmpty())
            lines << QStringLiteral("<b>GEX</b> %1").arg(parts.join(QStringLiteral(" · ")).toHtmlEscaped());
    }
    leaderLaggardLine(context, "mag7", "MAG-7", &lines);
    leaderLaggardLine(context, "eurex", "EUREX", &lines);
    const QJsonArray levels = context.value(QLatin1String("levels")).toArray();
    if (!levels.isEmpty())
        lines << QStringLiteral("<b>%1</b> %2").arg(tr_("Levels").toHtmlEscaped(),
                                                    trCountArg("%1 drawn", "%1 drawn", levels.size()).toHtmlEscaped());
    const QJsonObject chart = context.value(QLatin1String("chart")).toObject();
    if (!chart.isEmpty())
        lines << QStringLiteral("<span style='color:#70777f'>%1</span>")
                     .arg(tr_("chart %1 · %2")
                              .arg(chart.value(QLatin1String("symbol")).toString(),
                                   chart.value(QLatin1String("timeframe")).toString())
                              .toHtmlEscaped());
    // The placeholder stands in when none of the sections gave a line, so the text is never blank
    // while the card is shown.
    blackBoxText_->setText(lines.isEmpty() ? QStringLiteral("<span style='color:#70777f'>%1</span>")
                                                 .arg(tr_("context captured").toHtmlEscaped())
                                           : lines.join(QStringLiteral("<br>")));
    blackBoxText_->show();
}

// Modes 1 to 8 are kept and anything else becomes 0, the first page. Mode 5 is the debrief page,
// and the other modes share the analytics page and differ only by board.
void JournalWindow::setViewMode(int mode) {
    const int m = mode >= 1 && mode <= 8 ? mode : 0;
    // Maps a mode to its analytics board. Modes 0 and 5 hold -1 because both return before the
    // table is read; skipping 5 is why mode 6 is board 4 and mode 8 is board 6.
    static const int kBoard[9] = {-1, 0, 1, 2, 3, -1, 4, 5, 6};
    viewStack_->setCurrentIndex(m == 0 ? 0 : m == 5 ? 2 : 1);
    for (int i = 0; i < tabs_.size(); ++i) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so the rule is
        // lifted while each tab is set and then restored.
        tabs_[i]->setAutoExclusive(false);
        tabs_[i]->setChecked(i == m);
        tabs_[i]->setAutoExclusive(true);
    }
    if (m == 0)
        return;
    const TradeFilter filter = currentFilter();
    if (m == 5) {
        // The debrief and the day card get the same filter, so their figures cover the same
        // trades. The card's facts are recomputed only while it is visible.
        debrief_->setFilter(filter);
        dayCard_->filter = filter;
        if (dayCard_->isVisible())
            dayCard_->updateFacts();
        debrief_->refresh();
        return;
    }
    // The filter first: entering the fill or plan board then builds its jobs once, instead of a
    // build for the old filter whose requests the next build abandons in flight.
    analytics_->setFilter(filter, range_->currentText());
    analytics_->setBoardMode(kBoard[m]);
}

// Index 3 is the entry after the three dated ranges, which periodForKey titles ALL TIME.
void JournalWindow::selectAllRange() { range_->setCurrentIndex(3); }

// The range is set before the view, because setViewMode reads the current filter and passes it on.
void JournalWindow::focusTodayReview() {
    range_->setCurrentIndex(0);
    setViewMode(5);
    const QDate today = journalToday();
    // Both parts move to the same day before the refresh, or the debrief would show one day beside
    // a card for another. The focus comes last, once the page is showing.
    debrief_->setDay(today);
    dayCard_->setDate(today);
    debrief_->refresh();
    dayCard_->field(4)->setFocus();
}

// Builds today's card without a dialog, using period key 5 and the dollar choice last saved by the
// report-card export, or no dollars if none was saved.
void JournalWindow::onDayCardToClipboard() {
    ReportCardRequest request;
    request.filter = currentFilter();
    const PeriodPreset p = periodForKey(5, request.filter, range_->currentIndex(), journalToday());
    request.filter.from = p.from;
    request.filter.to = p.to;
    request.title = p.label;
    request.scopeLabel = tr_("ALL TRADES");
    request.showDollars = QSettings().value(kShowDollarsKey, false).toBool();
    // Checked before rendering, so a day without trades gives a message and leaves the clipboard
    // as it was.
    if (store_.trades(request.filter).isEmpty()) {
        prompt::alert(this, tr_("Day Card"), tr_("No closed trades today — nothing to card yet."));
        return;
    }
    const QImage image = ReportCardRenderer::render(request, &store_);
    // Here the copy is the whole result, so when it is silenced the announcement is skipped too.
    if (image.isNull() || clipboardSilenced())
        return;
    QApplication::clipboard()->setImage(image, QClipboard::Clipboard);
    SquawkEngine::instance()->announceSessionMark(QStringLiteral("Day card copied."));
}

} // namespace quorvane
