// The playbook chip and its picker; see PlaybookPickerChip.h.
#include "journal/playbook/PlaybookPickerChip.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "journal/JournalTagPalette.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"
#include "journal/window/TagChipDelegate.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Draws a trade's playbook link as a coloured tag, or as a dashed prompt when there is none, and
// lets the trader change it in a modal dialog. The dialog lists saved snapshots; choosing one
// loads its document and fills a second list with the nodes that can be linked. The item roles
// carry each node's id, stored label and colour from that list back to the chip. Confirming or
// clearing updates the chip's own copy first and then emits the change signal, while setLink() and
// clearLink() called from outside change the chip silently.
constexpr int kNodeIdRole = Qt::UserRole;
// The label as stored, kept beside the translated row text, so that the link does not depend on
// the language it was made in.
constexpr int kLabelRole = Qt::UserRole + 1;
constexpr int kColorRole = Qt::UserRole + 2;

// A row without flags can be neither selected nor enabled, which is how usableRow() tells a
// message from a real choice.
QListWidgetItem* placeholderRow(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::NoItemFlags);
    return item;
}

// Also covers the null that currentItem() gives when nothing is chosen.
bool usableRow(const QListWidgetItem* item) { return item && (item->flags() & Qt::ItemIsEnabled); }

} // namespace

PlaybookPickerChip::PlaybookPickerChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("playbookPickerChip"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(26);
    setToolTip(tr_("Link this trade to a playbook setup (a Decision/Outcome node)."));
}

QSize PlaybookPickerChip::sizeHint() const { return QSize(160, 26); }

// Emits nothing, so an editor that loads a trade into the chip does not get its own change
// reported back.
void PlaybookPickerChip::setLink(qint64 snapshotId, int nodeId, const QString& label, int colorIndex) {
    snapshotId_ = snapshotId;
    nodeId_ = nodeId;
    label_ = label;
    colorIndex_ = colorIndex;
    update();
}

void PlaybookPickerChip::clearLink() { setLink(-1, 0, QString(), -1); }

void PlaybookPickerChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Centres the 21 pixel box vertically: at the minimum height of 26 the top is at 2.
    const int top = (height() - 21) / 2;
    // A right-to-left desk reads the editor column from the right: the chip stands at the
    // widget's right edge there, beside its caption, not at the far side of the column.
    const bool fromRight = layoutDirection() == Qt::RightToLeft;
    if (isLinked()) {
        JournalTag tag;
        tag.id = 0;
        tag.name = PlaybookModel::shownLabel(label_);
        // A link may carry a colour outside the palette, such as the -1 of a cleared one; it is
        // painted in the default colour and the stored index is left alone.
        tag.colorIndex =
            colorIndex_ >= 0 && colorIndex_ < kJournalTagPaletteSize ? colorIndex_ : kJournalTagDefaultColorIndex;
        tag.groupId = 0;
        tag.score = 0;
        tag.kind = JournalTag::Setup;
        const int x = fromRight ? width() - TagChipDelegate::chipWidth(tag, font()) : 0;
        TagChipDelegate::paintChip(&p, x, top, 22, tag, false, font());
        return;
    }
    QFont f = font();
    f.setPointSizeF(8);
    p.setFont(f);
    const QString text = isEnabled() ? tr_("+ link a setup…") : tr_("— select a trade —");
    const int boxWidth = QFontMetrics(f).horizontalAdvance(text) + 15;
    // The half pixel puts the one pixel border on pixel centres, so antialiasing does not smear it
    // over two rows. From the right, the box ends half a pixel inside the widget's edge.
    const QRectF box(fromRight ? width() - boxWidth - 0.5 : 0.5, top + 0.5, boxWidth, 21);
    p.setPen(QPen(kBorderStrong, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 3, 3);
    p.setPen(isEnabled() ? kTextMuted : kTextDimmed);
    p.drawText(box, Qt::AlignCenter, text);
}

void PlaybookPickerChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled())
        openPicker();
    QWidget::mousePressEvent(event);
}

void PlaybookPickerChip::openPicker() {
    // Lives on the stack and owns the lists and buttons below, so they go when this method
    // returns. The handlers may refer to it because they run while exec() is still on the stack.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("playbookPicker"));
    dialog.setWindowTitle(tr_("Link Playbook Setup"));
    dialog.resize(440, 460);
    auto* lay = new QVBoxLayout(&dialog);
    const QString captionStyle = QStringLiteral("color:#a0a5aa; font-weight:600;");
    auto* snapshotCaption = new QLabel(QStringLiteral("PLAYBOOK SNAPSHOT"), &dialog);
    snapshotCaption->setStyleSheet(captionStyle);
    lay->addWidget(snapshotCaption);
    auto* snapshotList = new QListWidget(&dialog);
    snapshotList->setObjectName(QStringLiteral("pickerSnapshots"));
    lay->addWidget(snapshotList, 1);
    auto* nodeCaption = new QLabel(QStringLiteral("SETUP NODE  (Decision / Outcome only)"), &dialog);
    nodeCaption->setStyleSheet(captionStyle);
    lay->addWidget(nodeCaption);
    auto* nodeList = new QListWidget(&dialog);
    nodeList->setObjectName(QStringLiteral("pickerNodes"));
    lay->addWidget(nodeList, 2);

    const QList<PlaybookSnapshot> snapshots = PlaybookStore::snapshots(journal_);
    // Two playbooks saved under one name would be two rows alike, and a trade linked to the one
    // not meant: a shared name is told apart by when each was saved (the tree window's Load list
    // shows the same), and by its id when that is alike too.
    QHash<QString, int> named;
    // Counted by the stored name, so several unnamed snapshots share the empty one and get their
    // save times as well.
    for (const PlaybookSnapshot& s : snapshots)
        ++named[s.name];
    QSet<QString> listed;
    for (const PlaybookSnapshot& s : snapshots) {
        QString text = s.name.isEmpty() ? tr_("(unnamed snapshot)") : s.name;
        if (named.value(s.name) > 1) {
            text += QStringLiteral("    ") + displayDateTime(QDateTime::fromMSecsSinceEpoch(s.updatedMs))
                                               .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            // Two snapshots named "Plan" saved in the same minute would still read alike; the
            // second to be listed gets its id added, for instance "·7".
            if (listed.contains(text))
                text += QStringLiteral("  ·%1").arg(s.id);
        }
        listed.insert(text);
        auto* item = new QListWidgetItem(text, snapshotList);
        item->setData(Qt::UserRole, s.id);
    }
    if (snapshots.isEmpty())
        placeholderRow(snapshotList,
                       QStringLiteral("No saved playbooks yet — build one in the Playbook window first."));

    JournalDb* journal = journal_;
    // Connected before the current link is preselected below, because that preselection relies on
    // this handler to fill the node list.
    connect(snapshotList, &QListWidget::currentItemChanged, &dialog,
            [nodeList, journal](QListWidgetItem* current, QListWidgetItem*) {
                if (!usableRow(current))
                    return;
                // Emptied before the load, so that a snapshot that fails to load or parse does not
                // leave the previous one's nodes on offer: linking one would pair a node with the
                // wrong snapshot.
                nodeList->clear();
                const qint64 id = current->data(Qt::UserRole).toLongLong();
                QString json;
                PlaybookModel model;
                if (id < 0 || !PlaybookStore::load(id, nullptr, &json, journal) ||
                    !PlaybookModel::fromJsonText(json, &model))
                    return;
                for (const PlaybookNode& n : model.nodes) {
                    // Groups and conditions are not setups a trade can follow, so they get no row.
                    if (n.kind != PlaybookNode::Decision && n.kind != PlaybookNode::Outcome)
                        continue;
                    auto* row = new QListWidgetItem(
                        (n.kind == PlaybookNode::Decision ? QStringLiteral("◆ ") : QStringLiteral("● ")) +
                            PlaybookModel::shownLabel(n.label),
                        nodeList);
                    row->setData(kNodeIdRole, n.id);
                    row->setData(kLabelRole, n.label);
                    row->setData(kColorRole, n.color);
                    row->setForeground(n.color >= 0 && n.color < kJournalTagPaletteSize
                                           ? QColor::fromRgb(kJournalTagPalette[n.color])
                                           : kTextMuted);
                }
                if (nodeList->count() == 0)
                    placeholderRow(nodeList, tr_("(no Decision/Outcome nodes in this playbook)"));
            });

    // Making the snapshot current runs the handler above at once, so the node rows exist by the
    // time the second loop looks for the linked one. If the snapshot or node has since been
    // deleted, no row matches and the chip keeps its old link until the trader confirms another or
    // clears it.
    if (snapshotId_ != -1) {
        for (int i = 0; i < snapshotList->count(); ++i) {
            QListWidgetItem* item = snapshotList->item(i);
            if (usableRow(item) && item->data(Qt::UserRole).toLongLong() == snapshotId_) {
                snapshotList->setCurrentItem(item);
                break;
            }
        }
        for (int i = 0; i < nodeList->count(); ++i) {
            QListWidgetItem* item = nodeList->item(i);
            if (usableRow(item) && item->data(kNodeIdRole).toInt() == nodeId_) {
                nodeList->setCurrentItem(item);
                break;
            }
        }
    }

    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(tr_("Link"), QDialogButtonBox::AcceptRole);
    if (snapshotId_ != -1) {
        QPushButton* clear = buttons->addButton(tr_("Clear link"), QDialogButtonBox::DestructiveRole);
        // Closes the dialog as rejected after announcing the empty link, so the code after exec()
        // returns early and does not set a link from the rows still selected.
        connect(clear, &QPushButton::clicked, &dialog, [this, &dialog] {
            clearLink();
            emit playbookChanged(-1, 0, QString(), -1);
            dialog.reject();
        });
    }
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    lay->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return;
    QListWidgetItem* snapshot = snapshotList->currentItem();
    QListWidgetItem* node = nodeList->currentItem();
    // Accepting without a real row in both lists changes nothing and emits nothing.
    if (!usableRow(snapshot) || !usableRow(node))
        return;
    // Set before the signal, so a listener that reads the chip's accessors sees the new link. The
    // signal also goes out when the same node is confirmed again.
    setLink(snapshot->data(Qt::UserRole).toLongLong(), node->data(kNodeIdRole).toInt(),
            node->data(kLabelRole).toString(), node->data(kColorRole).toInt());
    emit playbookChanged(snapshotId_, nodeId_, label_, colorIndex_);
}

} // namespace quorvane
