// The squawk's fixed English vocabulary: the spoken names of instruments and the phrases the
// recorded-clip voice needs to say every line the terminal speaks unprompted (library lines,
// trade call-outs, number words). The build renders one clip per phrase; tests check that every
// such line resolves to clips. Needs nothing but Qt Core.
#pragma once

#include <QList>
#include <QString>

#include <span>
#include <utility>

namespace quorvane {

struct SpokenSymbolName {
    const char* root;
    const char* spoken;
};

// Exact roots after contract codes are dropped, with the words a desk uses for them.
std::span<const SpokenSymbolName> spokenSymbolNames();

// Every clip of the shipped English voice: its key and the text it says, in manifest order.
QList<std::pair<QString, QString>> squawkClipPhrases();

// The English lines the terminal says unprompted that the clips must cover.
QStringList squawkFixedLines();

} // namespace quorvane
