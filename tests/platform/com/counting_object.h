// A fake object for the automation value tests: counts its references and
// answers a value property (DISPID_VALUE) with a variant it holds. It lives
// on the stack; tests check that the count comes back to where it started.
#pragma once

#include "tfplatform/com/dispatch.h"

namespace tf::testing {

class CountingObject : public IDispatch {
 public:
  // answersDispatch: whether QueryInterface hands out IDispatch.
  explicit CountingObject(bool answers_dispatch = true) : answers_dispatch_(answers_dispatch) { VariantInit(&value_); }
  ~CountingObject() { VariantClear(&value_); }
  CountingObject(const CountingObject&) = delete;
  CountingObject& operator=(const CountingObject&) = delete;

  ULONG Refs() const { return refs_; }
  int Invokes() const { return invokes_; }
  // The value property's value (copied); an empty variant means no property.
  void SetValue(const VARIANT& value) { VariantCopy(&value_, &value); }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(this);
    } else if (riid == IID_IDispatch && answers_dispatch_) {
      *out = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    ++invokes_;
    if (member != DISPID_VALUE || (flags & DISPATCH_PROPERTYGET) == 0 || value_.vt == VT_EMPTY)
      return DISP_E_MEMBERNOTFOUND;
    if (result == nullptr) return S_OK;
    VariantInit(result);
    return VariantCopy(result, &value_);
  }

 private:
  bool answers_dispatch_;
  ULONG refs_ = 0;
  int invokes_ = 0;
  VARIANT value_;
};

}  // namespace tf::testing
