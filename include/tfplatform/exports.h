// What libtfplatform.so exports: it is built with hidden visibility, and each
// public header wraps its declarations in TFPLATFORM_EXPORTS_BEGIN/END.
//
// Only while building the library: for other code the pragma would make GCC
// mark the inline constants unique, which keeps a module that includes them
// from unloading.
#pragma once

#ifdef TFPLATFORM_BUILDING
#define TFPLATFORM_EXPORTS_BEGIN _Pragma("GCC visibility push(default)")
#define TFPLATFORM_EXPORTS_END _Pragma("GCC visibility pop")
#else
#define TFPLATFORM_EXPORTS_BEGIN
#define TFPLATFORM_EXPORTS_END
#endif
