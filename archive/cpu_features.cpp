#include "archive/cpu_features.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// The C header spells its truth type the C way, which not every C++ compiler takes.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool

bool CpuHasBmi2() { return CPU_FEATURE_ACTIVE(BMI2); }
bool CpuHasCarrylessMultiply() { return CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1); }

#elif defined(__x86_64__)

bool CpuHasBmi2() { return __builtin_cpu_supports("bmi2"); }
bool CpuHasCarrylessMultiply() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }

#else

bool CpuHasBmi2() { return false; }
bool CpuHasCarrylessMultiply() { return false; }

#endif
