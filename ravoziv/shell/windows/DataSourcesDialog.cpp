// Colours come from the palette through the "dsRole" property, so the page follows the theme
// it was opened under without per-label style sheets.
#include "shell/windows/DataSourcesDialog.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/style.h"

namespace quorvane {

namespace {

struct DataSourcesRow {
    const char* title;
    const char* badge;
    bool live;
    const char* body;
};

constexpr DataSourcesRow kDataSourcesRows[] = {
    {QT_TR_NOOP("FUTURES DEPTH"), QT_TR_NOOP("LIVE · DIRECT"), true,
     QT_TR_NOOP(
         "The DOM, footprint, T&S and volume profiles ride direct order-by-order Level 2 / Level 3 exchange depth - "
         "the "
         "real book, real-time, licensed for this terminal. US and European index futures both. No snapshots, no "
         "consolidated substitute.")},
    {QT_TR_NOOP("CRYPTO BOOKS"), QT_TR_NOOP("LIVE"), true,
     QT_TR_NOOP("Crypto depth and prints stream live over the venue's own streaming feed.")},
    {QT_TR_NOOP("OPTIONS CHAIN · GAMMA"), QT_TR_NOOP("DELAYED ESTIMATES"), false,
     QT_TR_NOOP("The options chain is polled roughly once a minute, and every gamma surface derives from those "
                "snapshots - which "
                "is why they are labelled 'Delayed est.' on the glass. Good enough to trade levels off; not an "
                "execution-grade "
                "options feed, and it never pretends to be.")},
    {QT_TR_NOOP("EQUITIES · MACRO PANELS"), QT_TR_NOOP("CACHED REST"), false,
     QT_TR_NOOP(
         "Screeners, calendars, indices and the macro panels refresh on per-panel clocks from thirty seconds to a few "
         "minutes. Each panel's header shows exactly how old its data is.")},
};

QLabel* dataSourcesLabel(QWidget* parent, const QString& text, const char* role, const QFont& font, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setProperty("dsRole", QString::fromLatin1(role));
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

DataSourcesDialog::DataSourcesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr_("Data Sources"));
    setObjectName(QStringLiteral("data-sources-dialog"));
    setMinimumWidth(560);

    const QString sheet =
        QStringLiteral("#data-sources-dialog { background:%1; }QLabel[dsRole=\"title\"] { color:%2; "
                       "}QLabel[dsRole=\"live\"] { color:%3; }QLabel[dsRole=\"delayed\"] { color:%4; "
                       "}QLabel[dsRole=\"body\"] { color:%4; }#ds-rule { color:%5; background:%5; border:none; "
                       "max-height:1px; }")
            .arg(kBgCard.name(), kAccent.name(), kLedLive.name(), kTextMuted.name(), kBorderStrong.name());
    setStyleSheet(sheet + style::segmentButtonQss(QColor(20, 20, 26), kTextPrimary));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 18);
    root->setSpacing(14);

    auto* intro = new QLabel(tr_("What this terminal actually runs on. Every surface shows its own "
                                 "freshness; this page says where the data comes from and what I pay for, "
                                 "in one place."),
                             this);
    intro->setWordWrap(true);
    intro->setFont(uiFont(9, QFont::Normal));
    root->addWidget(intro);

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("ds-rule"));
    rule->setFrameShape(QFrame::HLine);
    root->addWidget(rule);

    for (const DataSourcesRow& row : kDataSourcesRows)
        root->addWidget(section(this, tr_(row.title), tr_(row.badge), row.live, tr_(row.body)));

    auto* closing = new QLabel(tr_("And the standing rule everywhere: when a surface cannot get real data, "
                                   "it shows an honest empty state. Nothing in this terminal is ever "
                                   "simulated or back-filled to look alive."),
                               this);
    closing->setWordWrap(true);
    closing->setFont(uiFont(9, QFont::DemiBold));
    root->addWidget(closing);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(tr_("Close"), this);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    root->addLayout(buttons);
}

QWidget* DataSourcesDialog::section(QWidget* parent, const QString& title, const QString& badge, bool live,
                                    const QString& body) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(dataSourcesLabel(box, title, "title", uiFont(9, QFont::DemiBold), false));
    head->addWidget(dataSourcesLabel(box, badge, live ? "live" : "delayed", monoFont(8.5, true), false));
    head->addStretch();
    column->addLayout(head);
    column->addWidget(dataSourcesLabel(box, body, "body", uiFont(9, QFont::Normal), true));
    return box;
}

} // namespace quorvane
