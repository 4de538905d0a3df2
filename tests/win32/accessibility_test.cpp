// What a screen reader hears, read back through the accessibility interfaces Wine implements
// (AccessibleObjectFromWindow, IAccessible): the name box and the lists are named by the label
// before each, the labels are static text, the picture box names the kind of the picture shown.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/picture_writer/gif.h"
#include "win32/app_window.h"
#include "win32/picture_box.h"
#include "win32/win32_windows.h"
#include "winapi/text.h"

namespace miaohui::win32 {
namespace {

struct Heard {
  std::wstring name;
  long role = 0;
};

// The name and role of window's client object, as a client of the accessibility interfaces
// asks for them.
Heard heard(HWND window) {
  Heard out;
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&accessible))) ||
      accessible == nullptr) {
    return out;
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) out.name.assign(name, SysStringLen(name));
  SysFreeString(name);
  VARIANT role;
  VariantInit(&role);
  if (accessible->get_accRole(self, &role) == S_OK && role.vt == VT_I4) out.role = role.lVal;
  accessible->Release();
  return out;
}

class Accessibility : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ASSERT_TRUE(AppWindow::register_classes(GetModuleHandleW(nullptr)));
    ASSERT_TRUE(table_.load_window(WindowId::main));
  }
  void TearDown() override { CoUninitialize(); }

  HWND control(std::string_view name) const { return table_.window(WindowId::main)->control(name); }

  Win32Windows table_;
};

TEST_F(Accessibility, TheNameBoxAndTheListsAreNamedByTheLabelBeforeThem) {
  struct Case {
    const char* control;
    const wchar_t* name;
  };
  for (const Case& c : {Case{"姓名", L"姓名"}, Case{"组合框1", L"楼宇表白内容"}, Case{"组合框2", L"房产证所在地"},
                        Case{"组合框3", L"豪车提车生成"}, Case{"组合框4", L"搞笑奖状生成"}, Case{"组合框5", L"投资移民"}}) {
    SCOPED_TRACE(c.control);
    HWND window = control(c.control);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(heard(window).name, c.name);
  }
  // The box keeps its text and the lists their selection: only the name is the program's.
  wchar_t text[64]{};
  GetWindowTextW(control("姓名"), text, 64);
  EXPECT_STREQ(text, L"墨汀QQ3816059471");
  EXPECT_EQ(SendMessageW(control("组合框1"), CB_GETCURSEL, 0, 0), 0);
}

TEST_F(Accessibility, LabelsAreStaticTextWithTheirText) {
  for (const char* name : {"透明标签1", "透明标签2", "透明标签6"}) {
    SCOPED_TRACE(name);
    HWND label = control(name);
    ASSERT_NE(label, nullptr);
    wchar_t text[64]{};
    GetWindowTextW(label, text, 64);
    const Heard got = heard(label);
    EXPECT_EQ(got.name, text);
    EXPECT_FALSE(got.name.empty());
    EXPECT_EQ(got.role, ROLE_SYSTEM_STATICTEXT);
  }
}

// A 1 x 1 red GIF: a picture the box shows.
Bytes small_gif() {
  test::GifWriter writer(1, 1, {test::white, test::red});
  test::CraftedImage image;
  image.width = 1;
  image.height = 1;
  image.indices = {1};
  writer.image(image);
  return writer.finish();
}

TEST_F(Accessibility, ThePictureBoxNamesTheKindOfThePictureShown) {
  HWND window = control("图片框1");
  PictureBox* box = PictureBox::of(window);
  ASSERT_NE(box, nullptr);
  struct Step {
    const char* name;
    Bytes bytes;
    const wchar_t* kind;
    const wchar_t* heard;
  };
  const std::string page = "<html>407 Proxy Authentication Required</html>";
  const std::vector<Step> steps = {
      {"a picture of a kind", small_gif(), L"保时捷订单", L"图片框：保时捷订单"},
      {"bytes that are no picture", Bytes(page.begin(), page.end()), L"金矿许可证", L"图片框"},
      {"another picture", small_gif(), L"房产证", L"图片框：房产证"},
      {"nothing", Bytes{}, L"房产证", L"图片框"},
  };
  EXPECT_EQ(heard(window).name, L"图片框") << "before any picture";
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    box->set_picture(step.bytes, step.kind);
    const Heard got = heard(window);
    EXPECT_EQ(got.name, step.heard);
    EXPECT_EQ(got.role, ROLE_SYSTEM_GRAPHIC);
    EXPECT_EQ(box->get_picture(), step.bytes) << "the bytes are kept as they came";
  }
}

}  // namespace
}  // namespace miaohui::win32
