// The marker catalog's bytes (generated at build time) as a catalog.
#include "marker_catalog.h"

namespace catalog {

extern const unsigned char kMarkerBytes[];
extern const std::size_t kMarkerBytesSize;

const Compiled& marker_catalog() {
  static const Compiled compiled(kMarkerBytes, kMarkerBytesSize);
  return compiled;
}

}  // namespace catalog
