// The layout check of the screen tests, shared here.
#include "screens/DifettiDisposizione.cpp"
