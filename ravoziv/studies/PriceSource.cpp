// The one declaration of the price-source input.
#include "studies/PriceSource.h"

namespace quorvane::studies {

// Declares the input whose number `sourceValue` turns into a price; the choices follow its cases 0
// to 6, so reordering them would change what a stored number reads.
InputSpec sourceInput() {
    InputSpec spec;
    spec.key = "source";
    spec.label = QT_TR_NOOP("Source");
    spec.defaultValue = InputValue::ofSource(0);
    spec.min = 0;
    spec.max = 0;
    spec.step = 1;
    spec.choices = {QT_TR_NOOP("Close"), QT_TR_NOOP("Open"), QT_TR_NOOP("High"), QT_TR_NOOP("Low"),
                    QT_TR_NOOP("HL2"),   QT_TR_NOOP("HLC3"), QT_TR_NOOP("OHLC4")};
    return spec;
}

} // namespace quorvane::studies
