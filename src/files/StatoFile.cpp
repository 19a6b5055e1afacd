/*
 * Holds the one StatoFile shared by its callers, built on first use.
 */
#include "files/StatoFile.h"

namespace files {

StatoFile &stato()
{
    static StatoFile s;
    return s;
}

} // namespace files
