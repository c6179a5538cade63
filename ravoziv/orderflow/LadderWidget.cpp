// The ladder's widget interface: its destructor anchors the interface's metaobject here.
#include "orderflow/LadderWidget.h"

namespace quorvane {

LadderWidget::~LadderWidget() = default;

} // namespace quorvane
