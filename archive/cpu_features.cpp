#include "archive/cpu_features.h"

#if KELVARIN_SIMD_X86_64 && __has_include(<sys/platform/x86.h>)
// The C header spells its truth type the C way, which not every C++ compiler takes.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool

bool CpuHasBmi2() { return CPU_FEATURE_ACTIVE(BMI2); }
bool CpuHasCarrylessMultiply() { return CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSE4_1); }
bool CpuHasCrc32Instructions() { return false; }

#elif KELVARIN_SIMD_X86_64

bool CpuHasBmi2() { return __builtin_cpu_supports("bmi2"); }
bool CpuHasCarrylessMultiply() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"); }
bool CpuHasCrc32Instructions() { return false; }

#elif KELVARIN_SIMD_AARCH64
// The kernel's hardware capability bits, which the C library keeps from start-up.
#include <asm/hwcap.h>
#include <sys/auxv.h>

bool CpuHasBmi2() { return false; }
bool CpuHasCarrylessMultiply() { return false; }
bool CpuHasCrc32Instructions() { return (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0; }

#else

bool CpuHasBmi2() { return false; }
bool CpuHasCarrylessMultiply() { return false; }
bool CpuHasCrc32Instructions() { return false; }

#endif
