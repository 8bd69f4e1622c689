/*
 * Opens libcrypto by its platform's file name on the first call to Crypto(), binds each function
 * of the table by its exported name, and keeps the filled table in a function-local static for the
 * rest of the process; Sha256Hex hashes through that table.
 */
#include "support/crypto_library.h"

#include "support/shared_library.h"

namespace vantrel {
namespace {

#if defined(__APPLE__)
constexpr const char* LIBRARY_NAME = "libcrypto.3.dylib";
#else
constexpr const char* LIBRARY_NAME = "libcrypto.so.3";
#endif

CryptoLibrary Load() {
  const SharedLibrary library(LIBRARY_NAME);
  CryptoLibrary crypto{};
  library.Bind("EVP_sha256", crypto.sha256);
  library.Bind("EVP_Digest", crypto.digest);
  library.Bind("EVP_MD_CTX_new", crypto.md_ctx_new);
  library.Bind("EVP_MD_CTX_free", crypto.md_ctx_free);
  library.Bind("EVP_DigestSignInit", crypto.digest_sign_init);
  library.Bind("EVP_DigestSign", crypto.digest_sign);
  library.Bind("EVP_PKEY_free", crypto.pkey_free);
  library.Bind("EVP_PKEY_get_base_id", crypto.pkey_get_base_id);
  library.Bind("BIO_new_mem_buf", crypto.bio_new_mem_buf);
  library.Bind("BIO_free", crypto.bio_free);
  library.Bind("PEM_read_bio_PrivateKey", crypto.pem_read_bio_private_key);
  return crypto;
}

}  // namespace

const CryptoLibrary& Crypto() {
  // A function-local static, so Load runs once, on the first call; if it raises, the static stays
  // uninitialised and the next call tries again.
  static const CryptoLibrary crypto = Load();
  return crypto;
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const CryptoLibrary& crypto = Crypto();
  crypto.digest(text.data(), text.size(), digest, &size, crypto.sha256(), nullptr);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string digits;
  for (unsigned int i = 0; i < size; ++i) {
    // Each byte becomes two digits, high nibble first: 0x3c gives "3c", so a 32-byte SHA-256
    // digest yields 64 characters.
    digits += HEX[digest[i] >> 4];
    digits += HEX[digest[i] & 0x0F];
  }
  return digits;
}

}  // namespace vantrel
