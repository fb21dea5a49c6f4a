// The system's token cipher on a 32-byte text (descriptor parsing, algorithm set-up, DES-CBC, Base64)
// beside the raw OpenSSL DES-CBC encryption of the same bytes. Both are timed in the same iterations;
// the figure to read is the ratio time_vs_raw_des_cbc.
#include "crypto/SystemCipher.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <string>
#include <time.h>
#include <vector>

namespace crypto = Tessal::Security::Cryptography;

namespace {

// Monotonic seconds (<chrono> does not build with the GBK execution character set).
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

const std::string Plain = "0123456789abcdef0123456789ABCDEF"; // 32 bytes

// DES-CBC with the same key, IV and PKCS#7 padding, straight through OpenSSL's EVP interface.
class RawDesCbc {
public:
    RawDesCbc() {
        if (OSSL_PROVIDER_load(nullptr, "default") && OSSL_PROVIDER_load(nullptr, "legacy"))
            Cipher = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    }
    ~RawDesCbc() { EVP_CIPHER_free(Cipher); }
    bool Usable() const { return Cipher != nullptr; }

    // The number of cipher bytes, or -1.
    int Encrypt(std::vector<unsigned char>& out) const {
        static const unsigned char key[] = "58302614", iv[] = "TQBXTQBX";
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0, last = 0;
        const bool ok = context && EVP_EncryptInit_ex(context, Cipher, nullptr, key, iv) == 1 &&
                        EVP_EncryptUpdate(context, out.data(), &written,
                                          reinterpret_cast<const unsigned char*>(Plain.data()),
                                          static_cast<int>(Plain.size())) == 1 &&
                        EVP_EncryptFinal_ex(context, out.data() + written, &last) == 1;
        EVP_CIPHER_CTX_free(context);
        return ok ? written + last : -1;
    }

private:
    EVP_CIPHER* Cipher = nullptr;
};

template <class Subject> void AgainstRawDesCbc(benchmark::State& state, Subject subject) {
    const RawDesCbc raw;
    if (!raw.Usable()) {
        state.SkipWithError("OpenSSL's DES-CBC is not available");
        return;
    }
    std::vector<unsigned char> out(Plain.size() + 8);
    double subjectSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        const double start = Now();
        benchmark::DoNotOptimize(subject());
        const double middle = Now();
        benchmark::DoNotOptimize(raw.Encrypt(out));
        const double end = Now();
        state.SetIterationTime(middle - start);
        subjectSeconds += middle - start;
        rawSeconds += end - middle;
    }
    state.counters["raw_des_cbc_us"] = rawSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["time_vs_raw_des_cbc"] = subjectSeconds / rawSeconds;
}

const std::string Token = crypto::EncryptString(Plain);

BENCHMARK_CAPTURE(AgainstRawDesCbc, EncryptString, [] {
    return crypto::EncryptString(Plain);
})->UseManualTime();
BENCHMARK_CAPTURE(AgainstRawDesCbc, DecryptString, [] {
    return crypto::DecryptString(Token);
})->UseManualTime();

} // namespace
