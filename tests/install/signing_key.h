// A publisher's Ed25519 key made for one test: signs files the way a release is signed (a
// detached "<file>.sig" beside it) and gives the public key as the setting holds it.
#pragma once

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/scratch_folder.h"

namespace install_test {

class SigningKey {
 public:
  SigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* made = nullptr;
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &made);
    EVP_PKEY_CTX_free(context);
    key_.reset(made);
  }

  // Base64 of the 32 raw bytes of the public key.
  std::string public_base64() const {
    unsigned char raw[32];
    std::size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &size);
    unsigned char text[45] = {};
    EVP_EncodeBlock(text, raw, 32);
    return reinterpret_cast<char*>(text);
  }

  std::string signature_of(const std::string& bytes) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return std::string(reinterpret_cast<char*>(signature), size);
  }

  // Writes "<path>.sig" for the file at `path` as it is now.
  void sign(const std::string& path) const {
    std::ofstream(path + ".sig", std::ios::binary) << signature_of(test_support::read_file(path));
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

}  // namespace install_test
