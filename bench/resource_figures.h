// The figures of the engineering object model, on the data set tag files of
// name_space_data.h: the large side uses the run's size, the small side size S.
#pragma once

#include "bench/harness.h"

namespace bench {

// Item by name on the resources collection and one property read of the
// resource handed out, on the large data set against the small one.
Figure ResourceItemFigure();

}  // namespace bench
