/*
 * Gives controls accessible names by answering WM_GETOBJECT with a NamedAccessible, which wraps
 * the system's standard client object, answers the control's own name and (when nonzero) its role,
 * and passes every other call through. set_accessible_name subclasses a system control: it stores
 * a Wrapped record in a window property and swaps in named_proc. named_proc answers WM_GETOBJECT
 * through accessible_object and, at WM_NCDESTROY, restores the original procedure and frees the
 * record. Window classes of the program's own call accessible_object from their own procedures. A
 * second set_accessible_name call only updates the record and raises a name-change event.
 */
#include "win32/accessible_name.h"

#include <oleacc.h>

#include <atomic>
#include <new>

#include "winapi/system_library.h"

namespace miaohui::win32 {

namespace {

// The property key under which a subclassed control's Wrapped record is stored;
// set_accessible_name, wrapped_of and named_proc all go through it.
constexpr wchar_t property[] = L"miaohui.accessible";

// The accessibility library and BSTRs are loaded when a screen reader first asks, not imported:
// most starts of the program have no screen reader, and the DLLs slow every start.
using CreateStdAccessibleObjectFunction = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using SysAllocStringLenFunction = BSTR(WINAPI*)(const OLECHAR*, UINT);

BSTR allocate_bstr(const std::wstring& text) {
  // Resolved once by the function-local static; when the library or export is not found it stays
  // null, every call returns nullptr, and get_accName then answers E_OUTOFMEMORY. The explicit
  // length keeps any embedded nulls of text.
  static const auto allocate = winapi::system_function_as<SysAllocStringLenFunction>(L"oleaut32.dll", "SysAllocStringLen");
  return allocate ? allocate(text.data(), static_cast<UINT>(text.size())) : nullptr;
}

// Interface identities are taken with __uuidof: the import library of oleacc.dll also has an
// IID_IAccessible, a thunk that is no GUID, which the linker may pick.

// The standard client object of a control with the program's name (and role) for the control
// itself; everything else, its children's names included, is the standard object's.
class NamedAccessible final : public IAccessible {
 public:
  // Takes over the one reference the caller holds on standard, released only in the private
  // destructor when the count reaches zero.
  NamedAccessible(IAccessible* standard, std::wstring name, long role)
      : standard_(standard), name_(std::move(name)), role_(role) {}
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown. Interfaces other than these three (IEnumVARIANT, IOleWindow) are the standard
  // object's own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // Only these three identities return the wrapper, so clients asking for IAccessible see the
    // program's name; any other identity is answered by the standard object with an interface of
    // its own, not of the wrapper.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return standard_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The destructor is private, so Release reaching zero is the only way the wrapper is freed.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argument) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, argument);
  }

  // IAccessible: the name and role of the control itself are the program's.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Child ids other than CHILDID_SELF, such as the items of a list, keep the names the standard
    // object gives them.
    if (!is_self(child)) return standard_->get_accName(child, name);
    if (name == nullptr) return E_POINTER;
    *name = allocate_bstr(name_);
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    // A role_ of 0 means no role of the program's, so even the control itself gets the standard
    // role.
    if (role_ == 0 || !is_self(child)) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_POINTER;
    *role = VARIANT{};
    role->vt = VT_I4;
    role->lVal = role_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { standard_->Release(); }
  // Only a VT_I4 holding CHILDID_SELF counts as the control itself; a child id of any other
  // variant type goes to the standard object.
  static bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

  IAccessible* standard_;  // owned: one reference
  std::wstring name_;
  long role_;
  // Starts at 1 for the reference accessible_object holds from new; LresultFromObject adds its own
  // before that one is released.
  std::atomic<ULONG> references_{1};
};

// What a control wrapped by set_accessible_name keeps, found through a window property.
struct Wrapped {
  // The control's procedure before named_proc was swapped in; every message except an answered
  // WM_GETOBJECT is passed on to it.
  WNDPROC original = nullptr;
  std::wstring name;
  long role = 0;
};

Wrapped* wrapped_of(HWND window) { return static_cast<Wrapped*>(GetPropW(window, property)); }

// original is copied out first because the WM_NCDESTROY branch deletes wrapped, while the last
// line still needs the procedure. Without a record, DefWindowProcW handles the message.
LRESULT CALLBACK named_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Wrapped* wrapped = wrapped_of(window);
  if (wrapped == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  const WNDPROC original = wrapped->original;
  if (message == WM_GETOBJECT) {
    // A zero answer (another object id, or no object could be made) falls through to the original
    // procedure, which then serves its standard object.
    if (const LRESULT answer = accessible_object(window, wparam, lparam, wrapped->name, wrapped->role)) return answer;
  }
  // The procedure is restored and the record freed before the message is passed on, so the
  // original procedure still gets WM_NCDESTROY itself.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(window, property);
    delete wrapped;
  }
  return CallWindowProcW(original, window, message, wparam, lparam);
}

}  // namespace

LRESULT accessible_object(HWND window, WPARAM wparam, LPARAM lparam, const std::wstring& name, long role) {
  // Only the client object is replaced; OBJID_WINDOW and the other ids return 0 for the caller to
  // pass on. The ids are negative 32-bit values, hence the cast of lparam to LONG.
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) return 0;
  static const auto create_standard =
      winapi::system_function_as<CreateStdAccessibleObjectFunction>(L"oleacc.dll", "CreateStdAccessibleObject");
  static const auto lresult_from_object =
      winapi::system_function_as<LresultFromObjectFunction>(L"oleacc.dll", "LresultFromObject");
  // Any missing oleacc export, or a false from com_on_this_thread, means no object is made and the
  // standard handling answers instead.
  if (create_standard == nullptr || lresult_from_object == nullptr || !winapi::com_on_this_thread()) return 0;
  IAccessible* standard = nullptr;
  if (FAILED(create_standard(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
      standard == nullptr) {
    return 0;
  }
  auto* named = new (std::nothrow) NamedAccessible(standard, name, role);
  if (named == nullptr) {
    standard->Release();
    return 0;
  }
  const LRESULT result = lresult_from_object(__uuidof(IAccessible), wparam, named);
  // If LresultFromObject failed, this release drops the count to zero and frees both the wrapper
  // and the standard object.
  named->Release();  // LresultFromObject holds its own reference
  // A negative result is a failure HRESULT; it is turned into 0 so the caller passes the message
  // on.
  return result > 0 ? result : 0;
}

void accessible_name_changed(HWND window) { NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF); }

void set_accessible_name(HWND control, const std::wstring& name, long role) {
  if (control == nullptr) return;
  // Already wrapped: the record is updated in place, and since named_proc reads it at every
  // WM_GETOBJECT, clients get the new name on their next request; the event is raised only when
  // something changed.
  if (Wrapped* wrapped = wrapped_of(control)) {
    if (wrapped->name == name && wrapped->role == role) return;
    wrapped->name = name;
    wrapped->role = role;
    accessible_name_changed(control);
    return;
  }
  auto* wrapped = new (std::nothrow) Wrapped{nullptr, name, role};
  if (wrapped == nullptr) return;
  // The property is set before the procedure is swapped, so named_proc finds the record from its
  // very first message.
  if (!SetPropW(control, property, wrapped)) {
    delete wrapped;
    return;
  }
  // SetWindowLongPtrW returns the previous procedure, and nullptr when the swap failed.
  wrapped->original =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&named_proc)));
  if (wrapped->original == nullptr) {  // not wrapped: the control keeps its standard name
    RemovePropW(control, property);
    delete wrapped;
  }
}

// Strips any mix of trailing full-width colons, ASCII colons and spaces: "Name： " becomes "Name",
// and text of colons alone becomes empty.
std::wstring name_of_label(std::wstring text) {
  while (!text.empty() && (text.back() == L'\uFF1A' || text.back() == L':' || text.back() == L' ')) text.pop_back();
  return text;
}

}  // namespace miaohui::win32
