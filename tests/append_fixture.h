// What the append tests of every platform share: a level record to append, and a fixture that
// runs each test in a scratch folder from a reset level with no fault seam left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "faulting_file_ops.h"
#include "editor/save_dialog.h"
#include "level/level.h"
#include "scratch_dir.h"
#include "storage/append.h"
#include "storage/level_file.h"

inline std::string record_named(const std::string& name) {
  std::string out;
  save_map(out, name);
  return out;
}

class Append : public ::testing::Test {
 protected:
  void SetUp() override { level_reset_for_test(); }
  void TearDown() override { use_faults({}); }
  ScratchDir dir;
};
