#pragma once

// The one way the library picks its instruction set: a function marked
// VORLO_SAMPLE_LOOP is built for baseline x86-64 (SSE2), AVX2 and AVX-512
// (x86-64-v4), and the best one the processor has is chosen when the
// program starts. Each build performs the same operations, rounded one by
// one, on more lanes, so all give the same bits. Sanitizer runtimes start
// too late for that choice, so their builds keep the baseline alone.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define VORLO_SAMPLE_LOOP __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VORLO_SAMPLE_LOOP
#endif
