#pragma once

// A function with per-bin loops is built twice, for the baseline x86-64
// instruction set and for AVX2, and runs in the form the processor can run.
// It is defined
//
//     LUMETH_VECTOR_LOOP (result, Class::name, (parameters), (arguments), qualifiers)
//     {
//         ...
//     }
//
// and its class adds LUMETH_VECTOR_LOOP_MEMBERS (result, name, (parameters),
// qualifiers) to its private declarations; a function of a source file's own
// is defined the same way with LUMETH_VECTOR_FUNCTION.
//
// - GCC on x86-64 Linux: the loader picks the form (target_clones, through
//   ELF's ifunc).
// - GCC for 64-bit Windows, whose executables have no ifunc: the body is
//   nameLoop, inlined with everything it calls into nameWide (built for
//   AVX2) and into name itself; name runs nameWide when `wideLoopsRun`
//   (decided once, as the program or plug-in loads, from the processor's
//   features and the system's support for the wide registers). The
//   inlining stops at the function: a whole frame inlined into one body
//   runs at half the speed.
// - Elsewhere, and in a ThreadSanitizer build (the loader runs the choice
//   before that sanitizer's runtime is up, and it crashes there): the
//   baseline only.
//
// Both forms give the same values: the DSP library is built without
// floating-point contraction, and the loops use no reductions the compiler
// may reorder.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(__SANITIZE_THREAD__)
  #define LUMETH_VECTOR_LOOP(result, name, params, args, ...) \
      __attribute__ ((target_clones ("avx2", "default"))) result name params __VA_ARGS__
  #define LUMETH_VECTOR_FUNCTION LUMETH_VECTOR_LOOP
  #define LUMETH_VECTOR_LOOP_MEMBERS(result, name, params, ...)
  #define LUMETH_WIDE_LOOPS_CHECK false

#elif defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(_WIN32)
  #define LUMETH_VECTOR_LOOP(result, name, params, args, ...) \
      __attribute__ ((target ("avx2"), flatten)) result name##Wide params __VA_ARGS__ { return name##Loop args; } \
      __attribute__ ((flatten)) result name params __VA_ARGS__ { return ::lumeth::dsp::wideLoopsRun ? name##Wide args : name##Loop args; } \
      inline result name##Loop params __VA_ARGS__
  #define LUMETH_VECTOR_FUNCTION(result, name, params, args, ...) \
      inline result name##Loop params __VA_ARGS__; \
      LUMETH_VECTOR_LOOP (result, name, params, args, __VA_ARGS__)
  #define LUMETH_VECTOR_LOOP_MEMBERS(result, name, params, ...) \
      inline result name##Loop params __VA_ARGS__; \
      result name##Wide params __VA_ARGS__;
  // The feature bits count AVX2 only where the system saves the wide registers.
  #define LUMETH_WIDE_LOOPS_CHECK (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") != 0)

#else
  #define LUMETH_VECTOR_LOOP(result, name, params, args, ...) result name params __VA_ARGS__
  #define LUMETH_VECTOR_FUNCTION LUMETH_VECTOR_LOOP
  #define LUMETH_VECTOR_LOOP_MEMBERS(result, name, params, ...)
  #define LUMETH_WIDE_LOOPS_CHECK false
#endif

namespace lumeth::dsp
{
    // Whether the functions above run their AVX2 form where the choice is the
    // program's own (Windows); set as the program or plug-in loads.
    extern const bool wideLoopsRun;
}
