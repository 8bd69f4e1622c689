// A throw-away Google service-account key file for tests: a fresh RSA key
// pair, so the tests can check signatures with its public half.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/json_write.h"

namespace vantrel::testing {

class TestServiceAccount {
 public:
  TestServiceAccount() : key_(EVP_RSA_gen(2048), EVP_PKEY_free) {}

  std::string PrivatePem() const { return Pem(true); }
  std::string PublicPem() const { return Pem(false); }
  EVP_PKEY* key() const { return key_.get(); }

  // Writes the key file; token_uri as Google's unless given.
  void Write(const std::filesystem::path& path,
             const std::string& token_uri = "https://oauth2.googleapis.com/token") const {
    WriteJsonFile(path, {{"type", "service_account"},
                         {"project_id", "vantrel-test"},
                         {"private_key", PrivatePem()},
                         {"client_email", "tester@vantrel-test.iam.gserviceaccount.com"},
                         {"token_uri", token_uri}});
  }

  // True when signature is the RS256 signature of data by this key.
  bool Verifies(const std::string& data, const std::string& signature) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok =
        EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key_.get()) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                         data.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok;
  }

 private:
  std::string Pem(bool private_half) const {
    BIO* bio = BIO_new(BIO_s_mem());
    if (private_half) {
      PEM_write_bio_PrivateKey(bio, key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
    } else {
      PEM_write_bio_PUBKEY(bio, key_.get());
    }
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
  }

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

}  // namespace vantrel::testing
