// evt-fixture OUT.evt [--wrapped] < records
// Writes a saved log from record lines (see evt_fixture.h).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "evt_fixture.h"

int main(int argc, char* argv[]) {
  if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--wrapped") != 0) || argc > 3) {
    std::fprintf(stderr, "usage: evt-fixture OUT.evt [--wrapped] < records\n");
    return 2;
  }
  const std::string lines{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  if (!WriteFixtureLog(argv[1], lines, argc == 3)) {
    std::fprintf(stderr, "evt-fixture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
