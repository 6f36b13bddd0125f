/*
 * Defines the one sink pointer that the header's inline hooks test.
 */
#include "profiler/Profiler.h"

namespace torvo::profiler {

namespace detail {
Sink* sink = nullptr;
}

void attach(Sink* sink) {
  detail::sink = sink;
}

}  // namespace torvo::profiler
