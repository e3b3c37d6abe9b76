// Every input that once made a fuzz target fail is kept under fuzz/corpus-regressions/<target>/
// and replayed here through the target's own entry, one test per file: each must now run through
// without an escaping exception or a failed check (the sanitizer build adds its own checks).
// Inputs named in pending.txt wait for a fix elsewhere and are skipped with its reason.
#include "FuzzTargets.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = SKIVORA_FUZZ_CORPUS_DIR;

// "<target>/<file>: reason" lines; blank lines and lines starting with '#' say nothing.
std::map<std::string, std::string> pendingInputs()
{
  std::map<std::string, std::string> pending;
  std::ifstream in(kCorpus / "pending.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    pending[name] = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  }
  return pending;
}

class ReplayTest : public ::testing::Test {
public:
  ReplayTest(const skivora::fuzz::FuzzTarget& target, fs::path input, std::string pendingReason, bool pending)
      : m_target(target), m_input(std::move(input)), m_pendingReason(std::move(pendingReason)), m_pending(pending)
  {
  }
  void TestBody() override
  {
    if (m_pending) GTEST_SKIP() << "pending:" << m_pendingReason;
    const std::string bytes = skivora::test::readFileBytes(m_input);
    try {
      m_target.run(bytes);
    } catch (const std::exception& e) {
      FAIL() << m_input.filename().string() << ": " << e.what();
    }
  }

private:
  const skivora::fuzz::FuzzTarget& m_target;
  fs::path m_input;
  std::string m_pendingReason;
  bool m_pending;
};

// Test names may hold letters, digits and '_' only.
std::string testName(const std::string& file)
{
  std::string name = file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

const int kRegistered = [] {
  const auto pending = pendingInputs();
  int count = 0;
  for (const auto& target : skivora::fuzz::fuzzTargets()) {
    std::vector<fs::path> inputs;
    std::error_code ec;
    for (fs::directory_iterator it(kCorpus / target.name, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) inputs.push_back(it->path());
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
      const std::string key = std::string(target.name) + "/" + input.filename().string();
      const auto p = pending.find(key);
      const bool isPending = p != pending.end();
      const std::string reason = isPending ? p->second : std::string();
      ::testing::RegisterTest(("FuzzReplay_" + std::string(target.name)).c_str(),
                              testName(input.filename().string()).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [&target, input, reason, isPending]() -> ::testing::Test* {
                                return new ReplayTest(target, input, reason, isPending);
                              });
      ++count;
    }
  }
  return count;
}();

} // namespace

TEST(FuzzReplay, EveryTargetHasRegressionInputsAndAnEntry)
{
  EXPECT_GT(kRegistered, 0);
  for (const auto& target : skivora::fuzz::fuzzTargets()) {
    EXPECT_TRUE(fs::is_directory(kCorpus / target.name)) << target.name;
    EXPECT_EQ(skivora::fuzz::findFuzzTarget(target.name), &target);
  }
  // Every pending input names a file that is there.
  for (const auto& [name, reason] : pendingInputs()) EXPECT_TRUE(fs::exists(kCorpus / name)) << name;
}
