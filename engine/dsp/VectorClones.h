#pragma once

// Marks a function with per-bin loops to be built twice, for the baseline
// x86-64 instruction set and for AVX2; the loader picks the one the processor
// can run (GCC on x86-64 Linux; elsewhere only the baseline build). Both give
// the same values: the DSP library is built without floating-point
// contraction, and the loops use no reductions the compiler may reorder.
// A ThreadSanitizer build has the baseline only: the loader runs the choice
// before that sanitizer's runtime is up, and it crashes there.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(__SANITIZE_THREAD__)
  #define LUMETH_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
  #define LUMETH_VECTOR_CLONES
#endif
