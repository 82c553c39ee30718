// The dispatch table of a dual interface: declared once per interface, it is
// our stand-in for a type library. An interface's table is defined where its
// definitions live and reached as tf::DispatchTableOf<Interface>():
//
//   constexpr tf::DispatchMember<ITFEngineer2> kMembers[] = {
//       tf::DispatchGet<&ITFEngineer2::get_TagFile>("TagFile", 1),
//       tf::DispatchPut<&ITFEngineer2::put_TagFile>("TagFile", 1),
//       tf::DispatchMethod<&ITFEngineer2::Open>("Open", 3),
//   };
//   template <>
//   const tf::DispatchTable<ITFEngineer2>& tf::DispatchTableOf<ITFEngineer2>() noexcept {
//     static constexpr tf::DispatchTable<ITFEngineer2> kTable(kMembers);
//     return kTable;
//   }
//
// The table is checked as it is compiled: a name has one identifier (a
// property's get and put share it), an identifier one name, and one member
// of each kind.
//
// How calls are answered:
// - GetIDsOfNames: the first name is a member's, compared without regard to
//   ASCII case (a character beyond ASCII matches none); unknown names, and
//   every further name (no parameter has a name), get DISPID_UNKNOWN and
//   DISP_E_UNKNOWNNAME. riid must be IID_NULL (DISP_E_UNKNOWNINTERFACE).
// - Invoke: DISPATCH_PROPERTYPUT reaches a put, DISPATCH_METHOD or
//   DISPATCH_PROPERTYGET (or both) a method or a get; anything else, or an
//   unknown identifier, is DISP_E_MEMBERNOTFOUND. Arguments come in reverse
//   order (rgvarg[0] is the last) and are converted as VariantChangeType
//   converts, by-reference ones followed; an argument that does not convert is
//   DISP_E_TYPEMISMATCH (DISP_E_OVERFLOW when it is out of range) with its
//   rgvarg index in *puArgErr. More arguments than parameters, or fewer than
//   the required ones, is DISP_E_BADPARAMCOUNT; VT_ERROR with
//   DISP_E_PARAMNOTFOUND in the place of a required one is
//   DISP_E_PARAMNOTOPTIONAL. The only named argument is DISPID_PROPERTYPUT
//   for a put's value (else DISP_E_NONAMEDARGS). A null text and an empty one
//   reach the operation as they came. An object given for an IUnknown* or
//   IDispatch* parameter is passed as it is; VT_EMPTY and VT_NULL pass null.
// - An operation's failure status is the call's result; no exception
//   information is given (*pExcepInfo is left zeroed). Any success is S_OK,
//   as the runtime's own dispatch answers it. Results and
//   out-parameters are written only when the operation succeeds: an interface
//   as VT_DISPATCH when it is a dual interface or answers IDispatch, else as
//   VT_UNKNOWN. What a by-reference argument held before is freed. An
//   out-parameter given by value receives nothing. Everything made on the
//   way is freed.
#pragma once

#include <cstddef>

#include "tfplatform/com/dispatch_member.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

namespace dispatch_detail {

// Whether `text` is `name` without regard to ASCII case.
bool NameMatches(const char* name, const OLECHAR* text) noexcept;
// The member's part of Invoke, once it is found; `object` is the interface
// the member belongs to.
HRESULT InvokeMember(const DispatchMemberInfo& member, void* object, LCID lcid, DISPPARAMS* params, VARIANT* result,
                     UINT* arg_error, bool* member_called) noexcept;

constexpr bool ConstSameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (x == 0) return true;
  }
}

constexpr bool Writes(DispatchKind kind) { return kind == DispatchKind::kPropertyPut; }

}  // namespace dispatch_detail

template <typename Interface>
class DispatchTable {
 public:
  template <std::size_t kCount>
  consteval explicit DispatchTable(const DispatchMember<Interface> (&members)[kCount])
      : members_(members), count_(kCount) {
    for (std::size_t i = 0; i < kCount; ++i) {
      Validate(members[i].info);
      for (std::size_t j = i + 1; j < kCount; ++j) Validate(members[i].info, members[j].info);
    }
  }

  // The member reached by `id` with `flags`, or null.
  const DispatchMemberInfo* Find(DISPID id, WORD flags) const noexcept {
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    if (!put && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) return nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
      const DispatchMemberInfo& member = members_[i].info;
      if (member.id == id && dispatch_detail::Writes(member.kind) == put) return &member;
    }
    return nullptr;
  }

  // DISPID_UNKNOWN for a name no member has.
  DISPID IdOf(const OLECHAR* name) const noexcept {
    for (std::size_t i = 0; i < count_; ++i)
      if (dispatch_detail::NameMatches(members_[i].info.name, name)) return members_[i].info.id;
    return DISPID_UNKNOWN;
  }

  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const noexcept {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    ids[0] = IdOf(names[0]);
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }

  // `member_called` (may be null) tells whether the call reached the
  // operation (whose failure status is then the result).
  HRESULT Invoke(Interface* object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* arg_error, bool* member_called = nullptr) const noexcept {
    if (member_called != nullptr) *member_called = false;
    if (exception != nullptr) *exception = EXCEPINFO{};
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const DispatchMemberInfo* member = Find(id, flags);
    if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
    return dispatch_detail::InvokeMember(*member, static_cast<void*>(object), lcid, params, result, arg_error,
                                         member_called);
  }

 private:
  static constexpr void Check(bool condition, const char* message) {
    if (!condition) throw message;
  }
  static constexpr void Validate(const DispatchMemberInfo& m) {
    Check(m.name != nullptr && m.name[0] != 0, "a member needs a name");
    for (const char* c = m.name; *c != 0; ++c) Check(static_cast<unsigned char>(*c) < 0x80, "names are ASCII");
    for (std::size_t i = 0; i < m.param_count; ++i) {
      Check(m.types[i] != dispatch_detail::kUnresolvedInt16, "say Boolean(i) or Short(i) for a 16-bit parameter");
      Check(!m.IsOptional(i) || i < m.CallerParams(), "the result cannot be optional");
    }
    if (m.kind == DispatchKind::kPropertyPut) Check(!m.has_result, "a put has no result");
  }
  static constexpr void Validate(const DispatchMemberInfo& a, const DispatchMemberInfo& b) {
    const bool same_name = dispatch_detail::ConstSameName(a.name, b.name);
    Check(same_name == (a.id == b.id), "one name, one identifier");
    if (a.id == b.id)
      Check(dispatch_detail::Writes(a.kind) != dispatch_detail::Writes(b.kind),
            "an identifier has at most one member that reads and one that writes");
  }

  const DispatchMember<Interface>* members_;
  std::size_t count_;
};

// The table of a dual interface; defined (specialized) where the interface's
// table is, and declared next to the interface's definition.
template <typename Interface>
const DispatchTable<Interface>& DispatchTableOf() noexcept;

// No type information is offered: 0.
inline HRESULT DispatchGetTypeInfoCount(UINT* count) noexcept {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

inline HRESULT DispatchGetTypeInfo(ITypeInfo** info) noexcept {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

// The IDispatch operations of an object with one dual interface, answered
// from the interface's table: `class CThing final : public tf::DualInterface<IThing>`.
// A class with several dual faces forwards each face's operations to its own
// table instead (DispatchTableOf<Face>().Invoke(this_face, ...)).
template <typename Interface>
class DualInterface : public Interface {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) final { return DispatchGetTypeInfoCount(pctinfo); }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) final { return DispatchGetTypeInfo(ppTInfo); }
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) final {
    return DispatchTableOf<Interface>().GetIDsOfNames(riid, rgszNames, cNames, rgDispId);
  }
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) final {
    return DispatchTableOf<Interface>().Invoke(this, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult,
                                               pExcepInfo, puArgErr);
  }

 protected:
  ~DualInterface() = default;
};

}  // namespace tf

TFPLATFORM_EXPORTS_END
