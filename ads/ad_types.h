#pragma once
// The ad networks a sequence can name, the banner sizes, and the sequence itself.
#include <vector>

#include "platform/ad_sdk/ad_sdk.h"

enum class AdNetwork : int {
  EMPTY = -1,  // no network; the default fail-over (none)
  KESTROINTERSTITIAL = 0,
  CHARTBOOST = 1,
  TOLVOADS = 2,
  FACEBOOKINTERSTITIAL = 3,
  KESTROREWARDEDVIDEO = 4,
  TOLVOADSREWARDEDVIDEO = 5,
  CHARTBOOSTREWARDEDVIDEO = 6,
  FACEBOOKREWARDEDVIDEO = 7,
};

// The enumerator's name ("KESTROINTERSTITIAL"); "UNKNOWN" for values outside the list.
const char* adNetworkName(AdNetwork network);

enum class BannerSize : int { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };

// The mobile ads SDK's standard size of the same name; values outside the list give the smart
// banner.
eng::ads::AdSize adSizeFor(BannerSize size);

// A cyclic list of networks: each request uses the next one.
class AdSequence {
 public:
  int count = 0;                          // position of the next network in adSequence
  std::vector<AdNetwork> adSequence;
  AdNetwork failOver = AdNetwork::EMPTY;  // tried once when the chosen network has nothing
  bool skipFirst = true;                  // the first request of the process shows nothing
  bool isFirst = true;                    // no request has reached this sequence yet

  int Count() const { return count; }
  void setCount(int value) { count = value; }
  // Whether this is the first request; clears the mark.
  bool IsFirst() {
    const bool first = isFirst;
    isFirst = false;
    return first;
  }
};
