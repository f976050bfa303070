// For a source whose vector kernels take GCC vector types by value only in functions inlined into
// the builds that carry a target attribute: no such call crosses the ABI of another instruction
// set, so the compilers' note that it would (-Wpsabi) is switched off for the rest of the file.
// Included before anything that declares such functions.
#pragma once

#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
