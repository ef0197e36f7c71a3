// Internal: which optional instructions of the processor the decoder and the CRC-32 may use.
// The answers come from what the C library found out at start: asking the processor itself
// again is a trap into the hypervisor on a virtual machine, which costs more than testing a
// small archive takes. Builds without the target's SIMD paths answer false throughout.
#pragma once

// Shifts by a register amount that take any register (the decoding loops shift the bit
// register by a variable amount at every symbol).
bool CpuHasBmi2();
// Carry-less multiplication and the SSE4.1 moves the folded CRC-32 needs.
bool CpuHasCarrylessMultiply();
// AArch64's CRC32 instructions (the polynomial of the archive's CRC-32).
bool CpuHasCrc32Instructions();
