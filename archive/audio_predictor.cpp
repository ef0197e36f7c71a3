#include "archive/audio_predictor.h"

void AdjustWeights(AudioChannel& v) {
  // The first smallest sum wins; 0 is the candidate of no change.
  unsigned minDif = v.Dif[0];
  int best = 0;
  for (int m = 1; m < 11; ++m) {
    if (v.Dif[m] < minDif) {
      minDif = v.Dif[m];
      best = m;
    }
  }
  for (unsigned& d : v.Dif) d = 0;
  if (best == 0) return;
  int* const weights[5] = {&v.K1, &v.K2, &v.K3, &v.K4, &v.K5};
  int& k = *weights[(best - 1) / 2];
  if (best % 2 == 1) {
    if (k >= -16) k -= 1;
  } else if (k < 16) {
    k += 1;
  }
}
