// COM set-up: a per-thread initialisation count and the one class this layer serves, the
// Imaging factory.
#include "ImagingObjects.h"
#include "device/kernel.h"

namespace {
thread_local int t_initialised = 0;
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags) {
    if (reserved != nullptr || (flags & ~static_cast<DWORD>(COINIT_APARTMENTTHREADED | 0x4 | 0x8)) != 0)
        return E_INVALIDARG;
    // A repeated call on the same thread still counts, so an S_FALSE answer needs its own
    // CoUninitialize too.
    return t_initialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_initialised > 0) --t_initialised;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (t_initialised == 0) return CO_E_NOTINITIALIZED;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (!(clsid == CLSID_ImagingFactory) || (context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    // The new factory arrives with one reference, and a successful QueryInterface adds the
    // caller's. Releasing the first leaves the caller as sole owner, or destroys the factory when
    // the interface was refused.
    auto* factory = device::imaging::createFactory();
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}
