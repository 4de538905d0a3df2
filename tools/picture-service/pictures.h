#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service_request.h"

namespace miaohui {

// The option a kind was sent, in words, beside its list's label.
struct OptionText {
  std::string_view kind;  // the caption of the kind whose list it is
  QString label;
  QString words;
};

// The texts a picture shows, read from one request.
struct PictureText {
  QString title;                        // the kind's caption (captions, when kinds share the URL)
  QString name;                         // as drawn: decoded, made safe
  std::vector<std::string_view> kinds;  // the captions of the kinds the request names, in table order
  std::vector<OptionText> options;      // one per kind with a list
  std::string_view look;                // the kind whose design draws the picture: the last one
  std::string option;                   // the option field as sent
  bool option_is_number = false;        // one digit: its words are one of a few
};

PictureText picture_text(const ServiceRequest& request);

enum class Format { jpeg, png, gif };

// What a picture is drawn as, by kind: the service's own table.
struct Design {
  std::string_view kind;     // the kind's caption
  Format format;
  bool art_follows_option;   // the option changes more than its own words (a car, a city, a country)
};

// The design of a kind, or nullptr for a kind the service has none for.
const Design* find_design(std::string_view kind);

// A picture is two layers: the still one, which depends on the kind (and, where the design says
// so, the option) and is drawn once and kept, and the request's own text over a copy of it.
enum class Layer { still, request };

// The documents (orders, licences, certificates), opaque.
void draw_document(QPainter& painter, const PictureText& text, Layer layer);
QImage document_canvas(const PictureText& text);

// The award certificate on a transparent margin.
void draw_award(QPainter& painter, const PictureText& text, Layer layer);
QImage award_canvas();

// The frames of a love-confession banner.
inline constexpr int confession_frames = 8;
void draw_confession(QPainter& painter, const PictureText& text, int frame, Layer layer);
QImage confession_canvas(const PictureText& text);
// Where a frame's request layer may draw: nothing outside it changes from the still layer.
QRect confession_band(const PictureText& text, int frame);

// An answer body with its content type.
struct Picture {
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

// Draws and encodes the picture for a request: JPEG for documents, PNG for the award, an
// animated GIF for the confessions. Needs a QGuiApplication; safe to call from several
// threads at once. Throws when the picture cannot be made (no design, no memory).
Picture make_picture(const ServiceRequest& request);

// The still layers kept so far and the bytes their pixels take.
struct StillLayers {
  std::size_t count = 0;
  std::size_t bytes = 0;
};
StillLayers kept_still_layers();

// For tests only (--test-fault): drawing a picture for this name throws std::runtime_error, for
// this name followed by "-memory" std::bad_alloc. Set before the first picture is drawn.
void set_test_fault(std::string name);

}  // namespace miaohui
