// vorlo-check: tells what vorlo would refuse in song files, and what it would
// play otherwise than the files read.

#include <iostream>
#include <string>
#include <vector>

#include "cmd/vorlo-check/check_run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  std::ios::sync_with_stdio(false);
  return vorlo::check::RunCheck(args, std::cout, std::cerr);
}
