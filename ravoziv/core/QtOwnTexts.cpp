// Qt's own words follow the desk's language.
#include "core/QtOwnTexts.h"

#include "core/Logging.h"
#include "core/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

namespace quorvane {

namespace {

struct QtTexts {
    QTranslator* translator = nullptr; // owned by the application, installed while `code` is set
    QString code;
};

QtTexts& qtTexts() {
    static QtTexts texts;
    return texts;
}

// The words Qt gives a standard button in the language installed now.
QString standardWords(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox probe;
    return probe.addButton(which)->text();
}

// A button of a button box that shows words its dialog gave it, not Qt's: Qt writes every
// standard button of a box again on a language change, which would turn "Add Trade" into "OK".
struct OwnWords {
    QPointer<QAbstractButton> button;
    QString text;
};

QList<OwnWords> buttonsWithOwnWords() {
    QList<OwnWords> own;
    QHash<int, QString> standard;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<QDialogButtonBox*>(widget);
        if (box == nullptr)
            continue;
        for (QAbstractButton* button : box->buttons()) {
            const QDialogButtonBox::StandardButton which = box->standardButton(button);
            if (which == QDialogButtonBox::NoButton)
                continue;
            auto known = standard.find(int(which));
            if (known == standard.end())
                known = standard.insert(int(which), standardWords(which));
            if (button->text() != *known)
                own.append({button, button->text()});
        }
    }
    return own;
}

} // namespace

QString qtTextsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QString qtTextsFile(const QString& code) {
    if (code.isEmpty() || code == QLatin1String("en"))
        return {};
    // Qt names some of its files by country: the Chinese desk reads "zh_CN", the Portuguese "pt_BR".
    QTranslator probe;
    if (!probe.load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"), qtTextsFolder()))
        return {};
    return probe.filePath();
}

void followLocaleInQtTexts() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QtTexts& texts = qtTexts();
    const QString code = currentLocale();
    if (code == texts.code)
        return;
    const QString file = qtTextsFile(code);
    if (file.isEmpty() && code != QLatin1String("en"))
        logFormatted(LogLevel::Info, "Translation: Qt's own texts have no {} file in {}; they stay English",
                     code.toStdString(), qtTextsFolder().toStdString());
    texts.code = code;
    if (file.isEmpty() && texts.translator == nullptr)
        return; // nothing installed, nothing to take away
    const QList<OwnWords> own = buttonsWithOwnWords();
    if (texts.translator == nullptr)
        texts.translator = new QTranslator(qApp);
    QCoreApplication::removeTranslator(texts.translator);
    if (!file.isEmpty() && texts.translator->load(file))
        QCoreApplication::installTranslator(texts.translator);
    // Qt posts the change to each window; taken now, so that the caller's walk, which writes the
    // terminal's own words, comes after Qt's and not under it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (const OwnWords& words : own)
        if (words.button && words.button->text() != words.text)
            words.button->setText(words.text);
}

} // namespace quorvane
