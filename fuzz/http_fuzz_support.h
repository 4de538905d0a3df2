#pragma once

// What the picture service's harnesses share: the head's limits chosen by a byte, and a web page
// of three small files in place of the one web-page-gen builds.

#include <cstdint>

#include "http_head.h"
#include "service_routes.h"

namespace miaohui::fuzz {

// The defaults, two small sets, and bounds made from the byte itself (no field at all among them).
inline HeadLimits limits_of(std::uint8_t control) {
  switch (control % 4) {
    case 1: return {64, 256, 4};
    case 2: return {16, 48, 1};
    case 3: return {8u + control / 4u, 24u + control / 2u, control % 7u};
    default: return {};
  }
}

inline const WebFile web_files[] = {
    {"/", "text/html; charset=utf-8", "<!DOCTYPE html><title>t</title>"},
    {"/page.css", "text/css; charset=utf-8", "body{}"},
    {"/page.js", "text/javascript; charset=utf-8", "'use strict';"},
};

}  // namespace miaohui::fuzz
