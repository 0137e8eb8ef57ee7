// The peer scene's sources, compiled into this test executable: the scene lives beside its
// benchmark under bench/peer/, which only the benchmark build compiles.
#include "bench/peer/Chaser.cpp"
#include "bench/peer/LoopWalker.cpp"
#include "bench/peer/Patroller.cpp"
#include "bench/peer/PeerLayout.cpp"
#include "bench/peer/PeerParams.cpp"
#include "bench/peer/PeerScene.cpp"
#include "bench/peer/Ticker.cpp"
#include "bench/peer/TriggerCounter.cpp"
