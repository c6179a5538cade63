// The stand-in a benchmark runs the terminal against: the simulated market on loopback that
// scripts/run starts, one for the whole run, with the addresses it prints.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include <cstring>

namespace quorvane::bench {

// Starts the simulated market as a child process, reads the two addresses it prints, and kills it
// at destruction. The constructor blocks for up to about 30 seconds; check ready() before using
// backend() or gateway(), since both stay empty if the program fails to start or prints nothing.
class Standin {
public:
    Standin() {
        m_process.setProgram(QStringLiteral(QUORVANE_STANDIN_PATH));
        m_process.setArguments({QStringLiteral("--exit-with-parent")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Dropped, so that error output can't fill a pipe nobody reads.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        QDeadlineTimer deadline(30000);
        QByteArray out;
        // The closing newline is required as well, so an address that has arrived in part isn't
        // taken for a whole one.
        while (!deadline.hasExpired() && !(out.contains("QUORVANE_WS_URL=") && out.endsWith('\n'))) {
            m_process.waitForReadyRead(200);
            out += m_process.readAllStandardOutput();
        }
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("QUORVANE_BACKEND_URL="))
                m_backend = QString::fromUtf8(line.mid(int(std::strlen("QUORVANE_BACKEND_URL="))));
            if (line.startsWith("QUORVANE_WS_URL="))
                m_gateway = QString::fromUtf8(line.mid(int(std::strlen("QUORVANE_WS_URL="))));
        }
    }
    ~Standin() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ready() const { return !m_backend.isEmpty() && !m_gateway.isEmpty(); }
    const QString& backend() const { return m_backend; }
    const QString& gateway() const { return m_gateway; }

private:
    QProcess m_process;
    QString m_backend;
    QString m_gateway;
};

inline Standin& standin() {
    static Standin s;
    return s;
}

} // namespace quorvane::bench
