// One libFuzzer program per target: the target's name is given when the program is built.
#include "FuzzTargets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const skivora::fuzz::FuzzTarget* target = [] {
    const auto* t = skivora::fuzz::findFuzzTarget(SKIVORA_FUZZ_TARGET);
    if (!t) {
      std::fprintf(stderr, "no fuzz target named %s\n", SKIVORA_FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  target->run({reinterpret_cast<const char*>(data), size});
  return 0;
}
