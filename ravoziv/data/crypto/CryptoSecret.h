// A credential held in memory only: one buffer that no other object shares, handed out by
// const reference, and overwritten with zeros when replaced or destroyed.
#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

class CryptoSecret {
public:
    CryptoSecret() = default;
    ~CryptoSecret() { wipe(); }
    CryptoSecret(const CryptoSecret&) = delete;
    CryptoSecret& operator=(const CryptoSecret&) = delete;

    // Copies the bytes into a buffer of its own, so wiping it never leaves a shared copy behind.
    void set(const QByteArray& bytes) {
        wipe();
        m_bytes = QByteArray(bytes.constData(), bytes.size());
    }
    void setText(const QString& text) {
        wipe();
        m_text = QString(text.constData(), text.size());
    }
    const QByteArray& bytes() const { return m_bytes; }
    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_bytes.isEmpty() && m_text.isEmpty(); }

    void wipe() {
        if (!m_bytes.isEmpty())
            std::fill(m_bytes.data(), m_bytes.data() + m_bytes.size(), '\0');
        if (!m_text.isEmpty())
            std::fill(m_text.data(), m_text.data() + m_text.size(), QChar(u'\0'));
        m_bytes.clear();
        m_text.clear();
    }
    // For tests: the address of the live buffer, to check it is wiped in place.
    const char* rawBytes() const { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
    QString m_text;
};

} // namespace quorvane
