// The program with the marker catalog for its English (tests/marker_catalog.h): the end-to-end
// tests run it under an English environment and look for any Chinese text left on its screens.
#include <string>
#include <vector>

#include "marker_catalog.h"
#include "shell/cli.h"

int main(int argc, char** argv) {
  catalog::use_english_catalog(&catalog::marker_catalog());
  return cli_main(std::vector<std::string>(argv + 1, argv + argc));
}
