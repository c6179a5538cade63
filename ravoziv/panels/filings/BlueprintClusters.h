// What the corporate blueprint shows, as data: the company's per-symbol record (identity,
// profile, ownership, subsidiaries by jurisdiction, holders, named counterparties, the LEI
// tree, the quote) and the clusters of labelled chips built from it for the company map or
// for the focus on one entity, with the text rules they use (legal forms, jurisdiction codes,
// distinctive words). Pure functions of their inputs and the trader's language, rebuilt on every
// paint: a place a title or a hover line names reads through the country lookup, while the
// subsidiaries keep the English jurisdiction they were filed under, which groups them and which a
// click focuses.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorvane::blueprint {

struct Subsidiary {
    QString name;
    QString jurisdiction;
    bool offshore = false;
};

struct Jurisdiction {
    QString name;
    int count = 0;
    bool offshore = false;
};

struct Holder {
    QString manager;
    double shares = 0;
    double sharesPrior = 0; // NaN, like shares, when the 13F reply lacks the figure
    double floatPct = -1;
};

struct Mention {
    QString name;
    QString ticker;
    int count = 0;
};

struct Concentration {
    QString kind;
    double pct = -1; // -1 (shown as a dash) when the filing's share is not known
    QString basis;
};

// Everything one company's replies gave; a symbol change starts it afresh.
struct Data {
    bool noFiler = false;
    bool loaded = false;
    // Identity.
    QString name, cik, sicDescription, incorporated, hq;
    QStringList formerNames;
    // Profile.
    QString wikidataId, founded, employeesAsOf, ceo, industry, isin, exchange;
    double employees = -1;
    QStringList brands;
    // Ownership.
    double insidersPct = -1;
    double institutionsPct = -1;
    int institutionsCount = -1;
    // Structure.
    QList<Subsidiary> subsidiaries;
    int offshoreCount = 0;
    QList<Jurisdiction> jurisdictions;
    QString subSource;         // "10-K · filed 2026-02-21", as the structure's source is kept
    QString subForm, subFiled; // its parts as sent, for the trader's wording of it
    // Holders.
    QString quarter;
    QList<Holder> holders;
    // Relationships.
    QList<Mention> mentions;
    QList<Concentration> concentrations;
    QString lei;
    QStringList leiChildren;
    int leiChildrenTotal = 0;
    // Quote.
    double lastPrice = 0;
    double changePct = 0;
    bool hasChange = false;
};

struct Chip {
    QString label;
    bool muted = false;
    QStringList lines;
    QString symbol;
    QString entity;
};

struct Cluster {
    QString title;
    QColor colour;
    double angle = 0;
    QList<Chip> chips;
};

// The structure's source filing as the trader's language words it; empty without one.
QString subSourceShown(const Data& data);

// The entity value of the parent chip: a click on it goes back to the company map.
QString rootEntity();

// Base name and legal form; the first suffix of the table that the name ends with (any case)
// and that leaves at least two characters wins.
std::pair<QString, QString> splitLegalForm(const QString& name);
// The short code of a jurisdiction for offshore chips; unknown ones give their first three
// characters, upper-cased.
QString jurisdictionCode(const QString& jurisdiction);
// The words of a base name that tell it apart: longer than three characters, lower-cased,
// generic words ("holdings", "group", ...) left out.
QStringList distinctiveWords(const QString& baseName);
// A text cut to at most max characters, the last one an ellipsis.
QString shortened(const QString& text, int max);
// The subsidiaries grouped by exact jurisdiction, larger groups first, equal counts by name.
QList<Jurisdiction> jurisdictionsOf(const QList<Subsidiary>& subsidiaries);

// The clusters of the company map (empty focus) or of the focus view, in drawing order.
QList<Cluster> buildClusters(const Data& data, const QString& symbol, const QString& focus);

} // namespace quorvane::blueprint
