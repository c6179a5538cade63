// The voice commands' vocabulary: a phrase table derived from the registered commands (every
// panel's bare, open, close, focus and detached forms, other commands by title and category, each
// symbol of the universe with each panel, and the chart with eight spoken timeframes), the spoken
// symbol aliases and timeframes, and the hot words handed to the recogniser. It also stands for a
// platform grammar recogniser that exists only on another operating system: here its listening
// call fails at once with "SAPI is Windows-only", so only the local recogniser produces text.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorvane {

struct VoiceBinding {
    QString commandId;
    // "action" ("open", "close", "focus", "exec"), "detached", and "symbol" or "timeframe" where
    // the phrase names them.
    QVariantMap args;
};

class VoiceEngine : public QObject {
    Q_OBJECT
public:
    // Speech interface states: idle, the two listening phases of a platform recogniser, absent.
    enum State : int { Idle = 0, Listening = 1, Hearing = 2, Unavailable = 3 };

    explicit VoiceEngine(QObject* parent = nullptr);

    // A command title or category as a trader would say it ("View: Toggle DOM V2 (…)" -> "dom").
    static QString cleanPhrase(const QString& text);
    // The eight spoken timeframes in order: ("one minute", "1m") … ("weekly", "1w").
    static QList<QPair<QString, QString>> spokenTimeframes();
    // Lower-case spoken forms to symbols ("the nasdaq" -> "NQ", "spooz" -> "ES", "e s" -> "ES").
    // Built once; safe to read from any thread. The targets need not be in the universe.
    static const QHash<QString, QString>& symbolAliases();
    // Why the platform recogniser failed, made in English for the log, as the desk's language
    // reads it where it is shown (a toast, a status line).
    static QString shownReason(const QString& reason);

    // Trimmed, upper-cased, empty entries and repeats dropped, order kept; a change makes the
    // table stale.
    void setSymbolUniverse(const QStringList& symbols);
    const QStringList& symbolUniverse() const { return m_universe; }
    void setTradeVerbsEnabled(bool enabled);
    bool tradeVerbsEnabled() const { return m_tradeVerbs; }
    // Clamped to [0, 1]; NaN stores 0. Kept for a platform recogniser; nothing here reads it.
    void setConfidenceThreshold(double threshold);
    double confidenceThreshold() const { return m_confidence; }

    // The table is rebuilt lazily, on the first use after construction or a setter's change.
    void ensurePhraseTableBuilt() const;
    void rebuildPhraseTable();
    void addPhrase(const QString& phrase, const QString& commandId, const QVariantMap& args);
    // The phrase, lower-cased and single-spaced, looked up exactly; out-parameters may be null.
    bool resolvePhrase(const QString& phrase, QString* commandId = nullptr, QVariantMap* args = nullptr) const;
    const QHash<QString, VoiceBinding>& phraseTable() const;
    // One text per second binding refused during the last rebuild.
    const QStringList& collisions() const;
    bool isStale() const { return m_stale; }
    // Whether a bound command is a trade command, by its registered category.
    bool isTradeCommandId(const QString& commandId) const;

    // Universe symbols, spoken aliases, the core command words and the spoken timeframes,
    // trimmed, lower-cased and each once.
    QStringList hotwordPhrases() const;
    // Everything the recogniser's command grammar must hold, one phrase each: the wake phrase
    // after each of its lead words, every phrase table key (a symbol before a panel other than
    // the chart and the ladder only after "open" or "focus"), the forms the router settles
    // without scoring (a verb before a symbol phrase, a symbol or spoken alias alone or before a
    // panel word), the hot words and the answers to "Say yes to …". Universe symbols are written
    // in capitals, since they are said letter by letter.
    QStringList recognitionPhrases() const;

    // The platform grammar recogniser, absent here.
    bool sapiGrammarReady() const { return false; }
    bool probeSapiGrammar(QString* error = nullptr);
    int state() const { return m_state; }
    bool listening() const { return m_listening; }
    QString lastError() const { return m_lastError; }
    QString grammarError() const { return m_grammarError; }
    bool grammarProbed() const { return m_grammarProbed; }

public slots:
    bool beginListening();
    void endListening();

signals:
    void commandRecognized(const QString& commandId, const QVariantMap& args);
    void partialHeard(const QString& text);
    void stateChanged(int state);
    void lowConfidence(const QString& heard);
    void grammarRebuildFailed(const QString& error);

private:
    void setState(int state);

    mutable QHash<QString, VoiceBinding> m_table;
    mutable QStringList m_collisions;
    mutable QHash<QString, QString> m_categories;
    mutable bool m_stale = true;
    QStringList m_universe;
    bool m_tradeVerbs = false;
    double m_confidence = 0.35;
    int m_state = Idle;
    bool m_listening = false;
    QString m_lastError;
    bool m_grammarProbed = false;
    QString m_grammarError;
};

} // namespace quorvane
