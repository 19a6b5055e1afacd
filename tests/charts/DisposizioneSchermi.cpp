// The layout check of the screens' tests, built into this executable too.
#include "screens/DifettiDisposizione.cpp"
