// A row is built when this build's chain carries a body under the same name.
#include "app/SelfTestChainListing.h"

#include "app/SelfTestDispatch.h"
#include "app/switches/SelfTestSwitch.h"

namespace quorvane {

// The limits come from stageOfOrder, so the listing agrees with the dispatcher: row 27 gives
// "before-services", row 28 "after-services", row 161 "after-look".
QString stretchName(int order) {
    switch (stageOfOrder(order)) {
    case SwitchStage::BeforeServices:
        return QStringLiteral("before-services");
    case SwitchStage::AfterServices:
        return QStringLiteral("after-services");
    case SwitchStage::AfterLook:
        return QStringLiteral("after-look");
    }
    return {};
}

QByteArray selfTestChainListing(std::span<const SelfTestChainName> fullChain, std::span<const SelfTestSwitch> built) {
    QByteArray out;
    for (const SelfTestChainName& row : fullChain) {
        bool carried = false;
        // Names are compared by content, since the two tables are separate arrays. A row without a
        // match is still listed, as "not-built"; with an empty `built` every row reads so.
        for (const SelfTestSwitch& body : built)
            carried = carried || qstrcmp(body.name, row.name) == 0;
        out += QByteArray::number(row.order) + '\t' + row.name + '\t' + stretchName(row.order).toLatin1() + '\t' +
               (carried ? "built" : "not-built") + '\n';
    }
    return out;
}

} // namespace quorvane
