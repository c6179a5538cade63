// Short panel codes ("CVD", "ACCT") and the commands they open; shown next to panel titles
// and typed into the mnemonic command bar.
#pragma once

#include <QString>

#include <string_view>
#include <vector>

namespace quorvane::mnemonics {

struct PanelCode {
    const char* code;
    const char* commandId;
    const char* title; // English
};

const std::vector<PanelCode>& table();
// Code of the first row whose command equals the trimmed key exactly, else empty.
QString codeFor(std::string_view panelKey);
// Command of the first row whose code equals the trimmed code in any case, else empty.
QString commandIdFor(QStringView code);

} // namespace quorvane::mnemonics
