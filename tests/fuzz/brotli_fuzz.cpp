// The Brotli decoder against libbrotli's: the same bytes for every stream the
// reference accepts, a refusal for every stream it refuses, the output limit
// honoured to the byte, and no allocation above that limit.
#include <brotli/decode.h>
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "shell/brotli/decoder.hpp"

namespace {

using mirvo::fuzz::check;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t output_limit = 1 << 20;

// The largest single allocation while `watching` is set.
bool watching = false;
std::size_t largest_allocation = 0;

void on_malloc(const volatile void*, std::size_t size) {
  if (watching) largest_allocation = std::max(largest_allocation, size);
}
void on_free(const volatile void*) {}

// What libbrotli makes of the stream: its output when it decodes completely,
// with nothing after it, within `limit`; nothing when it refuses.
std::optional<Bytes> reference_decode(std::span<const std::uint8_t> input, std::size_t limit) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  Bytes output;
  std::size_t available_in = input.size();
  const std::uint8_t* next_in = input.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::uint8_t chunk[16384];
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && output.size() <= limit) {
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    output.insert(output.end(), chunk, next_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || output.size() > limit) return std::nullopt;
  return output;
}

std::string describe(const std::optional<Bytes>& reference, const auto& ours) {
  std::string text = reference ? "reference gives " + std::to_string(reference->size()) + " bytes"
                               : std::string("reference refuses");
  text += ours ? ", ours gives " + std::to_string(ours->size()) + " bytes" : ", ours refuses: " + ours.error().message;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const auto reference = reference_decode(input, output_limit);

  largest_allocation = 0;
  watching = true;
  const auto ours = mirvo::brotli::decompress(input, output_limit);
  watching = false;
  check(largest_allocation <= output_limit, "no allocation above the output limit",
        std::to_string(largest_allocation) + " bytes at once");

  check(ours.has_value() == reference.has_value(), "accepts exactly what the reference accepts",
        describe(reference, ours));
  if (!reference) return 0;
  check(*ours == *reference, "decodes to the reference's bytes", describe(reference, ours));

  // The limit holds to the byte: exactly the output size passes, one less fails.
  if (!reference->empty()) {
    check(mirvo::brotli::decompress(input, reference->size()).has_value(), "an output of exactly the limit passes");
    check(!mirvo::brotli::decompress(input, reference->size() - 1).has_value(), "an output over the limit fails");
  }
  return 0;
}
