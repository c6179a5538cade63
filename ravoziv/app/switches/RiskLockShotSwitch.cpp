// Fixed state: a loss of 500 against a limit of 500, breached at a summer afternoon time.
#include "app/switches/RiskLockShotSwitch.h"

#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "shell/windows/RiskLockoutCard.h"

namespace quorvane::switches {

// Builds the card in a host widget that is not shown, since render() can paint a hidden widget.
// The loss is passed as a negative amount and the limit as a positive one. The values are
// constants, so no account or journal is read for them.
int runRiskLockShot(const SelfTestRun& run) {
    QWidget host;
    host.setObjectName(QStringLiteral("risklock-host"));
    host.setStyleSheet(QStringLiteral("#risklock-host { background:#0a0a0c; }"));
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(24, 24, 24, 24);
    QWidget* card = buildRiskLockoutCard(&host, {}, {}, {});
    layout->addWidget(card);
    updateRiskLockoutCard(card, -500.0, 500.0, 1785378420000LL);
    host.resize(620, 300);

    // The image has the host's size and is filled with the same colour as its style sheet,
    // #0a0a0c, so the margin around the card has one even background.
    QImage image(620, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x0a, 0x0a, 0x0c));
    host.render(&image);
    const bool saved = image.save(run.value);
    std::fprintf(stderr, "risklockshot -> %s ok=%d\n", run.value.toUtf8().constData(), saved ? 1 : 0);
    std::fflush(stderr);
    return saved ? 0 : 1;
}

} // namespace quorvane::switches
