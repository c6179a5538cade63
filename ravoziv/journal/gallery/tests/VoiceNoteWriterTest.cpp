// Voice notes as files on disk: the WAV header and samples, a note that is too short, and no
// torn file under the note's name while it is being written; the dictation review dialog.
#include "journal/gallery/JournalDictationDialog.h"
#include "journal/gallery/VoiceNoteWriter.h"

#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace quorvane;

namespace {

// Checks recorded notes byte by byte on disk and the dictation dialog through its signals. The
// helpers pack float samples into the raw bytes the writer takes and read little-endian fields
// back out of the finished WAV. The writer tests go through begin, appendF32 and finalize, looking
// after each stage at both the final path and the part path. The dialog test drives the editor and
// buttons, then compares signal counts with the dialog result.
QByteArray floats(const QList<float>& xs) {
    QByteArray b(xs.size() * 4, '\0');
    for (qsizetype i = 0; i < xs.size(); ++i)
        std::memcpy(b.data() + i * 4, &xs[i], 4);
    return b;
}

// A file that cannot be opened reads as empty, so the size assertion stops the test before a
// header field is read.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// These readers take a byte offset and check no length, so the buffer's size has to be asserted
// first.
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint16 s16(const QByteArray& b, int at) { return qFromLittleEndian<qint16>(b.constData() + at); }

} // namespace

TEST(VoiceNoteWriter, SamplesAreClippedAndTruncatedTowardZero) {
    struct Case {
        float x;
        qint16 pcm;
    };
    // The scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. Half scale is
    // 16383.5, which truncates to 16383, and its negative to -16383 where rounding down would give
    // -16384. NaN becomes silence.
    const Case cases[] = {{1.5f, 32767}, {-1.5f, -32767}, {1.0f, 32767},   {-1.0f, -32767},
                          {0.0f, 0},     {0.5f, 16383},   {-0.5f, -16383}, {std::numeric_limits<float>::quiet_NaN(), 0},
                          {1e-6f, 0},    {-1e-6f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VoiceNoteWriter::toPcm16(c.x), c.pcm) << c.x;
}

TEST(VoiceNoteWriter, AKeptNoteIsAWholeWavAtSixteenKilohertzMono) {
    testkit::Sandbox box;
    const QString path = box.path(QStringLiteral("notes/note-1.wav"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    VoiceNoteWriter w;
    ASSERT_TRUE(w.begin(path));
    // The refusal must leave the first note open, since the appends below still go to it.
    EXPECT_FALSE(w.begin(box.path(QStringLiteral("notes/other.wav")))) << "a second begin is refused";
    EXPECT_FALSE(QFile::exists(box.path(QStringLiteral("notes/other.wav"))));
    // While the note is open nothing stands under its name: a crash leaves no torn WAV.
    EXPECT_FALSE(QFile::exists(path));
    w.appendF32(floats({1.5f, -1.5f, 1.0f, -1.0f, 0.0f}));
    QByteArray odd = floats({0.5f, -0.5f});
    odd.append("\x01\x02", 2); // 10 bytes: two samples, the rest ignored
    w.appendF32(odd);
    w.appendF32(QByteArray("\x01\x02\x03", 3)); // fewer than 4 bytes: nothing
    // Five samples and then two make seven, at two bytes each.
    EXPECT_EQ(w.dataBytes(), 14);
    // 7 + 2393 = 2400 samples, or 4800 bytes: 0.15 seconds at 16 kHz. The next test shows that one
    // sample fewer is refused.
    w.appendF32(floats(QList<float>(2393, 0.25f)));
    EXPECT_EQ(w.dataBytes(), 4800);
    EXPECT_TRUE(QFile::exists(VoiceNoteWriter::partPath(path)));
    EXPECT_TRUE(w.finalize());
    EXPECT_FALSE(w.isOpen());
    EXPECT_FALSE(QFile::exists(VoiceNoteWriter::partPath(path)));

    const QByteArray b = readAll(path);
    // A 44-byte header followed by 4800 bytes of samples.
    ASSERT_EQ(b.size(), 4844);
    EXPECT_EQ(b.left(4), "RIFF");
    // The RIFF size leaves out its own tag and size field: 4844 - 8 = 4836.
    EXPECT_EQ(u32(b, 4), 4836u);
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1);
    EXPECT_EQ(u16(b, 22), 1);
    EXPECT_EQ(u32(b, 24), 16000u);
    // Bytes per second: 16000 samples of one channel at 2 bytes each.
    EXPECT_EQ(u32(b, 28), 32000u);
    EXPECT_EQ(u16(b, 32), 2);
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(b.mid(36, 4), "data");
    EXPECT_EQ(u32(b, 40), 4800u);
    // The first seven values come from the two short appends. The eighth is the start of the long
    // run: 0.25 * 32767 = 8191.75, truncated to 8191.
    const qint16 expected[] = {32767, -32767, 32767, -32767, 0, 16383, -16383, 8191};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s16(b, 44 + 2 * i), expected[i]) << i;
    EXPECT_FALSE(w.finalize()) << "nothing open";
}

TEST(VoiceNoteWriter, ShortNotesAndUnwritablePathsLeaveNoFile) {
    testkit::Sandbox box;
    const QString path = box.path(QStringLiteral("short.wav"));
    VoiceNoteWriter w;
    ASSERT_TRUE(w.begin(path));
    EXPECT_FALSE(w.finalize()) << "no samples";
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(VoiceNoteWriter::partPath(path)));
    // A failed finalize closes the note, so the same writer can begin again on the same path.
    ASSERT_TRUE(w.begin(path));
    w.appendF32(floats(QList<float>(2399, 0.1f))); // 4798 bytes
    EXPECT_FALSE(w.finalize());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(VoiceNoteWriter::partPath(path)));
    // begin() does not create the missing folder; it fails and leaves the writer closed.
    EXPECT_FALSE(w.begin(box.path(QStringLiteral("no-such-folder/x.wav"))));
    EXPECT_FALSE(w.isOpen());
    // A writer dropped mid-note (the layer torn down) leaves nothing behind either.
    {
        // 4000 samples are long enough to be kept, so the missing file is due to the destructor
        // running without finalize, not to the length.
        VoiceNoteWriter dropped;
        ASSERT_TRUE(dropped.begin(path));
        dropped.appendF32(floats(QList<float>(4000, 0.1f)));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(VoiceNoteWriter::partPath(path)));
}

TEST(JournalDictationDialog, SaveAndReRecordHandBackWhatTheTraderMeant) {
    JournalDictationDialog dialog(QStringLiteral("  took the break at the open  \n"),
                                  QStringLiteral("→ trade #12 ES long"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Journal note"));
    EXPECT_EQ(dialog.text(), QStringLiteral("took the break at the open"));
    // The surrounding spaces and the newline are already trimmed when the text reaches the editor.
    auto* editor = dialog.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("took the break at the open"));
    EXPECT_TRUE(editor->tabChangesFocus());
    // The cursor stands at the end, so typing continues the dictated text.
    EXPECT_EQ(editor->textCursor().position(), editor->toPlainText().size());
    EXPECT_TRUE(dialog.saveEnabledForTest());

    QSignalSpy saved(&dialog, &JournalDictationDialog::saveRequested);
    QSignalSpy rerecord(&dialog, &JournalDictationDialog::rerecordRequested);
    dialog.show();
    dialog.activateWindow();
    // Shortcuts are matched only in an active window, so the test waits for that before it sends
    // keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Emptied: Save is disabled and Ctrl+Return does nothing.
    dialog.setTextForTest(QStringLiteral("   "));
    // Text of spaces alone counts as empty.
    EXPECT_FALSE(dialog.saveEnabledForTest());
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 0);
    // Edited: Ctrl+Return saves the trimmed text and accepts.
    dialog.setTextForTest(QStringLiteral(" took the break, late "));
    EXPECT_TRUE(dialog.saveEnabledForTest());
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // An assertion and not an expectation, because the next line reads the first recorded signal.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), QStringLiteral("took the break, late"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(rerecord.count(), 0);

    // A fresh dialog is needed, as the first one is already accepted and closed.
    JournalDictationDialog again(QStringLiteral("mumble"), QStringLiteral("→ day note"));
    QSignalSpy saved2(&again, &JournalDictationDialog::saveRequested);
    QSignalSpy rerecord2(&again, &JournalDictationDialog::rerecordRequested);
    again.show();
    again.pressRerecordForTest();
    EXPECT_EQ(rerecord2.count(), 1);
    EXPECT_EQ(saved2.count(), 0);
    // A dialog that was never finished reports Rejected too, so it is the visibility check below
    // that shows it has closed.
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_FALSE(again.isVisible());
}
