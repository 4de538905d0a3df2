/*
 * Gives each refusal reason a printable name, so tests can stream a Refusal and show which check
 * turned the bytes away.
 */
#include "picture/refusal.h"

#include <ostream>
#include <string_view>

namespace miaohui::detail {

namespace {

// Each enumerator maps to its own spelling; a value outside the enumerators, such as one cast from
// an integer, falls past the switch to "unknown".
std::string_view name(Refusal refusal) {
  switch (refusal) {
    case Refusal::none: return "none";
    case Refusal::truncated: return "truncated";
    case Refusal::bad_signature: return "bad_signature";
    case Refusal::bad_header: return "bad_header";
    case Refusal::unsupported: return "unsupported";
    case Refusal::bad_size: return "bad_size";
    case Refusal::too_many_scans: return "too_many_scans";
    case Refusal::bad_palette: return "bad_palette";
    case Refusal::bad_data: return "bad_data";
    case Refusal::bad_lzw_code: return "bad_lzw_code";
    case Refusal::no_image: return "no_image";
  }
  return "unknown";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, Refusal refusal) { return os << name(refusal); }

}  // namespace miaohui::detail
