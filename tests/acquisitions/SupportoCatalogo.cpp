// The catalogue tests' look into database files, shared here.
#include "catalog/Supporto.cpp"
