// The terminal key decoder over arbitrary byte streams.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

using host::KeyDecoder;

// Feeds the same bytes to a fresh decoder for each charset, one step at a time, until none are
// left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (KeyDecoder::Charset charset :
       {KeyDecoder::Charset::kUtf8, KeyDecoder::Charset::kShiftJis}) {
    KeyDecoder decoder(charset);
    std::string_view rest = bytes;
    while (!rest.empty()) {
      KeyDecoder::Result result = decoder.Decode(rest, false);
      if (result.kind == KeyDecoder::Result::kNeedMore) {
        // Nothing more came: the bytes must decode now.
        result = decoder.Decode(rest, true);
        fuzz::Check(result.kind != KeyDecoder::Result::kNeedMore,
                    "more wanted after the input ended");
      }
      // The lower bound lets the loop end, since a step of 0 bytes would leave `rest` as it was.
      // The upper bound has to hold before `remove_prefix`, which is undefined for more bytes than
      // the view has.
      fuzz::Check(result.length >= 1 && result.length <= rest.size(),
                  "a step of no byte or past the end");
      if (result.kind == KeyDecoder::Result::kKey) {
        fuzz::Check(!result.key.empty() && result.key.size() <= 2,
                    "a key text of other than one or two bytes");
      }
      // Results that are no key also use up their bytes.
      rest.remove_prefix(result.length);
    }
  }
  return 0;
}
