// A class for registering in code: objects that implement IPersistFile only
// (no item container), made by a class factory that counts its instances.
#pragma once

#include <atomic>
#include <string>

#include "tfplatform/activation/class_factory.h"
#include "tfplatform/activation/persist.h"

namespace tf::activation_test {

// Starts with one reference for its creator and deletes itself when the count reaches 0; the
// private destructor leaves Release as the only way to free it.
class PlainFile final : public IPersistFile {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // Only the IPersistFile family is answered, so a request for an item container or name parser
    // fails with E_NOINTERFACE.
    if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistFile) {
      *ppv = static_cast<IPersistFile*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  // Records the path and access mode so tests can read back what binding passed in.
  STDMETHODIMP Load(LPCOLESTR file, DWORD mode) override {
    path_ = file;
    mode_ = mode;
    return S_OK;
  }
  STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

  const std::wstring& Path() const { return path_; }
  DWORD Mode() const { return mode_; }

 private:
  ~PlainFile() = default;
  std::atomic<ULONG> references_{1};
  std::wstring path_;
  DWORD mode_ = 0;
};

class PlainFileFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  // Never deletes, because the factory lives on the test's stack; the count only tracks references
  // others hold.
  STDMETHODIMP_(ULONG) Release() override { return --references_; }  // lives on the test's stack
  // The creation reference is dropped after QueryInterface, so on failure the new object deletes
  // itself and on success the caller holds the only reference.
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new PlainFile;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    // Only creations that returned an object are counted.
    if (SUCCEEDED(hr)) ++created_;
    return hr;
  }
  // Locks are accepted and not counted.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  int Created() const { return created_; }
  // References held by others than the test itself.
  ULONG References() const { return references_; }

 private:
  std::atomic<ULONG> references_{0};
  int created_ = 0;
};

}  // namespace tf::activation_test
