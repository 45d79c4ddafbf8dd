// The marker catalog: every text of the template mapped to a marker ("~" and the line's
// placeholders, see tests/catalog/marker_po.py), built with the tests. A run in English with it
// shows every text that does not go through the catalog as it is: Chinese.
#pragma once

#include "catalog/catalog.h"

namespace catalog {

const Compiled& marker_catalog();

// English from the marker catalog while it lives; Chinese and the built-in catalog afterwards.
struct MarkersInstalled {
  MarkersInstalled() {
    use_english_catalog(&marker_catalog());
    use(Language::English);
  }
  ~MarkersInstalled() {
    use(Language::Chinese);
    use_english_catalog(nullptr);
  }
  MarkersInstalled(const MarkersInstalled&) = delete;
  MarkersInstalled& operator=(const MarkersInstalled&) = delete;
};

}  // namespace catalog
