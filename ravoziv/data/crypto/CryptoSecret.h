// A credential held in memory only: one buffer that no other object shares, handed out by
// const reference, and overwritten with zeros when replaced or destroyed.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace quorvane {

class CryptoSecret {
public:
    CryptoSecret() = default;
    ~CryptoSecret() { wipe(); }
    CryptoSecret(const CryptoSecret&) = delete;
    CryptoSecret& operator=(const CryptoSecret&) = delete;

    // Copies the bytes into a buffer of its own, so wiping it never leaves a shared copy behind.
    // The copy is taken before the old value is zeroed: the value given may be this one's own.
    void set(const QByteArray& bytes) {
        QByteArray fresh(bytes.constData(), bytes.size());
        zeroBytes();
        m_bytes = std::move(fresh);
    }
    void setText(const QString& text) {
        QString fresh(text.constData(), text.size());
        zeroText();
        m_text = std::move(fresh);
    }
    const QByteArray& bytes() const { return m_bytes; }
    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_bytes.isEmpty() && m_text.isEmpty(); }

    // Overwrites both buffers with zeros in place (they are never shared, so no copy survives).
    void zero() {
        zeroBytes();
        zeroText();
    }
    void wipe() {
        zero();
        m_bytes.clear();
        m_text.clear();
    }
    // For tests: the address of the live buffer, to check it is wiped in place.
    const char* rawBytes() const { return m_bytes.constData(); }

private:
    void zeroBytes() {
        if (!m_bytes.isEmpty())
            std::fill(m_bytes.data(), m_bytes.data() + m_bytes.size(), '\0');
    }
    void zeroText() {
        if (!m_text.isEmpty())
            std::fill(m_text.data(), m_text.data() + m_text.size(), QChar(u'\0'));
    }

    QByteArray m_bytes;
    QString m_text;
};

// A password inside a settings struct that is copied by value (the session's, the form's, a
// file's reading): each copy takes a buffer of its own, wiped when replaced and when it goes, so
// no copy is left to the heap when its holder is done with it.
class SecretText {
public:
    SecretText() = default;
    SecretText(const SecretText& other) { m_secret.setText(other.text()); }
    SecretText& operator=(const SecretText& other) {
        m_secret.setText(other.text());
        return *this;
    }
    SecretText& operator=(const QString& text) {
        m_secret.setText(text);
        return *this;
    }
    const QString& text() const { return m_secret.text(); }
    bool isEmpty() const { return m_secret.isEmpty(); }
    void clear() { m_secret.wipe(); }
    // For tests: the address of the live buffer, to check it is wiped in place.
    const QChar* rawText() const { return m_secret.text().constData(); }

private:
    CryptoSecret m_secret;
};

// `text` with every occurrence of each secret replaced by "***": a broker or venue that echoes
// the request in its refusal would put a credential in a toast and the log. A secret shorter
// than four characters is left alone (it would mask ordinary words). The secrets are read where
// they are held; none is copied.
inline QString maskedSecrets(QString text, std::initializer_list<QStringView> texts,
                             std::initializer_list<QByteArrayView> bytes = {}) {
    static const QString mask = QStringLiteral("***");
    for (const QStringView secret : texts) {
        if (secret.size() < 4)
            continue;
        for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + mask.size()))
            text.replace(at, secret.size(), mask);
    }
    QByteArray utf8;
    bool echoed = false;
    for (const QByteArrayView secret : bytes) {
        if (secret.size() < 4)
            continue;
        if (utf8.isEmpty())
            utf8 = text.toUtf8();
        for (qsizetype at = utf8.indexOf(secret); at >= 0; at = utf8.indexOf(secret, at + 3)) {
            utf8.replace(at, secret.size(), "***");
            echoed = true;
        }
    }
    if (echoed)
        text = QString::fromUtf8(utf8);
    return text;
}

} // namespace quorvane
