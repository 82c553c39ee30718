// One member of a dispatch table: the name and dispatch identifier under
// which late-bound callers reach an operation of a dual interface, its kind,
// and the operation itself as a pointer to the interface's member function.
// The argument types come from the member function's signature, so a table
// line cannot disagree with the interface:
//
//   tf::DispatchPut<&ITFResource2::put_VextPath>("VextPath", 2)
//   tf::DispatchMethod<&INSInfo2::GetPos>("GetPos", 3).Optional(1).Result()
//
// Parameter types understood: BSTR, LONG, DWORD, DATE, VARIANT, IUnknown*,
// IDispatch*, enumerations over a 32-bit signed type (passed as VT_I4), and
// the 16-bit SHORT and VARIANT_BOOL, which are one C++ type, so the line says
// which with Short(i) or Boolean(i). Pointers to those value types, and
// pointers to interface pointers, are out-parameters: the caller passes them
// by reference (VT_BYREF|VT_VARIANT, or VT_BYREF with the matching type) and
// they are written back when the operation succeeds; the last one of a
// property get, or of a method marked Result(), goes to the call's result
// instead. InPointer(i) makes a pointer parameter an input that is null when
// the caller leaves it out. Parameters are counted from 0 in declaration order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "tfplatform/com/dispatch.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

// How a caller reaches a member: DISPATCH_METHOD or DISPATCH_PROPERTYGET
// reach a method or a property get, DISPATCH_PROPERTYPUT a property put.
enum class DispatchKind : std::uint8_t { kMethod, kPropertyGet, kPropertyPut };

// The value an optional argument takes when the caller leaves it out (passes
// fewer arguments, or VT_ERROR with DISP_E_PARAMNOTFOUND in its place).
// Missing() gives a VARIANT parameter VT_ERROR with DISP_E_PARAMNOTFOUND, an
// input pointer null, and a typed parameter its zero (null text, 0, no
// object); the other defaults are converted to the parameter's type.
struct DispatchDefault {
  VARTYPE vt = VT_ERROR;
  LONG integer = 0;
  double real = 0.0;
  const OLECHAR* text = nullptr;

  static constexpr DispatchDefault Missing() { return {}; }
  static constexpr DispatchDefault Empty() { return {VT_EMPTY, 0, 0.0, nullptr}; }
  static constexpr DispatchDefault Long(LONG value) { return {VT_I4, value, 0.0, nullptr}; }
  static constexpr DispatchDefault Real(double value) { return {VT_R8, 0, value, nullptr}; }
  static constexpr DispatchDefault Boolean(bool value) { return {VT_BOOL, value ? -1 : 0, 0.0, nullptr}; }
  // A null text gives the null BSTR.
  static constexpr DispatchDefault Text(const OLECHAR* value) { return {VT_BSTR, 0, 0.0, value}; }
};

inline constexpr std::size_t kMaxDispatchParams = 12;
inline constexpr std::size_t kMaxDispatchDefaults = 4;

namespace dispatch_detail {

// One argument on its way to the operation. `value` holds an input converted
// to the parameter's type, or receives an out-parameter's value (with its
// type already set).
struct Slot {
  VARIANT value;
  bool null_pointer;  // a pointer parameter the caller left out: the operation gets null
};

using Thunk = HRESULT (*)(void* object, Slot* slots) noexcept;

// SHORT and VARIANT_BOOL share one C++ type; a table line resolves it.
inline constexpr VARTYPE kUnresolvedInt16 = VT_EMPTY;

template <typename T, bool = std::is_enum_v<T>>
struct IsLongEnum : std::false_type {};
template <typename T>
struct IsLongEnum<T, true>
    : std::bool_constant<sizeof(T) == sizeof(LONG) && std::is_signed_v<std::underlying_type_t<T>>> {};
template <typename T>
inline constexpr bool kIsLongEnum = IsLongEnum<T>::value;

template <typename T>
inline constexpr bool kIsInterface = std::is_class_v<T>&& std::is_base_of_v<IUnknown, T>;

template <typename T>
inline constexpr bool kIsInterfacePointer = std::is_pointer_v<T>&& kIsInterface<std::remove_pointer_t<T>>;

// The type a value travels as; VT_VOID for a type not understood.
template <typename T>
constexpr VARTYPE ValueType() {
  if constexpr (std::is_same_v<T, BSTR>)
    return VT_BSTR;
  else if constexpr (std::is_same_v<T, LONG> || kIsLongEnum<T>)
    return VT_I4;
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return kUnresolvedInt16;
  else if constexpr (std::is_same_v<T, DWORD>)
    return VT_UI4;
  else if constexpr (std::is_same_v<T, DATE>)
    return VT_DATE;
  else if constexpr (std::is_same_v<T, VARIANT>)
    return VT_VARIANT;
  else
    return VT_VOID;
}

struct ParamDescription {
  VARTYPE vt;
  bool pointer;
};

template <typename T>
constexpr ParamDescription Describe() {
  if constexpr (std::is_same_v<T, BSTR>) {
    return {VT_BSTR, false};
  } else if constexpr (std::is_same_v<T, IUnknown*>) {
    return {VT_UNKNOWN, false};
  } else if constexpr (std::is_same_v<T, IDispatch*>) {
    return {VT_DISPATCH, false};
  } else if constexpr (std::is_pointer_v<T>) {
    using Target = std::remove_pointer_t<T>;
    if constexpr (kIsInterfacePointer<Target>)
      return {std::is_base_of_v<IDispatch, std::remove_pointer_t<Target>> ? VARTYPE{VT_DISPATCH} : VARTYPE{VT_UNKNOWN},
              true};
    else
      return {ValueType<Target>(), true};
  } else {
    return {ValueType<T>(), false};
  }
}

// Hands one slot to the operation as the parameter type T, and after the call
// stores what an out-parameter received.
template <typename T>
class Binder {
  static constexpr bool kPointer = Describe<T>().pointer;
  using Target = std::remove_pointer_t<T>;
  // Enumerations and interface pointers get a typed place of their own.
  static constexpr bool kOwnPlace = kPointer && (kIsLongEnum<Target> || kIsInterfacePointer<Target>);

 public:
  explicit Binder(Slot& slot) noexcept : slot_(slot) {
    if constexpr (kOwnPlace && kIsLongEnum<Target>) place_ = static_cast<Target>(slot.value.lVal);
  }

  T Get() noexcept {
    VARIANT& v = slot_.value;
    if constexpr (!kPointer) {
      if constexpr (std::is_same_v<T, BSTR>)
        return v.bstrVal;
      else if constexpr (std::is_same_v<T, LONG>)
        return v.lVal;
      else if constexpr (kIsLongEnum<T>)
        return static_cast<T>(v.lVal);
      else if constexpr (std::is_same_v<T, std::int16_t>)
        return v.vt == VT_BOOL ? v.boolVal : v.iVal;
      else if constexpr (std::is_same_v<T, DWORD>)
        return v.ulVal;
      else if constexpr (std::is_same_v<T, DATE>)
        return v.date;
      else if constexpr (std::is_same_v<T, VARIANT>)
        return v;  // borrowed: the operation must not clear it
      else if constexpr (std::is_same_v<T, IUnknown*>)
        return v.punkVal;
      else
        return v.pdispVal;
    } else {
      if (slot_.null_pointer) return nullptr;
      if constexpr (kOwnPlace)
        return &place_;
      else if constexpr (std::is_same_v<Target, BSTR>)
        return &v.bstrVal;
      else if constexpr (std::is_same_v<Target, LONG>)
        return &v.lVal;
      else if constexpr (std::is_same_v<Target, std::int16_t>)
        return v.vt == VT_BOOL ? &v.boolVal : &v.iVal;
      else if constexpr (std::is_same_v<Target, DWORD>)
        return &v.ulVal;
      else if constexpr (std::is_same_v<Target, DATE>)
        return &v.date;
      else
        return &v;
    }
  }

  void Finish() noexcept {
    if constexpr (kOwnPlace) {
      if constexpr (kIsLongEnum<Target>)
        slot_.value.lVal = static_cast<LONG>(place_);
      else if constexpr (std::is_base_of_v<IDispatch, std::remove_pointer_t<Target>>)
        slot_.value.pdispVal = place_;
      else
        slot_.value.punkVal = place_;
    }
  }

 private:
  Slot& slot_;
  std::conditional_t<kOwnPlace, Target, char> place_{};
};

template <typename F>
struct Signature;
template <typename I, typename... A>
struct Signature<HRESULT (I::*)(A...)> {
  using Interface = I;
  using Params = std::tuple<A...>;
  static constexpr std::size_t kCount = sizeof...(A);
  static constexpr std::array<ParamDescription, sizeof...(A) + 1> kParams{Describe<A>()..., ParamDescription{}};
};

template <auto kMember, typename Params = typename Signature<decltype(kMember)>::Params,
          typename Indexes = std::make_index_sequence<std::tuple_size_v<Params>>>
struct Caller;

template <auto kMember, typename... A, std::size_t... kIndex>
struct Caller<kMember, std::tuple<A...>, std::index_sequence<kIndex...>> {
  using Interface = typename Signature<decltype(kMember)>::Interface;
  static HRESULT Call(void* object, [[maybe_unused]] Slot* slots) noexcept {
    std::tuple<Binder<A>...> binders{Binder<A>(slots[kIndex])...};
    const HRESULT status = (static_cast<Interface*>(object)->*kMember)(std::get<kIndex>(binders).Get()...);
    (std::get<kIndex>(binders).Finish(), ...);
    return status;
  }
};

}  // namespace dispatch_detail

// What the dispatch machinery needs to know of one member.
struct DispatchMemberInfo {
  struct Default {
    std::uint8_t param = 0;
    DispatchDefault value;
  };

  const char* name = nullptr;  // ASCII; callers' names match it without regard to case
  DISPID id = DISPID_UNKNOWN;
  DispatchKind kind = DispatchKind::kMethod;
  std::uint8_t param_count = 0;         // of the C++ signature, the result included
  bool has_result = false;              // the last parameter goes to the call's result
  std::uint16_t pointer_params = 0;     // bit i: parameter i is a pointer
  std::uint16_t in_pointer_params = 0;  // bit i: pointer parameter i is an input
  std::uint16_t optional_params = 0;    // bit i: parameter i may be left out
  std::array<VARTYPE, kMaxDispatchParams> types{};
  std::array<Default, kMaxDispatchDefaults> defaults{};
  std::uint8_t default_count = 0;
  dispatch_detail::Thunk call = nullptr;

  constexpr bool IsPointer(std::size_t param) const { return ((pointer_params >> param) & 1U) != 0; }
  constexpr bool IsInPointer(std::size_t param) const { return ((in_pointer_params >> param) & 1U) != 0; }
  constexpr bool IsOptional(std::size_t param) const { return ((optional_params >> param) & 1U) != 0; }
  constexpr bool IsOut(std::size_t param) const { return IsPointer(param) && !IsInPointer(param); }
  // Parameters the caller passes (the result is not one of them).
  constexpr std::size_t CallerParams() const { return param_count - (has_result ? 1U : 0U); }
  constexpr DispatchDefault DefaultOf(std::size_t param) const {
    for (std::size_t i = 0; i < default_count; ++i)
      if (defaults[i].param == param) return defaults[i].value;
    return DispatchDefault::Missing();
  }
};

// A member of the dispatch table of Interface. Made by DispatchMethod,
// DispatchGet and DispatchPut; the refinements return a changed copy. A
// table's members are constants, so every mistake in a table line (an index
// past the parameters, a parameter type not understood) stops the compilation.
template <typename Interface>
struct DispatchMember {
  DispatchMemberInfo info;

  // Parameter `param` may be left out and then takes `value`.
  constexpr DispatchMember Optional(std::size_t param, DispatchDefault value = DispatchDefault::Missing()) const {
    DispatchMember copy = *this;
    Check(param < info.param_count, "Optional: no such parameter");
    copy.info.optional_params = static_cast<std::uint16_t>(copy.info.optional_params | (1U << param));
    if (value.vt != VT_ERROR) {
      Check(info.default_count < kMaxDispatchDefaults, "Optional: too many defaults");
      copy.info.defaults[copy.info.default_count++] = {static_cast<std::uint8_t>(param), value};
    }
    return copy;
  }
  // A method's last parameter, an out-parameter, is the call's result.
  constexpr DispatchMember Result() const {
    Check(info.kind == DispatchKind::kMethod, "Result: only a method has one to declare");
    Check(info.param_count > 0 && info.IsPointer(info.param_count - 1U), "Result: the last parameter is no pointer");
    DispatchMember copy = *this;
    copy.info.has_result = true;
    return copy;
  }
  // Pointer parameter `param` is an input: the operation gets a pointer to
  // the converted argument, or null when the argument is left out.
  constexpr DispatchMember InPointer(std::size_t param) const {
    Check(param < info.param_count && info.IsPointer(param), "InPointer: not a pointer parameter");
    DispatchMember copy = *this;
    copy.info.in_pointer_params = static_cast<std::uint16_t>(copy.info.in_pointer_params | (1U << param));
    return copy;
  }
  // The 16-bit parameter `param` is a VARIANT_BOOL (VT_BOOL) or a SHORT (VT_I2).
  constexpr DispatchMember Boolean(std::size_t param) const { return Resolve(param, VT_BOOL); }
  constexpr DispatchMember Short(std::size_t param) const { return Resolve(param, VT_I2); }

 private:
  static constexpr void Check(bool condition, const char* message) {
    if (!condition) throw message;
  }
  constexpr DispatchMember Resolve(std::size_t param, VARTYPE vt) const {
    Check(param < info.param_count && info.types[param] == dispatch_detail::kUnresolvedInt16,
          "Boolean/Short: not a 16-bit parameter");
    DispatchMember copy = *this;
    copy.info.types[param] = vt;
    return copy;
  }
};

namespace dispatch_detail {

template <auto kMember>
constexpr auto MakeMember(const char* name, DISPID id, DispatchKind kind) {
  using Sig = Signature<decltype(kMember)>;
  static_assert(Sig::kCount <= kMaxDispatchParams, "too many parameters for a dispatch table");
  DispatchMember<typename Sig::Interface> member;
  member.info.name = name;
  member.info.id = id;
  member.info.kind = kind;
  member.info.param_count = static_cast<std::uint8_t>(Sig::kCount);
  for (std::size_t i = 0; i < Sig::kCount; ++i) {
    if (Sig::kParams[i].vt == VT_VOID) throw "a parameter type the dispatch table does not understand";
    member.info.types[i] = Sig::kParams[i].vt;
    if (Sig::kParams[i].pointer)
      member.info.pointer_params = static_cast<std::uint16_t>(member.info.pointer_params | (1U << i));
  }
  member.info.call = &Caller<kMember>::Call;
  return member;
}

}  // namespace dispatch_detail

template <auto kMember>
constexpr auto DispatchMethod(const char* name, DISPID id) {
  return dispatch_detail::MakeMember<kMember>(name, id, DispatchKind::kMethod);
}

// The last parameter, a pointer, is the property's value.
template <auto kMember>
constexpr auto DispatchGet(const char* name, DISPID id) {
  auto member = dispatch_detail::MakeMember<kMember>(name, id, DispatchKind::kPropertyGet);
  if (member.info.param_count == 0 || !member.info.IsPointer(member.info.param_count - 1U))
    throw "a property get ends with a pointer parameter";
  member.info.has_result = true;
  return member;
}

// The last parameter is the value assigned.
template <auto kMember>
constexpr auto DispatchPut(const char* name, DISPID id) {
  auto member = dispatch_detail::MakeMember<kMember>(name, id, DispatchKind::kPropertyPut);
  if (member.info.param_count == 0 || member.info.IsPointer(member.info.param_count - 1U))
    throw "a property put ends with its value";
  return member;
}

}  // namespace tf

TFPLATFORM_EXPORTS_END
