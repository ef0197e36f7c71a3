// Internal: which optional instructions of the processor the decoder and the CRC-32 may use.
// The answers come from what the C library found out at start: asking the processor itself
// again is a trap into the hypervisor on a virtual machine, which costs more than testing a
// small archive takes.
#pragma once

// Shifts by a register amount that take any register (the decoding loops shift the bit
// register by a variable amount at every symbol).
bool CpuHasBmi2();
// Carry-less multiplication and the SSE4.1 moves the folded CRC-32 needs.
bool CpuHasCarrylessMultiply();
