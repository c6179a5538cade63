// The one declaration of the price-source input.
#include "studies/PriceSource.h"

namespace quorvane::studies {

InputSpec sourceInput() {
    InputSpec spec;
    spec.key = "source";
    spec.label = "Source";
    spec.defaultValue = InputValue::ofSource(0);
    spec.min = 0;
    spec.max = 0;
    spec.step = 1;
    spec.choices = {"Close", "Open", "High", "Low", "HL2", "HLC3", "OHLC4"};
    return spec;
}

} // namespace quorvane::studies
