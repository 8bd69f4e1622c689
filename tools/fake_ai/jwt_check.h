// Checks the signed JWT of a service-account token request the way Google's
// token endpoint does: RS256 signature against the account's public key and
// a short-lived, current validity window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vantrel::fake_ai {

class JwtChecker {
 public:
  // Raises std::runtime_error when the PEM public key cannot be read.
  explicit JwtChecker(const std::filesystem::path& public_key_pem);
  ~JwtChecker();
  JwtChecker(const JwtChecker&) = delete;
  JwtChecker& operator=(const JwtChecker&) = delete;

  // Empty when the assertion is acceptable at `now` (seconds since the
  // epoch), else the reason in Google's words.
  std::string Check(const std::string& jwt, std::int64_t now) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
};

}  // namespace vantrel::fake_ai
