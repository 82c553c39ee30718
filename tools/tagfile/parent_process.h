// A child program that must not outlive the tagfile that started it: a
// killed tagfile leaves nothing writing the tag file behind it.
#pragma once

#include <string_view>

namespace tagfile {

// Names, in the child's environment, the process id of the tagfile that
// started it.
inline constexpr std::string_view kGeneratorParentVariable = "TFGENERATE_PARENT_PID";

// Called first in the child: when a tagfile started it, the child is killed
// when that tagfile ends, and ends at once if it has ended already.
void EndWithStartingTagfile();

}  // namespace tagfile
