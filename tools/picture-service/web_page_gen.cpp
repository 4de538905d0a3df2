// web-page-gen: builds the service's web page from the core's own tables at build time. It fills
// the page's template with the main window's captions, its lists (labels, items, the first item
// selected) and one button per picture kind carrying that kind's head, list, middle and tail,
// and the welcome window's texts and links; then writes the page, its stylesheet and its script
// as one C++ source that the service compiles in.
//
// usage: web-page-gen TEMPLATE STYLESHEET SCRIPT OUTPUT.cpp [PAGE.html]
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/designs.h"
#include "desktop/links.h"
#include "desktop/save.h"
#include "request/option_lists.h"
#include "request/picture_kind.h"

namespace {

using namespace miaohui;

std::string escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A label's text without the padding and line breaks that placed it in its window.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \r\n") - first + 1);
}

const ControlRow& control(const WindowDesign& design, std::string_view name) {
  for (const auto& row : design.controls) {
    if (row.name == name) return row;
  }
  std::fprintf(stderr, "web-page-gen: no control %.*s\n", static_cast<int>(name.size()), name.data());
  std::exit(1);
}

// The id of a list's <select>: "list-1" for 组合框1.
std::string list_id(std::string_view list_name) {
  const auto& lists = option_lists();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (lists[i].name == list_name) return "list-" + std::to_string(i + 1);
  }
  return {};
}

constexpr std::uint32_t red = 0x0000FF;

// The five lists, each with its label, in the order of their lists' names; the first item is
// selected, as when the window opens.
std::string lists_html(const WindowDesign& design) {
  std::string out;
  for (const auto& list : option_lists()) {
    // The label that stands beside the list in the window, for its colour.
    const ControlRow& select = control(design, list.name);
    bool red_label = false;
    for (const auto& row : design.controls) {
      if (row.kind == ControlKind::transparent_label && row.place.top == select.place.top && row.text == list.label) {
        red_label = row.look.colour == red;
      }
    }
    const std::string id = list_id(list.name);
    out += "<p class=\"field\"><label for=\"" + id + "\"" + (red_label ? " class=\"red\"" : "") + ">" +
           escape(list.label) + "</label><select id=\"" + id + "\">";
    for (std::size_t i = 0; i < select.items.size(); ++i) {
      out += "<option" + std::string(i == 0 ? " selected" : "") + ">" + escape(select.items[i]) + "</option>";
    }
    out += "</select></p>\n";
  }
  return out;
}

// The panel's buttons in reading order of the window (by row, then left to right): a kind's
// button carries its URL's pieces; 保存 saves; 联系墨汀 is the chat link; a button without
// an action keeps its place as an empty cell.
std::string buttons_html(const WindowDesign& design) {
  std::vector<const ControlRow*> buttons;
  for (const auto& row : design.controls) {
    if (row.kind == ControlKind::push_button) buttons.push_back(&row);
  }
  std::sort(buttons.begin(), buttons.end(), [](const ControlRow* a, const ControlRow* b) {
    return a->place.top != b->place.top ? a->place.top < b->place.top : a->place.left < b->place.left;
  });
  std::string out;
  for (const ControlRow* row : buttons) {
    if (const PictureKind* kind = find_picture_kind(row->name)) {
      out += "<button type=\"button\" class=\"kind\" data-head=\"" + escape(kind->head) + "\"";
      if (kind->has_option_list()) {
        out += " data-list=\"" + list_id(kind->option_list) + "\" data-middle=\"" + escape(kind->middle) + "\"";
      }
      out += " data-tail=\"" + escape(kind->tail) + "\">" + escape(kind->caption) + "</button>\n";
    } else if (row->name == "按钮7") {
      out += "<button type=\"button\" id=\"save\" data-file=\"" + escape(saved_picture_name) + "\">" +
             escape(row->text) + "</button>\n";
    } else if (row->name == "按钮18") {
      out += "<a class=\"button\" href=\"" + escape(chat_link()) + "\" target=\"_blank\" rel=\"noopener noreferrer\">" +
             escape(row->text) + "</a>\n";
    } else {
      out += "<span class=\"cell\"></span>\n";
    }
  }
  return out;
}

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "web-page-gen: cannot read %s\n", path);
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces each @KEY@ of the template; a key it does not know stops the build.
std::string fill(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find('@', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('@', open + 1);
    const auto value = close == std::string::npos ? values.end() : values.find(text.substr(open + 1, close - open - 1));
    if (value == values.end()) {
      std::fprintf(stderr, "web-page-gen: unknown key at byte %zu of the template\n", open);
      std::exit(1);
    }
    out.append(text, at, open - at).append(value->second);
    at = close + 1;
  }
  return out.append(text, at, std::string::npos);
}

// A C++ string literal holding bytes exactly: printable ASCII as it is, the rest as three-digit
// octal escapes (which no following digit can lengthen).
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  int column = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
      out += c;
      ++column;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", b);
      out += escaped;
      column += 4;
    }
    if (column >= 100 || b == '\n') {
      out += "\"\n    \"";
      column = 0;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fputs("usage: web-page-gen TEMPLATE STYLESHEET SCRIPT OUTPUT.cpp [PAGE.html]\n", stderr);
    return 2;
  }
  const WindowDesign& main = main_design();
  const WindowDesign& welcome = welcome_design();
  const std::map<std::string, std::string> values{
      {"TITLE", escape(main.settings.title)},
      {"NAME_LABEL", escape(control(main, "透明标签1").text)},
      {"NAME_VALUE", escape(control(main, name_control).text)},
      {"LISTS", lists_html(main)},
      {"BUTTONS", buttons_html(main)},
      {"SAVED_NAME", escape(saved_picture_name)},
      {"WELCOME_TITLE", escape(trimmed(control(welcome, "透明标签1").text))},
      {"WELCOME_NEWS", escape(control(welcome, "透明标签2").text)},
      {"WELCOME_HINT", escape(control(welcome, "透明标签3").text)},
      {"GROUP_CAPTION", escape(control(welcome, "按钮1").text)},
      {"GROUP_LINK", escape(group_link())},
      {"CHAT_CAPTION", escape(control(welcome, "按钮2").text)},
      {"CHAT_LINK", escape(chat_link())},
  };
  const std::string page = fill(read_file(argv[1]), values);
  const struct {
    const char* target;
    const char* type;
    std::string body;
  } files[] = {
      {"/", "text/html; charset=utf-8", page},
      {"/page.css", "text/css; charset=utf-8", read_file(argv[2])},
      {"/page.js", "text/javascript; charset=utf-8", read_file(argv[3])},
  };

  std::ostringstream cpp;
  cpp << "// Made by web-page-gen from tools/picture-service/web/ and the core's tables.\n"
         "#include \"web_page.h\"\n\nnamespace miaohui {\n\nnamespace {\n\nconst WebFile files[] = {\n";
  for (const auto& f : files) {
    cpp << "  {\"" << f.target << "\", \"" << f.type << "\",\n   std::string_view(" << literal(f.body) << ", "
        << f.body.size() << ")},\n";
  }
  cpp << "};\n\n}  // namespace\n\nstd::span<const WebFile> web_files() { return files; }\n\n}  // namespace miaohui\n";
  std::ofstream out(argv[4], std::ios::binary);
  out << cpp.str();
  if (argc == 6) std::ofstream(argv[5], std::ios::binary) << page;
  return out ? 0 : 1;
}
