// Registers the catalog's panels in the application core's panel registry: the registrars of
// single entries and buildPanelCatalog, which registers the whole table in its fixed order.
// Each catalog panel's dock is "<key>-panel", created once by key and floated on first open.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

class AppCore;

using CatalogFactory = std::function<QWidget*(AppCore& core, QWidget* dock)>;

// Appends one catalog entry; false when the registry refused it (no key, no factory, or a
// key it already holds: the first registration keeps the key).
bool registerPanel(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                   const QString& category, CatalogFactory factory);

// Single-indicator chart, filings tape and awards tape entries. Each records the heading as
// the upper-cased translation of the title, then registers a factory holding the endpoint
// and heading.
bool registerFred(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                  const QString& category, const QString& endpoint, const QString& heading);
bool registerEdgar(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                   const QString& category, const QString& endpoint, const QString& heading);
bool registerAward(AppCore& core, const QString& key, const QString& title, const QString& menuText,
                   const QString& category, const QString& endpoint, const QString& heading);

// All 248 catalog entries, in order; nothing else.
void buildPanelCatalog(AppCore& core);

} // namespace quorvane
