#include "ads/ad_manager.h"

eng::Ref<AdManager> AdManager::Instance;

void AdManager::ShowSequence(int index) { (void)index; }
