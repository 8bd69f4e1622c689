// libcrypto (OpenSSL), loaded on first use: linked directly it costs every
// start of the program about 4 ms of mapping and relocation, paid also by
// commands that never hash or sign anything. The types and constants still
// come from OpenSSL's headers; the functions come from this table.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>
#include <string_view>

namespace vantrel {

struct CryptoLibrary {
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_Digest) digest;
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_DigestSignInit) digest_sign_init;
  decltype(&::EVP_DigestSign) digest_sign;
  decltype(&::EVP_PKEY_free) pkey_free;
  decltype(&::EVP_PKEY_get_base_id) pkey_get_base_id;
  decltype(&::BIO_new_mem_buf) bio_new_mem_buf;
  decltype(&::BIO_free) bio_free;
  decltype(&::PEM_read_bio_PrivateKey) pem_read_bio_private_key;
};

// The loaded library. Raises Error when it cannot be loaded or lacks a
// function.
const CryptoLibrary& Crypto();

// The SHA-256 of text in lower-case hex.
std::string Sha256Hex(std::string_view text);

}  // namespace vantrel
