// Recorded voice clips of the squawk's clip voice: English ships with the application, nine
// further languages come as downloadable packs (".qvpk": a magic line, one line of JSON naming
// the clips and their sizes, then the clips back to back). Here: the pack languages, the
// folders, the lookup of one clip, the strict unpacker and the reading of the pack index.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorvane::voicepacks {

// "zh", "ko", "es", "de", "fr", "ja", "pt", "it", "ar"; never "en".
const QStringList& packLanguages();
// The per-user local data folder + "/voice/frag"; not created here.
QString packRoot();
// The two folders of the clips that ship beside the executable.
QStringList builtInClipFolders();
// `folder`/`key`.mp3 when it exists, else the pack folder's, else the first (missing) path.
QString resolveClip(const QString& folder, const QString& key);
// Whether clips of a language are at hand; cached for the rest of the run.
bool clipsAvailable(const QString& language);
// Forgets the cached answer of a language (a pack is about to be checked).
void forgetAvailability(const QString& language);
void setAvailability(const QString& language, bool available);

// Unpacks a pack file into `destination`: the number of clips written (at least 1), or -1 with
// `error` holding the reason. A pack that fails leaves the destination as it was: clips are
// written beside their names first and moved into place only once the whole file has been
// read and found sound.
int unpackPack(const QString& packPath, const QString& destination, QString* language, QString* error);

// The bytes of a pack: the magic line, the compact JSON header naming each clip and its size,
// a line break, then the clips back to back.
QByteArray buildPack(const QString& language, const QList<std::pair<QString, QByteArray>>& clips);

// The largest clip a pack may hold.
inline constexpr qint64 kMaxClipBytes = 16777216;

// The index's entry for one language: its digest (exactly 64 characters) and address; false
// ("no pack published") when either is missing or malformed.
bool parseIndexEntry(const QByteArray& indexJson, const QString& language, QString* sha256, QString* url);

// Where an index address leads: an address beginning with "http" is taken as it is, and must
// then be https, or plain http to this machine; anything else is a path on the service.
// Returns an empty string for an absolute address that is refused.
QString packDownloadAddress(const QString& indexUrl, const QString& serviceBase);

} // namespace quorvane::voicepacks
