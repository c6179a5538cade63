// The table-driven panel catalog as data: every entry's key, title, menu text, category,
// endpoint and heading, in registration order, plus the construction texts of the bulk sheets
// and the filings sheets. The registration and the panels' factory hooks read it from here.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvane {

// Which registrar an entry goes through; it decides the panel class of a table-driven entry.
enum class CatalogRegistrar { Bespoke, Fred, Edgar, Award };

// The window a bespoke entry builds.
enum class BespokePanel {
    None,
    CalloutLog,
    HedgeTape,
    TrialSetbacks,
    Jolts,
    BulkSheet,
    FxCrossSheet,
    OilSheet,
    GexExpiries,
    FilingsSheet,
    DealsSheet
};

// One entry with every text resolved.
struct CatalogEntryTexts {
    QString key;
    QString title;
    QString menuText; // "&" marks the mnemonic, "&&" a literal ampersand
    QString category; // empty: no menu item, reached by key only
    QString endpoint; // "/api/panels/<slug>" for table-driven entries and bulk sheets
    QString heading;  // the upper-case header the panel shows
    CatalogRegistrar registrar = CatalogRegistrar::Bespoke;
    BespokePanel bespoke = BespokePanel::None;
    // Whether the table names the endpoint's slug instead of deriving it from the key.
    bool slugOverridden = false;
};

// The whole catalog in registration order (built once).
const std::vector<CatalogEntryTexts>& catalogEntries();

// The endpoint slug a key gives: a hyphen before each capital, all in lower case.
QString hyphenSlug(const QString& key);

// What a bulk sheet is built with, in the order its constructor takes them.
struct BulkSheetTexts {
    QString sheetTitle;
    QString sourceLabel;
    QString endpoint;
};
// Null-equivalent (empty texts) for a key that is not a bulk sheet.
BulkSheetTexts bulkSheetFor(const QString& key);

// A sheet fed from a series list instead of a bulk endpoint.
struct SeriesSheetTexts {
    QString sheetTitle;
    QString sourceLabel;
};
SeriesSheetTexts seriesSheetFor(BespokePanel sheet);

struct EdgarSheetSource {
    QString label;
    QString endpoint;
    int view = 0; // index into the sheet's view names
};
struct EdgarSheetTexts {
    QString title;
    QStringList views;
    QString legend;
    QList<EdgarSheetSource> sources;
};
EdgarSheetTexts edgarSheetFor(BespokePanel sheet);

} // namespace quorvane
