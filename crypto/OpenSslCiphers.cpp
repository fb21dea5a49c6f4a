#include "crypto/OpenSslCiphers.h"

#include <boost/format.hpp>
#include <openssl/err.h>
#include <openssl/provider.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

std::string OpenSslErrorText() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "?";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Loads the providers in its constructor (a function-local static, so exactly once, thread-safely)
// and then hands out fetched ciphers under its lock.
class CipherCatalog {
public:
    CipherCatalog() {
        // Loading any provider explicitly stops OpenSSL from loading the default one on its own, so
        // both are loaded here.
        DefaultLoaded = OSSL_PROVIDER_load(nullptr, "default") != nullptr;
        if (!DefaultLoaded)
            ProviderError = "default: " + OpenSslErrorText();
        LegacyLoaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
        if (!LegacyLoaded)
            ProviderError += (ProviderError.empty() ? "" : "; ") + ("legacy: " + OpenSslErrorText());
    }

    const EVP_CIPHER* Fetch(const std::string& name) {
        std::lock_guard lock(Mutex);
        auto found = Ciphers.find(name);
        if (found != Ciphers.end())
            return found->second;
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
        if (cipher == nullptr) {
            const std::string reason = OpenSslErrorText();
            if (!LegacyLoaded || !DefaultLoaded)
                throw std::runtime_error(
                    (boost::format("无法加载 OpenSSL 的提供者（%s），%s 不可用！") % ProviderError % name)
                        .str());
            throw std::runtime_error((boost::format("OpenSSL 不提供 %s 算法：%s") % name % reason).str());
        }
        Ciphers.emplace(name, cipher);
        return cipher;
    }

private:
    bool DefaultLoaded = false;
    bool LegacyLoaded = false;
    std::string ProviderError;
    std::mutex Mutex; // guards Ciphers
    std::map<std::string, EVP_CIPHER*> Ciphers;
};

} // namespace

const EVP_CIPHER* FetchCipher(const std::string& name) {
    // Never destroyed: transforms may still be used by other objects' destructors at process exit,
    // after a static catalog would have released its ciphers.
    static CipherCatalog* const catalog = new CipherCatalog();
    return catalog->Fetch(name);
}

} // namespace Tessal::Security::Cryptography
