// A few backend data panels of each kind a service edge case is run against: a rates panel
// with its own stamp, a table panel on the shared feed state and a board of tables and tiles.
// Each row builds its panel, names the path it asks, a good document from the stand-in's
// generator and a text only data paints.
#pragma once

#include <QString>

#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "StandinDocuments.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"

class QWidget;

namespace quorvane::paneltest {

struct ServedPanelRow {
    const char* key;
    std::function<QWidget*()> make;
    const char* path;
    standin::DocumentGenerator good;
    QString dataText;
};

inline void PrintTo(const ServedPanelRow& row, std::ostream* out) { *out << row.key; }

inline const ServedPanelRow kServedPanelRows[] = {
    {"nyfedRrp", [] { return new NyFedRrpWindow(nullptr); }, NyFedRrpWindow::kPath, &standin::nyfedRrpJson,
     QStringLiteral("MARKET CONDITIONS")},
    {"creditSpreads", [] { return new CreditSpreadsWindow(nullptr); }, CreditSpreadsWindow::kPath,
     &standin::creditSpreadsJson, QStringLiteral("IG corporate OAS")},
    {"fedFunding", [] { return new FedFundingWindow(nullptr); }, FedFundingWindow::kPath, &standin::fedFundingJson,
     QStringLiteral("EFFR")},
};

inline std::string servedPanelName(const ::testing::TestParamInfo<ServedPanelRow>& info) {
    return std::string(info.param.key);
}

} // namespace quorvane::paneltest
