// The carrier screen timed on its own (carrier_screen_bench.cpp), registered
// and reported by the benchmark's main.
#pragma once

namespace zembench {

void RegisterCarrierScreenBench();
void PrintCarrierScreenFigures();

// What the heap holds for the program (snap_bench.cpp counts every
// allocation), in bytes of usable size.
long long LiveHeapBytes();

}  // namespace zembench
