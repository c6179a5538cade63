// A voice for the squawk that speaks nothing and keeps every line it was handed, so a test hears
// what the terminal said (and at which priority tier).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "voice/TtsVoice.h"

namespace quorvane::testkit {

class RecordingVoice : public TtsVoice {
public:
    bool speak(const QString& text, int tier) override {
        said << text;
        tiers << tier;
        return true;
    }
    void stop() override {}
    bool available(QString* = nullptr) override { return true; }
    bool speaking() const override { return false; }

    QStringList said;
    QList<int> tiers;
};

} // namespace quorvane::testkit
