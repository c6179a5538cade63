// The gamma levels over the ladder's rows: a labelled line at each level's row, stacked
// markers at the core's edge for levels beyond the rows, the feed's status while none came.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

#include "market/GexLevel.h"
#include "orderflow/LadderBand.h"

namespace quorvane {

class LadderGexBand final : public LadderBand {
public:
    const char* id() const override { return "gexLevels"; }
    LadderBandStage stage() const override { return LadderBandStage::Rows; }
    void paint(SkCanvas* canvas, const LadderFrameView& view) override;
    // The levels' labels also keep clear of the tags placed before them in the frame: the host
    // adds what those are drawn from.
    uint64_t drawKey(const LadderFrameView&) override { return m_version + 1; }

    // The levels of the ladder's root from the gamma feed, and the feed's state while none came;
    // each says whether it changed.
    bool setLevels(const QList<RavozivGexLevel>& levels) {
        if (levels == m_levels)
            return false;
        m_levels = levels;
        ++m_version;
        return true;
    }
    bool setStatus(const QString& status);
    const QList<RavozivGexLevel>& levels() const { return m_levels; }
    // Shown (the "gexLevels" column preference); on by default.
    bool shown() const { return m_shown; }
    void setShown(bool on) {
        m_shown = on;
        ++m_version;
    }
    // Counts the changes to what the band draws (levels, status, shown).
    uint64_t version() const { return m_version; }

private:
    // A kind's name in the trader's language, and as a line's label format; looked up once per
    // language, not for every level on every frame.
    struct KindName {
        QString text;
        QByteArray format; // "name  %.Nf", '%' in the name doubled
        int decimals = -1;
    };
    const KindName& kindName(int32_t kind, int decimals);

    uint64_t m_version = 0;
    std::vector<KindName> m_names;
    QString m_namesLocale;
    bool m_shown = true;
    QList<RavozivGexLevel> m_levels;
    QString m_status;
};

} // namespace quorvane
