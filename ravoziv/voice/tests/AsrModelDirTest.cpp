// Where the recogniser's model is looked for: the environment alone when set, the setting, the
// bundled models and the installed download; and what makes a folder one.
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "voice/AsrEngine.h"
#include "voice/AsrModelSync.h"

using namespace quorvane;

namespace {

// Every file gets the single byte "x", so the folders accepted in the test below pass on the names
// and places of their files, not on contents or size. A name in `files` may hold a subfolder, as
// "en-us/mdef" does.
QString makeModel(const testkit::Sandbox& box, const QString& folder, const QStringList& files) {
    for (const QString& f : files)
        box.writeFile(folder + "/" + f, "x");
    return box.path(folder);
}

} // namespace

TEST(AsrModelDir, LayoutsAndPrecedence) {
    testkit::Sandbox box;
    const QString streaming =
        makeModel(box, "a", {"tokens.txt", "encoder.int8.onnx", "decoder-epoch-99-avg-1.onnx", "joiner.onnx"});
    EXPECT_TRUE(AsrEngine::modelFolderValid(streaming));
    // The same names as `streaming` less the joiner, so the missing joiner alone turns the answer.
    const QString noJoiner = makeModel(box, "b", {"tokens.txt", "encoder.int8.onnx", "decoder-epoch-99-avg-1.onnx"});
    EXPECT_FALSE(AsrEngine::modelFolderValid(noJoiner));
    const QString noTokens = makeModel(box, "c", {"encoder.onnx", "decoder.onnx", "joiner.onnx"});
    EXPECT_FALSE(AsrEngine::modelFolderValid(noTokens));
    const QString sphinx = makeModel(box, "d", {"en-us/mdef", "en-us.lm.bin", "cmudict-en-us.dict"});
    EXPECT_TRUE(AsrEngine::modelFolderValid(sphinx));
    EXPECT_TRUE(AsrEngine::pocketsphinxLayout(sphinx));
    EXPECT_FALSE(AsrEngine::pocketsphinxLayout(streaming));
    EXPECT_FALSE(AsrEngine::modelFolderValid(QString()));

    // Nothing anywhere: empty (the bundled folders are not in this test's resource folder).
    box.setEnv("QUORVANE_ASR_MODEL_DIR", "");
    EXPECT_EQ(AsrEngine::resolveModelDir(), QString());
    QSettings().setValue("voice/asr_model_dir", sphinx);
    EXPECT_EQ(AsrEngine::resolveModelDir(), sphinx);
    // `noTokens` fails modelFolderValid, and no download has been put in place yet, so there is
    // nothing left to fall back to.
    QSettings().setValue("voice/asr_model_dir", noTokens);
    EXPECT_EQ(AsrEngine::resolveModelDir(), QString()) << "an invalid setting is passed over";
    // The setting still names the invalid folder here, so the download is reached only after the
    // setting is passed over.
    const QString hosted = AsrModelSync::syncedModelDir();
    for (const char* f : {"tokens.txt", "encoder.onnx", "decoder.onnx", "joiner.onnx"}) {
        QDir().mkpath(hosted);
        QFile file(hosted + "/" + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    EXPECT_EQ(AsrEngine::resolveModelDir(), hosted) << "the installed download comes last";
    // The download stays in place, so this shows a valid setting ranking above it.
    QSettings().setValue("voice/asr_model_dir", streaming);
    EXPECT_EQ(AsrEngine::resolveModelDir(), streaming);
    // A valid setting and a valid download both exist at this point, yet the answer is empty: a
    // bad folder in the environment does not fall through to them.
    box.setEnv("QUORVANE_ASR_MODEL_DIR", noTokens.toUtf8());
    EXPECT_EQ(AsrEngine::resolveModelDir(), QString()) << "the environment is the only candidate when set";
    box.setEnv("QUORVANE_ASR_MODEL_DIR", sphinx.toUtf8());
    EXPECT_EQ(AsrEngine::resolveModelDir(), sphinx);
}
