/* 行数を数える
   multi-line comment */
#include <stdio.h>
// Each argument is parenthesized, and the larger one is evaluated twice.
#define MAX(a, b) \
    ((a) > (b) ? (a) : (b))

static int count = 0x1F; // 16進数
size_t value = 1..9;

int main(void) {
    char *s = "日本語\n"; /* inline */ int x-y = 3;
    if (s[0] == 'a' && !done) return 1.5e3;
    #pragma once
}
