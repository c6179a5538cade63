// The preferences dialog's frame: the tabs in order, the filter, the change dots, Restore
// Defaults, OK and Cancel. Each tab's page lives in its SettingsDialog_<Tab>.cpp.
#include "preferences/SettingsDialog.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "chart/ChartThemeSettings.h"
#include "chart/ChartThemeEditor.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/ShownWords.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "core/numtext.h"
#include "core/prompt.h"
#include "preferences/SettingsSnapshot.h"
#include "shell/commands/MidiDeck.h"
#include "shell/commands/WindowCommands.h"

namespace quorvane {
namespace {

// Shown through the tab widget's translation, so each needs its row in every language.
const char* const kDialogTabTitles[SettingsDialog::kTabCount] = {
    QT_TR_NOOP("General"),    QT_TR_NOOP("Risk"),    QT_TR_NOOP("Audio"),   QT_TR_NOOP("Voice"),
    QT_TR_NOOP("Appearance"), QT_TR_NOOP("Hotkeys"), QT_TR_NOOP("Hardware")};

QString dialogRowText(const QString& prefix, QLayoutItem* label, QLayoutItem* field) {
    QString text = prefix;
    if (label)
        if (auto* l = qobject_cast<QLabel*>(label->widget()))
            text += QLatin1Char(' ') + l->text();
    if (field && field->widget()) {
        text += QLatin1Char(' ') + field->widget()->toolTip();
        if (auto* group = qobject_cast<QGroupBox*>(field->widget()))
            text += QLatin1Char(' ') + group->title();
        // A check box is named only by its caption: without it "sound" could not find "Play
        // sound on alert fire". A line edit's content stays out (it is the trader's, not a name).
        if (auto* box = qobject_cast<QCheckBox*>(field->widget()))
            text += QLatin1Char(' ') + resolveMnemonics(box->text());
    }
    return text;
}

} // namespace

// ------------------------------------------------------------------------------------ readers

bool SettingsDialog::alertAudioEnabled() { return prefs::alertAudioEnabled(); }
bool SettingsDialog::alertPopFrontEnabled() { return prefs::alertPopFrontEnabled(); }
int SettingsDialog::newsRefreshSecs() { return prefs::newsRefreshSecs(); }
QStringList SettingsDialog::marqueeSymbols() { return prefs::marqueeSymbols(); }
bool SettingsDialog::autoOpenChartOnLaunch() { return prefs::autoOpenChartOnLaunch(); }
QString SettingsDialog::displayTzModeToken() { return prefs::displayTzModeToken(); }
QString SettingsDialog::displayTzIana() { return prefs::displayTzIana(); }
QString SettingsDialog::themeName() { return prefs::themeName(); }
ChartTheme SettingsDialog::globalChartTheme() { return quorvane::globalChartTheme(); }
QString SettingsDialog::stylesheetFor(const QString& name) { return prefs::stylesheetFor(name); }

QStringList SettingsDialog::tabSettingKeys(int tabIndex) {
    switch (tabIndex) {
    case General:
        return {QStringLiteral("prefs/alert_audio"),        QStringLiteral("prefs/alert_pop_front"),
                QStringLiteral("prefs/auto_open_chart"),    QStringLiteral("shell/opening_preset"),
                QStringLiteral("prefs/news_refresh_secs"),  QStringLiteral("prefs/marquee_symbols"),
                QStringLiteral("prefs/display_tz_mode"),    QStringLiteral("prefs/display_tz_iana"),
                QStringLiteral("localfeed/enabled"),        QStringLiteral("localfeed/port"),
                QStringLiteral("localfeed/webhook_enabled"), QStringLiteral("localfeed/webhook_url")};
    case Risk:
        return {QStringLiteral("risk/daily_loss_limit"),  QStringLiteral("risk/lockout_enabled"),
                QStringLiteral("risk/lockout_autoflatten"), QStringLiteral("risk/vitals_enabled"),
                QStringLiteral("risk/max_order_qty"),     QStringLiteral("risk/max_position_qty"),
                QStringLiteral("risk/commission_schedule")};
    case Audio:
        return {QStringLiteral("audio/enabled"), QStringLiteral("audio/master_volume"), QStringLiteral("audio/folder"),
                QStringLiteral("audio/ambient_persist")};
    case Voice:
        return {QStringLiteral("voice/enabled"),
                QStringLiteral("voice/confirm_spoken"),
                QStringLiteral("voice/wake_word_enabled"),
                QStringLiteral("voice/engine"),
                QStringLiteral("voice/push_to_talk_key"),
                QStringLiteral("voice/trade_verbs_enabled"),
                QStringLiteral("voice/confidence_threshold"),
                QStringLiteral("voice/assistant_enabled"),
                QStringLiteral("squawk/enabled"),
                QStringLiteral("squawk/p0_enabled"),
                QStringLiteral("squawk/p1_enabled"),
                QStringLiteral("squawk/p2_enabled"),
                QStringLiteral("squawk/p1_rate_cap_ms"),
                QStringLiteral("squawk/model_dir"),
                QStringLiteral("squawk/voice"),
                QStringLiteral("squawk/voice_rate"),
                QStringLiteral("squawk/voice_volume")};
    case Appearance:
        return {QStringLiteral("ui/text_scale"), QStringLiteral("ui/hide_trade_mode_labels")};
    default:
        return {};
    }
}

QIcon SettingsDialog::changedDotIcon() {
    static const QIcon dot = [] {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(2, 2, 6, 6));
        p.end();
        return QIcon(QPixmap::fromImage(image));
    }();
    return dot;
}

// --------------------------------------------------------------------------------- the frame

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preferences"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("prefsTabs"));
    const auto addPage = [this](QWidget* page, Tab tab) {
        // A page taller than the dialog scrolls instead of squeezing its rows together.
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        m_pages << page;
        m_tabs->addTab(scroll, QString::fromLatin1(kDialogTabTitles[tab]));
    };
    addPage(buildGeneralTab(), General);
    addPage(buildRiskTab(), Risk);
    addPage(buildAudioTab(), Audio);
    addPage(buildVoiceTab(), Voice);
    addPage(buildAppearanceTab(), Appearance);
    addPage(buildHotkeysTab(), Hotkeys);
    addPage(buildHardwareTab(), Hardware);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("prefsButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::onAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Cancel, Escape and closing the window all take back the previews, in this order.
    connect(this, &QDialog::rejected, this, [this] {
        restoreAudioSnapshot();
        restoreSquawkSnapshot();
        restoreChartThemeSnapshot();
    });
    // A learn that is still waiting for a pad ends with the dialog, whichever way it closes.
    connect(this, &QDialog::finished, this, [] { MidiDeck::instance().cancelLearn(); });

    auto* root = new QVBoxLayout(this);
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabTitles << m_tabs->tabText(i);
    addRestoreDefaultsRows();

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("prefsFilter"));
    m_filter->setPlaceholderText(tr_("Filter settings\u2026  (name, shortcut, sound)"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &SettingsDialog::applySettingsFilter);

    // A store that could not be written is said here, beside the buttons that would close.
    m_saveError = new QLabel(this);
    m_saveError->setObjectName(QStringLiteral("prefsSaveError"));
    m_saveError->setWordWrap(true);
    m_saveError->setStyleSheet(QStringLiteral("color:#ef4444;"));
    m_saveError->hide();

    root->addWidget(m_filter);
    root->addWidget(m_tabs, 1);
    root->addWidget(m_saveError);
    root->addWidget(buttons);

    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>()) {
        box->installEventFilter(this);
        // Typing again is the trader's answer: the field is theirs until it is left unfinished.
        if (auto* edit = box->findChild<QLineEdit*>())
            connect(edit, &QLineEdit::textEdited, this, [this, box] {
                if (m_unfinishedBox == box)
                    m_unfinishedBox.clear();
            });
    }

    loadGeneralTab();
    loadRiskTab();
    loadAudioTab();
    loadVoiceTab();
    loadAppearanceTab();
    refreshTabChangeDots();
    translateWidgetTree(this);
    // A page scrolls when taller than the dialog, but never sideways: the dialog is at least as
    // wide as its widest page (with room for the vertical bar), so nothing at a page's right edge
    // opens out of sight. Measured in the trader's language, once the texts are translated: the
    // English widths left a German, French or Italian page cut at its right edge. A text set on a
    // widget not yet shown leaves its layouts' sums as they were, so they are summed afresh.
    for (int i = 0; i < m_tabs->count(); ++i) {
        auto* scroll = qobject_cast<QScrollArea*>(m_tabs->widget(i));
        if (!scroll || !scroll->widget())
            continue;
        for (QLayout* layout : scroll->widget()->findChildren<QLayout*>())
            layout->invalidate();
        scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width() +
                                scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth());
    }
    fitOpeningWidth();
}

void SettingsDialog::fitOpeningWidth() {
    // A window opens no wider than two thirds of its screen, and the dialog's own minimum size
    // keeps its layout from asking for more: on a 1280 or 1366 px laptop a Spanish, French or
    // Italian page (and at a larger text size an English one) was wider than that and ran past
    // the dialog's right edge, its last buttons cut off with no bar to reach them. The dialog
    // opens as wide as its widest page, up to its screen's whole width with the window's frame;
    // on a screen narrower still the pages scroll sideways.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = host ? host->screen() : QGuiApplication::primaryScreen();
    // Measured in the look the dialog shows in: the style sheet's frames and paddings count.
    ensurePolished();
    layout()->invalidate();
    int needed = layout()->minimumSize().width();
    // The frame the window system puts around a window, as it does around the one it opens over.
    const int frame = host ? std::max(0, host->frameGeometry().width() - host->width()) : 0;
    const int room = screen ? screen->availableGeometry().width() - frame : needed;
    if (needed > room) {
        const int over = needed - room;
        for (int i = 0; i < m_tabs->count(); ++i)
            if (auto* scroll = qobject_cast<QScrollArea*>(m_tabs->widget(i)))
                scroll->setMinimumWidth(std::max(0, scroll->minimumWidth() - over));
        m_tabs->updateGeometry();
        needed = room;
    }
    setMinimumSize(std::max(kMinimumWidth, needed), kMinimumHeight);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::addRestoreDefaultsRows() {
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_pages.value(i);
        if (tabSettingKeys(i).isEmpty() || !page || !page->layout())
            continue;
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* button = new QPushButton(QStringLiteral("Restore Defaults"), page);
        button->setObjectName(QStringLiteral("restoreDefaults%1").arg(i));
        button->setToolTip(QStringLiteral("Reset only this tab to its factory values. Other tabs keep your changes."));
        row->addWidget(button);
        const QString title = m_tabTitles.value(i);
        connect(button, &QPushButton::clicked, this, [this, i, title] {
            if (prompt::confirm(this, tr_("Restore Defaults"),
                                tr_("Reset every setting on the %1 tab to its factory value? Other tabs are "
                                    "untouched.")
                                    .arg(tr_(title)),
                                tr_("RESTORE"), QString()))
                restoreTabDefaults(i);
        });
        if (auto* form = qobject_cast<QFormLayout*>(page->layout())) {
            form->addRow(row);
        } else if (auto* box = qobject_cast<QBoxLayout*>(page->layout())) {
            box->addLayout(row);
        } else {
            delete button;
            delete row;
        }
    }
}

void SettingsDialog::showTab(const QString& title) {
    for (int i = 0; i < m_tabTitles.size(); ++i)
        if (m_tabTitles.at(i).compare(title, Qt::CaseInsensitive) == 0) {
            m_tabs->setCurrentIndex(i);
            return;
        }
}

void SettingsDialog::refreshTabChangeDots() {
    const QHash<QString, QVariant>& defaults = registeredDefaults();
    QSettings store;
    for (int i = 0; i < m_tabs->count(); ++i) {
        bool changed = false;
        for (const QString& key : tabSettingKeys(i)) {
            const auto def = defaults.constFind(key);
            if (def != defaults.constEnd() && store.contains(key) &&
                store.value(key).toString() != def.value().toString()) {
                changed = true;
                break;
            }
        }
        m_tabs->setTabIcon(i, changed ? changedDotIcon() : QIcon());
    }
}

void SettingsDialog::restoreTabDefaults(int tabIndex) {
    const QStringList keys = tabSettingKeys(tabIndex);
    if (keys.isEmpty())
        return;
    {
        QSettings store;
        for (const QString& key : keys)
            store.remove(key);
        store.sync();
    }
    switch (tabIndex) {
    case General:
        loadGeneralTab();
        break;
    case Risk:
        loadRiskTab();
        break;
    case Audio:
        loadAudioTab();
        break;
    case Voice:
        loadVoiceTab();
        // The voice settings are applied now, before any OK.
        emit preferencesApplied();
        break;
    case Appearance:
        loadAppearanceTab();
        break;
    default:
        break;
    }
    refreshTabChangeDots();
}

void SettingsDialog::applySettingsFilter(const QString& text) {
    const QString needle = text.trimmed();
    const bool filtering = !needle.isEmpty();
    const int before = m_tabs->currentIndex();
    int anyEnabled = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_pages.value(i);
        int hits = 0;
        for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
            QString prefix;
            if (auto* group = qobject_cast<QGroupBox*>(form->parent()))
                prefix = group->title();
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
                QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
                if (!field)
                    field = form->itemAt(row, QFormLayout::SpanningRole);
                const bool shown = !filtering || dialogRowText(prefix, label, field).contains(needle, Qt::CaseInsensitive);
                form->setRowVisible(row, shown);
                if (shown && filtering)
                    ++hits;
            }
        }
        for (QTableWidget* table : page->findChildren<QTableWidget*>()) {
            for (int row = 0; row < table->rowCount(); ++row) {
                bool shown = !filtering;
                for (int col = 0; !shown && col < table->columnCount(); ++col)
                    if (const QTableWidgetItem* item = table->item(row, col))
                        shown = item->data(Qt::DisplayRole).toString().contains(needle, Qt::CaseInsensitive) ||
                                item->data(kEnglishTextRole).toString().contains(needle, Qt::CaseInsensitive);
                table->setRowHidden(row, !shown);
                if (shown && filtering)
                    ++hits;
            }
        }
        const bool enabled = !filtering || hits > 0;
        m_tabs->setTabEnabled(i, enabled);
        anyEnabled += enabled ? 1 : 0;
        const QString title = tr_(m_tabTitles.value(i));
        m_tabs->setTabText(i, filtering && hits > 0 ? QStringLiteral("%1 (%2)").arg(title).arg(hits) : title);
    }
    if (!filtering)
        return;
    // The tab bar moves off a tab it disables by itself; with nothing left to show the trader
    // stays where they were.
    if (anyEnabled == 0) {
        m_tabs->setCurrentIndex(before);
        return;
    }
    if (!m_tabs->isTabEnabled(m_tabs->currentIndex()))
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->isTabEnabled(i)) {
                m_tabs->setCurrentIndex(i);
                break;
            }
}

// ------------------------------------------------------------------------------- OK and Cancel

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QAbstractSpinBox*>(watched);
    const bool leaving =
        event->type() == QEvent::FocusOut ||
        (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
    if (box && leaving && !box->hasAcceptableInput()) {
        m_unfinishedBox = box;
        m_unfinishedText = box->text();
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// The caption a form row shows beside the field, as the trader reads it.
QString fieldCaption(QWidget* field, const QWidget* dialog) {
    for (QWidget* w = field; w && w != dialog; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        auto* form = parent ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr;
        if (auto* label = form ? qobject_cast<QLabel*>(form->labelForField(w)) : nullptr) {
            QString caption = label->text().remove(QLatin1Char('&')).trimmed();
            while (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            if (!caption.isEmpty())
                return caption;
        }
    }
    return tr_("A number field");
}

QString fieldRange(const QAbstractSpinBox* box) {
    if (auto* whole = qobject_cast<const QSpinBox*>(box))
        return tr_("%1 to %2").arg(whole->minimum()).arg(whole->maximum());
    if (auto* figure = qobject_cast<const QDoubleSpinBox*>(box))
        return tr_("%1 to %2")
            .arg(numtext::fixed(QLocale(), figure->minimum(), figure->decimals()),
                 numtext::fixed(QLocale(), figure->maximum(), figure->decimals()));
    return QString();
}

} // namespace

bool SettingsDialog::refuseUnfinishedField() {
    QAbstractSpinBox* box = m_unfinishedBox;
    if (!box)
        return false;
    // The trader sees what they typed again, where they typed it, with what the field takes.
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i)->isAncestorOf(box))
            m_tabs->setCurrentIndex(i);
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setText(m_unfinishedText);
    box->setFocus();
    showLocaleText(m_saveError, LocaleText([caption = fieldCaption(box, this), typed = m_unfinishedText,
                                            range = fieldRange(box)] {
                       return range.isEmpty()
                                  ? tr_("Nothing was saved: %1 \"%2\" is not a value the field takes. Finish it, or "
                                        "press Cancel.")
                                        .arg(caption, typed)
                                  : tr_("Nothing was saved: %1 \"%2\" is not a value the field takes (%3). Finish "
                                        "it, or press Cancel.")
                                        .arg(caption, typed, range);
                   }));
    m_saveError->show();
    return true;
}

void SettingsDialog::onAccept() {
    if (refuseUnfinishedField())
        return;
    if (!validateGeneralTab())
        return;
    m_saveError->hide();
    // Everything OK writes goes through the process-wide store, whose readers see it at once and
    // whose next successful flush writes it; a refused flush therefore puts the store back as it
    // was, so a later Cancel leaves nothing of this attempt behind.
    SettingsSnapshot before{QString()};
    before.take();
    writeGeneralPreferences();
    writeRiskTab();
    writeGeneralServices();
    writeAppearanceTab();
    writeHotkeysTab();
    applyAudioToEngine();
    writeVoiceTab();
    const ChartTheme theme = m_themeEditor->theme();
    writeGlobalChartTheme(theme);
    // Nothing is applied, and the previews stay undoable, until the store says it holds it all.
    if (!settingsReachedDisk()) {
        before.restore();
        return;
    }
    m_audioSnapshot.drop();
    m_chartThemeSnapshotTaken = false;
    emit chartThemeChanged(theme);
    emit preferencesApplied();
    refreshTabChangeDots();
    accept();
}

bool SettingsDialog::settingsReachedDisk() {
    QSettings store;
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    const QString why = store.status() == QSettings::AccessError ? tr_("the file cannot be written")
                                                                  : tr_("the file is not in a readable format");
    logFormatted(LogLevel::Warn, "preferences: settings not saved to {} ({})", store.fileName().toStdString(),
                 why.toStdString());
    showLocaleText(
        m_saveError, LocaleText([a0 = store.fileName(), a1 = why] {
            return tr_("Your preferences were NOT saved: %1 (%2). Nothing was applied; free the file and press "
                       "OK again, or Cancel.")
                .arg(a0, a1);
        }));
    m_saveError->show();
    return false;
}

} // namespace quorvane
