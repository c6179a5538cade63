// See DayRitualCard.h.
#include "journal/window/DayRitualCard.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/TradeStore.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/window/JournalCards.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/SessionDebrief.h"
#include "render/dense.h"
#include "core/ShownWords.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Indexed like the card's seven line edits: entries 0 to 3 are the plan, 4 to 6 the review, the
// split the constructor makes with its section labels. The order must match dayField, or a hint
// would stand over another field's text.
const char* const kPlaceholders[7] = {"bias — what the tape has to do",
                                      "levels I care about",
                                      "risk — max loss, max trades",
                                      "setups I'm allowed to take",
                                      "the mistake",
                                      "what I did well",
                                      "the lesson"};

// Gives reload and save one shared mapping from field index to record member, so both walk the
// same order. The pointer reaches into `day` and lives no longer than that record; `i` must be 0
// to 6, as nothing checks it.
QString* dayField(TradingDay& day, int i) {
    QString* fields[7] = {&day.planBias,      &day.planLevels,     &day.planRisk,    &day.planSetups,
                          &day.reviewMistake, &day.reviewStrength, &day.reviewLesson};
    return fields[i];
}

void colourText(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    // All three groups are set, so the label keeps its colour when its window loses focus or the
    // widget is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, colour);
    w->setPalette(pal);
}

} // namespace

// The store is held by reference, so one passed in has to outlive the card.
DayRitualCard::DayRitualCard(QWidget* parent, TradeStore* store)
    : QWidget(parent), store_(store ? *store : TradeStore::instance()) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 4, 6, 4);
    box->setSpacing(3);
    title_ = new QLabel(this);
    title_->setFont(uiFont(9, QFont::DemiBold));
    colourText(title_, kAccent);
    box->addWidget(title_);
    facts_ = new QLabel(this);
    facts_->setWordWrap(true);
    facts_->setFont(uiFont(9, QFont::Normal));
    colourText(facts_, kTextMuted);
    box->addWidget(facts_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("RATE THE DAY"), this));
    rater_ = new StarRater(this);
    row->addWidget(rater_);
    row->addStretch();
    matched_ = new QCheckBox(QStringLiteral("traded my plan"), this);
    row->addWidget(matched_);
    box->addLayout(row);
    box->addWidget(new QLabel(QStringLiteral("TAG THE DAY"), this));
    wall_ = new TagChipWall(false, this, &store_);
    box->addWidget(wall_);
    for (int i = 0; i < 7; ++i) {
        if (i == 0)
            box->addWidget(sectionLabel(tr_("PLAN · MORNING")));
        if (i == 4)
            box->addWidget(sectionLabel(tr_("REVIEW · AT THE BELL")));
        fields_[i] = new QLineEdit(this);
        fields_[i]->setPlaceholderText(tr_(kPlaceholders[i]));
        box->addWidget(fields_[i]);
        // textEdited fires for the user's typing and not for setText, so a reload never starts the
        // timer. Each keystroke restarts it, and a burst of typing ends in one save.
        connect(fields_[i], &QLineEdit::textEdited, this, [this] { saveTimer_.start(); });
    }
    box->addStretch();
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(600);
    connect(&saveTimer_, &QTimer::timeout, this, &DayRitualCard::save);
    connect(rater_, &StarRater::ratingChanged, this, &DayRitualCard::save);
    connect(matched_, &QCheckBox::toggled, this, &DayRitualCard::save);
    // The card flips the id itself: removeOne returns false when the id was not selected, and then
    // it is appended. The save comes after, since it reads the selection from the wall.
    connect(wall_, &TagChipWall::tagToggled, this, [this](int id) {
        if (!wall_->selectedTagIds.removeOne(id))
            wall_->selectedTagIds.append(id);
        wall_->update();
        save();
    });
    // Comes last because it ends in reload, which touches every widget built above.
    setDate(journalToday());
}

QLabel* DayRitualCard::sectionLabel(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setFont(uiFont(9, QFont::DemiBold));
    colourText(label, kTextDimmed);
    return label;
}

void DayRitualCard::setDate(const QDate& date) {
    if (!date.isValid())
        return;
    // Has to run before date_ changes, since save files the fields under date_.
    if (saveTimer_.isActive()) {
        saveTimer_.stop();
        save();
    }
    date_ = date;
    reload();
}

void DayRitualCard::reload() {
    // Makes save return at once while the widgets hold a mix of the old day and the new one.
    loading_ = true;
    // The date's day and month names read in the desk's language too.
    showLocaleText(title_, LocaleText([date = date_] {
                       return tr_("DAY CARD — %1").arg(uiDate(date, QStringLiteral("ddd dd MMM yyyy")).toUpper());
                   }));
    TradingDay day = store_.day(date_);
    {
        // setChecked emits toggled when the state changes, which is connected to save; the
        // blockers keep a load from looking like an edit.
        const QSignalBlocker r(rater_);
        const QSignalBlocker m(matched_);
        // The rating is held to the range 0 to 3: a stored 5 is shown as 3, and the next save
        // writes 3.
        rater_->rating = std::clamp(day.rating, 0, 3);
        rater_->update();
        matched_->setChecked(day.matchedPlan);
    }
    wall_->selectedTagIds = day.dayTagIds;
    wall_->update();
    for (int i = 0; i < 7; ++i) {
        if (fields_[i]->hasFocus())
            continue;
        const QSignalBlocker b(fields_[i]);
        fields_[i]->setText(*dayField(day, i));
    }
    loading_ = false;
    updateFacts();
}

void DayRitualCard::save() {
    if (loading_ || !date_.isValid())
        return;
    // Starts from the stored record and overwrites just what the card edits, so the record's other
    // members survive the save.
    TradingDay day = store_.day(date_);
    day.date = date_;
    day.rating = rater_->rating;
    day.matchedPlan = matched_->isChecked();
    day.dayTagIds = wall_->selectedTagIds;
    for (int i = 0; i < 7; ++i)
        *dayField(day, i) = fields_[i]->text();
    store_.setDay(day);
    emit edited();
}

void DayRitualCard::updateFacts() {
    // Works on a copy, so the public filter keeps its own dates and open-trade setting while its
    // other conditions still narrow the day's figures.
    TradeFilter f = filter;
    f.from = journalDayStart(date_);
    f.to = journalDayEnd(date_);
    f.includeOpen = false;
    const SessionDebrief d = computeSessionDebrief(tripsWithKnownMoney(store_.trades(f)), store_.tags(), date_);
    if (d.trades <= 0) {
        facts_->setText(tr_("no closed trades this session"));
        return;
    }
    const QString net = fmtSignedCompact(d.netMoney);
    // Left empty without scratches, so that its place in the sentence vanishes. Five trades with 3
    // wins, 1 loss and 1 scratch read "3-1 · 1 scratch"; with no scratch the record is followed
    // directly by the source of the fills.
    const QString scratch =
        d.scratches <= 0 ? QString() : QStringLiteral(" · ") + trCountArg("%1 scratch", "%1 scratches", d.scratches);
    const QString text = trCount("%1 trade · %2 net · %3-%4%5 · from your fills",
                                 "%1 trades · %2 net · %3-%4%5 · from your fills", d.trades);
    facts_->setText(text.arg(d.trades).arg(net).arg(d.wins).arg(d.losses).arg(scratch));
}

// The session's facts are composed in the desk's language, so a switch composes them again.
void DayRitualCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateFacts();
}

// The card listens to no store signal, so the facts are computed again each time it comes into
// view.
void DayRitualCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateFacts();
}

} // namespace quorvane
