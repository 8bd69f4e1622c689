#include "support/short_id.h"

#include <random>
#include <string_view>

namespace vantrel {

std::string NewShortId() {
  static constexpr std::string_view ALPHABET =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, ALPHABET.size() - 1);
  std::string id;
  id.reserve(SHORT_ID_LENGTH);
  for (std::size_t i = 0; i < SHORT_ID_LENGTH; ++i) id += ALPHABET[pick(generator)];
  return id;
}

}  // namespace vantrel
