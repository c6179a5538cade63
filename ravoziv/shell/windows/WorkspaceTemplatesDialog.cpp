// The rows are a fixed table; the tile of each row is drawn from the dock state stored the last
// time that template was applied here, blank until then.
#include "shell/windows/WorkspaceTemplatesDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/LocaleText.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "shell/windows/wireframe.h"

namespace quorvane {

namespace {

// Plain pointers to literals let the table below be constexpr. Title and description hold the
// English text; the constructor looks up the translation when it builds the items, so the table
// does not depend on the language. The accent is a colour string that QColor parses.
struct WorkspaceTemplateRow {
    const char* title;
    const char* description;
    const char* accent;
};

// Order matters here: a row's index is also its Template value in choose() and the number behind
// its stored sketch. Options Trader stands third, so it has index 2 and reaches the callback as
// OptionsTrader. A new or moved row needs the enum and the range in choose() changed with it.
// Panel names are parted by a plus with one space on each side.
constexpr WorkspaceTemplateRow kWorkspaceTemplateRows[] = {
    {QT_TR_NOOP("Scalper"), "Chart + DOM + T&S + Order Entry + Positions + Squeeze + Pivot Points + Order Flow Gauge",
     "#FF6B35"},
    {QT_TR_NOOP("Swing Trader"),
     "Chart + Watchlist + Anchored VWAP + Regime + Trade Plan + Bracket Templates + Journal + Drawdown Waterfall",
     "#3B82F6"},
    {QT_TR_NOOP("Options Trader"),
     "Chart + Options Chain + Greeks + Vol Surface + Vol Cone + Greeks Slide + Options Payoff + Aggregate Greeks",
     "#E0479E"},
    {QT_TR_NOOP("Macro Research"),
     "Chart + Macro Dashboard + Correlation Network + Yield Curve + Currency Strength + Sector Treemap + News + "
     "Cointegration",
     "#84CC16"},
    {QT_TR_NOOP("Quant"),
     "Chart + Cointegration + Kalman Hedge + Hurst/DFA + Granger + Monte Carlo + Vol Forecast + Returns Dist + HMM "
     "Regime",
     "#FF6B35"},
};

} // namespace

// The callback may be empty: choose() tests it before the call and still closes the dialog.
WorkspaceTemplatesDialog::WorkspaceTemplatesDialog(std::function<void(Template)> callback, QWidget* parent)
    : QDialog(parent), m_callback(std::move(callback)) {
    setWindowTitle(tr_("Apply Workspace Template"));
    setMinimumWidth(640);
    // The #title, #hint and #sep rules apply only through the object names set on the widgets
    // below, so a renamed object loses its style without any error.
    setStyleSheet(QStringLiteral(
        "QDialog { background:#0E1014; color:#D8DCE2; }QLabel { color:#D8DCE2; }QLabel#title { color:#E8ECF2; "
        "font-size:13pt; font-weight:700; }QLabel#hint { color:#90969A; font-size:9.5pt; }QListWidget {   "
        "background:#14181F; border:1px solid #2A2F36;   color:#D8DCE2; outline:none; }QListWidget::item { "
        "padding:10px 14px;   border-bottom:1px solid #1F242C; }QListWidget::item:selected {   background:#1F2F3F; "
        "color:#FFC855; }QPushButton { background:#1e1e25; border:1px solid #2a2a33;   padding:6px 14px; "
        "color:#E8ECF2; font-weight:600; }QPushButton:hover { background:#2a2a33; }QFrame#sep { background:#26262e; "
        "max-height:1px; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(14, 12, 14, 12);
    root->setSpacing(10);

    auto* title = new QLabel(tr_("Pick a role-based workspace"), this);
    title->setObjectName(QStringLiteral("title"));
    root->addWidget(title);
    auto* hint = new QLabel(tr_("Each template opens a curated panel set. Your existing panels stay open — "
                                "templates are additive, not destructive. The tile beside each name "
                                "sketches the layout as it last applied on this machine — blank until "
                                "you've used it here."),
                            this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    root->addWidget(hint);
    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFrameShape(QFrame::HLine);
    root->addWidget(sep);

    m_list = new QListWidget(this);
    const QSize tile(96, 54);
    m_list->setIconSize(tile);
    // Read once, while the dialog is built; the tiles are not drawn again if the window later
    // moves to a screen with another pixel ratio.
    const double ratio = devicePixelRatioF();
    int index = 0;
    for (const WorkspaceTemplateRow& row : kWorkspaceTemplateRows) {
        auto* item = new QListWidgetItem(m_list);
        QFont font = item->font();
        font.setPointSizeF(10.5);
        font.setWeight(QFont::Normal);
        item->setFont(font);
        // The description names the panels the template opens, each by its own title.
        QStringList panels = QString::fromLatin1(row.description).split(QStringLiteral(" + "));
        // Each name is looked up alone, so one translation of a panel's title serves every
        // template that lists it. "Chart + DOM + T&S" gives three lookups, then is joined again
        // with the same separator.
        for (QString& panel : panels)
            panel = tr_(panel);
        // Title and panel list share one item, split by the line break, so both take the same font
        // and accent colour.
        item->setText(tr_(row.title) + QLatin1Char('\n') + panels.join(QStringLiteral(" + ")));
        item->setForeground(QColor(QLatin1String(row.accent)));
        // The sketch is found by row number, not by title; after a reorder a stored layout would
        // show beside another template.
        const QByteArray blob = wireframe::capturedBlob(wireframe::templateCaptureId(index));
        item->setIcon(QIcon(wireframe::pixmapForDockState(blob, tile, ratio)));
        ++index;
    }
    // With a row current from the start, Apply works at once and gives Scalper.
    m_list->setCurrentRow(0);
    // A row's panel list wraps within the list: a Portuguese or German one ran past the list's
    // right edge and was read only by scrolling sideways.
    m_list->setWordWrap(true);
    // Items are laid out again when the list is resized, so the wrapping follows the new width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the words on the button change. It keeps its accept role, so the box still emits
    // accepted for it.
    showLocaleText(buttons->button(QDialogButtonBox::Ok), LocaleText::fromEnglish("Apply"));
    // Goes to choose() and not straight to accept(), or the dialog would close without the
    // callback having run.
    connect(buttons, &QDialogButtonBox::accepted, this, &WorkspaceTemplatesDialog::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    root->addWidget(buttons);
}

// Runs on every show but fits the height only once, so a size the user has set since then survives
// hiding and showing again.
void WorkspaceTemplatesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_heightFitted || !m_list || m_list->count() == 0)
        return;
    // Set only past the checks above, so a show with an empty list does not use up the one
    // fitting.
    m_heightFitted = true;
    // A row's height follows how its panel list wraps at the list's width, known only now: the
    // dialog grows once so every template shows without scrolling, within the screen.
    m_list->doItemsLayout();
    // Both rectangles are in viewport coordinates, so a scroll offset cancels out. QRect's bottom
    // is the last pixel inside, hence the added one: a first top of 0 and a last bottom of 399
    // make 400.
    const int rows = m_list->visualItemRect(m_list->item(m_list->count() - 1)).bottom() + 1 -
                     m_list->visualItemRect(m_list->item(0)).top();
    // With 400 of rows and a viewport of 320, 80 are missing; zero or less means all rows already
    // fit.
    const int missing = rows - m_list->viewport()->height();
    if (missing <= 0)
        return;
    // A dialog 500 high with 80 missing asks for 580. Where the screen offers only 560 it stops
    // there, and the list scrolls for the rest.
    int height = this->height() + missing;
    if (const QScreen* screen = this->screen())
        height = qMin(height, screen->availableGeometry().height());
    resize(width(), height);
}

// The callback runs before accept(), while the dialog is still open. The dialog is accepted even
// when there was no row or no callback.
void WorkspaceTemplatesDialog::choose() {
    if (m_callback && m_list) {
        // No current row gives -1, which the range check keeps from being cast to a Template.
        const int row = m_list->currentRow();
        if (row >= 0 && row <= 4)
            m_callback(Template(row));
    }
    accept();
}

} // namespace quorvane
