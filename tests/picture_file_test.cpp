// Writing a picture file whole or not at all: a new file and a replaced one get every byte; a
// failure at any step leaves what had the name as it was and nothing else beside it; a
// directory is refused. Both platforms' writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/encoding.h"
#include "scratch_dir.h"
#include "shell/picture_file.h"

namespace {

// Writes pictures by relative name inside a scratch folder, then checks three things: the text
// returned (empty for success, else the reason), the bytes under the name, and the folder's full
// listing, which would show a stray temporary file.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  // Directory iteration has no set order, so the names are sorted before they are compared.
  std::sort(out.begin(), out.end());
  return out;
}

// The fault set for one test would still be there for the next; the destructor clears it even if
// the test is left early.
struct FaultReset {
  ~FaultReset() { picture_file_set_fault({}); }
};

TEST(PictureFile, WritesANewFileAndReplacesAnOldOne) {
  ScratchDir dir;
  const std::string bytes(100000, 'p');
  EXPECT_EQ(picture_file_write("a.png", bytes), "");
  EXPECT_EQ(file_bytes("a.png"), bytes);
  // Shorter than the 100000 bytes it replaces, so a leftover tail of the old file would show.
  EXPECT_EQ(picture_file_write("a.png", "second"), "");
  EXPECT_EQ(file_bytes("a.png"), "second");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.png"});
}

TEST(PictureFile, AFailedStepLeavesTheOldFile) {
  const FaultReset reset;
  for (PictureFileStep step :
       {PictureFileStep::create, PictureFileStep::write, PictureFileStep::flush, PictureFileStep::replace}) {
    SCOPED_TRACE(static_cast<int>(step));
    for (bool old : {true, false}) {
      // A new folder for each pass, so the listing holds only what this step left: a.png if there
      // was an old file, otherwise nothing.
      ScratchDir dir;
      if (old) write_file("a.png", "old");
      // The step named here fails with ENOSPC, and the write must return the system's text for
      // that same error.
      picture_file_set_fault({step, ENOSPC});
      EXPECT_EQ(picture_file_write("a.png", std::string(5000, 'n')), con::system_reason(ENOSPC));
      picture_file_set_fault({});
      EXPECT_EQ(file_bytes("a.png"), old ? "old" : "<missing>");
      EXPECT_EQ(names_in(dir.path()), old ? std::vector<std::string>{"a.png"} : std::vector<std::string>{});
    }
  }
}

TEST(PictureFile, RefusesADirectory) {
  ScratchDir dir;
  std::filesystem::create_directory("d.png");
  EXPECT_EQ(picture_file_refusal("d.png"), con::system_reason(EISDIR));
  EXPECT_EQ(picture_file_write("d.png", "x"), con::system_reason(EISDIR));
  EXPECT_TRUE(std::filesystem::is_directory("d.png"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"d.png"});
  // An empty answer means no refusal, both for a name not in use and for an ordinary file already
  // there.
  EXPECT_EQ(picture_file_refusal("free.png"), "");
  write_file("there.png", "x");
  EXPECT_EQ(picture_file_refusal("there.png"), "");
}

TEST(PictureFile, AMissingFolderSaysWhy) {
  ScratchDir dir;
  EXPECT_EQ(picture_file_write("no/such.png", "x"), con::system_reason(ENOENT));
  // The missing parent folder is not created on the way to the failure.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
}

}  // namespace
