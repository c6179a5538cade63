// Reads gateway text frames into GatewayFrame. The fast reader walks the frame once with
// simdjson's on-demand API, checking every value as strictly as QJsonDocument would; what
// it cannot vouch for (text that is not a well-formed object, repeated members, escaped
// member names, nesting beyond reason) it leaves to the QJsonDocument reader, which is the
// reference for what a frame means.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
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
    // The frame as the socket received it: `utf8` is valid UTF-8 (the socket refuses a text
    // message that is not), read without a QString made of it and encoded back.
    bool read(QByteArrayView utf8, GatewayFrame& out);

    // The reference reader over QJsonDocument. False when the text is not a JSON object.
    static bool readReference(const QString& text, GatewayFrame& out);
    static bool readReference(const QByteArray& utf8, GatewayFrame& out);

private:
    bool readBuffer(size_t length, GatewayFrame& out);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quorvane
