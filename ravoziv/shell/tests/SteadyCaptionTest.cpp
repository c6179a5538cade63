// A caption that changes many times a second in a bar: a new text no wider than the widest so
// far asks the bar for no layout, a wider text or a larger font still shows whole, and a plain
// label, for contrast, asks for a layout at each new text.
#include "shell/SteadyCaption.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

struct Bar {
    QWidget bar;
    QLabel* label = new QLabel(QStringLiteral("FEED"), &bar);
    int layouts = 0;

    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *count += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter{&layouts};

    Bar() {
        auto* row = new QHBoxLayout(&bar);
        label->setContentsMargins(3, 0, 10, 0);
        row->addWidget(label);
        row->addStretch(1);
        bar.resize(400, 24);
        bar.show();
        bar.installEventFilter(&counter);
    }
    // Sets each text in turn, letting the bar do what each asked for, and counts its layouts.
    int layoutsFor(const std::function<void(const QString&)>& set, std::initializer_list<const char*> texts) {
        // What came before is laid out first.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        layouts = 0;
        for (const char* t : texts) {
            set(QString::fromUtf8(t));
            QApplication::processEvents();
        }
        return layouts;
    }
};

TEST(SteadyCaption, NewFiguresAskTheBarForNoLayout) {
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    setSteadyCaption(b.label, QStringLiteral("FEED 8888us"));
    const auto steady = [&](const QString& t) { setSteadyCaption(b.label, t); };
    EXPECT_EQ(b.layoutsFor(steady, {"FEED 12us", "FEED 950us", "FEED 3us", "FEED 1999us", "FEED 31us"}), 0);
    EXPECT_EQ(b.label->text(), QStringLiteral("FEED 31us"));

    Bar p;
    EXPECT_GT(p.layoutsFor([&](const QString& t) { p.label->setText(t); }, {"FEED 12us", "FEED 950us", "FEED 3us"}), 0)
        << "a plain label of changing text asks its bar again and again";
}

TEST(SteadyCaption, AWiderTextOrALargerFontStillShowsWhole) {
    Bar b;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    const struct {
        const char* text;
        int pointSize; // 0: as it is
    } steps[] = {{"FEED 7us", 0},      {"FEED 123456789us", 0}, {"FEED 5us", 0},
                 {"フィード 42us", 0}, {"FEED IDLE", 18},       {"FEED LIVE", 0}};
    for (const auto& s : steps) {
        if (s.pointSize > 0) {
            QFont f = b.label->font();
            f.setPointSize(s.pointSize);
            b.label->setFont(f);
        }
        setSteadyCaption(b.label, QString::fromUtf8(s.text));
        QApplication::processEvents();
        EXPECT_EQ(b.label->text(), QString::fromUtf8(s.text));
        EXPECT_GE(b.label->width(), b.label->sizeHint().width()) << s.text;
        EXPECT_GE(b.label->height(), b.label->sizeHint().height()) << s.text;
    }
}

} // namespace
} // namespace quorvane
