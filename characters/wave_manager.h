#pragma once
// The wave spawner as the death accounting sees it: the wave table and the request for the next
// wave. The spawning itself is built on these names.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

// One wave: what each spawn point makes in it, by spawn point.
struct MultiDimensionalInt {
  std::vector<int> NpcCounts;
  std::vector<int> NpcLoads;
  std::vector<float> NpcDelay;
  std::vector<eng::ObjectRef> NpcTypes;
};

class WaveManager : public eng::Behaviour<WaveManager> {
 public:
  std::vector<MultiDimensionalInt> waves;
  int waveNumber = 0;

  // Logs "Spawn Next Wave"; the wave run itself belongs to the spawner.
  void StartNewWave();
};
