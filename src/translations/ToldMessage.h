#pragma once
// A failure whose message the user reads in the chosen language. The thrower knows the words but
// not the language; the place that tells it knows the language. So the failure carries the
// phrase's key, its English text with "%s" for each name it holds, the names, and the system's
// own reason, which stays as the system gives it, after the translated sentence.
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace skivora {

// A key's phrase in the chosen language; empty when there is none.
using PhraseLookup = std::function<std::string(const std::string& key)>;

struct ToldMessage {
  std::string key;
  std::string english;
  std::vector<std::string> names;
  std::string reason;

  // The sentence in the language lookup gives (English without one), then the reason.
  std::string in(const PhraseLookup& lookup) const;
};

// Mixed into an exception that carries a ToldMessage.
class ToldFailure {
public:
  virtual ~ToldFailure() = default;
  virtual const ToldMessage& told() const = 0;
};

// Mixed into an exception that stands for several failures, each told in turn.
class ToldFailureList {
public:
  virtual ~ToldFailureList() = default;
  virtual const std::vector<ToldMessage>& toldAll() const = 0;
};

// The failure's message in the language lookup gives (each of a list's, a line each); what() for
// a failure without one.
std::string toldText(const std::exception& e, const PhraseLookup& lookup);

} // namespace skivora
