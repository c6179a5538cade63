// Picks the catalog panel a spoken or typed request names ("open the heatmap"), allowing
// country, currency and a few economic synonyms. Pure; the caller supplies the catalog.
#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace quorvane {

// Whether one lower-case request word names something in a lower-case title: the word
// begins a title word ("heat" in "heatmap"), or a synonym of it is a whole title word.
bool panelTokenMatches(const QString& token, const QString& title);

// The key of the shortest title that matches every meaningful request word; empty when
// none does.
QString bestPanelKeyPure(const QList<std::pair<QString, QString>>& catalog, const QString& request);

} // namespace quorvane
