// A panel's divider against what the store may hold for it: a part collapsed, where the splitter
// lets that part collapse and where it does not.
#include "shell/KeptSplitter.h"

#include <QLabel>
#include <QSettings>
#include <QSplitter>

#include <gtest/gtest.h>

#include "Sandbox.h"

using namespace quorvane;

namespace {

const QString kSplitKey = QStringLiteral("test/split");

// Two parts at the opening sizes 300 and 100, shown at 400 px, the stored value put over them.
struct KeptSplit {
    QSplitter splitter{Qt::Horizontal};
    explicit KeptSplit(bool collapsible) {
        splitter.addWidget(new QLabel(QStringLiteral("table")));
        splitter.addWidget(new QLabel(QStringLiteral("editor")));
        splitter.setChildrenCollapsible(collapsible);
        splitter.resize(400 + splitter.handleWidth(), 200);
        splitter.setSizes({300, 100});
        keepSplitterSizes(&splitter, kSplitKey);
    }
};

TEST(KeptSplitter, AStoredZeroIsACollapsedPartOnlyWhereThePartMayCollapse) {
    const struct {
        const char* stored;
        bool collapsible;
        QList<int> sizes;
    } cases[] = {
        {"0 400", true, {0, 400}},      {"400 0", true, {400, 0}},
        {"0 400", false, {300, 100}}, // a part that cannot collapse is not left at nothing
        {"0 0", true, {300, 100}},    // no part with room is no drag of the trader's
        {"120 280", false, {120, 280}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        testkit::Sandbox sandbox;
        QSettings().setValue(kSplitKey, QString::fromLatin1(c.stored));
        KeptSplit split(c.collapsible);
        EXPECT_EQ(split.splitter.sizes(), c.sizes);
    }
}

} // namespace
