// A Google service-account key (the JSON key file) loaded for Vertex AI.
// The private key is a secret: nothing prints it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class PrivateKey;

struct ServiceAccount {
  std::string client_email;
  std::string project_id;
  std::string token_uri;
  std::vector<std::string> scopes;
  std::shared_ptr<const PrivateKey> private_key;
};

// Scopes requested for the Generative AI services.
inline constexpr const char* CLOUD_PLATFORM_SCOPE =
    "https://www.googleapis.com/auth/cloud-platform";
inline constexpr const char* GENERATIVE_LANGUAGE_SCOPE =
    "https://www.googleapis.com/auth/generative-language";

// Reads and checks the key file (fields present, private key usable).
// Raises Error naming the file, never its content.
ServiceAccount LoadServiceAccount(const std::filesystem::path& path,
                                  std::vector<std::string> scopes);

// The RS256 signature (raw bytes) of data with the account's private key.
std::string SignRs256(const PrivateKey& key, const std::string& data);

}  // namespace vantrel
