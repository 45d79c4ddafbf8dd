// The program's English for as long as it lives (a test's), Chinese again afterwards.
#pragma once

#include "catalog/catalog.h"

struct InEnglish {
  InEnglish() { catalog::use(catalog::Language::English); }
  ~InEnglish() { catalog::use(catalog::Language::Chinese); }
  InEnglish(const InEnglish&) = delete;
  InEnglish& operator=(const InEnglish&) = delete;
};
