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

} // namespace quorvane::mnemonics
