// The chain as the terminal lists it for tools: every row once, in order, with its stretch and
// whether this build carries it; and the CI table names exactly the rows of that chain.
#include <gtest/gtest.h>

#include <QProcess>

#include "ChainRunner.h"
#include "ChainTable.h"
#include "app/SelfTestChainListing.h"
#include "app/switches/SelfTestSwitch.h"

using namespace quorvane;

TEST(SelfTestChainListing, EveryRowOnceWithItsStretchAndWhetherItIsBuilt) {
    const QList<chain::ListedRow> rows =
        chain::parseListing(selfTestChainListing(fullSelfTestChain(), selfTestChain()));
    ASSERT_EQ(rows.size(), 161);
    int built = 0;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).order, i + 1);
        EXPECT_EQ(rows.at(i).name, QLatin1String(fullSelfTestChain()[i].name));
        built += rows.at(i).built ? 1 : 0;
    }
    EXPECT_EQ(built, int(selfTestChain().size()));
    EXPECT_EQ(rows.at(26).stretch, QStringLiteral("before-services")); // row 27
    EXPECT_EQ(rows.at(27).stretch, QStringLiteral("after-services"));  // row 28
    EXPECT_EQ(rows.at(160).stretch, QStringLiteral("after-look"));     // row 161
    EXPECT_TRUE(rows.at(0).built);                                     // the signer's delegated check
}

TEST(SelfTestChainListing, TheTerminalPrintsItWithoutStartingAnything) {
    QProcess terminal;
    terminal.start(QStringLiteral(QUORVANE_EXE_PATH), {QLatin1String(kListSelfTestChainArgument)});
    ASSERT_TRUE(terminal.waitForFinished(30000));
    EXPECT_EQ(terminal.exitCode(), 0);
    EXPECT_EQ(terminal.readAllStandardOutput(), selfTestChainListing(fullSelfTestChain(), selfTestChain()));
    EXPECT_TRUE(terminal.readAllStandardError().isEmpty());
}

TEST(SelfTestChainListing, TheCiTableNamesExactlyTheChain) {
    const QList<chain::ListedRow> rows =
        chain::parseListing(selfTestChainListing(fullSelfTestChain(), selfTestChain()));
    const QStringList problems = chain::tableProblems(rows, chain::ciChainTable());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // And each entry agrees with the build: NOT BUILT only on rows without a body, PASS,
    // PARTIAL and SKIP only on rows with one; an excluded row may be either.
    for (const chain::ListedRow& row : rows) {
        for (const chain::ChainRowSpec& spec : chain::ciChainTable()) {
            if (row.name == QLatin1String(spec.name) && spec.expect != chain::Expect::Excluded) {
                EXPECT_EQ(row.built, spec.expect != chain::Expect::NotBuilt) << spec.name;
            }
        }
    }
}
