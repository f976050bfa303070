// The test effect without editor pages, for the filter tests (tests/framework/page gives it two).
#include "plugin_entry.h"

IUnknown* CreateEffectPage(int, IUnknown*, HRESULT* result) {
    *result = E_NOTIMPL;
    return nullptr;
}
