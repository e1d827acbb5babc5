#include "junkfiles/junk_page_parts.h"

namespace nv::junk {

const Part &RulesPart() {
    static const Part part{};
    return part;
}

} // namespace nv::junk
