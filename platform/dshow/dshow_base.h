// Our DirectShow base layer: what a filter, its pins, its class factory and its registration
// are built from. Include this header only.
//   unknown.h          CUnknown (non-delegating unknown, aggregation), object and lock counts
//   lock.h             CCritSec, CAutoLock
//   factory.h          CFactoryTemplate, CClassFactory, GetClassObjectFromTemplates, CanUnloadModule
//   registration.h     AMOVIESETUP_* records, AMovieDllRegisterServer / AMovieDllUnregisterServer
//   media_type.h       CMediaType and the AM_MEDIA_TYPE helpers
//   enumerators.h      CEnumPins, CEnumMediaTypes
//   base_filter.h      CBaseFilter
//   base_pin.h         CBasePin
//   input_pin.h        CBaseInputPin
//   output_pin.h       CBaseOutputPin
//   transform_filter.h CTransformFilter, CTransformInputPin, CTransformOutputPin
//   seeking.h          CPosPassThru
//   property_page.h    CBasePropertyPage
#pragma once

#include <windows.h>
#include <strmif.h>
#include <uuids.h>
#include <evcode.h>
#include <vfwmsgs.h>

#include "lock.h"
#include "unknown.h"
#include "factory.h"
#include "registration.h"
#include "media_type.h"
#include "enumerators.h"
#include "base_filter.h"
#include "base_pin.h"
#include "input_pin.h"
#include "output_pin.h"
#include "transform_filter.h"
#include "seeking.h"
#include "property_page.h"
#include "pin_lookup.h"
