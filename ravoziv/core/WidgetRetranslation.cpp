// Retranslation of live widget trees. The English source of a text is kept in a dynamic
// property on first visit, so later switches always translate from English.
#include "core/WidgetRetranslation.h"

#include "core/PopupMenuTranslator.h"
#include "core/ShownWords.h"
#include "core/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariant>

namespace quorvane {

namespace {

// Procedure T: remember the English source once, then show its translation. A bracketed
// caption "[ X ]" keeps its brackets and translates only X. Returns false when nothing is
// to be set (no source stored and nothing shown).
bool translateRemembered(QObject* object, const char* property, const QString& current, QString* result) {
    QVariant stored = object->property(property);
    if (!stored.isValid()) {
        if (current.isEmpty())
            return false;
        object->setProperty(property, current);
        stored = current;
    }
    const QString english = stored.toString();
    QString inner;
    if (splitBracketed(english, &inner))
        *result = QStringLiteral("[ %1 ]").arg(tr_(inner));
    else
        *result = tr_(english);
    return true;
}

// The docking library's title labels keep their own copy of the text, which sizes the tab and
// comes back on the next resize: a text set on them as a plain label is cut off, then lost.
bool isDockTitleLabel(const QWidget* widget) { return widget->inherits("ads::CElidingLabel"); }

void setShownText(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

void translateOne(QWidget* w) {
    QString result;
    const QString sensed = sensedText(w);
    if (!sensed.isEmpty()) {
        setShownText(w, sensed);
    } else if (isDockTitleLabel(w)) {
        // Translated through its dock's title, never by hand.
    } else if (reexpressLocaleText(w)) {
        // Composed again from its pattern and what it is about.
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        reexpressChoices(box);
    } else if (reexpressLocaleMessage(w)) {
        // A status bar's kept line, for the time it has left.
    } else if (reexpressHeaders(w)) {
        // A table's or tree's kept column heads.
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        const bool pixmap = !label->pixmap().isNull();
        if (!pixmap && label->textFormat() != Qt::RichText &&
            translateRemembered(label, "i18nEnglish", label->text(), &result))
            label->setText(result);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (translateRemembered(button, "i18nEnglish", button->text(), &result))
            button->setText(result);
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        if (translateRemembered(box, "i18nEnglish", box->title(), &result))
            box->setTitle(result);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (translateRemembered(edit, "i18nPlaceholder", edit->placeholderText(), &result))
            edit->setPlaceholderText(result);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QByteArray property = "i18nTab" + QByteArray::number(i);
            QVariant stored = tabs->property(property.constData());
            if (!stored.isValid()) {
                const QString text = tabs->tabText(i);
                if (text.isEmpty())
                    continue;
                tabs->setProperty(property.constData(), text);
                stored = text;
            }
            tabs->setTabText(i, tr_(stored.toString()));
        }
    }
    if (reexpressLocaleToolTip(w))
        return;
    if (!w->toolTip().isEmpty() && translateRemembered(w, "i18nTip", w->toolTip(), &result))
        w->setToolTip(result);
}

} // namespace

namespace {

// A lone Latin letter on screen is a name (a pair's legs A and B or X and Y, a cadence mark), not
// a word: traced back through the other languages' tables it came home as another word (Spanish
// "Y" is "AND", so the leg Y read "UND" on a German desk, and the leg A read "J" through the
// annual cadence letter). It is looked up as English only.
bool tracedBack(const QString& text) {
    return !(text.size() == 1 && text.at(0).unicode() < 0x80 && text.at(0).isLetter());
}

} // namespace

namespace i18n_detail {

QString relocalised(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    const QString found = tracedBack(text) ? englishFor(text) : QString();
    const QString english = found.isEmpty() ? text : found;
    if (currentLocale() == QLatin1String("en"))
        return found;
    return trProbe(english);
}

} // namespace i18n_detail

void translateWidgetTree(QWidget* root) {
    if (root == nullptr)
        return;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(widgets))
        if (w != nullptr)
            translateOne(w);
}

QString relocalisedText(const QString& text) {
    // A widget built on an English desk that never showed another language holds English:
    // nothing to re-express, and no other language's table to build (megabytes each) to say so.
    if (text.trimmed().isEmpty() || (currentLocale() == QLatin1String("en") && !translationShownInProcess()))
        return {};
    QString inner;
    if (splitBracketed(text, &inner)) {
        const QString expressed = relocalisedText(inner);
        return expressed.isEmpty() ? QString() : QStringLiteral("[ %1 ]").arg(expressed);
    }
    return i18n_detail::relocalised(text);
}

namespace {

// A text in one language can be the translation of more than one English source (Arabic
// "تحديث" is both "Refresh" and "REFRESH"), so tracing the shown text back on every switch can
// bring a round trip home to another source. The source found on the first trace is kept beside
// the text it gave and used again while the widget still shows that text; a text the code has
// set since is traced afresh. An empty result means the text stays as shown.
QString relocalisedKept(QObject* object, const QByteArray& slot, const QString& current) {
    QString inner;
    if (current.trimmed().isEmpty() || splitBracketed(current, &inner))
        return relocalisedText(current);
    const QByteArray shownKey = "i18nRelocShown" + slot;
    const QByteArray sourceKey = "i18nRelocSource" + slot;
    QString source;
    if (object->property(shownKey.constData()).toString() == current)
        source = object->property(sourceKey.constData()).toString();
    QString expressed;
    if (source.isEmpty()) {
        // The first trace, as relocalisedText does it, keeping the source it found.
        if (currentLocale() == QLatin1String("en") && !translationShownInProcess())
            return {};
        const QString found = tracedBack(current) ? englishFor(current) : QString();
        source = found.isEmpty() ? current : found;
        expressed = currentLocale() == QLatin1String("en") ? found : trProbe(source);
        if (expressed.isEmpty())
            return {};
    } else if (currentLocale() == QLatin1String("en")) {
        expressed = source;
    } else {
        expressed = trProbe(source);
        if (expressed.isEmpty())
            expressed = source; // better the English than the language left behind
    }
    object->setProperty(shownKey.constData(), expressed);
    object->setProperty(sourceKey.constData(), source);
    return expressed;
}

} // namespace

void relocaliseWidget(QWidget* widget) {
    if (widget == nullptr)
        return;
    // An empty result means the text stays as shown: relocalisation never blanks a text.
    auto apply = [widget](const QByteArray& slot, const QString& current, auto&& set) {
        const QString expressed = relocalisedKept(widget, slot, current);
        if (!expressed.isEmpty() && expressed != current)
            set(expressed);
    };
    const QString sensed = sensedText(widget);
    if (!sensed.isEmpty()) {
        setShownText(widget, sensed);
    } else if (isDockTitleLabel(widget)) {
        // Translated through its dock's title, never by hand.
    } else if (reexpressLocaleText(widget)) {
        // Composed again from its pattern and what it is about: tracing the words back would
        // find no source for a text with data in it.
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
        // Only the choices made as words of the terminal: the others are data.
        reexpressChoices(box);
    } else if (reexpressLocaleMessage(widget)) {
        // A status bar's kept line, for the time it has left.
    } else if (reexpressHeaders(widget)) {
        // A table's or tree's column heads kept as words of the terminal; other heads are data.
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        apply("Text", label->text(), [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        apply("Text", button->text(), [button](const QString& t) { button->setText(t); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        apply("Placeholder", edit->placeholderText(), [edit](const QString& t) { edit->setPlaceholderText(t); });
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        // A group's title is a heading like a label's: left behind, a panel framed its German
        // fields with English headings after a switch.
        apply("Title", box->title(), [box](const QString& t) { box->setTitle(t); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        apply("Placeholder", plain->placeholderText(), [plain](const QString& t) { plain->setPlaceholderText(t); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        apply("Placeholder", rich->placeholderText(), [rich](const QString& t) { rich->setPlaceholderText(t); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            apply("Tab" + QByteArray::number(i), tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            apply("TabTip" + QByteArray::number(i), tabs->tabToolTip(i), [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    }
    if (!reexpressLocaleToolTip(widget))
        apply("Tip", widget->toolTip(), [widget](const QString& t) { widget->setToolTip(t); });
}

void retranslateWidgetTree() {
    // On an English desk that never showed another language every widget was built in English:
    // the walk would change nothing, yet tracing each text back builds every other language's
    // table (megabytes each). A menu that opens still traces its texts (the popup translator).
    if (currentLocale() == QLatin1String("en") && !translationShownInProcess())
        return;
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        relocaliseWidget(top);
        const QList<QWidget*> descendants = top->findChildren<QWidget*>();
        for (QWidget* w : descendants)
            relocaliseWidget(w);
    }
}

void retranslateWidgetSubtree(QWidget* root) {
    if (root == nullptr || (currentLocale() == QLatin1String("en") && !translationShownInProcess()))
        return;
    relocaliseWidget(root);
    const QList<QWidget*> descendants = root->findChildren<QWidget*>();
    for (QWidget* w : descendants)
        relocaliseWidget(w);
}

QString sensedText(const QWidget* widget) {
    if (widget == nullptr)
        return {};
    const QString key = widget->property("i18nSense").toString();
    if (key.isEmpty())
        return {};
    return trSense(widget->property("i18nSenseEnglish").toString(), key);
}

void setSensedText(QWidget* widget, const QString& englishWord, const QString& senseKey) {
    if (widget == nullptr)
        return;
    widget->setProperty("i18nSenseEnglish", englishWord);
    widget->setProperty("i18nSense", senseKey);
    setShownText(widget, sensedText(widget));
}

void installPopupMenuTranslator(QObject* watched) {
    if (watched == nullptr || watched->property("i18nPopupTranslator").toBool())
        return;
    watched->setProperty("i18nPopupTranslator", true);
    watched->installEventFilter(new PopupMenuTranslator(watched));
}

} // namespace quorvane
