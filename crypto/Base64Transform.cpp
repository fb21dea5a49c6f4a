#include "crypto/Base64Transform.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

int EncodeUpdate(EVP_ENCODE_CTX* context, unsigned char* out, const unsigned char* in, int count) {
    int written = 0;
    // Fails only for an empty input, which Base64Core never passes.
    (void)EVP_EncodeUpdate(context, out, &written, in, count);
    return written;
}

int EncodeFinal(EVP_ENCODE_CTX* context, unsigned char* out) {
    int written = 0;
    EVP_EncodeFinal(context, out, &written);
    return written;
}

int DecodeUpdate(EVP_ENCODE_CTX* context, unsigned char* out, const unsigned char* in, int count) {
    int written = 0;
    // On malformed text the decoder stops; the bytes it decoded before stay valid and are kept.
    (void)EVP_DecodeUpdate(context, out, &written, in, count);
    return written;
}

int DecodeFinal(EVP_ENCODE_CTX* context, unsigned char* out) {
    int written = 0;
    (void)EVP_DecodeFinal(context, out, &written);
    return written;
}

EVP_ENCODE_CTX* NewContext(bool encode) {
    EVP_ENCODE_CTX* context = EVP_ENCODE_CTX_new();
    if (context == nullptr)
        throw std::bad_alloc();
    if (encode)
        EVP_EncodeInit(context);
    else
        EVP_DecodeInit(context);
    return context;
}

} // namespace

Base64Impl::Base64Impl(bool encode)
    : Encode(encode), Context(NewContext(encode), EVP_ENCODE_CTX_free),
      Update(encode ? EncodeUpdate : DecodeUpdate), Final(encode ? EncodeFinal : DecodeFinal) {}

std::size_t Base64Impl::OutputLimit(std::size_t count) const {
    const std::size_t pending = static_cast<std::size_t>(std::max(EVP_ENCODE_CTX_num(Context.get()), 0));
    const std::size_t total = pending + count;
    if (Encode) {
        // Characters, one line feed per started line of 64, and the terminating zero.
        const std::size_t chars = (total + 2) / 3 * 4;
        return chars + (chars - chars % 64 + 64) / 64 + 1;
    }
    // At most 3 bytes for every 4 characters. Text without line feeds needs all of that, so the room
    // is not reduced by the line feeds that well-formed text would carry.
    return (total + 3) / 4 * 3 + 1;
}

std::size_t Base64Core(std::size_t outputOffset, const ByteVector& input, ByteVector& output,
                       Base64Impl& core, std::size_t inputOffset, std::size_t count, std::size_t limit) {
    if (!RangeFits(input.size(), inputOffset, count) || count > static_cast<std::size_t>(INT_MAX))
        throw std::invalid_argument("Base64Impl::Base64Core() 参数有误！");
    if (!RangeFits(output.size(), outputOffset, std::max(limit, core.OutputLimit(count))))
        throw std::out_of_range("Base64Impl::Base64Core() 输出超出范围！");
    if (count == 0)
        return 0;
    const int written = core.Update(core.Context.get(), output.data() + outputOffset,
                                    input.data() + inputOffset, static_cast<int>(count));
    return static_cast<std::size_t>(std::max(written, 0));
}

void Base64Final(std::size_t count, const ByteVector& input, Base64Impl& core, std::size_t inputOffset,
                 ByteVector& output) {
    if (!RangeFits(input.size(), inputOffset, count))
        throw std::invalid_argument("Base64Impl::Base64Final() 参数有误！");
    output.resize(std::max(output.size(), core.OutputLimit(count)));
    // The final step runs even without new input, so that what earlier blocks left in the context
    // is not lost.
    const std::size_t coreWritten = Base64Core(0, input, output, core, inputOffset, count, output.size());
    const int finalWritten = core.Final(core.Context.get(), output.data() + coreWritten);
    std::size_t total = coreWritten + static_cast<std::size_t>(std::max(finalWritten, 0));
    if (core.Encode && total > 0)
        --total; // the line feed that always ends the encoder's output
    if (total < output.size())
        output.resize(total);
}

int Base64Transform::TransformBlock(const ByteVector& input, int inputOffset, int inputCount,
                                    ByteVector& output, int outputOffset) {
    const std::size_t count = Unsigned(inputCount);
    return static_cast<int>(Base64Core(Unsigned(outputOffset), input, output, *Core, Unsigned(inputOffset),
                                       count, Core->OutputLimit(count)));
}

ByteVector Base64Transform::TransformFinalBlock(const ByteVector& input, int inputOffset, int inputCount) {
    const std::size_t count = Unsigned(inputCount);
    ByteVector output(Core->OutputLimit(count));
    Base64Final(count, input, *Core, Unsigned(inputOffset), output);
    return output;
}

} // namespace Tessal::Security::Cryptography
