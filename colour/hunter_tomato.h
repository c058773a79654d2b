// Hunter tomato-product scores (colour index, juice, paste, sauce and catsup scores, a/b) from the
// Hunter L, a, b of a record's computed colour block; not a number without a record or where a
// formula divides by zero.
#pragma once

struct SpectrumRecord;

enum class TomatoScore { FTCI, TJS, TPS, TSS, TCS, Tab };

// FTCI 100·(21.6/L − 7.5·b/(L·a)); TJS 0.989·a + 25.936 − 1.787·b; TPS 1.069·a − 81.582 +
// 15.39·b − 0.591·b²; TSS 1.187·a − 153.1 + 22.332·b − 0.864·b²; TCS 8.355·a − 80.888 − 0.144·a² −
// 1.194·b; Tab a/b.
double hunter_tomato_score(double L, double a, double b, TomatoScore score);
double hunter_tomato_score(const SpectrumRecord* record, TomatoScore score);
