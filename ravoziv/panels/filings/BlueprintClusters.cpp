// The blueprint's clusters and text rules; see BlueprintClusters.h.
#include "panels/filings/BlueprintClusters.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/FilingRows.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane::blueprint {

namespace {

// Turns one company's record into titled clusters of chips, laid out around either the company or
// one of its subsidiaries. buildClusters picks the view: an empty focus gives companyMap, and
// other text gives focusView. Both build fresh lists from the record and keep no state between
// calls. The text helpers shorten names for the labels, while a chip's entity keeps the full filed
// name, because focusView finds its subsidiary by exact equality with that text.
constexpr const char* kLegalForms[] = {
    "LLC",       "L.L.C.",  "Inc.",    "Inc",  "Corp.",    "Corp",     "Corporation", "Ltd.",   "Ltd",
    "Limited",   "GmbH",    "B.V.",    "BV",   "S.a.r.l.", "S.A.R.L.", "SARL",        "S.A.",   "SA",
    "Pte. Ltd.", "Pte Ltd", "Pty Ltd", "K.K.", "ULC",      "L.P.",     "LP",          "LLP",    "PLC",
    "AG",        "AB",      "SAS",     "SRL",  "ApS",      "Oy",       "Kft",         "s.r.o.",
};

struct Code {
    const char* name;
    const char* code;
};
// Read from name to code only, so two names may share a code, as "Korea" and "South Korea" share
// KR. Codes have two or three letters and serve as label text.
constexpr Code kJurisdictionCodes[] = {
    {"Delaware", "DE"},
    {"California", "CA"},
    {"Nevada", "NV"},
    {"Texas", "TX"},
    {"New York", "NY"},
    {"Florida", "FL"},
    {"Washington", "WA"},
    {"Massachusetts", "MA"},
    {"Virginia", "VA"},
    {"United Kingdom", "UK"},
    {"England and Wales", "UK"},
    {"Netherlands", "NL"},
    {"Germany", "GER"},
    {"Ireland", "IE"},
    {"Singapore", "SG"},
    {"Hong Kong", "HK"},
    {"Japan", "JP"},
    {"China", "CN"},
    {"India", "IN"},
    {"Canada", "CAN"},
    {"Australia", "AU"},
    {"France", "FR"},
    {"Switzerland", "CH"},
    {"Cayman Islands", "KY"},
    {"Bermuda", "BM"},
    {"British Virgin Islands", "VG"},
    {"Luxembourg", "LU"},
    {"Jersey", "JE"},
    {"Guernsey", "GG"},
    {"Israel", "IL"},
    {"South Korea", "KR"},
    {"Korea", "KR"},
    {"Taiwan", "TW"},
    {"Brazil", "BR"},
    {"Mexico", "MX"},
    {"Spain", "ES"},
    {"Italy", "IT"},
    {"Sweden", "SE"},
    {"Denmark", "DK"},
    {"Norway", "NO"},
    {"Poland", "PL"},
    {"Austria", "AT"},
    {"Belgium", "BE"},
};

// Words too common to show that two entities belong together: without this list "Acme Holdings"
// and "Birch Holdings" would count as one name family. Entries must be in lower case, since they
// are compared with words already lowered.
constexpr const char* kGenericWords[] = {"holdings",    "holding",    "international", "group",     "company",
                                         "global",      "services",   "finance",       "financial", "capital",
                                         "investments", "investment", "management",    "partners"};

// Card lines built on every paint, so they read in the language of the moment.
QString clickToMap() { return tr_("\u2192 click to map this entity's links"); }
QString wikidataSource() { return tr_("Wikidata (CC0) \u2014 community-maintained"); }

// A muted chip for facts and remainders. It sets neither entity nor symbol, so it names nothing to
// move to.
Chip note(const QString& label, const QStringList& lines = {}) {
    Chip c;
    c.label = label;
    c.muted = true;
    c.lines = lines;
    return c;
}

// The label loses the legal form and is cut to 26 characters, so it can't identify the subsidiary.
// The whole filed name goes into entity for that, and into the first line for the reader.
Chip member(const Subsidiary& s, const QString& reason) {
    const auto [base, form] = splitLegalForm(s.name);
    Chip c;
    c.label = shortened(base, 26);
    c.lines = {s.name, tr_("Jurisdiction: %1").arg(trCountry(s.jurisdiction)),
               form.isEmpty() ? tr_("Legal form: as filed") : tr_("Legal form: %1").arg(form), reason, clickToMap()};
    c.entity = s.name;
    return c;
}

// Member chips for the first `shown` of the list, then a note counting the rest ("+%1 more",
// the same English for every count) in the trader's language, with a filed word after it.
void addMembers(Cluster& cluster, const QList<const Subsidiary*>& members, int shown, const QString& reason,
                const char* moreNote, const QString& filedTail = QString()) {
    for (int i = 0; i < members.size() && i < shown; ++i)
        cluster.chips << member(*members.at(i), reason);
    // Nine members with shown at 4 give four chips and "+5 more", while exactly four give no note.
    // The filed word is joined on after the translation, so it stays as filed.
    if (members.size() > shown) {
        const QString more = trCountArg(moreNote, moreNote, members.size() - shown);
        cluster.chips << note(filedTail.isEmpty() ? more : more + QLatin1Char(' ') + filedTail);
    }
}

QString countOrMissing(double value) {
    return numtext::finite(value) ? dense::fmtCompactCount(value) : numtext::missing();
}

QString signedCount(double value) {
    if (!numtext::finite(value))
        return numtext::missing();
    // The sign is written by hand and the size formatted without it, which gives a true minus sign
    // in place of a hyphen. Zero gets a plus.
    return QString(value >= 0 ? QChar('+') : QChar(0x2212)) + dense::fmtCompactCount(std::abs(value));
}

QList<Cluster> companyMap(const Data& d, const QString& symbol) {
    QList<Cluster> out;
    // Drops a cluster that gathered no chips, so the blocks below can test each fact on its own
    // and still never leave a bare title.
    const auto add = [&out](Cluster c) {
        if (!c.chips.isEmpty())
            out << c;
    };

    // The number after the colour is the cluster's angle. Most are fixed, so a cluster keeps its
    // direction when others are absent.
    Cluster identity{tr_("IDENTITY"), bp_paint::LANE_GREY, 180, {}};
    if (!d.sicDescription.isEmpty())
        identity.chips << Chip{d.sicDescription.toLower(),
                               false,
                               {tr_("SIC industry: %1").arg(d.sicDescription),
                                tr_("the industry classification on the registrant's"), tr_("own SEC filings")},
                               {},
                               {}};
    if (!d.incorporated.isEmpty())
        identity.chips << Chip{tr_("inc. %1").arg(trCountry(d.incorporated)),
                               false,
                               {tr_("State of incorporation: %1").arg(trCountry(d.incorporated)),
                                tr_("Where the parent entity is chartered \u2014 not"),
                                tr_("where it operates. SEC submissions record.")},
                               {},
                               {}};
    if (!d.hq.isEmpty())
        identity.chips << Chip{
            tr_("hq %1").arg(trCountry(d.hq)),
            false,
            {tr_("Business address on file with the SEC:"), trCountry(d.hq), QStringLiteral("CIK %1").arg(d.cik)},
            {},
            {}};
    // The label has room for one former name, the first in the list, and the lines carry them all.
    if (!d.formerNames.isEmpty())
        identity.chips << note(tr_("was %1").arg(d.formerNames.first()),
                               QStringList{tr_("Former registrant names on EDGAR:")} + d.formerNames);
    add(identity);

    if (!d.holders.isEmpty()) {
        const int shown = std::min(6, int(d.holders.size()));
        // The title reads shown over total. With 20 holders listed and an institution count of
        // 5400 it says 6/5400; with a count below 1 the list's own size stands in, giving 6/20.
        Cluster holders{tr_("HOLDERS \u00b7 %1/%2 \u00b7 %3")
                            .arg(shown)
                            .arg(d.institutionsCount >= 1 ? d.institutionsCount : int(d.holders.size()))
                            .arg(uiQuarterShown(d.quarter)),
                        kLong,
                        38,
                        {}};
        for (int i = 0; i < shown; ++i) {
            const Holder& h = d.holders.at(i);
            Chip c;
            // A position the filing lacks this quarter or the last is neither bought nor sold.
            const double change = h.shares - h.sharesPrior;
            // If either quarter is not a finite number, neither is the difference, and the label
            // goes without an arrow. An unchanged position counts as up, since zero passes the
            // test.
            c.label = numtext::finite(change) ? QStringLiteral("%1 %2").arg(change >= 0 ? QStringLiteral("\u2191")
                                                                                          : QStringLiteral("\u2193"),
                                                                             shortened(h.manager, 24))
                                              : shortened(h.manager, 24);
            c.lines = {h.manager, tr_("Shares held: %1").arg(countOrMissing(h.shares)),
                       tr_("Prior quarter: %1").arg(countOrMissing(h.sharesPrior)),
                       tr_("Change: %1").arg(signedCount(change))};
            // A negative share of the float means it is not known and the line is left out. A true
            // zero is shown as 0.00%.
            if (h.floatPct >= 0)
                c.lines << tr_("Percent of float: %1%").arg(numtext::number(h.floatPct, 'f', 2));
            c.lines << QStringLiteral("13F-HR, %1").arg(d.quarter);
            holders.chips << c;
        }
        // Counts what is left of the list, not of the institution count in the title: 20 listed
        // holders give "+14 more filers" even under 6/5400.
        if (d.holders.size() > 6)
            holders.chips << note(trCountArg("+%1 more filers", "+%1 more filers", d.holders.size() - 6));
        add(holders);
    }

    // The item id gates the whole profile: without it none of the facts below is shown, even if
    // filled in, because their lines name Wikidata as the source.
    if (!d.wikidataId.isEmpty()) {
        Cluster profile{tr_("PROFILE \u00b7 WIKIDATA"), bp_paint::LANE_GOLD, 212, {}};
        // Five or more characters are taken for a full date that starts with the year, so the
        // label keeps the first four. The line below it shows the value whole.
        if (!d.founded.isEmpty())
            profile.chips << Chip{tr_("founded %1").arg(d.founded.size() >= 5 ? d.founded.left(4) : d.founded),
                                  false,
                                  {tr_("Founded %1").arg(d.founded), wikidataSource()},
                                  {},
                                  {}};
        // Zero or less means no headcount was recorded, so there is no chip rather than a claim of
        // no employees.
        if (d.employees > 0)
            profile.chips << Chip{
                trCountArg("%1 employees", "%1 employees", qint64(d.employees), dense::fmtCompactCount(d.employees)),
                false,
                {tr_("Employees: %1").arg(numtext::number(d.employees, 'f', 0)),
                 d.employeesAsOf.isEmpty() ? tr_("no as-of date recorded") : tr_("as of %1").arg(d.employeesAsOf),
                 wikidataSource()},
                {},
                {}};
        if (!d.ceo.isEmpty())
            profile.chips << Chip{tr_("CEO %1").arg(d.ceo),
                                  false,
                                  {tr_("Chief executive: %1").arg(d.ceo),
                                   tr_("Current holder \u2014 statements with an end date"), tr_("are excluded."),
                                   wikidataSource()},
                                  {},
                                  {}};
        if (!d.industry.isEmpty())
            profile.chips << note(d.industry, {tr_("Industry: %1").arg(d.industry), wikidataSource()});
        // The exchange has no chip of its own. It appears only as a line here, so it needs an ISIN
        // to be seen.
        if (!d.isin.isEmpty()) {
            QStringList lines{QStringLiteral("ISIN %1").arg(d.isin)};
            if (!d.exchange.isEmpty())
                lines << tr_("Listed: %1").arg(d.exchange);
            lines << wikidataSource();
            profile.chips << note(QStringLiteral("ISIN %1").arg(d.isin), lines);
        }
        if (!d.brands.isEmpty())
            profile.chips << note(trCountArg("+%1 known brands", "+%1 known brands", d.brands.size()),
                                  QStringList{tr_("Brands / subsidiaries recorded:")} + d.brands +
                                      QStringList{wikidataSource()});
        add(profile);
    }

    if (!d.mentions.isEmpty() || !d.concentrations.isEmpty()) {
        Cluster named{tr_("NAMED IN THE 10-K"), bp_paint::LANE_GREEN, 343, {}};
        for (int i = 0; i < d.mentions.size() && i < 6; ++i) {
            const Mention& m = d.mentions.at(i);
            Chip c;
            // A company the filing names is named at least once: a count the reply lacks says
            // nothing of how often, rather than "×0".
            const bool counted = m.count > 0;
            const QString who = m.name.isEmpty() ? m.ticker : m.name;
            // Both texts go into one arg call, so a "%2" inside a company's name is not taken for
            // a place to fill.
            c.label = counted ? QStringLiteral("%1 \u00b7 \u00d7%2").arg(who, QString::number(m.count)) : who;
            c.lines = {who};
            if (counted)
                c.lines << tr_("Named %1\u00d7 in %2's latest 10-K").arg(m.count).arg(symbol);
            c.lines << tr_("A counterparty, competitor or partner the") << tr_("company itself put in its annual report.")
                    << tr_("\u2192 click to open %1's blueprint").arg(m.ticker);
            // The ticker goes here even when the label shows the name, since the last line
            // promises that company's blueprint.
            c.symbol = m.ticker;
            named.chips << c;
        }
        if (d.mentions.size() > 6)
            named.chips << note(trCountArg("+%1 more named", "+%1 more named", d.mentions.size() - 6));
        for (const Concentration& k : d.concentrations) {
            // Tested before each addition, so the cluster ends at nine chips at most. Eight
            // mentions make six chips and a note, seven in all, which leaves room for two
            // concentrations.
            if (named.chips.size() > 8)
                break;
            // A share the reply lacks, or one below nothing or above the whole, is unknown: a 0
            // would claim the counterparty took none of the total.
            const QString pct =
                k.pct < 0 || k.pct > 100 ? numtext::missing() : QString::number(k.pct, 'g', 3);
            // The counterparty and the basis are the service's words: the usual ones ("customer",
            // "revenue") read in the trader's language, any other stays as sent.
            named.chips << note(tr_("%1 \u00b7 %2% of %3").arg(trShown(k.kind), pct, trShown(k.basis)),
                                {tr_("Disclosed concentration"),
                                 tr_("One %1 accounted for %2% of %3").arg(k.kind, pct, k.basis),
                                 tr_("Quantified in the 10-K. Filers often keep the"),
                                 tr_("counterparty anonymous; the percentage is not.")});
        }
        add(named);
    }

    if (!d.lei.isEmpty()) {
        Cluster lei{tr_("LEI TREE \u00b7 GLEIF"), bp_paint::LANE_VIOLET, 115, {}};
        const int shown = std::min(3, int(d.leiChildren.size()));
        for (int i = 0; i < shown; ++i) {
            const QString& child = d.leiChildren.at(i);
            lei.chips << Chip{shortened(child, 28),
                              false,
                              {child, tr_("A direct child in the GLEIF registry \u2014"),
                               tr_("the official global legal-entity index."), tr_("Parent LEI %1").arg(d.lei)},
                              {},
                              {}};
        }
        // The total may exceed the children listed: three shown out of a total of 40 give "+37
        // registered children".
        if (d.leiChildrenTotal > shown)
            lei.chips << note(
                trCountArg("+%1 registered children", "+%1 registered children", d.leiChildrenTotal - shown));
        // With no children at all, the parent's own identifier becomes the only chip. Otherwise
        // add would drop the cluster and the LEI would not be seen.
        if (lei.chips.isEmpty())
            lei.chips << note(QStringLiteral("LEI %1").arg(d.lei));
        add(lei);
    }

    // One angle for each of the first three jurisdictions in list order. The loop bound and this
    // array must change together, or the index runs past its end.
    const double jurisdictionAngles[] = {142, 218, 300};
    for (int j = 0; j < d.jurisdictions.size() && j < 3; ++j) {
        const Jurisdiction& jur = d.jurisdictions.at(j);
        Cluster c{QStringLiteral("%1 \u00b7 \u00d7%2%3")
                      .arg(trCountry(jur.name), QString::number(jur.count),
                           jur.offshore ? QStringLiteral(" \u00b7 OFC") : QString()),
                  jur.offshore ? kAccent : bp_paint::LANE_BLUE,
                  jurisdictionAngles[j],
                  {}};
        // The pointers lead into d.subsidiaries and live only within this pass. The chips copy the
        // text, so nothing returned depends on them.
        QList<const Subsidiary*> members;
        for (const Subsidiary& s : d.subsidiaries)
            if (s.jurisdiction == jur.name)
                members << &s;
        addMembers(c, members, 4, tr_("Listed in EX-21 of the latest 10-K"), "+%1 more");
        add(c);
    }

    // Gathers offshore entities across jurisdictions, so one of them may also stand in its own
    // jurisdiction's cluster above.
    if (d.offshoreCount > 0) {
        Cluster off{tr_("OFFSHORE \u00b7 \u00d7%1").arg(d.offshoreCount), kAccent, 270, {}};
        int shown = 0;
        for (const Subsidiary& s : d.subsidiaries) {
            if (!s.offshore || shown >= 4)
                continue;
            ++shown;
            Chip c;
            // The limit covers name and code together: a name of 20 characters with " · KY" comes
            // to 25 and stays whole.
            c.label = shortened(
                QStringLiteral("%1 \u00b7 %2").arg(splitLegalForm(s.name).first, jurisdictionCode(s.jurisdiction)), 28);
            c.lines = {s.name,
                       tr_("Domiciled: %1").arg(trCountry(s.jurisdiction)),
                       tr_("An offshore financial centre. Common and"),
                       tr_("lawful \u2014 a flag to look at, not a verdict."),
                       tr_("Listed in EX-21 of the latest 10-K"),
                       clickToMap()};
            c.entity = s.name;
            off.chips << c;
        }
        // The remainder is taken from the record's count, so 11 offshore entities with four shown
        // give "+7 more offshore".
        if (d.offshoreCount > shown)
            off.chips << note(trCountArg("+%1 more offshore", "+%1 more offshore", d.offshoreCount - shown));
        add(off);
    }

    int otherJurisdictions = 0;
    int otherEntities = 0;
    // Starts at 3 because the first three have clusters of their own, and skips offshore ones
    // because they belong to OFFSHORE. If the rest hold 5 entities, 4 offshore and 2, the note
    // says 2 jurisdictions and 7 entities.
    for (int j = 3; j < d.jurisdictions.size(); ++j)
        if (!d.jurisdictions.at(j).offshore) {
            ++otherJurisdictions;
            otherEntities += d.jurisdictions.at(j).count;
        }
    if (otherJurisdictions > 0)
        add(Cluster{tr_("OTHER JURISDICTIONS"),
                    bp_paint::LANE_BLUE,
                    90,
                    {note(trCountArg("+%1 jurisdictions", "+%1 jurisdictions", otherJurisdictions) +
                          QStringLiteral(" \u00b7 ") + trCountArg("%1 entities", "%1 entities", otherEntities))}});
    return out;
}

// Compares the other subsidiaries with the focused one by name, place and legal form, then adds
// the way back to the parent. The tests are independent, so one sibling can appear in several
// clusters.
QList<Cluster> focusView(const Data& d, const QString& symbol, const QString& focus) {
    QList<Cluster> out;
    const Subsidiary* focused = nullptr;
    QList<const Subsidiary*> siblings;
    for (const Subsidiary& s : d.subsidiaries) {
        // The first entry with this name becomes the focus. A later duplicate is neither focus nor
        // sibling, so an entity is never listed as its own relative.
        if (s.name == focus) {
            if (!focused)
                focused = &s;
        } else {
            siblings << &s;
        }
    }
    const auto [focusBase, focusForm] = splitLegalForm(focus);

    // One shared word is enough, and it may sit inside a longer one: "Acme Robotics GmbH" gives
    // acme and robotics, which draws in both "Acme Holdings" and "Acmetech". If no distinctive
    // word is left, the family is empty.
    const QStringList words = distinctiveWords(focusBase);
    QList<const Subsidiary*> family;
    for (const Subsidiary* s : siblings) {
        const QString base = splitLegalForm(s->name).first.toLower();
        if (std::any_of(words.begin(), words.end(), [&](const QString& w) { return base.contains(w); }))
            family << s;
    }
    Cluster name{tr_("NAME FAMILY \u00b7 %1").arg(family.size()), bp_paint::LANE_GREEN, 0, {}};
    if (family.isEmpty())
        name.chips << note(tr_("no name siblings filed"),
                           {tr_("No other EX-21 entity shares a"), tr_("distinctive word with this one.")});
    else
        addMembers(name, family, 6, tr_("Shares a name with the focused entity"), "+%1 more in the family");
    out << name;

    // A focus that is not among the subsidiaries has no known jurisdiction, so this cluster is
    // skipped. The name and form clusters still work, as they need only the focus text.
    if (focused) {
        QList<const Subsidiary*> here;
        for (const Subsidiary* s : siblings)
            if (s->jurisdiction == focused->jurisdiction)
                here << s;
        Cluster c{tr_("%1 \u00b7 %2 more").arg(trCountry(focused->jurisdiction), QString::number(here.size())) +
                      (focused->offshore ? QStringLiteral(" \u00b7 OFC") : QString()),
                  focused->offshore ? kAccent : bp_paint::LANE_BLUE,
                  270,
                  {}};
        if (here.isEmpty())
            c.chips << note(tr_("the only one filed here"));
        else
            addMembers(c, here, 5, tr_("Same jurisdiction as the focused entity"), "+%1 more here");
        out << c;
    }

    if (!focusForm.isEmpty()) {
        QList<const Subsidiary*> sameForm;
        // Forms are compared as the table spells them, so "Inc." and "Inc" count as two different
        // forms.
        for (const Subsidiary* s : siblings)
            if (splitLegalForm(s->name).second.compare(focusForm, Qt::CaseInsensitive) == 0)
                sameForm << s;
        if (!sameForm.isEmpty()) {
            Cluster c{tr_("FORM \u00b7 %1 \u00b7 %2").arg(focusForm, QString::number(sameForm.size())),
                      bp_paint::LANE_GOLD,
                      90,
                      {}};
            addMembers(c, sameForm, 4, tr_("Same legal form as the focused entity"), "+%1 more", focusForm);
            out << c;
        }
    }

    Cluster parent{tr_("PARENT"), bp_paint::LANE_GREY, 180, {}};
    const QString company = d.name.isEmpty() ? symbol : d.name;
    // The root marker in place of an entity name makes this chip the way back to the company map.
    parent.chips << Chip{company,
                         false,
                         {company, tr_("The registrant that filed this entity"), tr_("in EX-21 of its 10-K."),
                          tr_("\u2192 click to return to the company map")},
                         {},
                         rootEntity()};
    if (!d.subSource.isEmpty()) {
        const QString source = subSourceShown(d);
        parent.chips << note(source, {tr_("Source filing for the whole structure:"), source});
    }
    out << parent;
    return out;
}

} // namespace

// An empty source stays empty even if a form or filing date is present, and focusView relies on
// that to leave the source chip out. With either of those two beside the source text, the line is
// rebuilt from them in the trader's language.
QString subSourceShown(const Data& data) {
    // A record that holds the source only as its kept text shows that text.
    if (data.subSource.isEmpty() || (data.subForm.isEmpty() && data.subFiled.isEmpty()))
        return data.subSource;
    return tr_("%1 \u00b7 filed %2").arg(data.subForm, data.subFiled);
}

// Begins with a control character, which keeps it apart from a filed name. buildClusters does not
// interpret it: only an empty focus gives the company map, so the marker must be turned into one
// first.
QString rootEntity() { return QString(QChar(0x0001)) + QStringLiteral("ROOT"); }

std::pair<QString, QString> splitLegalForm(const QString& name) {
    for (const char* suffix : kLegalForms) {
        const QString form = QLatin1String(suffix);
        // At least two characters must remain in front of the form, so "LLC" alone comes back
        // whole with an empty form.
        if (name.size() - form.size() >= 2 && name.endsWith(form, Qt::CaseInsensitive)) {
            // Trimming comes before the comma test, because a space would hide the comma: "Acme
            // Labs, Inc." becomes "Acme Labs, ", then "Acme Labs," and finally "Acme Labs". The
            // form is returned in the table's spelling, whatever the case in the name.
            QString base = name.left(name.size() - form.size()).trimmed();
            if (base.endsWith(QLatin1Char(',')))
                base.chop(1);
            return {base, form};
        }
    }
    return {name, QString()};
}

QString jurisdictionCode(const QString& jurisdiction) {
    for (const Code& c : kJurisdictionCodes)
        if (jurisdiction.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QLatin1String(c.code);
    // A place outside the table gets its first three letters, so "Finland" becomes FIN. Empty text
    // stays empty.
    return jurisdiction.left(3).toUpper();
}

QStringList distinctiveWords(const QString& baseName) {
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    QStringList out;
    for (const QString& part : baseName.split(separators, Qt::SkipEmptyParts)) {
        // Short parts match too much to tell families apart. "Acme Global (UK) Robotics" leaves
        // acme and robotics: UK falls here and global falls to the generic list.
        if (part.size() <= 3)
            continue;
        const QString word = part.toLower();
        if (std::none_of(std::begin(kGenericWords), std::end(kGenericWords),
                         [&](const char* g) { return word == QLatin1String(g); }))
            out << word;
    }
    return out;
}

// The ellipsis counts towards max: with max 26, a text of 30 characters keeps 25 and gains the
// ellipsis, while one of exactly 26 is untouched.
QString shortened(const QString& text, int max) {
    return text.size() > max ? text.left(max - 1) + QChar(0x2026) : text;
}

QList<Jurisdiction> jurisdictionsOf(const QList<Subsidiary>& subsidiaries) {
    QList<Jurisdiction> out;
    for (const Subsidiary& s : subsidiaries) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Jurisdiction& j) { return j.name == s.jurisdiction; });
        if (it == out.end()) {
            out << Jurisdiction{s.jurisdiction, 0, false};
            // Appending can move the list's storage, so the iterator is taken again. The new entry
            // starts at 0 because the increment below serves new and known names alike.
            it = out.end() - 1;
        }
        ++it->count;
        // One offshore entity marks the whole jurisdiction, and later ones can't clear the mark.
        it->offshore = it->offshore || s.offshore;
    }
    // Largest first, with ties by name: Netherlands 4, Ireland 7 and Germany 4 come out as
    // Ireland, Germany, Netherlands. Names are unique here, so the order doesn't depend on the
    // order of filing.
    std::stable_sort(out.begin(), out.end(), [](const Jurisdiction& a, const Jurisdiction& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return out;
}

// The focus is not checked against the subsidiaries. An unknown name still gets the focus view,
// with whatever its text alone can match.
QList<Cluster> buildClusters(const Data& data, const QString& symbol, const QString& focus) {
    return focus.isEmpty() ? companyMap(data, symbol) : focusView(data, symbol, focus);
}

} // namespace quorvane::blueprint
