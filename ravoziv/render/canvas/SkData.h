// An immutable byte buffer shared by reference (font files, encoded images).
#pragma once

#include <QByteArray>

#include "render/canvas/SkRefCnt.h"

class SkData final : public SkRefCnt {
public:
    static sk_sp<SkData> MakeWithCopy(const void* data, size_t size) {
        return sk_sp<SkData>(new SkData(QByteArray(static_cast<const char*>(data), qsizetype(size))));
    }
    static sk_sp<SkData> MakeEmpty() { return sk_sp<SkData>(new SkData(QByteArray())); }
    // Qt interop: shares the array's bytes (implicitly shared, never written through).
    static sk_sp<SkData> MakeFromByteArray(const QByteArray& bytes) { return sk_sp<SkData>(new SkData(bytes)); }

    const void* data() const { return m_bytes.constData(); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(m_bytes.constData()); }
    size_t size() const { return size_t(m_bytes.size()); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray& byteArray() const { return m_bytes; }

private:
    explicit SkData(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};
