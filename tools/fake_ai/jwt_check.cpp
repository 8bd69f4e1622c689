/*
 * Verifies a service-account JWT assertion by splitting it at its two dots, decoding the base64url
 * header and claims as JSON, checking the RS256 signature with the key loaded at construction, and
 * then checking the required claims and the iat/exp window. Check returns at the first failing
 * step, so the order of the checks decides which reason a caller sees.
 */
#include "tools/fake_ai/jwt_check.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/base64.h"
#include "support/errors.h"

namespace vantrel::fake_ai {
namespace {

constexpr const char* BAD_SIGNATURE = "Invalid JWT Signature.";
constexpr const char* BAD_TIMES =
    "Invalid JWT: Token must be a short-lived token (60 minutes) and in a reasonable timeframe. "
    "Check "
    "your iat and exp values in the JWT claim.";
constexpr std::int64_t MAX_LIFETIME = 3600;
constexpr std::int64_t CLOCK_SKEW = 300;

// base64url without padding, as JWTs carry it.
std::string DecodeBase64Url(std::string text) {
  // Maps the URL-safe alphabet back to the standard one and pads to a multiple of four; for
  // example, a 6-character part gains two '='.
  for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (text.size() % 4) text += '=';
  return Base64Decode(text);
}

}  // namespace

// Owns the parsed key so that EVP_PKEY_free runs with the checker, and keeps OpenSSL types out of
// the header.
struct JwtChecker::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

JwtChecker::JwtChecker(const std::filesystem::path& public_key_pem)
    : key_(std::make_unique<Key>()) {
  FILE* file = std::fopen(public_key_pem.c_str(), "r");
  if (!file) throw std::runtime_error("cannot read the public key " + public_key_pem.string());
  key_->pkey = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!key_->pkey) throw std::runtime_error("no PEM public key in " + public_key_pem.string());
}

JwtChecker::~JwtChecker() = default;

std::string JwtChecker::Check(const std::string& jwt, std::int64_t now) const {
  size_t first = jwt.find('.');
  // Exactly two dots are required: 'a.b.c' passes, 'a.b' leaves second at npos, and 'a.b.c.d'
  // finds a third dot.
  size_t second = first == std::string::npos ? first : jwt.find('.', first + 1);
  if (second == std::string::npos || jwt.find('.', second + 1) != std::string::npos)
    return "Invalid JWT: the assertion is not header.claims.signature";
  nlohmann::json header, claims;
  std::string signature;
  try {
    header = nlohmann::json::parse(DecodeBase64Url(jwt.substr(0, first)));
    claims = nlohmann::json::parse(DecodeBase64Url(jwt.substr(first + 1, second - first - 1)));
    signature = DecodeBase64Url(jwt.substr(second + 1));
  } catch (const std::exception&) {
    return "Invalid JWT: the header or claims are not base64url JSON";
  }
  if (header.value("alg", "") != "RS256") return "Invalid JWT: the algorithm must be RS256";

  // The signature covers the raw base64url text up to the second dot, not the decoded JSON.
  std::string signed_part = jwt.substr(0, second);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool verified =
      context && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key_->pkey) == 1 &&
      EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(signed_part.data()),
                       signed_part.size()) == 1;
  EVP_MD_CTX_free(context);
  if (!verified) return BAD_SIGNATURE;

  for (const char* claim : {"iss", "scope", "aud"}) {
    if (!claims.contains(claim) || !claims[claim].is_string() ||
        claims[claim].get<std::string>().empty())
      return std::string("Invalid JWT: the claim \"") + claim + "\" is missing";
  }
  if (!claims.contains("iat") || !claims["iat"].is_number() || !claims.contains("exp") ||
      !claims["exp"].is_number())
    return BAD_TIMES;
  auto iat = claims["iat"].get<std::int64_t>();
  auto exp = claims["exp"].get<std::int64_t>();
  // With now = 10000, iat 9800 and exp 13000 pass; exp 13700 fails because its lifetime of 3900
  // exceeds 3600; iat 10400 fails because it is over 300 seconds ahead.
  if (exp <= iat || exp - iat > MAX_LIFETIME || iat > now + CLOCK_SKEW || exp < now - CLOCK_SKEW)
    return BAD_TIMES;
  return "";
}

}  // namespace vantrel::fake_ai
