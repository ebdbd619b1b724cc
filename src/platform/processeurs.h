#pragma once
// How many processors this process may run on: its affinity, not the
// machine's count (a process pinned to two cores must not start eight
// threads that spin waiting for each other).
namespace nerio::platform {

int processeurs_disponibles();  // at least 1

}  // namespace nerio::platform
