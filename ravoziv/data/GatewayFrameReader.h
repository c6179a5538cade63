// Reads gateway text frames into GatewayFrame. The fast reader walks the frame once with
// simdjson's on-demand API, checking every value as strictly as QJsonDocument would; what
// it cannot vouch for (text that is not a well-formed object, repeated members, escaped
// member names, nesting beyond reason) it leaves to the QJsonDocument reader, which is the
// reference for what a frame means.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

#include "data/GatewayFrame.h"

namespace quorvane {

class GatewayFrameReader {
public:
    GatewayFrameReader();
    ~GatewayFrameReader();
    GatewayFrameReader(const GatewayFrameReader&) = delete;
    GatewayFrameReader& operator=(const GatewayFrameReader&) = delete;

    // False when the frame must go to the reference reader instead; `out` is then unspecified.
    bool read(QStringView text, GatewayFrame& out);

    // The reference reader over QJsonDocument. False when the text is not a JSON object.
    static bool readReference(const QString& text, GatewayFrame& out);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quorvane
