// Simulated time: an exact integer count of 10^-17 s.
//
// The unit is chosen so that one period of the PIT's input clock,
// 838.09534452 ns, is a whole number of units (83809534452): the timer's
// count then steps at exact instants and no rounding error builds up over a
// long run. A uint64_t holds 184 s of simulated time, more than the longest
// run of the program (both drives stuck busy: about 67 s); the machine stops
// with a message rather than let the clock wrap.
#pragma once
#include <cstdint>

using SimTime = uint64_t;

inline constexpr SimTime kSimUnitsPerSecond = 100'000'000'000'000'000ull;
inline constexpr SimTime kSimMillisecond = kSimUnitsPerSecond / 1000;
inline constexpr SimTime kSimMicrosecond = kSimMillisecond / 1000;
inline constexpr SimTime kSimNanosecond = kSimMicrosecond / 1000;
// One period of the 1.193182 MHz clock that drives the PIT.
inline constexpr SimTime kPitPeriod = 83'809'534'452ull;
// "Never": a busy period that does not end, an event that is not scheduled.
inline constexpr SimTime kSimNever = ~SimTime{0};
// The latest time the clock may reach.
inline constexpr SimTime kSimLimit = kSimNever - 1;

constexpr SimTime Nanoseconds(uint64_t n) { return n * kSimNanosecond; }
constexpr SimTime Microseconds(uint64_t n) { return n * kSimMicrosecond; }
constexpr SimTime Milliseconds(uint64_t n) { return n * kSimMillisecond; }
