#pragma once
// A rule of a fuzz target: when it breaks, the target stops and says which rule (the traps of
// one function fold into one, so a bare __builtin_trap does not tell).

#include <cstdio>
#include <cstdlib>

#define REQUIRE(rule)                                                                  \
    do {                                                                               \
        if (!(rule)) {                                                                 \
            std::fprintf(stderr, "broken rule at %s:%d: %s\n", __FILE__, __LINE__, #rule); \
            std::abort();                                                              \
        }                                                                              \
    } while (0)
