/*
 * Parses a descriptor into items, each a name with raw text arguments, and turns each item into a
 * cipher transform. The constructor finds and splits the items. CreateTransforms then asks each
 * item, in order, for a transform in the stored direction. An item builds its algorithm by name.
 * It takes key and IV from its first two arguments as raw characters, or uses the algorithm's own
 * when they are empty, and takes mode and padding from the third and fourth.
 */
#include "crypto/CipherDescriptor.h"

#include "crypto/TrailingNumber.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/xpressive/xpressive_dynamic.hpp>

#include <stdexcept>
#include <utility>

namespace Tessal::Security::Cryptography {

namespace {

namespace xp = boost::xpressive;

// Cuts or zero-extends bytes so that they hold no more bits than the largest legal size.
void FitToLegalSizes(ByteVector& bytes, const std::vector<KeySizes>& ranges) {
    // This only shortens: bits starts at the byte count times 8 and can only drop. With DES's
    // single legal size of 64, a 10-character IV gives 80 bits and is cut to 8 bytes, while a
    // 5-character one stays 5 bytes.
    std::size_t bits = bytes.size() * 8;
    const std::vector<int> legal = ExpandKeySizes(ranges);
    if (!legal.empty() && bits > static_cast<std::size_t>(std::max(legal.back(), 0)))
        bits = static_cast<std::size_t>(std::max(legal.back(), 0));
    bytes.resize(bits / 8);
}

// Ignores case and takes the first match, so "cbc" gives CBC. Since arguments are not trimmed, "
// CBC" matches nothing and throws std::invalid_argument with the given message.
int LookUp(const std::vector<std::pair<const char*, int>>& names, const std::string& text,
           const char* error) {
    for (const auto& [name, value] : names)
        if (boost::algorithm::iequals(text, name))
            return value;
    throw std::invalid_argument(error);
}

} // namespace

int CipherDescriptorItem::GetKeySizeSuffix() const {
    return TrailingNumber(Name).value_or(-1);
}

ByteVector CipherDescriptorItem::GetKey(const SymmetricAlgorithm& algorithm) const {
    const std::string& text = Arguments.at(0);
    if (text.empty())
        return algorithm.GetKey();
    ByteVector key(text.begin(), text.end());
    // With a size in the name, the key is cut or zero-extended to exactly GetKeySize() / 8 bytes.
    // For "Aes256", whose size Create sets from the same suffix, that is 32 bytes.
    if (GetKeySizeSuffix() >= 0)
        key.resize(static_cast<std::size_t>(std::max(algorithm.GetKeySize(), 0) / 8));
    else
        FitToLegalSizes(key, algorithm.LegalKeySizes());
    return key;
}

ByteVector CipherDescriptorItem::GetIV(const SymmetricAlgorithm& algorithm) const {
    // Without an IV argument the algorithm's own IV is used, as for an empty one.
    if (Arguments.size() < 2 || Arguments[1].empty())
        return algorithm.GetIV();
    ByteVector iv(Arguments[1].begin(), Arguments[1].end());
    FitToLegalSizes(iv, algorithm.LegalBlockSizes());
    return iv;
}

int CipherDescriptorItem::GetMode() const {
    // Only a missing third argument means CBC; one that is present but empty matches no name and
    // throws.
    if (Arguments.size() < 3)
        return CipherMode::CBC;
    static const std::vector<std::pair<const char*, int>> names{{"CBC", CipherMode::CBC},
                                                                {"ECB", CipherMode::ECB},
                                                                {"OFB", CipherMode::OFB},
                                                                {"CFB", CipherMode::CFB},
                                                                {"CTS", CipherMode::CTS}};
    return LookUp(names, Arguments[2], "GetMode() 的 mode 参数有误！");
}

int CipherDescriptorItem::GetPadding() const {
    if (Arguments.size() < 4)
        return PaddingMode::PKCS7;
    static const std::vector<std::pair<const char*, int>> names{{"None", PaddingMode::None},
                                                                {"PKCS7", PaddingMode::PKCS7},
                                                                {"Zeros", PaddingMode::Zeros},
                                                                {"ANSIX923", PaddingMode::ANSIX923},
                                                                {"ISO10126", PaddingMode::ISO10126}};
    return LookUp(names, Arguments[3], "GetPadding() 的 padding 参数有误！");
}

std::shared_ptr<ICryptoTransform> CipherDescriptorItem::CreateTransform(bool encrypt) const {
    const std::shared_ptr<SymmetricAlgorithm> algorithm = SymmetricAlgorithm::Create(Name);
    if (!algorithm)
        return nullptr;
    const ByteVector key = GetKey(*algorithm);
    const ByteVector iv = GetIV(*algorithm);
    // Set before the transform is made, since the DES provider reads Mode and Padding while
    // building it.
    algorithm->SetMode(GetMode());
    algorithm->SetPadding(GetPadding());
    return encrypt ? algorithm->CreateEncryptor(key, iv) : algorithm->CreateDecryptor(key, iv);
}

CipherDescriptor::CipherDescriptor(bool encrypt, const std::string& descriptor) : Direction(encrypt) {
    // The lazy ".*?" ends each item at the first ")". Example: "DES(k,iv) Aes256(key;)" gives DES
    // with ["k", "iv"] and Aes256 with ["key", ""], skipping the space between them.
    const xp::sregex item = xp::sregex::compile("(\\w|\\d)+\\(.*?\\)", xp::regex_constants::icase);
    for (xp::sregex_iterator match(descriptor.begin(), descriptor.end(), item), end; match != end; ++match) {
        const std::string text = match->str();
        const std::size_t open = text.find('(');
        const std::size_t close = text.find(')', open);
        CipherDescriptorItem parsed;
        parsed.Name = text.substr(0, open);
        boost::algorithm::split(parsed.Arguments, text.substr(open + 1, close - open - 1),
                                boost::algorithm::is_any_of(",;"));
        Items.push_back(std::move(parsed));
    }
}

std::vector<std::shared_ptr<ICryptoTransform>> CipherDescriptor::CreateTransforms() const {
    std::vector<std::shared_ptr<ICryptoTransform>> transforms;
    // Items whose name Create does not know are dropped, so "Foo(x)" contributes nothing.
    for (const CipherDescriptorItem& item : Items)
        if (std::shared_ptr<ICryptoTransform> transform = item.CreateTransform(Direction))
            transforms.push_back(std::move(transform));
    return transforms;
}

} // namespace Tessal::Security::Cryptography
