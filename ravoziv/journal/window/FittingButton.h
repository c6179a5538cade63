// A push button that shows the longest of its wordings its width holds: a narrow trade pane keeps
// the button's sense in a shorter form ("REPLAY THIS TRADE") instead of cutting its words at the
// edge, and the pane is not held wider than its dock for one button's label.
#pragma once

#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>

class QEvent;
class QResizeEvent;

namespace quorvane {

class FittingButton : public QPushButton {
    Q_OBJECT
public:
    // English wordings, longest first; each is shown in the trader's language, the first
    // wherever it fits.
    FittingButton(const QStringList& wordings, QWidget* parent = nullptr);

    // The wordings in the current language.
    QStringList shownWordings() const;
    // What a plain push button with this text would ask for, in this button's font and style.
    QSize hintFor(const QString& text) const;
    // The first wording's: the pane asks for the room the whole wording needs, whichever it shows.
    QSize sizeHint() const override;
    // The shortest wording's, in the button's face and style as they are now.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    QString fittedText();

    QStringList wordings_;
    QString fittedLocale_;
};

} // namespace quorvane
