/*
 * Checks how the service reads request targets into picture kinds, an option and a name. Every
 * kind's built URL must read back to that kind; a URL shared by several kinds names them all;
 * parameters after the name are ignored; targets of no kind are refused. It also checks cutting
 * long names by UTF-8 characters, percent-decoding that leaves malformed escapes as they are, and
 * the wording of option descriptions.
 */
#include "service_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "request/request_url.h"

namespace miaohui {
namespace {

// The target of a request URL: what follows "http://host".
std::string target_of(const std::string& url) { return url.substr(url.find('/', 7)); }

std::vector<std::string> buttons_of(const ServiceRequest& request) {
  std::vector<std::string> buttons;
  // Button labels in the order of request.kinds.
  for (const PictureKind* kind : request.kinds) buttons.emplace_back(kind->button);
  return buttons;
}

TEST(ServiceRequest, EveryKindsUrlReadsBackItsKindOptionAndName) {
  // Non-ASCII text together with &, = and % checks that encoding and decoding round-trip.
  const std::string name = "张三 a&b=c%";
  for (const PictureKind& kind : picture_kinds()) {
    SCOPED_TRACE(std::string(kind.button));
    // The option index 2 passed to build_request_url reads back as option "3".
    const auto request = read_request_target(target_of(build_request_url(kind, name, 2)));
    ASSERT_TRUE(request.has_value());
    const auto buttons = buttons_of(*request);
    // Searched for rather than compared, since a shared URL lists more than one kind.
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), kind.button), buttons.end());
    EXPECT_EQ(request->option, kind.has_option_list() ? "3" : "");
    EXPECT_EQ(request->name, name);
  }
}

TEST(ServiceRequest, KindsThatShareAUrlAreBothNamed) {
  // id=4 on this path stands for two kinds, while an empty id on /bb/ stands for one.
  const auto request = read_request_target("/zb/fc/toutu.php?id=4&name=abc");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(buttons_of(*request), (std::vector<std::string>{"按钮12", "按钮13"}));
  const auto single = read_request_target("/bb/toutu.php?id=&name=abc");
  ASSERT_TRUE(single.has_value());
  EXPECT_EQ(buttons_of(*single), (std::vector<std::string>{"按钮6"}));
}

TEST(ServiceRequest, TheTailIsNoPartOfTheNameAndItsAbsenceLeavesTheRest) {
  // str carries the name; floor and num after it are no part of it.
  const auto with_tail = read_request_target("/php/watermark/airlin.php?str=ab&floor=5&num=4082617395");
  ASSERT_TRUE(with_tail.has_value());
  EXPECT_EQ(with_tail->name, "ab");
  const auto without = read_request_target("/php/watermark/airlin.php?str=ab");
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(without->name, "ab");
  const auto empty = read_request_target("/php/watermark/airlin.php?str=&floor=5&num=4082617395");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->name, "");
}

TEST(ServiceRequest, TargetsOfNoKindAreNotRead) {
  // The cases are no name parameter, no leading slash, a path in the wrong case, an id that fits
  // no kind, and paths that belong to no kind.
  for (const char* target : {"", "/", "/nothing", "/jk/toutu.php", "/jk/toutu.php?id=", "jk/toutu.php?id=&name=a",
                             "/JK/toutu.php?id=&name=a", "/zb/fc/toutu.php?id=3", "/paper/award/img.php?txt1=1&txt2=a",
                             "/favicon.ico"}) {
    EXPECT_FALSE(read_request_target(target).has_value()) << target;
  }
}

TEST(ServiceRequest, LongNamesAreCutAtACharacterWithAnEllipsis) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"}, {"abcd", "abc…"}, {"张三丰", "张三丰"}, {"张三丰x", "张三丰…"},
      {"a😀bc", "a😀b…"}, {"", ""},
      {"\x80\x80\x80\x80\x80", "\x80\x80\x80\x80\x80"},  // no lead byte: nothing counted
  };
  // A limit of 3 keeps three characters and appends "…". The emoji counts as one character, and
  // bytes with no lead byte count as none, so they are kept whole.
  for (const auto& c : cases) EXPECT_EQ(cut_name(c.in, 3), c.out) << c.in;

  std::string long_target = "/jk/toutu.php?id=&name=";
  // Each escape decodes to one 3-byte character, and 50 more than the limit are sent.
  for (std::size_t i = 0; i < max_name_characters + 50; ++i) long_target += "%E5%BC%A0";
  const auto request = read_request_target(long_target);
  ASSERT_TRUE(request.has_value());
  // The result is the limit's worth of 3-byte characters followed by the bytes of the ellipsis.
  EXPECT_EQ(request->name.size(), max_name_characters * 3 + std::string("…").size());
  EXPECT_TRUE(request->name.ends_with("张…"));
}

TEST(ServiceRequest, PercentDecodingKeepsWhatIsNoEscape) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"%E5%BC%A0", "张"}, {"%e5%bc%a0", "张"}, {"a%20b", "a b"},  {"a+b", "a+b"},
      {"%zz", "%zz"},      {"%4", "%4"},        {"%", "%"},        {"%%41", "%A"},
      {"%00x", std::string("\0x", 2)},          {"%FF%FE", "\xFF\xFE"}, {"", ""},
  };
  // Hex digits may be either case, "+" stays "+", and broken escapes stay literal. "%%41" keeps
  // the first % and decodes %41 to A; %00 yields a NUL byte inside the string.
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(ServiceRequest, OptionsReadAsTheirItemOrAsWhyThereIsNone) {
  // The list is dereferenced with no check, so it must exist.
  const OptionList& cars = *find_option_list("组合框3");
  const struct {
    std::string option, words;
  } cases[] = {
      {"1", "宾利欧陆"},
      {"3", "兰博基尼"},
      {"03", "兰博基尼"},
      {"6", "路虎揽胜"},
      {"0", "0（未选择）"},
      {"000", "000（未选择）"},
      {"7", "7（列表中没有此项）"},
      {"99999999999999999999999", "99999999999999999999999（列表中没有此项）"},
      {"", "（未给出）"},
      {"abc", "“abc”（不是选项号）"},
      {"-1", "“-1”（不是选项号）"},
      {"%E5%BC%A0", "“张”（不是选项号）"},
  };
  // Leading zeros still read as a number, and 0 means nothing selected. A number too large for any
  // integer is reported as not in the list; signs and other non-digits are quoted after
  // percent-decoding.
  for (const auto& c : cases) EXPECT_EQ(describe_option(cars, c.option), c.words) << c.option;
}

}  // namespace
}  // namespace miaohui
