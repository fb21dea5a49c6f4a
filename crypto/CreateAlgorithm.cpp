// The factory of algorithms by name.
#include "crypto/Aes.h"
#include "crypto/DES.h"
#include "crypto/Exception.h"
#include "crypto/TrailingNumber.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/exception/errinfo_type_info_name.hpp>

#include <locale>

namespace Tessal::Security::Cryptography {

namespace {

// Any exception from the provider's constructor, such as a failure to generate its random key, is
// replaced by Tessal::Common::Exception carrying the family name.
template <class Provider> std::shared_ptr<Provider> Build(const char* family) {
    try {
        return std::make_shared<Provider>();
    } catch (...) {
        throw Tessal::Common::Exception() << boost::errinfo_type_info_name(family);
    }
}

} // namespace

std::shared_ptr<SymmetricAlgorithm> SymmetricAlgorithm::Create(const std::string& name) {
    const std::string upper = boost::algorithm::to_upper_copy(name, std::locale());
    // DES is checked before AES. The first character then picks the variant: "3DES" gives
    // three-key and "2DES" two-key triple DES, only exactly "DESX" gives DESX, and any other name
    // containing DES gives single DES. The name cannot be empty here, so front() is valid.
    if (upper.find("DES") != std::string::npos) {
        auto des = Build<DESCryptoServiceProvider>("DES");
        if (upper.front() == '3')
            des->DesVariant = DesVariants::ThreeKeyTripleDES;
        else if (upper.front() == '2')
            des->DesVariant = DesVariants::TwoKeyTripleDES;
        else if (upper == "DESX")
            des->DesVariant = DesVariants::DESX;
        return des;
    }
    if (upper.find("AES") != std::string::npos) {
        auto aes = Build<AesCryptoServiceProvider>("Aes");
        if (const std::optional<int> bits = TrailingNumber(name))
            aes->SetKeySize(*bits);
        return aes;
    }
    return nullptr;
}

} // namespace Tessal::Security::Cryptography
