// The language across real starts of a process on one settings store: a switch made in the
// terminal is saved and the next start opens in it; QUORVANE_LOCALE, when it names a language,
// chooses the language of the process it is set for, and a switch made there is saved all the
// same for the starts without it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

#include "Deadlines.h"
#include "Sandbox.h"

namespace {

struct Start {
    const char* variable; // QUORVANE_LOCALE for this start, null when unset
    const char* choose;   // the language switched to in this start, null for none
    const char* opensIn;
    const char* shownAfter; // after the switch, when one is made
};

struct Restarts {
    const char* name;
    std::vector<Start> starts;
};

QString startOnce(const Start& start) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QUORVANE_LOCALE"));
    if (start.variable)
        env.insert(QStringLiteral("QUORVANE_LOCALE"), QString::fromLatin1(start.variable));
    QStringList args{QStringLiteral("language")};
    if (start.choose)
        args << QString::fromLatin1(start.choose);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUORVANE_CORE_HELPER), args);
    if (!process.waitForFinished(quorvane::testkit::kMustHappenMs) || process.exitCode() != 0)
        return QStringLiteral("the start failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

const Restarts kRestarts[] = {
    {"aSwitchIsSavedForTheNextStart", {{nullptr, "de", "en", "de"}, {nullptr, nullptr, "de", nullptr}}},
    {"theVariableChoosesItsOwnStartOnly",
     {{"fr", "es", "fr", "fr"}, {nullptr, nullptr, "es", nullptr}, {"fr", nullptr, "fr", nullptr}}},
    {"aVariableThatNamesNoLanguageLeavesTheSwitch",
     {{"FR", "ja", "en", "ja"}, {"fra", nullptr, "ja", nullptr}, {nullptr, "en", "ja", "en"}}},
};

} // namespace

TEST(TranslationRestart, TheStartLanguageAndTheSavedSwitchAcrossRealStarts) {
    for (const Restarts& r : kRestarts) {
        SCOPED_TRACE(r.name);
        // One trader's settings store for every start of the case, as a restart finds it.
        quorvane::testkit::Sandbox sandbox;
        int n = 0;
        for (const Start& s : r.starts) {
            ++n;
            QString expected = QStringLiteral("start=") + QLatin1String(s.opensIn);
            if (s.choose)
                expected += QStringLiteral("\nafter=") + QLatin1String(s.shownAfter);
            EXPECT_EQ(startOnce(s).toStdString(), expected.toStdString()) << "start " << n;
        }
    }
}
