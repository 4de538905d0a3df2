/*
 * Checks that find_design has a design for every kind's caption and none for a button text, and
 * that make_picture refuses a kind without one.
 */
#include "pictures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace miaohui {
namespace {

TEST(PictureDesigns, EveryKindHasOneAndAKindWithoutOneFailsLoudly) {
  for (const PictureKind& kind : picture_kinds()) {
    EXPECT_NE(find_design(kind.caption), nullptr) << kind.caption;
  }
  EXPECT_EQ(find_design("按钮1"), nullptr) << "designs are keyed by the kind, not its button";
  const PictureKind unknown{"按钮99", "没有这种图", HostSlot::a, "/none?name=", "", "", ""};
  const ServiceRequest request{{&unknown}, "", "张三"};
  // A request naming a kind with no design must throw rather than draw anything.
  EXPECT_THROW(make_picture(request), std::logic_error);
}

}  // namespace
}  // namespace miaohui
