/*
 * Loads a service-account JSON key file into a ServiceAccount and signs data with its RSA key.
 * LoadServiceAccount requires client_email and private_key as non-empty text, parses the PEM into
 * one PrivateKey that every copy of the account shares, and gives token_uri and project_id
 * defaults when they are absent or null. SignRs256 then takes that PrivateKey and returns a
 * SHA-256 RSA signature as raw bytes. Each failure raises Error naming the file path or the field,
 * never a field's content.
 */
#include "ai/service_account.h"

#include <fstream>

#include "support/crypto_library.h"
#include "support/errors.h"
#include "support/json.h"
#include "support/json_depth.h"

namespace vantrel {

// Owns the parsed RSA key.
class PrivateKey {
 public:
  // Takes ownership of the parsed key; the destructor frees it through the same crypto library.
  explicit PrivateKey(EVP_PKEY* key) : key_(key) {}
  ~PrivateKey() { Crypto().pkey_free(key_); }
  // Copying is refused so the key is freed exactly once; sharing goes through shared_ptr instead.
  PrivateKey(const PrivateKey&) = delete;
  PrivateKey& operator=(const PrivateKey&) = delete;
  EVP_PKEY* get() const { return key_; }

 private:
  EVP_PKEY* key_;
};

namespace {

std::string RequiredText(const ordered_json& key_file, const char* field,
                         const std::filesystem::path& path) {
  // An empty string counts as missing, like an absent field or one that is not text.
  if (!key_file.contains(field) || !key_file[field].is_string() ||
      key_file[field].get_ref<const std::string&>().empty()) {
    throw Error("Google service-account key file lacks \"" + std::string(field) +
                "\": " + path.string());
  }
  return key_file[field].get<std::string>();
}

// An optional text field: absent or null gives fallback, another type is refused.
std::string OptionalText(const ordered_json& key_file, const char* field, std::string fallback,
                         const std::filesystem::path& path) {
  const auto found = key_file.find(field);
  // Null is treated as absent, so a key file with "project_id": null still loads with the
  // fallback.
  if (found == key_file.end() || found->is_null()) return fallback;
  if (!found->is_string()) {
    throw Error("Google service-account key file has a \"" + std::string(field) +
                "\" that is not text: " + path.string());
  }
  return found->get<std::string>();
}

std::shared_ptr<const PrivateKey> ParsePem(const std::string& pem,
                                           const std::filesystem::path& path) {
  const CryptoLibrary& crypto = Crypto();
  // Reads the PEM text from a memory buffer over the string, without copying it to a file.
  BIO* bio = crypto.bio_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key =
      bio != nullptr ? crypto.pem_read_bio_private_key(bio, nullptr, nullptr, nullptr) : nullptr;
  // The buffer is released whether or not the read produced a key.
  crypto.bio_free(bio);
  // Only an RSA key passes, because RS256 signing needs one; any other key type is freed and
  // refused like an unreadable one.
  if (key == nullptr || crypto.pkey_get_base_id(key) != EVP_PKEY_RSA) {
    crypto.pkey_free(key);
    throw Error("Google service-account key file holds no usable RSA private key: " +
                path.string());
  }
  // A shared const pointer lets copies of ServiceAccount use one key without re-parsing it.
  return std::make_shared<const PrivateKey>(key);
}

}  // namespace

ServiceAccount LoadServiceAccount(const std::filesystem::path& path,
                                  std::vector<std::string> scopes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Unable to read Google service-account key file: " + path.string());
  ordered_json key_file =
      ParseJson(file, "Google service-account key file " + path.string(), false);
  // A top-level array or scalar is refused here, before any field is looked up.
  if (!key_file.is_object()) {
    throw Error("Google service-account key file is not a JSON object: " + path.string());
  }
  ServiceAccount account;
  account.client_email = RequiredText(key_file, "client_email", path);
  account.private_key = ParsePem(RequiredText(key_file, "private_key", path), path);
  // Without a token_uri the public Google token endpoint is used; TokenRequestUrl may still
  // redirect it through the environment.
  account.token_uri =
      OptionalText(key_file, "token_uri", "https://oauth2.googleapis.com/token", path);
  account.project_id = OptionalText(key_file, "project_id", "", path);
  account.scopes = std::move(scopes);
  return account;
}

std::string SignRs256(const PrivateKey& key, const std::string& data) {
  const CryptoLibrary& crypto = Crypto();
  EVP_MD_CTX* context = crypto.md_ctx_new();
  // First pass: digest_sign with a null buffer only reports the largest signature size into size.
  std::size_t size = 0;
  std::string signature;
  bool ok =
      context != nullptr &&
      crypto.digest_sign_init(context, nullptr, crypto.sha256(), nullptr, key.get()) == 1 &&
      crypto.digest_sign(context, nullptr, &size,
                         reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  if (ok) {
    // Second pass writes the signature into a buffer of that size, then trims it to the length
    // actually written.
    signature.resize(size);
    ok = crypto.digest_sign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    signature.resize(size);
  }
  // The context is freed on every path, including a failed init, before any error is raised.
  crypto.md_ctx_free(context);
  if (!ok) throw Error("Signing the Google access token request failed.");
  return signature;
}

}  // namespace vantrel
