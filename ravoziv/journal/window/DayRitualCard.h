// The DAY view's card: rate the day, say whether the plan was traded, tag it, write the
// morning plan and the review at the bell. Stars, the check box and tags are saved at once,
// typing 600 ms after the last keystroke; changing the day first writes pending typing to the
// day it was typed for.
#pragma once

#include "market/JournalRecords.h"

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quorvane {

class StarRater;
class TagChipWall;
class TradeStore;

class DayRitualCard : public QWidget {
    Q_OBJECT
public:
    // A null store is the process store.
    explicit DayRitualCard(QWidget* parent = nullptr, TradeStore* store = nullptr);

    void setDate(const QDate& date);
    QDate date() const { return date_; }
    void reload();
    void save();
    void updateFacts();
    QLabel* sectionLabel(const QString& text);

    TradeFilter filter;

    // The seven fields in the order of the day record: bias, levels, risk, setups, mistake,
    // strength, lesson.
    QLineEdit* field(int i) const { return fields_[i]; }
    QLabel* factsLabel() const { return facts_; }
    QLabel* titleLabel() const { return title_; }
    StarRater* rater() const { return rater_; }
    QCheckBox* matchedPlan() const { return matched_; }
    TagChipWall* tagWall() const { return wall_; }
    bool savePending() const { return saveTimer_.isActive(); }

signals:
    void edited();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TradeStore& store_;
    QDate date_;
    bool loading_ = false;
    QLabel* title_ = nullptr;
    QLabel* facts_ = nullptr;
    StarRater* rater_ = nullptr;
    QCheckBox* matched_ = nullptr;
    TagChipWall* wall_ = nullptr;
    QLineEdit* fields_[7] = {};
    QTimer saveTimer_;
};

} // namespace quorvane
