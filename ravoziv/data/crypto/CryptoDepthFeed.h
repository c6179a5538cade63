// The frame side of one venue's depth stream, without a socket: reads each frame with the
// venue's parser, keeps the books, the contract sizes and the Bitfinex channels, checks the
// sequence numbers of the venues that send them, and reports through its sink. The depth
// session owns one; the fuzz targets and benchmarks drive one directly.
#pragma once

#include "data/crypto/CryptoBook.h"
#include "data/crypto/CryptoExchange.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

class QByteArray;

namespace quorvane {

class CryptoDepthFeed {
public:
    struct Sink {
        std::function<void(const QString& symbol, const QJsonObject& book)> book;
        std::function<void(const QString& text)> send;  // a text frame for the socket
        std::function<void()> greeting;                 // dYdX or KuCoin greeting: subscribe now
        std::function<void(const QString& text)> error; // the venue's error or reject text
        std::function<void(const QString& why)> resync; // a sequence broke: rebuild from empty
        // The venue asks for a new connection (a restart, the end of a maintenance): the text
        // says so, and the stream is opened again with books from empty.
        std::function<void(const QString& text)> reconnect;
        // The venue stops sending on an open stream (a maintenance): every book stands still.
        std::function<void(const QString& text)> halt;
    };

    explicit CryptoDepthFeed(CryptoDepthVenues::Exchange venue = CryptoDepthVenues::Binance) : m_venue(venue) {}

    void setSink(Sink sink) { m_sink = std::move(sink); }
    void setVenue(CryptoDepthVenues::Exchange venue) { m_venue = venue; }
    CryptoDepthVenues::Exchange venue() const { return m_venue; }
    // Drops books, channels, contract sizes and sequence marks (every accepted connect).
    void reset();
    void resetBooks();

    // One text frame, one decompressed HTX frame.
    void onText(const QString& text);
    void onObject(const QJsonObject& frame);
    void parseContractInfo(const QByteArray& body);
    // The contract sizes a venue's contract list gives, by contract name: pure, so the session
    // reads a list of megabytes off the window's thread and hands the sizes in after.
    static QHash<QString, double> readContractSizes(CryptoDepthVenues::Exchange venue, const QByteArray& body);
    void addContractSizes(const QHash<QString, double>& sizes);
    void applySnapshotReply(const QString& symbol, const QJsonObject& reply);

    void applyParsed(const QString& symbol, const cryptodepth::Levels& bids, const cryptodepth::Levels& asks,
                     bool snapshot, int depth = CryptoBook::kMaxLevels);
    void emitBook(const QString& symbol);

    const QHash<QString, CryptoBook>& books() const { return m_books; }
    const QHash<QString, double>& contractSizes() const { return m_contractSizes; }
    const QHash<int, QString>& bitfinexChannels() const { return m_bitfinexChannels; }

    // The venue parsers.
    void parseBinance(const QJsonObject& f);
    void parseBybit(const QJsonObject& f);
    void parseOkx(const QJsonObject& f);
    void parseKraken(const QJsonObject& f);
    void parseHyper(const QJsonObject& f);
    void parseDeribit(const QJsonObject& f);
    void parseBitget(const QJsonObject& f);
    void parseCryptoCom(const QJsonObject& f);
    void parseBitstamp(const QJsonObject& f);
    void parseGemini(const QJsonObject& f);
    void parseCoinbase(const QJsonObject& f);
    void parseKrakenFutures(const QJsonObject& f);
    void parseDydx(const QJsonObject& f);
    void parseBitfinex(const QString& text);
    void parseGate(const QJsonObject& f);
    void parseMexc(const QJsonObject& f);
    void parseKuCoin(const QJsonObject& f);
    void parseBackpack(const QJsonObject& f);
    void parseWoo(const QJsonObject& f);
    void parseBitmex(const QJsonObject& f);
    void parseHtx(const QJsonObject& f);

private:
    enum class SeqVerdict { Apply, Drop, Resync, Refuse };
    // prev < 0: the venue sends no link to the previous frame, the next number must be last + 1.
    SeqVerdict checkSequence(const QString& symbol, bool snapshot, qint64 seq, qint64 prev, bool linked);
    // Reads a frame's marks and judges them with checkSequence. A frame without its seqKey is
    // not numbered and is applied; prevKey null means the venue sends no link. A mark that is
    // not a whole number well inside 64 bits refuses the frame: cut to an integer it would
    // wrap and pass, or fail, the checks on a number the venue never sent. prevBias is added
    // to the linked mark (Backpack names the first id of an update, one past the last applied).
    // The stream can no longer be trusted: books from empty, frames dropped until reset().
    void startResync(const QString& why);
    // The same without the report, for a new stream the venue asked for.
    void startResyncQuietly();
    // Bitfinex's "info" events: a restart or the end of a maintenance asks for a new stream;
    // the start of a maintenance stops the book.
    void bitfinexInfo(int code);
    SeqVerdict judgeMarks(const QString& symbol, bool snapshot, const QJsonObject& o, const char* seqKey,
                          const char* prevKey, bool linked, qint64 prevBias = 0);
    void convertSizes(const QString& symbol, cryptodepth::Levels& bids, cryptodepth::Levels& asks) const;
    void applyAndEmit(const QString& symbol, const cryptodepth::Levels& bids, const cryptodepth::Levels& asks,
                      bool snapshot, int depth = CryptoBook::kMaxLevels);
    bool reportError(const QJsonObject& f);

    // Backpack's REST snapshot names the last update it holds. The numbered stream updates of a
    // symbol are kept until its snapshot is in, so that the snapshot is brought up to date with
    // the ones it does not hold; from then on, an update it already holds is not applied again.
    struct HeldUpdate {
        qint64 last = 0;
        cryptodepth::Levels bids, asks;
    };
    static constexpr int kMaxHeldUpdates = 2000;
    void holdUpdate(const QString& symbol, qint64 last, const cryptodepth::Levels& bids,
                    const cryptodepth::Levels& asks);

    CryptoDepthVenues::Exchange m_venue;
    Sink m_sink;
    QHash<QString, QList<HeldUpdate>> m_heldUpdates;
    QHash<QString, qint64> m_snapshotMark; // symbol -> the last update its snapshot holds (-1: none named)
    QHash<QString, CryptoBook> m_books;
    QHash<int, QString> m_bitfinexChannels;
    QHash<QString, double> m_contractSizes;
    QHash<QString, qint64> m_lastSeq;
    bool m_resyncing = false;
};

} // namespace quorvane
