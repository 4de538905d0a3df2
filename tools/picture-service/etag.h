#pragma once

#include <string>
#include <string_view>

namespace miaohui {

// A strong validator of an answer's body: the same bytes, the same quoted tag, in every process
// of every build. A tag tells versions of one answer apart and guards nothing, so it is SHA-1's
// first 128 bits: Qt's SHA-256 took 1.5 ms of a picture's 7 to 15, SHA-1 0.2.
std::string strong_etag(std::string_view body);

}  // namespace miaohui
